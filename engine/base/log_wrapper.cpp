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
#include "engine/base/result_codes.h"
#include "engine/base/time_value_wrapper.h"

std::atomic<CLogWrapper*> CLogWrapper::s_pInstance{nullptr};

namespace {
pthread_mutex_t g_create_mutex = PTHREAD_MUTEX_INITIALIZER;
constexpr size_t kRecordBytes = 4096;  // a record's most, its line end included
}

// ---- CRecorder ----

CLogWrapper::CRecorder& CLogWrapper::CRecorder::reset() {
  m_nLength = 0;
  m_bHex = 0;
  // The text is kept terminated as it grows, so only the first byte needs clearing.
  if (m_nCapacity > 0) m_pBuffer[0] = '\0';
  return *this;
}

CLogWrapper::CRecorder& CLogWrapper::CRecorder::Advance(const char* text) {
  if (!text) return *this;
  return Advance(text, strlen(text));
}

CLogWrapper::CRecorder& CLogWrapper::CRecorder::Advance(const char* text, size_t length) {
  if (!text || m_nCapacity < m_nLength + 64) return *this;
  size_t room = m_nCapacity - m_nLength - 64;
  size_t count = length < room ? length : room;
  memcpy(m_pBuffer + m_nLength, text, count);
  m_nLength += static_cast<unsigned>(count);
  m_pBuffer[m_nLength] = '\0';
  return *this;
}

template <class T>
CLogWrapper::CRecorder& CLogWrapper::CRecorder::AppendNumber(T value) {
  // The hexadecimal form is that of printf's %x: the value's bits as unsigned, lower case.
  char text[64];
  const auto result = m_bHex ? std::to_chars(text, text + sizeof(text), static_cast<std::make_unsigned_t<T>>(value), 16)
                             : std::to_chars(text, text + sizeof(text), value);
  m_bHex = 0;
  return Advance(text, static_cast<size_t>(result.ptr - text));
}

CLogWrapper::CRecorder& CLogWrapper::CRecorder::operator<<(int value) {
  return AppendNumber(value);
}
CLogWrapper::CRecorder& CLogWrapper::CRecorder::operator<<(unsigned int value) {
  return AppendNumber(value);
}
CLogWrapper::CRecorder& CLogWrapper::CRecorder::operator<<(long value) {
  return AppendNumber(value);
}
CLogWrapper::CRecorder& CLogWrapper::CRecorder::operator<<(unsigned long value) {
  return AppendNumber(value);
}
CLogWrapper::CRecorder& CLogWrapper::CRecorder::operator<<(long long value) {
  return AppendNumber(value);
}
CLogWrapper::CRecorder& CLogWrapper::CRecorder::operator<<(unsigned long long value) {
  return AppendNumber(value);
}

CLogWrapper::CRecorder& CLogWrapper::CRecorder::operator<<(double value) {
  char text[128];
  int n = snprintf(text, sizeof(text), "%f", value);  // the hexadecimal switch does not apply
  return n > 0 ? Advance(text, static_cast<size_t>(n) < sizeof(text) ? n : sizeof(text) - 1) : *this;
}

CLogWrapper::CRecorder& CLogWrapper::CRecorder::operator<<(const void* value) {
  char text[64] = {'0', 'x'};
  const auto result = std::to_chars(text + 2, text + sizeof(text),
                                    static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value)), 16);
  m_bHex = 0;
  return Advance(text, static_cast<size_t>(result.ptr - text));
}

CLogWrapper::CRecorder& CLogWrapper::CRecorder::operator<<(Ordix ordix) {
  if (ordix == HEX)
    m_bHex = 1;
  else if (ordix == DEC)
    m_bHex = 0;
  return *this;
}

// ---- CLogWrapper ----

