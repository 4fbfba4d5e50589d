#include "engine/base/notify_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "engine/base/config_reader.h"
#include "engine/base/error_text.h"
#include "engine/base/home_files.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/write_all.h"

namespace {

// A file replaced again and again between open and lock is tried again this often.
constexpr int kReopenAttempts = 1000;
constexpr size_t kRecordFixedBytes = 12;

// fcntl locks belong to the process: a second descriptor of the same file would share them,
// and closing it would drop them. Changes within the process therefore take turns.
std::recursive_mutex g_notify_mutex;
std::atomic<unsigned> g_temp_counter{0};

int LockWhole(int fd, short type) {
  struct flock region {};
  region.l_type = type;
  region.l_whence = SEEK_SET;
  region.l_start = 0;
  region.l_len = 0;
  while (fcntl(fd, F_SETLKW, &region) != 0) {
    if (errno != EINTR && errno != EAGAIN) return -1;
  }
  return 0;
}

// Opens the file and locks it, making sure that the locked file is still the one the name
// leads to: a rewrite renames a new file over it, a move deletes it.
int OpenLocked(const std::string& path, int flags, short type) {
  for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
    int fd = CHomeFiles::Open(path, flags, 0666);
    if (fd < 0) return -1;
    if (LockWhole(fd, type) != 0) return fd;  // no lock to be had: go ahead without it
    struct stat held {
    }, named{};
    if (fstat(fd, &held) == 0 && held.st_nlink > 0 && stat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      return fd;
    }
    close(fd);
  }
  errno = EAGAIN;
  return -1;
}

bool WriteHeaderIfEmpty(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  if (st.st_size != 0) return true;
  DWORD header = CNotifyFile::kHeader;
  return WriteAllToFd(fd, reinterpret_cast<const char*>(&header), sizeof(header));
}

void AppendEncoded(std::string& out, long long id, const std::string& first, const std::string& second) {
  int64_t value = id;
  uint16_t firstLength = static_cast<uint16_t>(first.size());
  uint16_t secondLength = static_cast<uint16_t>(second.size());
  out.append(reinterpret_cast<const char*>(&value), sizeof(value));
  out.append(reinterpret_cast<const char*>(&firstLength), sizeof(firstLength));
  out.append(first);
  out.append(reinterpret_cast<const char*>(&secondLength), sizeof(secondLength));
  out.append(second);
}

// Every whole record of an open file, in file order.
int ReadAll(int fd, const std::string& name, std::list<CNotifyFileRecord*>& records, DWORD& count) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return RV_ERROR_FAILURE;
  if (st.st_size > CNotifyFile::kMaxFileBytes) {
    LOG_WARN("notify file too large, file=" << name << ", size=" << static_cast<long long>(st.st_size));
    return RV_ERROR_FAILURE;
  }
  std::string data(static_cast<size_t>(st.st_size), '\0');
  size_t have = 0;
  while (have < data.size()) {
    ssize_t n = pread(fd, data.data() + have, data.size() - have, static_cast<off_t>(have));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<size_t>(n);
  }
  data.resize(have);
  size_t pos = sizeof(DWORD);
  while (pos < data.size()) {
    size_t left = data.size() - pos;
    if (left < kRecordFixedBytes) break;
    uint16_t firstLength = 0;
    memcpy(&firstLength, data.data() + pos + 8, sizeof(firstLength));
    if (left < kRecordFixedBytes + firstLength) break;
    uint16_t secondLength = 0;
    memcpy(&secondLength, data.data() + pos + 10 + firstLength, sizeof(secondLength));
    if (left < kRecordFixedBytes + firstLength + secondLength) break;
    auto* record = new CNotifyFileRecord();
    int64_t id = 0;
    memcpy(&id, data.data() + pos, sizeof(id));
    record->id = id;
    record->first.assign(data, pos + 10, firstLength);
    record->second.assign(data, pos + 12 + firstLength, secondLength);
    records.push_back(record);
    ++count;
    pos += kRecordFixedBytes + firstLength + secondLength;
  }
  if (pos < data.size()) LOG_WARN("truncated record left out, file=" << name << ", offset=" << pos);
  return RV_OK;
}

}  // namespace

