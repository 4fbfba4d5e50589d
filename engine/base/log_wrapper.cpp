#include "engine/base/log_wrapper.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <type_traits>

#include "engine/base/config_reader.h"
#include "engine/base/log_file.h"
#include "engine/base/log_stamp.h"
#include "engine/base/result_codes.h"
#include "engine/base/time_value_wrapper.h"

std::atomic<CLogWrapper*> CLogWrapper::s_pInstance{nullptr};

namespace {
pthread_mutex_t g_create_mutex = PTHREAD_MUTEX_INITIALIZER;
// A batch outgrows kBatchBytes by a record at most: a record made behind the held ones always
// has a whole record's room.
constexpr size_t kHeldBytes = CLogWrapper::kBatchBytes + 4096;

// "][t=<thread>][" of the calling thread, made at its first record. Plain bytes, so that
// records written while the thread's objects are destroyed still find it.
struct ThreadPart {
  char text[24];  // copied whole: the longest is 17 bytes
  unsigned char length;
};
thread_local ThreadPart t_thread_part;

const ThreadPart& ThisThreadPart() {
  ThreadPart& part = t_thread_part;
  if (part.length == 0) {
    const int thread = static_cast<int>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pthread_self())));
    memcpy(part.text, "][t=", 4);
    char* end = std::to_chars(part.text + 4, part.text + 16, thread).ptr;
    memcpy(end, "][", 2);
    part.length = static_cast<unsigned char>(end + 2 - part.text);
  }
  return part;
}
}  // namespace

// ---- CRecorder ----

CLogWrapper::CRecorder& CLogWrapper::CRecorder::operator<<(double value) {
  char text[128];
  int n = snprintf(text, sizeof(text), "%f", value);  // the hexadecimal switch does not apply
  return n > 0 ? Advance(text, static_cast<size_t>(n) < sizeof(text) ? n : sizeof(text) - 1) : *this;
}

// ---- CLogWrapper ----

CLogWrapper* CLogWrapper::Create() {
  pthread_mutex_lock(&g_create_mutex);
  CLogWrapper* log = s_pInstance.load(std::memory_order_relaxed);
  if (!log) {
    log = new CLogWrapper();
    s_pInstance.store(log, std::memory_order_release);
    static bool registered = false;
    if (!registered) {
      registered = true;
      atexit(&CLogWrapper::Destroy);
    }
  }
  pthread_mutex_unlock(&g_create_mutex);
  return log;
}

void CLogWrapper::Destroy() {
  pthread_mutex_lock(&g_create_mutex);
  CLogWrapper* log = s_pInstance.exchange(nullptr, std::memory_order_acq_rel);
  pthread_mutex_unlock(&g_create_mutex);
  if (log) log->Flush();
  delete log;
}

CLogWrapper::CLogWrapper() : m_nPid(static_cast<int>(getpid())), m_pStamp(new CLogStamp()) {
  ReadLogConfig();
  // The level names never change after this: each record copies its "NAME]" whole.
  for (int level = 0; level <= kMaxLevel; ++level) {
    const char* name = m_pLevelNames + static_cast<size_t>(level) * kNameSlot;
    const size_t length = std::min<size_t>(strnlen(name, kNameSlot - 1), 48);
    memcpy(m_szLevelParts[level], name, length);
    m_szLevelParts[level][length] = ']';
    m_nLevelPartLength[level] = static_cast<unsigned char>(length + 1);
  }
  CTimeValueWrapper now = CTimeValueWrapper::TimeOfDay();
  time_t seconds = static_cast<time_t>(now.GetSec());
  struct tm local {};
  localtime_r(&seconds, &local);
  m_nDay = local.tm_mday;
  m_nMonth = local.tm_mon + 1;
  CreateLogFile(nullptr, 0);
}

