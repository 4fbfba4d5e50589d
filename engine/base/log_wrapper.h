// CLogWrapper: the engine's one log. Each record is one line on standard error:
// "[date time.ms][t=thread][LEVEL]text". Components build the text with a CRecorder over a
// 4096-byte stack buffer through the macros below. WriteLog is callable from any thread.
//
// A record is one write(2) of its own, except while a CBatch is open (on any thread): then the
// records wait, whole, in a buffer that goes out in one write when the last batch closes, when it
// holds kBatchBytes, with the first ERROR record (which is never held back), at exit and from the
// application's crash capture (FlushOnCrash). Records keep their order either way.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "engine/base/engine_types.h"
#include "engine/base/mutex_wrapper.h"

class CLogFile;

class CLogWrapper {
 public:
  enum Ordix : int { HEX = 0, DEC = 1 };  // 0 turns the recorder's hexadecimal switch on, 1 off

  enum Level : unsigned { LEVEL_ERROR = 0, LEVEL_WARN = 1, LEVEL_INFO = 2, LEVEL_STATE = 3, LEVEL_FUNC = 4 };

  static constexpr int kMaxLevel = 8;
  static constexpr unsigned kMaxModule = 16;
  static constexpr unsigned kNameSlot = 64;
  static constexpr unsigned long kLogFileLimit = 52428800;

  // Builds one record's text in the caller's buffer; keeps 64 bytes of it free so the text
  // is always terminated. One call on one thread; no locking.
  class CRecorder {
   public:
    CRecorder(char* buffer, unsigned capacity) : m_pBuffer(buffer), m_nCapacity(capacity) { reset(); }
    virtual ~CRecorder() = default;

    CRecorder& reset();
    CRecorder& Advance(const char* text);
    CRecorder& Advance(const char* text, size_t length);

    CRecorder& operator<<(const char* text) { return Advance(text); }
    CRecorder& operator<<(const std::string& text) { return Advance(text.data(), text.size()); }
    CRecorder& operator<<(char value) { return *this << static_cast<int>(value); }
    CRecorder& operator<<(signed char value) { return *this << static_cast<int>(value); }
    CRecorder& operator<<(unsigned char value) { return *this << static_cast<unsigned int>(value); }
    CRecorder& operator<<(short value) { return *this << static_cast<int>(value); }
    CRecorder& operator<<(unsigned short value) { return *this << static_cast<unsigned int>(value); }
    CRecorder& operator<<(bool value) { return *this << static_cast<int>(value); }
    CRecorder& operator<<(int value);
    CRecorder& operator<<(unsigned int value);
    CRecorder& operator<<(long value);
    CRecorder& operator<<(unsigned long value);
    CRecorder& operator<<(long long value);
    CRecorder& operator<<(unsigned long long value);
    CRecorder& operator<<(float value) { return *this << static_cast<double>(value); }
    CRecorder& operator<<(double value);
    CRecorder& operator<<(const void* value);
    CRecorder& operator<<(Ordix ordix);

    CRecorder& SetHexFlag(unsigned char flag) {
      m_bHex = flag;
      return *this;
    }
    unsigned char GetHexFlag() const { return m_bHex; }

    const char* c_str() const { return m_pBuffer; }
    unsigned size() const { return m_nLength; }
    operator const char*() const { return m_pBuffer; }

   private:
    template <class T>
    CRecorder& AppendNumber(T value);

    char* m_pBuffer = nullptr;
    unsigned m_nCapacity = 0;
    unsigned m_nLength = 0;
    unsigned char m_bHex = 0;
  };

  // Holds the records written while it lives for one write at its end; nests.
  class CBatch {
   public:
    CBatch() { Instance()->BeginBatch(); }
    ~CBatch() { Instance()->EndBatch(); }
    CBatch(const CBatch&) = delete;
    CBatch& operator=(const CBatch&) = delete;
  };
  static constexpr size_t kBatchBytes = 65536;

  static CLogWrapper* Instance();
  static void Destroy();
  virtual ~CLogWrapper();

  void WriteLog(unsigned level, unsigned module, const char* text);
  // Writes the held records now.
  void Flush();
  // The same from a crash handler, with async-signal-safe calls only: the lock is tried for at
  // most about 100 ms (a thread stopped inside the log would hold it for ever), never waited for.
  // Nothing when no log exists yet.
  static void FlushOnCrash();
  void SetLogLevel(int level) { m_nLevel.store(level, std::memory_order_relaxed); }
  int GetLogLevel() const { return m_nLevel.load(std::memory_order_relaxed); }
  // True when a record of this level would be written; lets callers skip formatting.
  bool IsEnabled(unsigned level) const {
    return level <= static_cast<unsigned>(m_nLevel.load(std::memory_order_relaxed)) && level <= kMaxLevel;
  }
  int RegisterModule(unsigned module, const char* name);
  bool GetLogSetting(char* key, char* out);
  // The rule GetLogSetting applies to a value read from the configuration file.
  static bool EvaluateLogSetting(const char* value, char* out);
  static const char* GetLogDir() { return "/tmp"; }
  int CreateLogFile(void* file, unsigned char flag);
  void ReadLogConfig();
  void RemoveOldLogs() {}

