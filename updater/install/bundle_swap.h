// BundleSwap: replaces the installed bundle by a new one in one step, and undoes it. The new tree
// is unpacked into "<parent>/.<name>.new-<pid>" beside the product (one file system), checked,
// flushed, and exchanged with the product by renameat2(RENAME_EXCHANGE); the old tree is then
// "<parent>/.<name>.old-<pid>" until commit() removes it or rollback() puts it back. Where the
// file system refuses the exchange, two renames do it, undone when the second fails; a crash
// between them leaves the product missing with its .old- tree, which repair() restores at the
// next start. repair() also removes the trees of processes that no longer run.
//
// One thread; one object per installation.
#pragma once

#include <sys/types.h>

#include <string>

namespace update_install {

class BundleSwap {
 public:
  explicit BundleSwap(std::string product_path, pid_t pid = 0);

  const std::string& productPath() const { return product_; }
  std::string stagingPath() const { return sidePath("new"); }
  std::string oldPath() const { return sidePath("old"); }

  // A fresh, empty staging folder (anything of ours there before is removed) with the installed
  // bundle's mode, 0755 when there is none, whatever the umask.
  bool prepareStaging(std::string& reason);
  // The product is a folder named `bundle_name` whose parent we may write.
  static bool checkProduct(const std::string& product_path, const std::string& bundle_name, std::string& reason);
  // The tree is a bundle: its Info.plist names `bundle_name` and bin/Peltrix is an executable ELF.
  static bool verifyBundle(const std::string& path, const std::string& bundle_name, std::string& reason);
  // Staging becomes the product; the old product, if any, the old tree.
  bool exchange(std::string& reason);
  // The old tree becomes the product again and the new one is removed.
  bool rollback(std::string& reason);
  // The old tree is removed.
  void commit();
  void discardStaging();

  // Start-up: trees of dead processes beside the product go, an old one first restoring a
  // missing product.
  static void repair(const std::string& product_path);
  // Removes a tree without following links; missing is fine.
  static void removeTree(const std::string& path);

  // Tests: take the two-rename path as if the file system had refused the exchange, and stop
  // between its renames as a crash would (exchange then answers false and leaves things so).
  static void setExchangeRefusedForTests(bool refused);
  static void setCrashBetweenRenamesForTests(bool crash);

 private:
  std::string sidePath(const char* kind) const;
  bool swapPaths(const std::string& a, const std::string& b, const std::string& aside, std::string& reason);
  std::string product_;
  pid_t pid_;
  bool exchanged_ = false;
};

}  // namespace update_install
