#include "engine/base/log_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/base/time_value_wrapper.h"

namespace {

// Log files may sit in a shared folder such as /tmp: never follow a link there, create the
// file private to the user, and use only a regular file of ours with a single name.
FILE* OpenPrivateLogFile(const char* path) {
  int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1 ||
      ftruncate(fd, 0) != 0) {
    close(fd);
    return nullptr;
  }
  FILE* file = fdopen(fd, "w+");
  if (!file) close(fd);
  return file;
}

}  // namespace

CLogFile::CLogFile(const char* path, unsigned long maxSize) : m_nMaxSize(maxSize) {
  if (path) {
    m_pPath = strdup(path);
    m_pFile = OpenPrivateLogFile(path);
  }
  ResetBuffer(m_nCapacity);
}

CLogFile::~CLogFile() {
  FlushBuffer();
  free(m_pBuffer);
  if (m_pFile) fclose(m_pFile);
  free(m_pPath);
}

void CLogFile::ResetBuffer(unsigned capacity) {
  free(m_pBuffer);
  m_nCapacity = capacity;
  m_pBuffer = static_cast<char*>(calloc(capacity + 1, 1));
  m_nBufferBytes = 0;
  m_nBufferRecords = 0;
}

int CLogFile::RefreshSettings(unsigned long maxSize, int recordsPerWrite, unsigned char) {
  m_bSettingsApplied = true;
  m_nMaxSize = maxSize;
  m_nRecordsPerWrite = recordsPerWrite;
  ResetBuffer(static_cast<unsigned>(recordsPerWrite) * kRecordCapacity + 70);
  int n = snprintf(m_pBuffer, kRecordCapacity, "Current Program PID = %d\n", static_cast<int>(getpid()));
  if (n > 0) {
    m_nBufferBytes = static_cast<uint64_t>(n);
    m_nBufferRecords = 1;
  }
  return 1;
}

void CLogFile::AppendEndMarker() {
  if (m_nBufferBytes + kMarkerLineLength <= m_nCapacity) {
    int n = snprintf(m_pBuffer + m_nBufferBytes, m_nCapacity + 1 - m_nBufferBytes, "%s\n", kEndMarker);
    if (n > 0) m_nBufferBytes += static_cast<uint64_t>(n);
  }
}

void CLogFile::Write(const char* levelName, const char* text1, const char* text2, unsigned char which) {
  if (!m_pFile || !m_pBuffer || m_nBufferBytes >= m_nCapacity) return;

  CTimeValueWrapper now = CTimeValueWrapper::TimeOfDay();
  time_t seconds = static_cast<time_t>(now.GetSec());
  struct tm local {};
  localtime_r(&seconds, &local);
  const char* text = which == 1 ? text1 : text2;
  size_t room = m_nCapacity - m_nBufferBytes;
  int n =
      snprintf(m_pBuffer + m_nBufferBytes, room + 1, "[%04d-%02d-%02d %02d:%02d:%02d.%03d][t=%lu][%s]%s\n",
               local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
               local.tm_sec, now.GetUsec() / 1000, static_cast<unsigned long>(pthread_self()),
               levelName ? levelName : "", text ? text : "");
  if (n <= 0) return;
  m_nBufferBytes += static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room;
  ++m_nBufferRecords;
  if (m_nBufferRecords < static_cast<uint64_t>(m_nRecordsPerWrite)) return;

  AppendEndMarker();
  fseeko(m_pFile, m_nOffset, SEEK_SET);
  size_t written = fwrite(m_pBuffer, 1, m_nBufferBytes, m_pFile);
  if (written > 0) m_nOffset += static_cast<int64_t>(written) - kMarkerLineLength;
  fflush(m_pFile);
  m_nBufferBytes = 0;
  m_nBufferRecords = 0;
  m_pBuffer[0] = '\0';

  if (m_nOffset >= 0 && static_cast<uint64_t>(m_nOffset) >= m_nMaxSize) {
    m_bFull = true;
    fseeko(m_pFile, m_nOffset, SEEK_SET);
    fwrite(kSizeLimitLine, 1, kMarkerLineLength, m_pFile);
    fflush(m_pFile);
  }
}

int CLogFile::FlushBuffer() {
  if (!m_pFile || m_nBufferBytes == 0) return 0;
  AppendEndMarker();
  fseeko(m_pFile, m_nOffset, SEEK_SET);
  fwrite(m_pBuffer, 1, m_nBufferBytes, m_pFile);
  int rv = fflush(m_pFile);
  m_nBufferBytes = 0;
  m_nBufferRecords = 0;
  return rv;
}

bool CLogFile::IsSameFile(const char* path) const {
  return path && m_pPath && strcmp(path, m_pPath) == 0;
}

CLogFileMgr& CLogFileMgr::Instance() {
  static CLogFileMgr registry;
  return registry;
}

CLogFileMgr::~CLogFileMgr() {
  usleep(200);
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  while (m_pHead) {
    CLogFile* next = m_pHead->m_pNext;
    delete m_pHead;
    m_pHead = next;
  }
  m_nCount = 0;
}

CLogFile* CLogFileMgr::Open(const char* path, unsigned long maxSize, unsigned char) {
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  for (CLogFile* file = m_pHead; file; file = file->m_pNext) {
    if (file->IsSameFile(path)) return file;
  }
  CLogFile* file = new CLogFile(path, maxSize);
  file->m_pNext = m_pHead;
  m_pHead = file;
  ++m_nCount;
  return file;
}

void CLogFileMgr::Close(void* file) {
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  for (CLogFile** link = &m_pHead; *link; link = &(*link)->m_pNext) {
    if (*link == file) {
      CLogFile* found = *link;
      *link = found->m_pNext;
      --m_nCount;
      delete found;
      return;
    }
  }
}

void CLogFileMgr::Write(void* file, const char* levelName, const char* text1, const char* text2,
                        unsigned char which) {
  if (file) static_cast<CLogFile*>(file)->Write(levelName, text1, text2, which);
}

long CLogFileMgr::RefreshSettings(unsigned long maxSize, int recordsPerWrite) {
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  long result = 0;
  for (CLogFile* file = m_pHead; file; file = file->m_pNext) {
    if (!file->SettingsApplied()) result = file->RefreshSettings(maxSize, recordsPerWrite);
  }
  return result;
}

extern "C" {
void* OpenLogDev(const char* path, unsigned long maxSize, unsigned char flag) {
  return CLogFileMgr::Instance().Open(path, maxSize, flag);
}
void CloseLogDev(void* file) {
  CLogFileMgr::Instance().Close(file);
}
void WriteLogDev(void* file, const char* levelName, const char* text1, const char* text2,
                 unsigned char which) {
  CLogFileMgr::Instance().Write(file, levelName, text1, text2, which);
}
long RefreshLogSettings(unsigned long maxSize, int recordsPerWrite) {
  return CLogFileMgr::Instance().RefreshSettings(maxSize, recordsPerWrite);
}
}

// The registry exists from load to exit, so its exit-time flush runs after the log is gone.
[[maybe_unused]] static CLogFileMgr& g_log_file_registry = CLogFileMgr::Instance();
