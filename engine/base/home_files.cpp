#include "engine/base/home_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "engine/base/config_reader.h"

namespace {

bool IsBelow(const std::string& folder, const std::string& path) {
  return !folder.empty() && path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

bool IsOurs(const struct stat& st) {
  return st.st_uid == geteuid();
}

int Refuse(int fd, int err) {
  if (fd >= 0) close(fd);
  errno = err;
  return -1;
}

// The folder that holds the last name of a path, opened, and that name. Below a shared
// folder each folder on the way is opened without following links and must be ours.
class CParent {
 public:
  CParent(const std::string& shared, const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    m_bGuarded = IsBelow(shared, trimmed);
    if (!m_bGuarded) {
      size_t slash = trimmed.rfind('/');
      std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : trimmed.substr(0, slash);
      m_leaf = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
      m_fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      return;
    }
    std::vector<std::string> names;
    size_t begin = shared.size() + 1;
    while (begin <= trimmed.size()) {
      size_t end = trimmed.find('/', begin);
      if (end == std::string::npos) end = trimmed.size();
      if (end > begin) names.push_back(trimmed.substr(begin, end - begin));
      begin = end + 1;
    }
    for (const std::string& name : names) {
      if (name == "." || name == "..") {
        errno = EPERM;
        return;
      }
    }
    int fd = open(shared.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (size_t i = 0; fd >= 0 && i + 1 < names.size(); ++i) {
      int next = openat(fd, names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      int err = errno;
      close(fd);
      fd = next;
      if (fd < 0) {
        errno = err == ELOOP || err == ENOTDIR ? EPERM : err;
        return;
      }
      struct stat st {};
      if (fstat(fd, &st) != 0 || !IsOurs(st)) {
        fd = Refuse(fd, EPERM);
        return;
      }
    }
    m_fd = fd;
    m_leaf = names.empty() ? std::string() : names.back();
  }
  ~CParent() {
    if (m_fd >= 0) close(m_fd);
  }
  CParent(const CParent&) = delete;
  CParent& operator=(const CParent&) = delete;

  bool Valid() const {
    if (m_fd < 0) return false;
    if (m_leaf.empty() || m_leaf == "." || m_leaf == "..") {
      errno = EINVAL;
      return false;
    }
    return true;
  }
  int Fd() const { return m_fd; }
  const char* Leaf() const { return m_leaf.c_str(); }
  bool Guarded() const { return m_bGuarded; }

 private:
  int m_fd = -1;
  std::string m_leaf;
  bool m_bGuarded = false;
};

}  // namespace

std::string CHomeFiles::SharedFolderOf(const std::string& path) {
  std::string home = CConfigReader::GetProcRunHome();
  return home == kSharedHome && IsBelow(home, path) ? home : std::string();
}

int CHomeFiles::OpenIn(const std::string& shared, const std::string& path, int flags, mode_t mode) {
  CParent parent(shared, path);
  if (!parent.Valid()) return -1;
  if (!parent.Guarded()) return openat(parent.Fd(), parent.Leaf(), flags | O_CLOEXEC, mode);
  // Truncation waits until the file is known to be ours; a FIFO must not block the open.
  int fd = openat(parent.Fd(), parent.Leaf(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return Refuse(-1, errno == ELOOP || errno == ENXIO ? EPERM : errno);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !IsOurs(st)) return Refuse(fd, EPERM);
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if ((flags & O_TRUNC) && ftruncate(fd, 0) != 0) return Refuse(fd, errno);
  return fd;
}

int CHomeFiles::MakeFolderIn(const std::string& shared, const std::string& path, mode_t mode) {
  CParent parent(shared, path);
  if (!parent.Valid()) return -1;
  if (mkdirat(parent.Fd(), parent.Leaf(), mode) == 0) return 0;
  if (errno != EEXIST) return -1;
  struct stat st {};
  int flags = parent.Guarded() ? AT_SYMLINK_NOFOLLOW : 0;
  if (fstatat(parent.Fd(), parent.Leaf(), &st, flags) != 0) return -1;
  if (!S_ISDIR(st.st_mode)) return Refuse(-1, EEXIST);
  if (parent.Guarded() && !IsOurs(st)) return Refuse(-1, EPERM);
  return 0;
}

int CHomeFiles::RemoveIn(const std::string& shared, const std::string& path) {
  CParent parent(shared, path);
  if (!parent.Valid()) return -1;
  return unlinkat(parent.Fd(), parent.Leaf(), 0);
}

int CHomeFiles::RenameIn(const std::string& shared, const std::string& from, const std::string& to) {
  CParent source(shared, from);
  if (!source.Valid()) return -1;
  CParent target(shared, to);
  if (!target.Valid()) return -1;
  return renameat(source.Fd(), source.Leaf(), target.Fd(), target.Leaf());
}

bool CHomeFiles::ExistsIn(const std::string& shared, const std::string& path) {
  CParent parent(shared, path);
  if (!parent.Valid()) return false;
  struct stat st {};
  if (!parent.Guarded()) return fstatat(parent.Fd(), parent.Leaf(), &st, 0) == 0;
  return fstatat(parent.Fd(), parent.Leaf(), &st, AT_SYMLINK_NOFOLLOW) == 0 && IsOurs(st) &&
         (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}
