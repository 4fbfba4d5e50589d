/*
 * Turns a zip archive into a checked list of entries, then writes that list through a sink. plan()
 * walks the central directory and either refuses or records; extract() walks it again in the same
 * order and pairs each kept entry with the next one in the list, so both need the same archive and
 * bundle name. Both walks pass names through bundlePath(). The bytes come from a file or, through
 * the Memory callbacks, from the caller's buffer. With DirectorySink, flush() belongs after
 * extract(), because a file is closed before its data is known to be on disk.
 */
#include "updater/install/bundle_archive.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <set>

namespace update_install {

namespace {

constexpr uLong kEncrypted = 1;
constexpr char kResourceFork[] = "__MACOSX";

// The entry's name as the central directory holds it, with its length (a name may hold a NUL).
bool currentEntry(unzFile zip, unz_file_info64& info, std::string& name) {
  // A zip name length is a 16-bit field, so 65536 bytes hold the longest name (65535) and its
  // terminator.
  char buffer[65536];
  if (unzGetCurrentFileInfo64(zip, &info, buffer, sizeof(buffer), nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  // Built from the stored length, not from the terminator: a name with a NUL inside stays whole,
  // and bundlePath() then refuses it as a control character.
  name.assign(buffer, std::min<size_t>(info.size_filename, sizeof(buffer)));
  return true;
}

bool refuse(std::string& reason, const std::string& why) {
  reason = why;
  return false;
}

}  // namespace

// The archive's bytes for minizip's file functions; `offset` is the read position.
struct BundleArchive::Memory {
  const char* data = nullptr;
  size_t length = 0;
  size_t offset = 0;

  static voidpf open(voidpf opaque, const void*, int) { return opaque; }
  static uLong read(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* self = static_cast<Memory*>(stream);
    // At the end this gives 0, which minizip takes as end of data. The subtraction cannot wrap,
    // because seek() refuses every position beyond the length.
    const size_t n = std::min<size_t>(size, self->length - self->offset);
    std::memcpy(buffer, self->data + self->offset, n);
    self->offset += n;
    return static_cast<uLong>(n);
  }
  static uLong write(voidpf, voidpf, const void*, uLong) { return 0; }
  static ZPOS64_T tell(voidpf, voidpf stream) { return static_cast<Memory*>(stream)->offset; }
  static long seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* self = static_cast<Memory*>(stream);
    // Stays 0 for a seek from the start.
    uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = self->offset;
    if (origin == ZLIB_FILEFUNC_SEEK_END) base = self->length;
    // Compares offset with the room left instead of adding first, so a huge offset cannot wrap
    // around. With length 100 and base 90, offset 10 lands on 100 (the end, allowed) and 11 is
    // refused.
    if (offset > self->length - std::min<uint64_t>(base, self->length) || base > self->length) return -1;
    self->offset = static_cast<size_t>(base + offset);
    return 0;
  }
  static int close(voidpf, voidpf) { return 0; }
  static int error(voidpf, voidpf) { return 0; }
};

// The body runs before the members are destroyed, so memory_ is still there while unzClose calls
// back into it.
BundleArchive::~BundleArchive() {
  if (zip_ != nullptr) unzClose(static_cast<unzFile>(zip_));
}

namespace {
// Atomic because different objects may be opened on different threads at once.
std::atomic<int> opened{0};
}

int BundleArchive::openedCount() { return opened.load(); }

std::unique_ptr<BundleArchive> BundleArchive::open(const std::string& path) {
  // Counted before the attempt, so a path that yields nullptr counts too; openMemory() is not
  // counted.
  ++opened;
  unzFile zip = unzOpen64(path.c_str());
  if (zip == nullptr) return nullptr;
  std::unique_ptr<BundleArchive> archive(new BundleArchive());
  archive->zip_ = zip;
  return archive;
}

std::unique_ptr<BundleArchive> BundleArchive::openMemory(const char* data, size_t length) {
  std::unique_ptr<BundleArchive> archive(new BundleArchive());
  // On the heap, so the address given to minizip as `opaque` stays the same when the owning
  // pointer moves.
  archive->memory_ = std::make_unique<Memory>();
  archive->memory_->data = data;
  archive->memory_->length = length;
  zlib_filefunc64_def functions{};
  functions.zopen64_file = &Memory::open;
  functions.zread_file = &Memory::read;
  functions.zwrite_file = &Memory::write;
  functions.ztell64_file = &Memory::tell;
  functions.zseek64_file = &Memory::seek;
  functions.zclose_file = &Memory::close;
  functions.zerror_file = &Memory::error;
  functions.opaque = archive->memory_.get();
  // The name is only a label: Memory::open ignores it and returns the opaque pointer as the
  // stream.
  archive->zip_ = unzOpen2_64("memory", &functions);
  if (archive->zip_ == nullptr) return nullptr;
  return archive;
}

// Returns true with `skip` set for entries that are acceptable but not to be written: the
// resource-fork folder and the bundle's own top folder. `path` is empty in both cases. With the
// bundle "Demo.app", "Demo.app/bin/tool" gives "bin/tool".
bool BundleArchive::bundlePath(const std::string& name, const std::string& bundle_name, std::string& path,
                               bool& skip) {
  skip = false;
  path.clear();
  if (name.empty() || name.front() == '/') return false;
  for (const unsigned char c : name) {
    if (c < 0x20 || c == 0x7f || c == '\\') return false;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  // Drops one trailing slash only. "Demo.app/" becomes the single part "Demo.app", while
  // "Demo.app//" leaves an empty second part and is refused below.
  const size_t end = name.back() == '/' ? name.size() - 1 : name.size();
  while (start <= end) {
    const size_t slash = std::min(name.find('/', start), end);
    parts.push_back(name.substr(start, slash - start));
    start = slash + 1;
  }
  // Runs before the resource-fork test, so a skipped name has to be well formed too.
  for (const std::string& part : parts) {
    if (part.empty() || part == "." || part == "..") return false;
  }
  if (parts.front() == kResourceFork) {
    skip = true;
    return true;
  }
  if (parts.front() != bundle_name) return false;
  for (size_t i = 1; i < parts.size(); ++i) path += (i > 1 ? "/" : "") + parts[i];
  // The top-level folder itself is made by whoever holds the sink.
  skip = path.empty();
  return true;
}

bool BundleArchive::plan(const std::string& bundle_name, const ArchiveLimits& limits,
                         std::vector<ArchiveEntry>& entries, std::string& reason) {
  auto* zip = static_cast<unzFile>(zip_);
  entries.clear();
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) return refuse(reason, "unreadable central directory");
  // An early exit on the declared count; the loop counts for itself as well, so the limit does not
  // rest on that number.
  if (global.number_entry > limits.max_entries) return refuse(reason, "too many entries");
  std::set<std::string> seen;
  uint64_t total = 0;
  uint64_t count = 0;
  bool top = false;
  for (int at = unzGoToFirstFile(zip); at != UNZ_END_OF_LIST_OF_FILE; at = unzGoToNextFile(zip)) {
    if (at != UNZ_OK) return refuse(reason, "unreadable central directory");
    if (++count > limits.max_entries) return refuse(reason, "too many entries");
    unz_file_info64 info{};
    std::string name;
    if (!currentEntry(zip, info, name)) return refuse(reason, "unreadable entry");
    std::string path;
    bool skip = false;
    if (!bundlePath(name, bundle_name, path, skip)) return refuse(reason, "unsafe name: " + name);
    // The upper 16 bits carry the Unix mode when the archiver stored one. 0x81ED0000 gives 0x81ED,
    // octal 100755: a regular file with mode 0755. A type of 0 means none was stored and is
    // accepted; a symbolic link (octal 120000) is refused.
    const mode_t mode = static_cast<mode_t>(info.external_fa >> 16);
    const mode_t type = mode & S_IFMT;
    if (type != 0 && type != S_IFREG && type != S_IFDIR) return refuse(reason, "not a plain file: " + name);
    if ((info.flag & kEncrypted) != 0) return refuse(reason, "encrypted entry: " + name);
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
      return refuse(reason, "unsupported method: " + name);
    }
    // Either sign is enough, since an archive without Unix modes marks a folder by its trailing
    // slash alone.
    const bool directory = name.back() == '/' || type == S_IFDIR;
    if (directory && info.uncompressed_size != 0) return refuse(reason, "folder with content: " + name);
    if (info.uncompressed_size > limits.max_entry_bytes) return refuse(reason, "entry too large: " + name);
    // Each size is bounded just before it is added and the total just after, so with the default
    // limits the sum stays far below wrapping. Skipped entries count as well.
    total += info.uncompressed_size;
    if (total > limits.max_total_bytes) return refuse(reason, "archive too large");
    if (skip) {
      // Both skipped kinds come with an empty path, so the name's beginning tells the bundle's own
      // folder entry from the resource-fork ones.
      top = top || !path.empty() || name.rfind(bundle_name, 0) == 0;
      continue;
    }
    top = true;
    // Adds the leaf and the bundle folder to the slashes: "bin/tool" has one slash and counts as
    // depth 3.
    if (static_cast<int>(std::count(path.begin(), path.end(), '/')) + 2 > limits.max_depth) {
      return refuse(reason, "too deep: " + name);
    }
    // Compared without the trailing slash, so a file "x" and a folder "x/" collide here instead of
    // halfway through writing.
    if (!seen.insert(path).second) return refuse(reason, "duplicate entry: " + name);
    entries.push_back({path, directory, (mode & S_IXUSR) != 0, info.uncompressed_size, static_cast<uint32_t>(info.crc)});
  }
  if (!top) return refuse(reason, "no " + bundle_name + " folder");
  // Judged once all sizes are summed. The default of UINT64_MAX turns this check off.
  if (total > limits.free_bytes) return refuse(reason, "not enough free space");
  return true;
}

// Size, checksum and the executable bit come from the plan, not from this second walk. The first
// fault ends the work and leaves what was already written to the caller.
bool BundleArchive::extract(const std::string& bundle_name, const std::vector<ArchiveEntry>& entries,
                            ArchiveSink& sink, std::string& reason) {
  auto* zip = static_cast<unzFile>(zip_);
  size_t next = 0;
  std::vector<char> buffer(1 << 16);
  for (int at = unzGoToFirstFile(zip); at != UNZ_END_OF_LIST_OF_FILE; at = unzGoToNextFile(zip)) {
    unz_file_info64 info{};
    std::string name, path;
    bool skip = false;
    if (at != UNZ_OK || !currentEntry(zip, info, name)) return refuse(reason, "unreadable entry");
    if (!bundlePath(name, bundle_name, path, skip)) return refuse(reason, "unsafe name: " + name);
    if (skip) continue;
    // The plan holds no skipped entries, so `next` moves only for kept ones and any difference in
    // order or name shows here.
    if (next >= entries.size() || entries[next].path != path) return refuse(reason, "archive changed: " + name);
    const ArchiveEntry& entry = entries[next++];
    if (entry.directory) {
      if (!sink.makeDirectory(entry.path)) return refuse(reason, sink.error());
      continue;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) return refuse(reason, "unreadable entry: " + name);
    if (!sink.beginFile(entry.path, entry.executable)) {
      unzCloseCurrentFile(zip);
      return refuse(reason, sink.error());
    }
    uint64_t length = 0;
    // The checksum's starting value, 0. An empty file never enters the loop and so passes with
    // size 0 and CRC 0.
    uLong crc = crc32(0, nullptr, 0);
    int got = 0;
    while ((got = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
      length += static_cast<uint64_t>(got);
      crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
      // Stops before the surplus block reaches the sink, so an entry that inflates to more than it
      // declared cannot fill the disk. The length test after the loop then refuses it.
      if (length > entry.size) break;
      if (!sink.write(buffer.data(), static_cast<size_t>(got))) {
        unzCloseCurrentFile(zip);
        return refuse(reason, sink.error());
      }
    }
    const int closed = unzCloseCurrentFile(zip);
    // Called for a corrupt entry too, so that the sink closes its file; the corruption is reported
    // ahead of a sink error.
    const bool ended = sink.endFile();
    if (got < 0 || length != entry.size || crc != entry.crc || closed == UNZ_CRCERROR) {
      return refuse(reason, "corrupt entry: " + name);
    }
    if (!ended) return refuse(reason, sink.error());
  }
  // Catches an archive that ended before all planned entries were met.
  if (next != entries.size()) return refuse(reason, "archive changed");
  return true;
}

DirectorySink::~DirectorySink() {
  // A failed write() leaves the file open, as extract() returns without endFile(); it is closed
  // here.
  if (file_fd_ >= 0) ::close(file_fd_);
}

bool DirectorySink::fail(const std::string& what) {
  error_ = what + ": " + std::strerror(errno);
  return false;
}

// Walks down one component at a time, creating missing folders, since an archive may list a file
// without its folder. For "bin/sub/tool" it opens "bin", then "sub" inside it, and returns that
// descriptor with the leaf "tool".
int DirectorySink::openParent(const std::string& path, std::string& leaf) {
  // A duplicate, because the loop closes each level it leaves and the caller closes the result;
  // root_fd_ itself must stay open.
  int fd = ::dup(root_fd_);
  size_t start = 0;
  for (size_t slash = path.find('/'); fd >= 0 && slash != std::string::npos; slash = path.find('/', start)) {
    const std::string part = path.substr(start, slash - start);
    start = slash + 1;
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int child = ::openat(fd, part.c_str(), kFlags);
    if (child < 0 && errno == ENOENT && ::mkdirat(fd, part.c_str(), 0755) == 0) {
      child = ::openat(fd, part.c_str(), kFlags);
      if (child >= 0) ::fchmod(child, 0755);  // not narrowed by the umask
    }
    // close() may change errno, which the caller's fail() turns into the message.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    fd = child;
  }
  leaf = path.substr(start);
  return fd;
}

bool DirectorySink::makeDirectory(const std::string& path) {
  std::string leaf;
  const int parent = openParent(path, leaf);
  if (parent < 0) return fail(path);
  // An existing folder is fine: openParent() may have made it for an earlier file.
  bool ok = ::mkdirat(parent, leaf.c_str(), 0755) == 0 || errno == EEXIST;
  if (ok) {
    // After EEXIST the name could be a file or a link; this open succeeds only for a real folder,
    // and the mode is set through the descriptor.
    const int self = ::openat(parent, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ok = self >= 0 && ::fchmod(self, 0755) == 0;
    if (self >= 0) ::close(self);
  }
  const int saved = errno;
  ::close(parent);
  errno = saved;
  return ok || fail(path);
}

bool DirectorySink::beginFile(const std::string& path, bool executable) {
  std::string leaf;
  const int parent = openParent(path, leaf);
  if (parent < 0) return fail(path);
  const mode_t mode = executable ? 0755 : 0644;
  file_fd_ = ::openat(parent, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  current_ = path;
  const int saved = errno;
  ::close(parent);
  errno = saved;
  if (file_fd_ < 0) return fail(path);
  // The umask must not narrow the mode we decided.
  return ::fchmod(file_fd_, mode) == 0 || fail(path);
}

bool DirectorySink::write(const char* data, size_t length) {
  while (length > 0) {
    // May take less than asked: of 65536 bytes it might write 40000, and the next round sends the
    // remaining 25536.
    const ssize_t n = ::write(file_fd_, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("write");
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

bool DirectorySink::endFile() {
  const int fd = file_fd_;
  // Cleared before the close, so the destructor cannot close the same number again.
  file_fd_ = -1;
  if (fd < 0) return fail("close");
  // Its writing to disk starts now, beside the next entries; flush() waits for it.
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  if (::close(fd) != 0) return fail("close");
  written_.push_back(current_);
  return true;
}

bool DirectorySink::flush() {
  // On disk before the tree is swapped in: a crash after the swap must not leave empty files.
  for (const std::string& path : written_) {
    std::string leaf;
    // Opened again by path, as endFile() closed the descriptor; keeping one open per file could
    // exhaust the process's limit.
    const int parent = openParent(path, leaf);
    const int fd = parent < 0 ? -1 : ::openat(parent, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fdatasync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (parent >= 0) ::close(parent);
    if (!ok) return fail(path);
  }
  // Reached only when every file synced. After a failure the list stays, so another call covers
  // all of them again.
  written_.clear();
  return ::fsync(root_fd_) == 0 || fail("flush");
}

}  // namespace update_install
