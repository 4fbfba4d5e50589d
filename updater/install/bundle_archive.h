// BundleArchive: our own unpacking of an update zip, which refuses the whole archive before
// anything is written unless every entry is a plain file or folder inside the one top-level
// folder named by the bundle. The walk over the central directory (plan) checks names, types,
// methods, counts, depth and declared sizes; the writing (extract) inflates each entry into a
// sink and checks its length and CRC-32 against the central directory. "__MACOSX/" is skipped.
//
// DirectorySink writes below a folder descriptor with openat(O_CREAT|O_EXCL|O_NOFOLLOW) under
// folders opened with O_NOFOLLOW, so nothing in the tree can lead a write outside it. Modes are
// 0755 when the owner's execute bit was set in the archive, else 0644; folders 0755. Each file's
// writing to disk starts as it ends; flush() waits for all of them.
//
// One thread at a time per object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace update_install {

struct ArchiveLimits {
  uint64_t max_entries = 65536;
  int max_depth = 32;
  uint64_t max_entry_bytes = uint64_t{2} << 30;
  uint64_t max_total_bytes = uint64_t{4} << 30;
  // The room left where the bundle is written; the declared total must fit.
  uint64_t free_bytes = UINT64_MAX;
};

struct ArchiveEntry {
  std::string path;  // inside the bundle, no trailing slash, never empty
  bool directory = false;
  bool executable = false;
  uint64_t size = 0;
  uint32_t crc = 0;
};

class ArchiveSink {
 public:
  virtual ~ArchiveSink() = default;
  virtual bool makeDirectory(const std::string& path) = 0;
  virtual bool beginFile(const std::string& path, bool executable) = 0;
  virtual bool write(const char* data, size_t length) = 0;
  virtual bool endFile() = 0;
  // Why the last call failed.
  virtual std::string error() const { return "write failed"; }
};

class BundleArchive {
 public:
  ~BundleArchive();
  BundleArchive(const BundleArchive&) = delete;
  BundleArchive& operator=(const BundleArchive&) = delete;

  // nullptr when the file is not a zip archive.
  static std::unique_ptr<BundleArchive> open(const std::string& path);
  // Over bytes the caller keeps alive as long as the object.
  static std::unique_ptr<BundleArchive> openMemory(const char* data, size_t length);

  // Every entry to write, in archive order, or false with the reason.
  bool plan(const std::string& bundle_name, const ArchiveLimits& limits, std::vector<ArchiveEntry>& entries,
            std::string& reason);
  // Writes a plan made by plan() of this archive; false with the reason at the first fault.
  bool extract(const std::string& bundle_name, const std::vector<ArchiveEntry>& entries, ArchiveSink& sink,
               std::string& reason);

  // How many archives open() has opened in this process (tests: nothing is opened unverified).
  static int openedCount();

  // The checks of one name (exposed for tests): its path inside the bundle, or false.
  static bool bundlePath(const std::string& name, const std::string& bundle_name, std::string& path, bool& skip);

 private:
  struct Memory;
  BundleArchive() = default;
  void* zip_ = nullptr;
  std::unique_ptr<Memory> memory_;
};

// Writes below an open folder; the sink owns neither the descriptor nor the folder.
class DirectorySink : public ArchiveSink {
 public:
  explicit DirectorySink(int root_fd) : root_fd_(root_fd) {}
  ~DirectorySink() override;
  bool makeDirectory(const std::string& path) override;
  bool beginFile(const std::string& path, bool executable) override;
  bool write(const char* data, size_t length) override;
  bool endFile() override;
  std::string error() const override { return error_; }
  // Waits until every file written is on disk (their writing began as each ended).
  bool flush();

 private:
  // The descriptor of the folder holding the path's last component (opened, to be closed), or -1.
  int openParent(const std::string& path, std::string& leaf);
  bool fail(const std::string& what);
  int root_fd_;
  int file_fd_ = -1;
  std::string current_;
  std::vector<std::string> written_;
  std::string error_;
};

}  // namespace update_install