CLogWrapper::~CLogWrapper() {
  delete m_pStamp;
  free(m_pHeld);
  free(m_pLevelNames);
  free(m_pModuleNames);
  free(m_pLevelEnabled);
  free(m_pModuleEnabled);
}

void CLogWrapper::ReadLogConfig() {
  const size_t levels = static_cast<size_t>(kMaxLevel) + 1;
  const size_t modules = static_cast<size_t>(m_nMaxModule) + 1;
  m_pLevelNames = static_cast<char*>(calloc(levels, kNameSlot));
  m_pModuleNames = static_cast<char*>(calloc(modules, kNameSlot));
  m_pLevelEnabled = static_cast<unsigned char*>(malloc(levels));
  m_pModuleEnabled = static_cast<unsigned char*>(malloc(modules));
  memset(m_pLevelEnabled, 1, levels);
  memset(m_pModuleEnabled, 1, modules);
  static const char* const kNames[] = {"ERROR", "WARN", "INFO", "STATE", "FUNC"};
  for (size_t i = 0; i < sizeof(kNames) / sizeof(kNames[0]); ++i) {
    strncpy(m_pLevelNames + i * kNameSlot, kNames[i], kNameSlot - 1);
  }
}

int CLogWrapper::CreateLogFile(void*, unsigned char) {
  if (m_bFileEnabled) {
    CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
    snprintf(m_szLogPath, sizeof(m_szLogPath), "%s/zentavo.log", GetLogDir());
    m_pFiles[0] = CLogFileMgr::Instance().Open(m_szLogPath, m_nFileLimit, 0);
    CLogFileMgr::Instance().RefreshSettings(m_nFileLimit, m_nRecordsPerWrite);
  }
  return 1;
}

int CLogWrapper::RegisterModule(unsigned module, const char* name) {
  if (module == 0 || module > m_nMaxModule) return RV_ERROR_INVALID_ARG;
  char* slot = m_pModuleNames + static_cast<size_t>(module) * kNameSlot;
  memset(slot, 0, kNameSlot);
  if (name) strncpy(slot, name, kNameSlot);
  return 0;
}

const char* CLogWrapper::GetModuleName(unsigned module) const {
  return module <= m_nMaxModule ? m_pModuleNames + static_cast<size_t>(module) * kNameSlot : "";
}

bool CLogWrapper::EvaluateLogSetting(const char* value, char* out) {
  memset(out, 0, 64);
  size_t length = strlen(value);
  if (length < 4) return true;
  if (strcasecmp(value + length - 4, "TRUE") != 0) return false;
  // The form is a text, one separator and "TRUE": hand out the text.
  if (length > 4) memcpy(out, value, length - 5 < 63 ? length - 5 : 63);
  return true;
}

bool CLogWrapper::GetLogSetting(char* key, char* out) {
  char value[64] = {};
  CConfigReader::GetStringParam(m_szSection, key, value, sizeof(value), nullptr);
  return EvaluateLogSetting(value, out);
}

void CLogWrapper::WriteLog(unsigned level, unsigned module, const char* text, size_t length) {
  if (level > static_cast<unsigned>(m_nLevel.load(std::memory_order_relaxed)) || module > m_nMaxModule ||
      level > static_cast<unsigned>(kMaxLevel)) {
    return;
  }
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  char local[kRecordBytes];
  char* at = BeginLine(level, module, local);
  if (!at) return;
  // The text ends at its first zero byte, as a C string does; cut to a record of 4095 bytes.
  if (text) {
    const char* const record = m_pHeld ? m_pHeld + m_nHeld : local;
    const size_t count = strnlen(text, std::min(length, kRecordBytes - 1 - static_cast<size_t>(at - record)));
    memcpy(at, text, count);
    at += count;
  }
  *at++ = '\n';
  EndLine(level, local, at);
}