CLogWrapper* CLogWrapper::Instance() {
  CLogWrapper* log = s_pInstance.load(std::memory_order_acquire);
  if (log) return log;
  pthread_mutex_lock(&g_create_mutex);
  log = s_pInstance.load(std::memory_order_relaxed);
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

CLogWrapper::CLogWrapper() : m_nPid(static_cast<int>(getpid())) {
  ReadLogConfig();
  CTimeValueWrapper now = CTimeValueWrapper::TimeOfDay();
  time_t seconds = static_cast<time_t>(now.GetSec());
  struct tm local {};
  localtime_r(&seconds, &local);
  m_nDay = local.tm_mday;
  m_nMonth = local.tm_mon + 1;
  CreateLogFile(nullptr, 0);
}

CLogWrapper::~CLogWrapper() {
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

void CLogWrapper::WriteLog(unsigned level, unsigned module, const char* text) {
  if (level > static_cast<unsigned>(m_nLevel.load(std::memory_order_relaxed)) || module > m_nMaxModule ||
      level > static_cast<unsigned>(kMaxLevel)) {
    return;
  }
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  CTimeValueWrapper now = CTimeValueWrapper::TimeOfDay();
  // Records come in bursts within one second: the date and time up to the second are made once
  // per second, the rest of the prefix by hand (printf was most of a record's cost).
  time_t seconds = static_cast<time_t>(now.GetSec());
  if (seconds != m_tLocalSecond) {
    localtime_r(&seconds, &m_tLocal);
    m_tLocalSecond = seconds;
    const struct tm& local = m_tLocal;
    const int n = snprintf(m_szSecond, sizeof(m_szSecond), "[%04d-%02d-%02d %02d:%02d:%02d.", local.tm_year + 1900,
                           local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    m_nSecondLength = n > 0 ? static_cast<size_t>(n) : 0;
  }
  if (!m_pLevelEnabled[level] || !m_pModuleEnabled[module]) return;
  // The prefix, then the text (cut to a record of 4095 bytes) and the line's end.
  char prefix[128];
  size_t length = 0;
  const auto put = [&](const char* part, size_t size) {
    memcpy(prefix + length, part, size);
    length += size;
  };
  put(m_szSecond, std::min(m_nSecondLength, size_t{40}));
  const int ms = static_cast<int>(now.GetUsec() / 1000);
  const char millis[3] = {static_cast<char>('0' + ms / 100 % 10), static_cast<char>('0' + ms / 10 % 10),
                          static_cast<char>('0' + ms % 10)};
  put(millis, 3);
  put("][t=", 4);
  char number[16];
  const int thread = static_cast<int>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pthread_self())));
  put(number, static_cast<size_t>(std::to_chars(number, number + sizeof(number), thread).ptr - number));
  put("][", 2);
  const char* name = m_pLevelNames + static_cast<size_t>(level) * kNameSlot;
  put(name, strnlen(name, kNameSlot - 1) < 48 ? strnlen(name, kNameSlot - 1) : 48);
  put("]", 1);
  const size_t body = text ? std::min(strlen(text), kRecordBytes - 1 - length) : 0;
  // Whole records per write, so records of different threads and processes never interleave.
  if (m_held.empty() && (m_nBatchDepth == 0 || level == LEVEL_ERROR)) {
    char record[kRecordBytes];
    memcpy(record, prefix, length);
    if (body) memcpy(record + length, text, body);
    record[length + body] = '\n';
    WriteAll(record, length + body + 1);
    return;
  }
  // Held: made in place, behind what waits.
  m_held.append(prefix, length).append(text ? text : "", body).push_back('\n');
  // An error goes out at once: a process killed right after it still leaves it in the file.
  if (m_nBatchDepth == 0 || level == LEVEL_ERROR || m_held.size() >= kBatchBytes) FlushLocked();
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
      // The held text never outgrows the room reserved for it, so neither call allocates.
      log->FlushLocked();
      log->m_mutex.Unlock();
      return;
    }
    struct timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
  }
}

void CLogWrapper::FlushLocked() {
  WriteAll(m_held.data(), m_held.size());
  m_held.clear();
}

void CLogWrapper::BeginBatch() {
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  if (m_nBatchDepth++ == 0 && m_held.capacity() < kBatchBytes + 4096) m_held.reserve(kBatchBytes + 4096);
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

namespace {
// Clang writes an anonymous namespace into a signature with a parenthesis and a blank; GCC's
// spelling is the one the records carry, whichever compiler built the program.
constexpr std::string_view kClangAnonymous = "(anonymous namespace)";
constexpr std::string_view kAnonymous = "{anonymous}";
}  // namespace

std::string_view CLogWrapper::FunctionName(const char* signature) {
  std::string_view text(signature ? signature : "");
  size_t begin = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') {
      begin = i + 1;
    } else if (text[i] == '(') {
      if (text.compare(i, kClangAnonymous.size(), kClangAnonymous) != 0) return text.substr(begin, i - begin);
      i += kClangAnonymous.size() - 1;
    }
  }
  return text;
}

namespace {

// The "[function" part of a record, as GCC spells the function's name.
std::string FunctionPart(const char* signature) {
  std::string_view function = CLogWrapper::FunctionName(signature);
  std::string part = "[";
  for (size_t at; (at = function.find(kClangAnonymous)) != std::string_view::npos;) {
    part.append(function.data(), at).append(kAnonymous);
    function.remove_prefix(at + kClangAnonymous.size());
  }
  return part.append(function);
}

// The parts made so far on this thread, by the signature's address: every caller passes its
// __PRETTY_FUNCTION__, a string of static storage, so one address always holds one text. Most
// of a record's own cost was finding the name in the signature again. Plain bytes, so that
// records written while the thread's objects are destroyed still find valid slots.
struct FunctionSlot {
  const char* signature;
  unsigned char length;
  char part[119];
};
constexpr size_t kFunctionSlots = 64;
thread_local FunctionSlot t_function_slots[kFunctionSlots];

void AdvanceFunctionPart(CLogWrapper::CRecorder& recorder, const char* signature) {
  FunctionSlot& slot = t_function_slots[(reinterpret_cast<uintptr_t>(signature) >> 3) % kFunctionSlots];
  if (!signature || slot.signature != signature) {
    const std::string part = FunctionPart(signature);
    if (!signature || part.size() > sizeof(slot.part)) {
      recorder.Advance(part.data(), part.size());
      return;
    }
    memcpy(slot.part, part.data(), part.size());
    slot.length = static_cast<unsigned char>(part.size());
    slot.signature = signature;
  }
  recorder.Advance(slot.part, slot.length);
}

}  // namespace

void CLogWrapper::BeginRecord(CRecorder& recorder, const void* object, const char* signature, int line) {
  if (object) recorder << "[this=" << object << "]";
  AdvanceFunctionPart(recorder, signature);
  recorder << ":" << line << "][";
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