  const char* GetModuleName(unsigned module) const;
  const char* GetLogFilePath() const { return m_szLogPath; }

  // The function name out of a compiler signature: the part between the last blank before
  // the first '(' and that '(' ("int CA::Lock()" gives "CA::Lock").
  static std::string_view FunctionName(const char* signature);

  // Text prefixes of the three record forms.
  static void BeginRecord(CRecorder& recorder, const void* object, const char* signature, int line);
  static void WriteAssertion(const char* signature, int line, const char* file, const char* expression);

 private:
  CLogWrapper();
  void BeginBatch();
  void EndBatch();
  void FlushLocked();  // m_mutex held
  static void WriteAll(const char* data, size_t length);

  [[maybe_unused]] const char* m_pName = "Log";
  CLogFile* m_pFiles[3] = {nullptr, nullptr, nullptr};
  int m_nPid = 0;
  unsigned char m_bFileEnabled = 1;
  [[maybe_unused]] unsigned char m_bSecondSwitch = 1;
  int m_nRecordsPerWrite = 1;
  unsigned long m_nFileLimit = kLogFileLimit;
  [[maybe_unused]] int m_nDay = 0;
  [[maybe_unused]] int m_nMonth = 0;
  char m_szLogPath[512] = {};
  CRecursiveMutexWrapper m_mutex;
  [[maybe_unused]] char m_szSection[64] = {};
  [[maybe_unused]] unsigned char m_bShowModuleName = 0;
  std::atomic<int> m_nLevel{kMaxLevel};
  unsigned m_nMaxModule = kMaxModule;
  char* m_pLevelNames = nullptr;
  char* m_pModuleNames = nullptr;
  unsigned char* m_pLevelEnabled = nullptr;
  unsigned char* m_pModuleEnabled = nullptr;
  time_t m_tLocalSecond = -1;  // the second m_tLocal was made for; guarded by m_mutex
  struct tm m_tLocal {};
  char m_szSecond[40] = {};  // "[date time." of m_tLocalSecond; guarded by m_mutex
  size_t m_nSecondLength = 0;
  int m_nBatchDepth = 0;  // open batches; guarded by m_mutex
  std::string m_held;     // whole records waiting for one write; guarded by m_mutex

  static std::atomic<CLogWrapper*> s_pInstance;
};

#define CORVANE_LOG_RECORD_(level, object, message)                                  \
  do {                                                                               \
    CLogWrapper* corvane_log_ = CLogWrapper::Instance();                             \
    if (corvane_log_->IsEnabled(level)) {                                            \
      char corvane_buf_[4096];                                                       \
      CLogWrapper::CRecorder corvane_rec_(corvane_buf_, sizeof(corvane_buf_));       \
      CLogWrapper::BeginRecord(corvane_rec_, object, __PRETTY_FUNCTION__, __LINE__); \
      corvane_rec_ << message;                                                       \
      corvane_rec_.Advance("]");                                                     \
      corvane_log_->WriteLog(level, 0, corvane_rec_);                                \
    }                                                                                \
  } while (0)

// Plain records: "[function:line][message]".
#define LOG_ERROR(message) CORVANE_LOG_RECORD_(CLogWrapper::LEVEL_ERROR, nullptr, message)
#define LOG_WARN(message) CORVANE_LOG_RECORD_(CLogWrapper::LEVEL_WARN, nullptr, message)
#define LOG_INFO(message) CORVANE_LOG_RECORD_(CLogWrapper::LEVEL_INFO, nullptr, message)
#define LOG_STATE(message) CORVANE_LOG_RECORD_(CLogWrapper::LEVEL_STATE, nullptr, message)

// Records of an object: "[this=0x..][function:line][message]".
#define LOG_THIS_ERROR(message) CORVANE_LOG_RECORD_(CLogWrapper::LEVEL_ERROR, this, message)
#define LOG_THIS_WARN(message) CORVANE_LOG_RECORD_(CLogWrapper::LEVEL_WARN, this, message)
#define LOG_THIS_INFO(message) CORVANE_LOG_RECORD_(CLogWrapper::LEVEL_INFO, this, message)
#define LOG_THIS_STATE(message) CORVANE_LOG_RECORD_(CLogWrapper::LEVEL_STATE, this, message)

// A failed assertion writes one "ERROR" record and execution goes on.
#define UC_ASSERT(expr)                                                                       \
  do {                                                                                        \
    if (!(expr)) CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, #expr); \
  } while (0)

// Writes the record for a failed assertion and returns rv from the enclosing function.
#define UC_ASSERT_RETURN(expr, rv)                                                 \
  do {                                                                             \
    if (!(expr)) {                                                                 \
      CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, #expr); \
      return rv;                                                                   \
    }                                                                              \
  } while (0)

#define UC_ASSERT_RETURN_VOID(expr)                                                \
  do {                                                                             \
    if (!(expr)) {                                                                 \
      CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, #expr); \
      return;                                                                      \
    }                                                                              \
  } while (0)