char* CLogWrapper::BeginLine(unsigned level, unsigned module, char* local) {
  const std::string_view stamp = m_pStamp->Now();
  if (!m_pLevelEnabled[level] || !m_pModuleEnabled[module]) return nullptr;
  // The record is made where it waits for its write: behind the held ones once a batch has
  // made the buffer, else on the stack. The short parts are copied by fixed sizes, which the
  // compiler inlines, from sources that hold that much; the record has room for it.
  char* at = m_pHeld ? m_pHeld + m_nHeld : local;
  static_assert(CLogStamp::kTextBytes >= 32);
  if (stamp.size() <= 32) {
    memcpy(at, stamp.data(), 32);
  } else {
    memcpy(at, stamp.data(), stamp.size());
  }
  at += stamp.size();
  const ThreadPart& thread = ThisThreadPart();
  memcpy(at, thread.text, sizeof(thread.text));
  at += thread.length;
  const size_t name = m_nLevelPartLength[level];
  static_assert(sizeof(m_szLevelParts[0]) >= 16);
  if (name <= 16) {
    memcpy(at, m_szLevelParts[level], 16);
  } else {
    memcpy(at, m_szLevelParts[level], name);
  }
  return at + name;
}

void CLogWrapper::EndLine(unsigned level, char* local, char* end) {
  if (!m_pHeld) {
    WriteAll(local, static_cast<size_t>(end - local));
    return;
  }
  m_nHeld = static_cast<size_t>(end - m_pHeld);
  // An error goes out at once: a process killed right after it still leaves it in the file.
  if (m_nBatchDepth == 0 || level == LEVEL_ERROR || m_nHeld >= kBatchBytes) FlushLocked();
}

void CLogWrapper::Flush() {
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  FlushLocked();
}

void CLogWrapper::FlushOnCrash() {
  CLogWrapper* log = s_pInstance.load(std::memory_order_acquire);
  if (!log) return;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (log->m_mutex.TryLock()) {
      // Nothing here allocates: the held records lie in the buffer made with the first batch.
      log->FlushLocked();
      log->m_mutex.Unlock();
      return;
    }
    struct timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
  }
}

void CLogWrapper::FlushLocked() {
  if (m_nHeld) WriteAll(m_pHeld, m_nHeld);
  m_nHeld = 0;
}

void CLogWrapper::BeginBatch() {
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  // Made once and kept: the crash flush must not allocate. Without it records go out one by one.
  if (m_nBatchDepth++ == 0 && !m_pHeld) m_pHeld = static_cast<char*>(malloc(kHeldBytes));
}

void CLogWrapper::EndBatch() {
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  if (m_nBatchDepth > 0 && --m_nBatchDepth == 0) FlushLocked();
}

void CLogWrapper::WriteAll(const char* data, size_t length) {
  while (length > 0) {
    ssize_t written = write(STDERR_FILENO, data, length);
    if (written <= 0) break;
    data += written;
    length -= static_cast<size_t>(written);
  }
}

void CLogWrapper::BeginRecord(CRecorder& recorder, const void* object, const char* signature, int line) {
  if (object) recorder.Advance("[this=", 6) << object << "]";
  const std::string_view text(signature ? signature : "");
  const size_t length = SitePart(text, line, nullptr);
  char part[512];
  if (length <= sizeof(part)) {
    SitePart(text, line, part);
    recorder.Advance(part, length);
    return;
  }
  std::string long_part(length, '\0');
  SitePart(text, line, long_part.data());
  recorder.Advance(long_part.data(), length);
}

void CLogWrapper::WriteAssertion(const char* signature, int line, const char* file, const char* expression) {
  CLogWrapper* log = Instance();
  if (!log->IsEnabled(LEVEL_ERROR)) return;
  char buffer[4096];
  CRecorder recorder(buffer, sizeof(buffer));
  BeginRecord(recorder, nullptr, signature, line);
  recorder << file << ":" << line << " Assert failed: " << expression << "]";
  log->WriteLog(LEVEL_ERROR, 0, recorder);
}