CNotifyFile::CNotifyFile(const std::string& filename, BOOL bRead) : m_filename(filename), m_bRead(bRead) {
  if (m_bRead) return;
  UC_ASSERT_RETURN_VOID(m_filename.length() > 0);
  std::lock_guard<std::recursive_mutex> guard(g_notify_mutex);
  int fd = OpenLocked(m_filename, O_WRONLY | O_APPEND | O_CREAT, F_WRLCK);
  if (fd < 0) return;
  WriteHeaderIfEmpty(fd);
  LockWhole(fd, F_UNLCK);
  close(fd);
}

int CNotifyFile::SetLock(FILE* fp, BOOL lock) {
  UC_ASSERT_RETURN(fp, RV_ERROR_INVALID_ARG);
  LockWhole(fileno(fp), lock ? F_WRLCK : F_UNLCK);
  return RV_OK;
}

int CNotifyFile::AppendRecords(const std::list<CNotifyFileRecord*>& records) {
  UC_ASSERT_RETURN(!m_bRead, RV_ERROR_WRONG_STATE);
  std::string buffer;
  for (const CNotifyFileRecord* record : records)
    AppendEncoded(buffer, record->id, record->first, record->second);
  std::lock_guard<std::recursive_mutex> guard(g_notify_mutex);
  int fd = OpenLocked(m_filename, O_WRONLY | O_APPEND | O_CREAT, F_WRLCK);
  bool fp = fd >= 0;
  UC_ASSERT_RETURN(fp, RV_ERROR_WRONG_STATE);
  bool ok = WriteHeaderIfEmpty(fd) && WriteAllToFd(fd, buffer.data(), buffer.size());
  int err = errno;
  LockWhole(fd, F_UNLCK);
  close(fd);
  if (!ok) {
    LOG_WARN("write failed, file=" << m_filename << ", err=" << ErrorText(err));
    return RV_ERROR_FAILURE;
  }
  return RV_OK;
}

int CNotifyFile::WriteRecord(long long id, const std::string& first, const std::string& second) {
  UC_ASSERT_RETURN(!m_bRead, RV_ERROR_WRONG_STATE);
  DWORD dwPos = static_cast<DWORD>(second.size());
  UC_ASSERT_RETURN(dwPos > 0, RV_ERROR_INVALID_ARG);
  // The 16-bit lengths cannot hold longer texts.
  UC_ASSERT_RETURN(first.size() <= kMaxText && second.size() <= kMaxText, RV_ERROR_INVALID_ARG);
  CNotifyFileRecord record{id, first, second};
  return AppendRecords({&record});
}

int CNotifyFile::ReadRecords(std::list<CNotifyFileRecord*>& records, WORD, DWORD& count) {
  UC_ASSERT_RETURN(m_bRead, RV_ERROR_WRONG_STATE);
  count = 0;
  std::lock_guard<std::recursive_mutex> guard(g_notify_mutex);
  int fd = OpenLocked(m_filename, O_RDONLY, F_RDLCK);
  if (fd < 0) return RV_OK;  // no file, no records
  int rv = ReadAll(fd, m_filename, records, count);
  LockWhole(fd, F_UNLCK);
  close(fd);
  return rv;
}

int CNotifyFile::GetDefaultNotifyFile(std::string& path, BOOL bak) {
  const char* home = CConfigReader::GetProcRunHome();
  UC_ASSERT_RETURN(home, RV_ERROR_FAILURE);
  path = std::string(home) + "/" + ".notify.svr";
  if (bak) path += ".bak";
  return RV_OK;
}

void CNotifyFile::FreeRecords(std::list<CNotifyFileRecord*>& records) {
  for (CNotifyFileRecord* record : records) delete record;
  records.clear();
}

