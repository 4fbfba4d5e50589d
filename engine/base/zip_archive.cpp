/*
 * Adds files to zip archives and unpacks them: minizip handles the container, while the data is
 * deflated, inflated, encrypted and decrypted here on raw entries. AddFile does not change an
 * archive in place; it writes a temporary beside it through CArchiveOutput, copies the other
 * entries raw, adds the new one and renames the result over the old archive. ExtractAll walks the
 * entries, refuses some names and links, and hands files to ExtractEntry, which also works through
 * a temporary and a rename. The modification time that AddEntry stores decides at extraction
 * whether a file on disk is kept.
 */
#include "engine/base/zip_archive.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/base/error_text.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/zip_crypto.h"

namespace {

constexpr size_t kChunkBytes = 65536;
constexpr size_t kNameBytes = 65536;  // a 16-bit length and the terminator fit
// The high byte names Unix as the host, which extraction checks for before it uses a mode from the
// upper half of external_fa.
constexpr uLong kMadeByUnix = (3 << 8) | 30;
constexpr uint16_t kExtraTimestamp = 0x5455;  // "UT": modification time in Unix seconds
constexpr short kExtraZip64 = 0x0001;
constexpr uLong kFlagEncrypted = 1;
constexpr uLong kFlagDataDescriptor = 8;

// Together with the process id it keeps temporary names apart between threads and between
// processes.
std::atomic<unsigned> g_temp_counter{0};

// A fresh name beside the target, created empty; the caller removes or renames it.
std::string CreateTemp(const std::string& target, mode_t mode, int& fd) {
  // A taken name leads to another try with the next counter value; other errors end the loop at
  // once, since a new name would not help.
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name = target + ".tmp" + std::to_string(getpid()) + "." + std::to_string(g_temp_counter++);
    fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return name;
    if (errno != EEXIST) break;
  }
  fd = -1;
  return std::string();
}

