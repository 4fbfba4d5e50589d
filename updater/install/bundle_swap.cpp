/*
 * Puts a prepared bundle folder in the place of the installed one and can put the old one back.
 * The order is prepareStaging(), filling and verifying the staging folder, exchange(), and then
 * either commit() or rollback(). The side folders lie next to the product, so every move is a
 * rename within one folder. Their names carry a process id, by which repair() finds what a dead
 * process left behind.
 */
#include "updater/install/bundle_swap.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QtCore/QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/util/property_list.h"

namespace update_install {

namespace {

bool refusedForTests = false;
bool crashForTests = false;

// "/opt/Demo.app" gives "/opt", "/Demo.app" gives "/", and a bare "Demo.app" gives ".".
std::string parentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string leafOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool exists(const std::string& path) {
  // lstat, so a symbolic link counts as present even when its target is gone.
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

// Call it right after the failing call, before anything else can change errno.
bool failed(std::string& reason, const std::string& what) {
  reason = what + ": " + std::strerror(errno);
  return false;
}

int removeOne(const char* path, const struct stat*, int flag, struct FTW*) {
  if (flag == FTW_DP) return ::rmdir(path) == 0 || errno == ENOENT ? 0 : 0;
  ::unlink(path);
  return 0;
}

// Signal 0 only asks whether the process is there; EPERM means it is, under another user.
bool processRuns(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// The folder's entries on disk (the files were flushed as they were written); syncfs would
// flush every other writer of a shared file system too, for seconds under load.
void syncFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// A pid of 0 stands for this process. Trailing slashes go, because leafOf() would otherwise return
// an empty name.
BundleSwap::BundleSwap(std::string product_path, pid_t pid)
    : product_(std::move(product_path)), pid_(pid == 0 ? ::getpid() : pid) {
  while (product_.size() > 1 && product_.back() == '/') product_.pop_back();
}

// For "/opt/Demo.app", kind "old" and process 42 this gives "/opt/.Demo.app.old-42". repair()
// takes names of this form apart, so the two must change together.
std::string BundleSwap::sidePath(const char* kind) const {
  return parentOf(product_) + "/." + leafOf(product_) + "." + kind + "-" + std::to_string(pid_);
}

void BundleSwap::setExchangeRefusedForTests(bool refused) { refusedForTests = refused; }
void BundleSwap::setCrashBetweenRenamesForTests(bool crash) { crashForTests = crash; }

// FTW_DEPTH visits a folder after its contents, when it can be removed; FTW_PHYS keeps the walk
// from following links, so a link goes but its target stays. Nothing is reported, so a caller that
// needs the place free finds out from its next step.
void BundleSwap::removeTree(const std::string& path) {
  if (!exists(path)) return;
  ::nftw(path.c_str(), &removeOne, 16, FTW_DEPTH | FTW_PHYS);
}

bool BundleSwap::prepareStaging(std::string& reason) {
  // mkdir fails on an existing name, so remains under the same process id go first.
  removeTree(stagingPath());
  if (::mkdir(stagingPath().c_str(), 0755) != 0) return failed(reason, stagingPath());
  // The new tree's top takes the installed bundle's mode (0755 as scripts/make_bundle.sh makes
  // it), not the private one the updater's umask gives what it creates.
  struct stat product{};
  const mode_t mode = ::stat(product_.c_str(), &product) == 0 && S_ISDIR(product.st_mode) ? product.st_mode & 07777 : 0755;
  // A separate chmod, because the umask narrows the mode given to mkdir.
  if (::chmod(stagingPath().c_str(), mode) != 0) return failed(reason, stagingPath());
  return true;
}

bool BundleSwap::checkProduct(const std::string& product_path, const std::string& bundle_name,
                              std::string& reason) {
  struct stat st{};
  if (product_path.empty() || product_path.front() != '/') {
    reason = "the product path is not absolute";
    return false;
  }
  std::string product = product_path;
  while (product.size() > 1 && product.back() == '/') product.pop_back();
  if (leafOf(product) != bundle_name) {
    reason = "the product is not named " + bundle_name;
    return false;
  }
  // lstat refuses a symbolic link here, even one that points to a bundle folder.
  if (::lstat(product.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    reason = "the product is not a bundle folder";
    return false;
  }
  if (!exists(product + "/Info.plist")) {
    reason = "the product has no Info.plist";
    return false;
  }
  // Renaming changes the entries of the parent folder, so that is where write permission is
  // needed.
  if (::access(parentOf(product).c_str(), W_OK) != 0) return failed(reason, "the product's folder");
  return true;
}

bool BundleSwap::verifyBundle(const std::string& path, const std::string& bundle_name, std::string& reason) {
  const auto info = QVPropertyList::dictionaryWithContentsOfFile(QString::fromStdString(path + "/Info.plist"));
  QString name = QString::fromStdString(bundle_name);
  // The property list names the bundle without its suffix: "Demo.app" must match "Demo".
  if (name.endsWith(QLatin1String(".app"))) name.chop(4);
  if (!info.has_value() || info->value("CFBundleName").toString() != name ||
      info->value("CFBundleExecutable").toString() != QLatin1String("bin/Peltrix")) {
    reason = "the update's Info.plist does not name " + bundle_name;
    return false;
  }
  const std::string program = path + "/bin/Peltrix";
  struct stat st{};
  char magic[4] = {};
  const int fd = ::open(program.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  // Type, mode and first bytes are taken from one descriptor, so they describe the same file. A
  // file shorter than four bytes fails here.
  const bool read = fd >= 0 && ::fstat(fd, &st) == 0 && ::read(fd, magic, sizeof(magic)) == sizeof(magic);
  if (fd >= 0) ::close(fd);
  // The literal is split because 'E' is a hex digit and would otherwise be read as part of the \x
  // escape.
  if (!read || !S_ISREG(st.st_mode) || (st.st_mode & S_IXUSR) == 0 || std::memcmp(magic, "\x7f" "ELF", 4) != 0) {
    reason = "the update's bin/Peltrix is not an executable program";
    return false;
  }
  return true;
}

// Puts a at b's place and b at a's; b's place may be empty. The two-rename path parks b under
// `aside` meanwhile.
bool BundleSwap::swapPaths(const std::string& a, const std::string& b, const std::string& aside,
                           std::string& reason) {
  if (!exists(b)) return ::rename(a.c_str(), b.c_str()) == 0 || failed(reason, b);
  // Swaps both names in one step, so there is no moment at which b is missing.
  if (!refusedForTests &&
      ::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) {
    return true;
  }
  // These three errors say that the kernel or file system cannot exchange, which the two renames
  // can make up for. Any other error is a real failure and would stop them as well.
  if (!refusedForTests && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return failed(reason, b);
  // rename cannot replace a folder that has content, so the parking place has to be empty.
  removeTree(aside);
  if (::rename(b.c_str(), aside.c_str()) != 0) return failed(reason, b);
  // Leaves b's name empty and its tree under `aside`, the state a crash at this point would leave.
  if (crashForTests) {
    reason = "stopped between the renames";
    return false;
  }
  if (::rename(a.c_str(), b.c_str()) != 0) {
    // Putting b back may change errno, and the message should tell why the second rename failed.
    const int saved = errno;
    ::rename(aside.c_str(), b.c_str());
    errno = saved;
    return failed(reason, b);
  }
  if (::rename(aside.c_str(), a.c_str()) != 0) return failed(reason, a);
  return true;
}

bool BundleSwap::exchange(std::string& reason) {
  // Before the swap, so that the new tree's top folder entries are on disk when it takes the
  // product's name.
  syncFolder(stagingPath());
  if (!swapPaths(stagingPath(), product_, oldPath(), reason)) return false;
  // The staging name now holds the old tree, if there was one.
  if (exists(stagingPath()) && ::rename(stagingPath().c_str(), oldPath().c_str()) != 0) {
    return failed(reason, oldPath());
  }
  exchanged_ = true;
  // Renames live in the parent folder's entries, so syncing that folder makes them last through a
  // power loss.
  syncFolder(parentOf(product_));
  return true;
}

bool BundleSwap::rollback(std::string& reason) {
  // Without an exchange the product was not replaced, so only the staging folder has to go.
  if (!exchanged_) {
    discardStaging();
    return true;
  }
  if (!exists(oldPath())) {
    // There was no product before: the new tree goes.
    removeTree(product_);
    return true;
  }
  // exchange() freed the staging name, so it can serve as the parking place. Afterwards the old
  // name holds the new tree, which is removed next.
  if (!swapPaths(oldPath(), product_, stagingPath(), reason)) return false;
  removeTree(oldPath());
  exchanged_ = false;
  syncFolder(parentOf(product_));
  return true;
}

// Ends the chance to roll back: rollback() takes a missing old tree to mean that there was no
// product before, and removes the current one.
void BundleSwap::commit() { removeTree(oldPath()); }

void BundleSwap::discardStaging() { removeTree(stagingPath()); }

// Collects the leftovers first and changes the folder only after reading it, so the renames cannot
// disturb the listing.
void BundleSwap::repair(const std::string& product_path) {
  std::string product = product_path;
  while (product.size() > 1 && product.back() == '/') product.pop_back();
  const std::string parent = parentOf(product);
  const std::string prefix = "." + leafOf(product) + ".";
  DIR* dir = ::opendir(parent.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> news, olds;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == std::string::npos) continue;
    const std::string kind = rest.substr(0, dash);
    const std::string digits = rest.substr(dash + 1);
    // At most nine digits, so the largest value, 999999999, fits both stol and a pid_t.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    // A running process may still be using its side folders.
    if (processRuns(static_cast<pid_t>(std::stol(digits)))) continue;
    if (kind == "old") olds.push_back(parent + "/" + name);
    if (kind == "new") news.push_back(parent + "/" + name);
  }
  ::closedir(dir);
  for (const std::string& old : olds) {
    // Old trees come before new ones: a missing product means a stop between the two renames, and
    // the first old tree that can be renamed fills the gap. Any further one finds the product
    // present and is removed.
    if (!exists(product) && ::rename(old.c_str(), product.c_str()) == 0) continue;
    removeTree(old);
  }
  // A staged tree is not put in the product's place even if that is empty, since nothing here
  // shows whether it was complete.
  for (const std::string& fresh : news) removeTree(fresh);
}

}  // namespace update_install