int Notify2Backsvr(long long id, const std::string& first, const std::string& second, BOOL main) {
  std::string path;
  CNotifyFile::GetDefaultNotifyFile(path, main ? FALSE : TRUE);
  CNotifyFile writer(path, FALSE);
  return writer.WriteRecord(id, first, second);
}

int ReadFromNotify(std::list<CNotifyFileRecord*>&, WORD, DWORD&, BOOL main) {
  std::string path;
  CNotifyFile::GetDefaultNotifyFile(path, main ? FALSE : TRUE);
  CNotifyFile reader(path, TRUE);
  std::list<CNotifyFileRecord*> records;
  DWORD count = 0;
  int rv = reader.ReadRecords(records, 0, count);
  CNotifyFile::FreeRecords(records);
  return rv;
}

int RemoveFromBackNotify(long long id, const std::string& first) {
  std::string path;
  CNotifyFile::GetDefaultNotifyFile(path, TRUE);
  std::lock_guard<std::recursive_mutex> guard(g_notify_mutex);
  int fd = OpenLocked(path, O_RDWR | O_CREAT, F_WRLCK);
  if (fd < 0) return RV_ERROR_FAILURE;
  std::list<CNotifyFileRecord*> records;
  DWORD count = 0;
  int rv = ReadAll(fd, path, records, count);
  if (rv == RV_OK) {
    std::string content;
    DWORD header = CNotifyFile::kHeader;
    content.append(reinterpret_cast<const char*>(&header), sizeof(header));
    for (const CNotifyFileRecord* record : records) {
      if (record->id != id || record->first != first)
        AppendEncoded(content, record->id, record->first, record->second);
    }
    // The new file takes the old one's place while the old one is still locked, so a writer
    // waiting for the lock finds the name replaced and writes into the new file.
    std::string temp;
    int out = -1;
    for (int attempt = 0; attempt < 16 && out < 0; ++attempt) {
      temp = path + ".tmp" + std::to_string(getpid()) + "." + std::to_string(g_temp_counter++);
      out = CHomeFiles::Open(temp, O_WRONLY | O_CREAT | O_EXCL, 0666);
      if (out < 0 && errno != EEXIST) break;
    }
    struct stat st {};
    bool ok = out >= 0;
    if (ok && fstat(fd, &st) == 0) fchmod(out, st.st_mode & 07777);
    ok = ok && WriteAllToFd(out, content.data(), content.size()) && fsync(out) == 0;
    if (out >= 0) close(out);
    ok = ok && CHomeFiles::Rename(temp, path) == 0;
    if (!ok) {
      LOG_WARN("rewrite failed, file=" << path << ", err=" << ErrorText(errno));
      if (out >= 0) CHomeFiles::Remove(temp);
      rv = RV_ERROR_FAILURE;
    }
  }
  CNotifyFile::FreeRecords(records);
  LockWhole(fd, F_UNLCK);
  close(fd);
  return rv;
}

int NotifyAll2Back() {
  std::string mainPath;
  std::string bakPath;
  CNotifyFile::GetDefaultNotifyFile(mainPath, FALSE);
  CNotifyFile::GetDefaultNotifyFile(bakPath, TRUE);
  std::lock_guard<std::recursive_mutex> guard(g_notify_mutex);
  CNotifyFile mainWriter(mainPath, FALSE);
  int fd = OpenLocked(bakPath, O_RDWR, F_WRLCK);
  if (fd < 0) return RV_OK;  // no backup file
  std::list<CNotifyFileRecord*> records;
  DWORD count = 0;
  int rv = ReadAll(fd, bakPath, records, count);
  // The backup goes only once its records are safely in the main file.
  if (rv == RV_OK && !records.empty()) rv = mainWriter.AppendRecords(records);
  if (rv == RV_OK) CHomeFiles::Remove(bakPath);
  CNotifyFile::FreeRecords(records);
  LockWhole(fd, F_UNLCK);
  close(fd);
  return rv;
}