void PutLe16(std::vector<unsigned char>& out, unsigned value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

// Gives nine bytes: id 55 54, length 05 00, the flag byte 01 and four bytes of seconds, low byte
// first. The length 5 counts the flag and the seconds, not the four header bytes.
std::vector<unsigned char> TimestampExtra(time_t mtime) {
  std::vector<unsigned char> extra;
  PutLe16(extra, kExtraTimestamp);
  PutLe16(extra, 5);
  extra.push_back(1);  // the modification time follows
  uint32_t seconds = static_cast<uint32_t>(mtime);
  for (int shift = 0; shift < 32; shift += 8)
    extra.push_back(static_cast<unsigned char>((seconds >> shift) & 0xFF));
  return extra;
}

// The modification time of the "UT" extra field, if the field holds one.
bool FindTimestamp(const unsigned char* extra, size_t size, time_t& mtime) {
  size_t pos = 0;
  while (pos + 4 <= size) {
    unsigned id = extra[pos] | (extra[pos + 1] << 8);
    size_t length = extra[pos + 2] | (extra[pos + 3] << 8);
    // A block that claims more than is left ends the search, so that the reads below stay within
    // the field.
    if (pos + 4 + length > size) return false;
    if (id == kExtraTimestamp && length >= 5 && (extra[pos + 4] & 1)) {
      const unsigned char* p = extra + pos + 5;
      uint32_t seconds = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
      // The detour through int32_t keeps the sign, so a time before 1970 stays negative:
      // 0xFFFFFFFF becomes -1.
      mtime = static_cast<time_t>(static_cast<int32_t>(seconds));
      return true;
    }
    pos += 4 + length;
  }
  return false;
}

// Used when an entry has no timestamp field. minizip gives the full year and months from 0, so
// just the year needs shifting; tm_isdst -1 lets mktime work out daylight saving for local time.
time_t DosTime(const tm_unz& date) {
  struct tm local {};
  local.tm_year = static_cast<int>(date.tm_year) - 1900;
  local.tm_mon = static_cast<int>(date.tm_mon);
  local.tm_mday = static_cast<int>(date.tm_mday);
  local.tm_hour = static_cast<int>(date.tm_hour);
  local.tm_min = static_cast<int>(date.tm_min);
  local.tm_sec = static_cast<int>(date.tm_sec);
  local.tm_isdst = -1;
  return mktime(&local);
}

// Reads the file once ahead of the packing, because the CRC goes into the encryption header and
// the size decides on zip64 before the first data byte is written.
bool ComputeCrc(const std::string& file, uLong& crc, ZPOS64_T& size) {
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<unsigned char> buffer(kChunkBytes);
  crc = crc32(0L, Z_NULL, 0);
  size = 0;
  ssize_t n = 0;
  while ((n = read(fd, buffer.data(), buffer.size())) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    crc = crc32(crc, buffer.data(), static_cast<uInt>(n));
    size += static_cast<ZPOS64_T>(n);
  }
  close(fd);
  return n == 0;
}

// The archive being written, through minizip's own stdio functions but with the stream kept
// here: an entry copied with a data descriptor needs its descriptor after the data, which
// minizip does not write. minizip takes each entry's offset from the stream's position, so
// the bytes written beside it are accounted for.
class CArchiveOutput {
 public:
  explicit CArchiveOutput(const std::string& path) {
    fill_fopen64_filefunc(&m_base);
    // Only the open function is replaced; it finds this object through opaque, so the object has
    // to stay at its address while the archive is open.
    zlib_filefunc64_def functions = m_base;
    functions.zopen64_file = &CArchiveOutput::Open;
    functions.opaque = this;
    m_zip = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
  }
  CArchiveOutput(const CArchiveOutput&) = delete;
  CArchiveOutput& operator=(const CArchiveOutput&) = delete;

  zipFile Zip() const { return m_zip; }
  bool Close(const std::string& comment) {
    bool ok = m_zip && zipClose(m_zip, comment.empty() ? nullptr : comment.c_str()) == ZIP_OK;
    // zipClose releases the handle even when it fails, so it is dropped either way and the
    // destructor does not close it again.
    m_zip = nullptr;
    return ok;
  }
  ~CArchiveOutput() {
    if (m_zip) zipClose(m_zip, nullptr);
  }

  // Writes 4 + 4 + 4 + 4 = 16 bytes, or 4 + 4 + 8 + 8 = 24 with zip64. It belongs directly behind
  // the entry's data: after the raw close of that entry and before the next one opens.
  bool WriteDescriptor(const unz_file_info64& info, bool zip64) {
    std::vector<unsigned char> out;
    auto put = [&out](uint64_t value, int bytes) {
      for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    put(0x08074b50, 4);
    put(info.crc, 4);
    put(info.compressed_size, zip64 ? 8 : 4);
    put(info.uncompressed_size, zip64 ? 8 : 4);
    return m_stream && m_base.zwrite_file(m_base.opaque, m_stream, out.data(),
                                          static_cast<uLong>(out.size())) == out.size();
  }

 private:
  static voidpf Open(voidpf opaque, const void* name, int mode) {
    auto* self = static_cast<CArchiveOutput*>(opaque);
    self->m_stream = self->m_base.zopen64_file(self->m_base.opaque, name, mode);
    return self->m_stream;
  }

  zlib_filefunc64_def m_base{};
  // Opened and closed by minizip, so it is usable until zipClose.
  voidpf m_stream = nullptr;
  zipFile m_zip = nullptr;
};

// Copies one entry of an archive into another as it stands, still compressed and encrypted.
bool CopyEntryRaw(unzFile in, CArchiveOutput& output, const unz_file_info64& info, const char* name,
                  std::vector<char>& extra, std::vector<char>& comment) {
  zipFile out = output.Zip();
  int method = 0;
  int level = 0;
  // The final 1 asks for raw reading, so the bytes arrive still compressed, and the method is
  // passed on unchanged.
  if (unzOpenCurrentFile2(in, &method, &level, 1) != UNZ_OK) return false;
  int localSize = unzGetLocalExtrafield(in, nullptr, 0);
  std::vector<char> local(localSize > 0 ? static_cast<size_t>(localSize) : 0);
  if (localSize > 0) unzGetLocalExtrafield(in, local.data(), static_cast<unsigned>(localSize));
  // minizip writes its own zip64 field where it needs one.
  int localLength = static_cast<int>(local.size());
  if (localLength > 0) zipRemoveExtraInfoBlock(local.data(), &localLength, kExtraZip64);
  int globalLength = static_cast<int>(info.size_file_extra);
  if (globalLength > 0) zipRemoveExtraInfoBlock(extra.data(), &globalLength, kExtraZip64);
  zip_fileinfo zi{};
  zi.dosDate = info.dosDate;
  zi.internal_fa = info.internal_fa;
  zi.external_fa = info.external_fa;
  int zip64 = info.uncompressed_size >= 0xffffffffULL || info.compressed_size >= 0xffffffffULL;
  const char* note = info.size_file_comment > 0 ? comment.data() : nullptr;
  // Opened raw with the old version and flags, so that an encrypted entry stays marked as
  // encrypted and minizip stores the bytes without touching them.
  bool ok = zipOpenNewFileInZip4_64(out, name, &zi, localLength > 0 ? local.data() : nullptr,
                                    static_cast<uInt>(localLength), globalLength > 0 ? extra.data() : nullptr,
                                    static_cast<uInt>(globalLength), note, method, level, 1, -MAX_WBITS,
                                    DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, info.version, info.flag,
                                    zip64) == ZIP_OK;
  std::vector<char> buffer(kChunkBytes);
  int n = 0;
  while (ok && (n = unzReadCurrentFile(in, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
    ok = zipWriteInFileInZip(out, buffer.data(), static_cast<unsigned>(n)) == ZIP_OK;
  }
  ok = ok && n == 0;
  // The close stands first in the expression so that it runs after a failure too. In raw mode
  // minizip has to be told the plain size and the CRC.
  ok = zipCloseFileInZipRaw64(out, info.uncompressed_size, info.crc) == ZIP_OK && ok;
  // Readers size the entry with its descriptor; for an encrypted one the flag also decides
  // the password check, so the flag stays and the descriptor is written.
  if (ok && (info.flag & kFlagDataDescriptor)) ok = output.WriteDescriptor(info, zip64);
  unzCloseCurrentFile(in);
  return ok;
}

// Copies every entry of an existing archive but the one named skip; keeps its comment.
bool CopyOtherEntries(const std::string& archive, CArchiveOutput& out, const std::string& skip,
                      std::string& globalComment) {
  unzFile in = unzOpen64(archive.c_str());
  if (!in) {
    LOG_WARN("not a zip archive, file=" << archive);
    return false;
  }
  unz_global_info64 global{};
  unzGetGlobalInfo64(in, &global);
  if (global.size_comment > 0) {
    std::vector<char> text(global.size_comment + 1, '\0');
    int n = unzGetGlobalComment(in, text.data(), static_cast<uLong>(text.size()));
    if (n > 0) globalComment.assign(text.data(), static_cast<size_t>(n));
  }
  std::vector<char> name(kNameBytes + 1);
  std::vector<char> extra(kNameBytes);
  std::vector<char> comment(kNameBytes + 1);
  bool ok = true;
  int err = unzGoToFirstFile(in);
  for (; ok && err == UNZ_OK; err = unzGoToNextFile(in)) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(in, &info, name.data(), kNameBytes, extra.data(), kNameBytes, comment.data(),
                                kNameBytes) != UNZ_OK) {
      ok = false;
      break;
    }
    // Leaving out the old entry of this name is what turns an add into a replacement.
    if (skip == name.data()) continue;
    ok = CopyEntryRaw(in, out, info, name.data(), extra, comment);
  }
  ok = ok && (err == UNZ_OK || err == UNZ_END_OF_LIST_OF_FILE);
  unzClose(in);
  if (!ok) LOG_WARN("cannot copy the entries, file=" << archive);
  return ok;
}

// Deflates a file into the entry opened raw, encrypting what goes out when crypto is given.
bool WriteDeflated(zipFile out, int fd, CZipCrypto* crypto, ZPOS64_T& done) {
  z_stream zs{};
  // Negative window bits give raw deflate data without the zlib header, as a zip entry holds it.
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    return false;
  }
  std::vector<unsigned char> input(kChunkBytes);
  std::vector<unsigned char> output(kChunkBytes);
  bool ok = true;
  int flush = Z_NO_FLUSH;
  done = 0;
  while (ok && flush != Z_FINISH) {
    ssize_t n = read(fd, input.data(), input.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    done += static_cast<ZPOS64_T>(n);
    // An empty read is the end of the file, and this last pass with Z_FINISH flushes what deflate
    // still holds. An empty file goes through it as well.
    flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
    zs.next_in = input.data();
    zs.avail_in = static_cast<uInt>(n);
    do {
      zs.next_out = output.data();
      zs.avail_out = static_cast<uInt>(output.size());
      int rv = deflate(&zs, flush);
      // Z_BUF_ERROR is let through: it just says that no progress was possible, which happens when
      // the previous call had filled the buffer exactly and nothing was left.
      if (rv == Z_STREAM_ERROR) {
        ok = false;
        break;
      }
      size_t produced = output.size() - zs.avail_out;
      // Encrypts the compressed bytes in the order they are written; UnpackEntry undoes the two
      // steps in reverse.
      if (crypto) crypto->Encrypt(output.data(), produced);
      if (produced > 0)
        ok = zipWriteInFileInZip(out, output.data(), static_cast<unsigned>(produced)) == ZIP_OK;
    } while (ok && zs.avail_out == 0);
  }
  deflateEnd(&zs);
  return ok;
}

bool AddEntry(zipFile out, const std::string& file, const std::string& entry, const struct stat& st,
              const std::string& password) {
  bool folder = S_ISDIR(st.st_mode);
  uLong crc = 0;
  ZPOS64_T size = 0;
  if (!folder && !ComputeCrc(file, crc, size)) return false;
  zip_fileinfo zi{};
  struct tm local {};
  localtime_r(&st.st_mtime, &local);
  zi.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
  zi.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
  zi.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
  zi.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
  zi.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
  zi.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  // The Unix mode goes into the upper 16 bits and the DOS folder bit into the low byte: a file of
  // mode 0100644 is 0x81A4 and gives 0x81A40000. ExtractEntry shifts the mode back out.
  zi.external_fa = (static_cast<uLong>(st.st_mode & 0xFFFF) << 16) | (folder ? 0x10 : 0);
  std::vector<unsigned char> extra = TimestampExtra(st.st_mtime);
  if (folder) {
    // A folder entry has no data to protect.
    return zipOpenNewFileInZip4_64(out, entry.c_str(), &zi, extra.data(), static_cast<uInt>(extra.size()),
                                   extra.data(), static_cast<uInt>(extra.size()), nullptr, 0, 0, 0,
                                   -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix, 0,
                                   0) == ZIP_OK &&
           zipCloseFileInZip(out) == ZIP_OK;
  }
  // The data is deflated and encrypted here and handed to minizip as it stands.
  bool encrypt = !password.empty();
  // In raw mode minizip cannot work out the plain size and CRC, so the values from ComputeCrc are
  // handed over at the close. A size of 0xffffffff or more needs zip64, which has to be settled
  // here.
  if (zipOpenNewFileInZip4_64(out, entry.c_str(), &zi, extra.data(), static_cast<uInt>(extra.size()),
                              extra.data(), static_cast<uInt>(extra.size()), nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                              nullptr, 0, kMadeByUnix, encrypt ? kFlagEncrypted : 0,
                              size >= 0xffffffffULL) != ZIP_OK) {
    return false;
  }
  CZipCrypto crypto(password);
  bool ok = true;
  // The encryption header counts as entry data and has to come before the first compressed byte.
  if (encrypt) {
    unsigned char header[CZipCrypto::kHeaderBytes];
    ok = crypto.MakeHeader(static_cast<uint32_t>(crc), header) &&
         zipWriteInFileInZip(out, header, sizeof(header)) == ZIP_OK;
  }
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ZPOS64_T done = 0;
  ok = ok && fd >= 0 && WriteDeflated(out, fd, encrypt ? &crypto : nullptr, done);
  if (fd >= 0) close(fd);
  // The CRC went into the encryption header: the file must not have changed meanwhile.
  ok = ok && done == size;
  return zipCloseFileInZipRaw64(out, size, crc) == ZIP_OK && ok;
}

bool MakeFolders(const std::string& path) {
  // Starts at index 1 so that a leading slash gives no empty prefix. "a/b/c" makes "a", "a/b" and
  // finally the whole path, when find returns npos.
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string prefix = path.substr(0, slash);
    if (!prefix.empty() && mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  // mkdir also reports EEXIST for a plain file, so the result is checked to be a folder.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads exactly length raw bytes of the current entry; false at a short read.
bool ReadRaw(unzFile in, unsigned char* data, size_t length) {
  while (length > 0) {
    int n = unzReadCurrentFile(in, data, static_cast<unsigned>(length));
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// Writes an entry's data to an open file: read raw, decrypted and inflated here, and held
// against the entry's CRC and size.
bool UnpackEntry(unzFile in, const unz_file_info64& info, int method, const std::string& password, int fd) {
  bool encrypted = info.flag & kFlagEncrypted;
  CZipCrypto crypto(password);
  if (encrypted) {
    unsigned char header[CZipCrypto::kHeaderBytes];
    if (!ReadRaw(in, header, sizeof(header))) return false;
    // With a data descriptor the check byte comes from the time, else from the CRC.
    unsigned char check = info.flag & kFlagDataDescriptor ? static_cast<unsigned char>(info.dosDate >> 8)
                                                          : static_cast<unsigned char>(info.crc >> 24);
    // One byte lets about one wrong password in 256 through, so the CRC and size at the end remain
    // the real test.
    if (crypto.ReadHeader(header) != check) {
      LOG_WARN("wrong password");
      return false;
    }
  }
  z_stream zs{};
  if (method == Z_DEFLATED && inflateInit2(&zs, -MAX_WBITS) != Z_OK) return false;
  std::vector<unsigned char> input(kChunkBytes);
  std::vector<unsigned char> output(kChunkBytes);
  uLong crc = crc32(0L, Z_NULL, 0);
  ZPOS64_T total = 0;
  bool ok = true;
  bool ended = method != Z_DEFLATED;
  // Takes plain data, updates the CRC and total, and writes it out in as many pieces as the
  // descriptor accepts; a failure shows in ok.
  auto emit = [&](const unsigned char* data, size_t length) {
    crc = crc32(crc, data, static_cast<uInt>(length));
    total += length;
    while (ok && length > 0) {
      ssize_t written = write(fd, data, length);
      if (written < 0 && errno == EINTR) continue;
      ok = written > 0;
      if (ok) {
        data += written;
        length -= static_cast<size_t>(written);
      }
    }
  };
  int n = 0;
  while (ok && (n = unzReadCurrentFile(in, input.data(), static_cast<unsigned>(input.size()))) > 0) {
    if (encrypted) crypto.Decrypt(input.data(), static_cast<size_t>(n));
    if (method != Z_DEFLATED) {
      emit(input.data(), static_cast<size_t>(n));
      continue;
    }
    zs.next_in = input.data();
    zs.avail_in = static_cast<uInt>(n);
    // The input is used up before the next read. Bytes behind the end of the deflate stream are
    // ignored.
    while (ok && zs.avail_in > 0 && !ended) {
      zs.next_out = output.data();
      zs.avail_out = static_cast<uInt>(output.size());
      int rv = inflate(&zs, Z_NO_FLUSH);
      // Z_BUF_ERROR only means that no progress was possible with this input or output space, so
      // it is not a failure.
      if (rv != Z_OK && rv != Z_STREAM_END && rv != Z_BUF_ERROR) ok = false;
      emit(output.data(), output.size() - zs.avail_out);
      ended = rv == Z_STREAM_END;
    }
  }
  // The last output may still sit in the inflater.
  while (ok && method == Z_DEFLATED && !ended) {
    zs.next_out = output.data();
    zs.avail_out = static_cast<uInt>(output.size());
    int rv = inflate(&zs, Z_NO_FLUSH);
    emit(output.data(), output.size() - zs.avail_out);
    ended = rv == Z_STREAM_END;
    // Stops when a call brings nothing, so a truncated stream does not loop forever; ended then
    // stays false and the entry fails.
    if (rv != Z_OK || zs.avail_out == output.size()) break;
  }
  if (method == Z_DEFLATED) inflateEnd(&zs);
  // n is 0 after a full read and negative after a read error. A wrong password that passed the
  // check byte shows up here.
  ok = ok && n == 0 && ended && crc == info.crc && total == info.uncompressed_size;
  if (!ok) LOG_WARN("damaged data or wrong password");
  return ok;
}

bool ExtractEntry(unzFile in, const unz_file_info64& info, const std::string& target, time_t mtime,
                  const std::string& password) {
  int method = 0;
  int level = 0;
  if (unzOpenCurrentFile2(in, &method, &level, 1) != UNZ_OK) return false;
  if (method != 0 && method != Z_DEFLATED) {
    LOG_WARN("compression method not supported, method=" << method);
    unzCloseCurrentFile(in);
    return false;
  }
  // The mode counts when the entry was made on Unix and has a permission bit set; otherwise 0644
  // applies. The mask 0777 leaves out the set-user-id, set-group-id and sticky bits.
  bool unixMode = (info.version >> 8) == 3 && ((info.external_fa >> 16) & 0777) != 0;
  mode_t mode = unixMode ? static_cast<mode_t>((info.external_fa >> 16) & 0777) : 0644;
  int fd = -1;
  // The temporary lies beside the target, so rename stays within one folder and replaces the file
  // in one step. Until then only its owner has access, and an older target survives a failure.
  std::string temp = CreateTemp(target, 0600, fd);
  bool ok = fd >= 0 && UnpackEntry(in, info, method, password, fd);
  unzCloseCurrentFile(in);
  if (fd >= 0) {
    struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    // Sets mode and times before the rename, so that the file appears complete under its final
    // name. The stored time lets ExtractAll pass over the file on a later run.
    ok = ok && fchmod(fd, mode) == 0 && futimens(fd, times) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
  }
  return ok;
}

}  // namespace

// Makes the name relative by dropping leading slashes and "./" in any order, and gives a folder
// one slash at its end: "/./docs//" becomes "docs/". A path that leaves nothing gives an empty
// string, which AddFile refuses.
std::string CZipArchive::EntryName(const std::string& path, bool folder) {
  size_t begin = 0;
  while (true) {
    if (begin < path.size() && path[begin] == '/') {
      ++begin;
    } else if (path.compare(begin, 2, "./") == 0) {
      begin += 2;
    } else {
      break;
    }
  }
  std::string name = path.substr(begin);
  if (folder) {
    while (!name.empty() && name.back() == '/') name.pop_back();
    if (name.empty() || name == ".") return std::string();
    name += '/';
  }
  return name == "." ? std::string() : name;
}

// Refuses empty and absolute names and any whole component "..", as in "a/../b"; dots inside a
// longer component, as in "a..b", pass.
bool CZipArchive::IsSafeEntryName(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  size_t begin = 0;
  while (begin <= name.size()) {
    size_t end = name.find('/', begin);
    if (end == std::string::npos) end = name.size();
    if (name.compare(begin, end - begin, "..") == 0 && end - begin == 2) return false;
    begin = end + 1;
  }
  return true;
}

int CZipArchive::AddFile(const std::string& file, const std::string& archive, const std::string& password) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
    LOG_WARN("nothing to add, file=" << file);
    return RV_ERROR_FAILURE;
  }
  std::string entry = EntryName(file, S_ISDIR(st.st_mode));
  if (entry.empty() || archive.empty()) return RV_ERROR_FAILURE;
  struct stat old {};
  bool update = stat(archive.c_str(), &old) == 0;
  int fd = -1;
  std::string temp = CreateTemp(archive, update ? (old.st_mode & 07777) : 0666, fd);
  if (fd < 0) {
    LOG_WARN("cannot create the archive, file=" << archive << ", err=" << ErrorText(errno));
    return RV_ERROR_FAILURE;
  }
  // open applied the umask to the mode, so the old archive's permissions are set again in full.
  if (update) fchmod(fd, old.st_mode & 07777);
  close(fd);
  bool ok = false;
  {
    CArchiveOutput out(temp);
    ok = out.Zip() != nullptr;
    std::string comment;
    if (ok && update) ok = CopyOtherEntries(archive, out, entry, comment);
    ok = ok && AddEntry(out.Zip(), file, entry, st, password);
    // Close runs after a failure too, so that the stream is released; the comment it writes comes
    // from the old archive.
    ok = out.Close(comment) && ok;
  }
  // Until this rename the old archive is untouched, so a failure costs nothing but the temporary.
  ok = ok && rename(temp.c_str(), archive.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    LOG_WARN("cannot add to the archive, file=" << file << ", archive=" << archive);
    return RV_ERROR_FAILURE;
  }
  return RV_OK;
}

// Goes on after an entry that fails, so that later ones are still extracted, and reports the
// failure at the end.
int CZipArchive::ExtractAll(const std::string& archive, const std::string& folder,
                            const std::string& password) {
  unzFile in = unzOpen64(archive.c_str());
  if (!in) {
    LOG_WARN("cannot open the archive, file=" << archive);
    return RV_ERROR_FAILURE;
  }
  std::string base = folder;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  std::vector<char> name(kNameBytes + 1);
  std::vector<unsigned char> extra(kNameBytes);
  bool ok = true;
  int err = unzGoToFirstFile(in);
  for (; err == UNZ_OK; err = unzGoToNextFile(in)) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(in, &info, name.data(), kNameBytes, extra.data(), kNameBytes, nullptr, 0) !=
        UNZ_OK) {
      ok = false;
      break;
    }
    std::string entry(name.data());
    mode_t type = static_cast<mode_t>(info.external_fa >> 16) & S_IFMT;
    if (!IsSafeEntryName(entry) || ((info.version >> 8) == 3 && type == S_IFLNK)) {
      LOG_WARN("entry not extracted, name=" << entry);
      ok = false;
      continue;
    }
    std::string target = base.empty() ? entry : base + "/" + entry;
    if (entry.back() == '/') {
      // The call stands before ok so that the folder is made even after an earlier failure.
      ok = MakeFolders(target.substr(0, target.size() - 1)) && ok;
      continue;
    }
    size_t slash = target.rfind('/');
    // An archive need not hold entries for its folders, so the parents are made here. A slash at 0
    // is the root and needs nothing.
    if (slash != std::string::npos && slash > 0 && !MakeFolders(target.substr(0, slash))) {
      ok = false;
      continue;
    }
    time_t mtime = 0;
    if (!FindTimestamp(extra.data(), info.size_file_extra, mtime)) mtime = DosTime(info.tmu_date);
    struct stat st {};
    // lstat looks at the name itself, so a symbolic link at the target is seen as a link and
    // refused, not followed.
    if (lstat(target.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode)) {
        LOG_WARN("not a file on disk, name=" << target);
        ok = false;
        continue;
      }
      if (st.st_mtime >= mtime) continue;  // the file on disk is as new or newer
    }
    if (!ExtractEntry(in, info, target, mtime, password)) {
      LOG_WARN("cannot extract, name=" << entry << ", archive=" << archive);
      ok = false;
    }
  }
  ok = ok && err == UNZ_END_OF_LIST_OF_FILE;
  unzClose(in);
  return ok ? RV_OK : RV_ERROR_FAILURE;
}
