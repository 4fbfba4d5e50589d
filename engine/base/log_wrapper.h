// CLogWrapper: the engine's one log. Each record is one line on standard error:
// "[date time.ms][t=thread][LEVEL]text". Components build the text with a CRecorder over a
// 4096-byte stack buffer through the macros below. WriteLog is callable from any thread.
//
// A record is one write(2) of its own, except while a CBatch is open (on any thread): then the
// records wait, whole, in a buffer that goes out in one write when the last batch closes, when it
// holds kBatchBytes, with the first ERROR record (which is never held back), at exit and from the
// application's crash capture (FlushOnCrash). Records keep their order either way, and each
// carries the millisecond it was written in (CLogStamp).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/base/engine_types.h"
#include "engine/base/log_digits.h"
#include "engine/base/mutex_wrapper.h"

class CLogFile;
class CLogStamp;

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

    CRecorder& reset() {
      m_nLength = 0;
      m_bHex = 0;
      // The text is kept terminated as it grows, so only the first byte needs clearing.
      if (m_nCapacity > 0) m_pBuffer[0] = '\0';
      return *this;
    }
    // Inline: a record is a handful of appends, and a call each was a fifth of its cost. The
    // length of a literal is then known where it is appended.
    CRecorder& Advance(const char* text) { return text ? Advance(text, strlen(text)) : *this; }
    CRecorder& Advance(const char* text, size_t length) {
      if (!text || m_nCapacity < m_nLength + 64) return *this;
      const size_t room = m_nCapacity - m_nLength - 64;
      const size_t count = length < room ? length : room;
      memcpy(m_pBuffer + m_nLength, text, count);
      m_nLength += static_cast<unsigned>(count);
      m_pBuffer[m_nLength] = '\0';
      return *this;
    }

    CRecorder& operator<<(const char* text) { return Advance(text); }
    CRecorder& operator<<(const std::string& text) { return Advance(text.data(), text.size()); }
    CRecorder& operator<<(char value) { return *this << static_cast<int>(value); }
    CRecorder& operator<<(signed char value) { return *this << static_cast<int>(value); }
    CRecorder& operator<<(unsigned char value) { return *this << static_cast<unsigned int>(value); }
    CRecorder& operator<<(short value) { return *this << static_cast<int>(value); }
    CRecorder& operator<<(unsigned short value) { return *this << static_cast<unsigned int>(value); }
    CRecorder& operator<<(bool value) { return *this << static_cast<int>(value); }
    CRecorder& operator<<(int value) { return AppendNumber(value); }
    CRecorder& operator<<(unsigned int value) { return AppendNumber(value); }
    CRecorder& operator<<(long value) { return AppendNumber(value); }
    CRecorder& operator<<(unsigned long value) { return AppendNumber(value); }
    CRecorder& operator<<(long long value) { return AppendNumber(value); }
    CRecorder& operator<<(unsigned long long value) { return AppendNumber(value); }
    CRecorder& operator<<(float value) { return *this << static_cast<double>(value); }
    CRecorder& operator<<(double value);
    CRecorder& operator<<(const void* value) {
      if (m_nCapacity < m_nLength + 64) return SetHexFlag(0);
      m_pBuffer[m_nLength] = '0';
      m_pBuffer[m_nLength + 1] = 'x';
      return Digits(2, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value)), true);
    }
    CRecorder& operator<<(Ordix ordix) {
      if (ordix == HEX)
        m_bHex = 1;
      else if (ordix == DEC)
        m_bHex = 0;
      return *this;
    }

    CRecorder& SetHexFlag(unsigned char flag) {
      m_bHex = flag;
      return *this;
    }
    unsigned char GetHexFlag() const { return m_bHex; }

    const char* c_str() const { return m_pBuffer; }
    unsigned size() const { return m_nLength; }
    operator const char*() const { return m_pBuffer; }

   private:
    // The hexadecimal form is that of printf's %x: the value's bits as unsigned, lower case.
    template <class T>
    CRecorder& AppendNumber(T value) {
      if (m_nCapacity < m_nLength + 64) return SetHexFlag(0);
      if (m_bHex) return Digits(0, static_cast<unsigned long long>(static_cast<std::make_unsigned_t<T>>(value)), true);
      if constexpr (std::is_signed_v<T>) return Digits(0, static_cast<long long>(value), false);
      return Digits(0, static_cast<unsigned long long>(value), false);
    }
    // Formats in place after `skip` bytes already put there: the 64 free bytes always hold a
    // number, and what passes the room is cut as Advance cuts it. Switches hexadecimal off.
    template <class T>
    CRecorder& Digits(unsigned skip, T value, bool hex) {
      char* at = m_pBuffer + m_nLength;
      char* end;
      if constexpr (std::is_signed_v<T>) {
        end = CLogDigits::Decimal(at + skip, value);
      } else {
        end = hex ? CLogDigits::Hex(at + skip, value) : CLogDigits::Decimal(at + skip, value);
      }
      const size_t made = static_cast<size_t>(end - at);
      const size_t room = m_nCapacity - m_nLength - 64;
      m_nLength += static_cast<unsigned>(made < room ? made : room);
      m_pBuffer[m_nLength] = '\0';
      m_bHex = 0;
      return *this;
    }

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

  static CLogWrapper* Instance() {
    CLogWrapper* log = s_pInstance.load(std::memory_order_acquire);
    return log ? log : Create();
  }
  static void Destroy();
  virtual ~CLogWrapper();

  void WriteLog(unsigned level, unsigned module, const char* text) {
    WriteLog(level, module, text, text ? strlen(text) : 0);
  }
  // The same with the text's length known (a recorder's size).
  void WriteLog(unsigned level, unsigned module, const char* text, size_t length);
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
  // the first '(' and that '(' ("int CA::Lock()" gives "CA::Lock"). Clang's "(anonymous
  // namespace)" belongs to the name.
  static constexpr std::string_view FunctionName(std::string_view text) {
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
  static std::string_view FunctionName(const char* signature) {
    return FunctionName(std::string_view(signature ? signature : ""));
  }

  // A record's "[function:line][" part, the function named as GCC spells it whichever compiler
  // built the program. Writes it to `out` when given; returns its length.
  static constexpr size_t SitePart(std::string_view signature, int line, char* out) {
    size_t length = 0;
    const auto put = [&](std::string_view part) {
      for (char c : part) {
        if (out) out[length] = c;
        ++length;
      }
    };
    put("[");
    for (std::string_view function = FunctionName(signature); !function.empty();) {
      const size_t at = function.find(kClangAnonymous);
      put(function.substr(0, at));
      if (at == std::string_view::npos) break;
      put("{anonymous}");
      function.remove_prefix(at + kClangAnonymous.size());
    }
    put(":");
    char digits[12] = {};
    size_t count = 0;
    unsigned long long rest = line < 0 ? 0ULL - static_cast<unsigned long long>(line) : line;
    do {
      digits[count++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest);
    if (line < 0) put("-");
    while (count) put(std::string_view(&digits[--count], 1));
    put("][");
    return length;
  }
  // The part made once, when the program is compiled: a record site's static constant.
  template <size_t N>
  struct CSite {
    constexpr CSite(std::string_view signature, int line) { SitePart(signature, line, text); }
    char text[N] = {};
  };

  // Text prefixes of the three record forms.
  static void BeginRecord(CRecorder& recorder, const void* object, const char* signature, int line);
  template <size_t N>
  static void BeginRecord(CRecorder& recorder, const void* object, const CSite<N>& site) {
    if (object) recorder.Advance("[this=", 6) << object << "]";
    recorder.Advance(site.text, N);
  }

  // The record a site's macro writes, "[this=..]" (when `object` is given) "[function:line]["
  // message "]", with the message given as parts: texts, std::strings, integers and pointers,
  // each written as the recorder's `<<` writes it (there is no hexadecimal switch). The record
  // is made where it waits for its write, with no recorder buffer between: for sites that write
  // hundreds of records at once. The caller evaluates the parts, so none of their code runs under
  // the lock. A record the recorder would cut, or whose string holds a zero byte (the text ends
  // there), goes through the recorder unchanged.
  // Inlined, so that the lengths of literal parts are known where they are copied.
  template <size_t N, class... Parts>
  [[gnu::always_inline]] inline void WriteParts(unsigned level, const void* object, const CSite<N>& site,
                                                const Parts&... parts) {
    if (!IsEnabled(level)) return;
    const size_t bound = (object ? kObjectPartBytes : 0) + N + (PartBytes(parts) + ... + 1);
    if (bound > kInPlaceTextBytes || !(PartWhole(parts) && ...)) {
      char buffer[kRecordBytes];
      CRecorder recorder(buffer, sizeof(buffer));
      BeginRecord(recorder, object, site);
      (recorder << ... << parts).Advance("]", 1);
      WriteLog(level, 0, recorder.c_str(), recorder.size());
      return;
    }
    CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
    char local[kRecordBytes];
    char* at = BeginLine(level, 0, local);
    if (!at) return;
    if (object) {
      memcpy(at, "[this=", 6);
      at = PutPart(at + 6, object);
      *at++ = ']';
    }
    memcpy(at, site.text, N);
    at += N;
    ((at = PutPart(at, parts)), ...);
    at[0] = ']';
    at[1] = '\n';
    EndLine(level, local, at + 2);
  }
  static void WriteAssertion(const char* signature, int line, const char* file, const char* expression);

 private:
  static constexpr std::string_view kClangAnonymous = "(anonymous namespace)";

  CLogWrapper();
  static CLogWrapper* Create();
  void BeginBatch();
  void EndBatch();
  void FlushLocked();  // m_mutex held

  // The length of a record's line and of its text made in place, which leave the prefix (at
  // most 113 bytes) its room in a line that is never cut; "[this=0x" 16 digits "]".
  static constexpr size_t kRecordBytes = 4096;
  static constexpr size_t kInPlaceTextBytes = 3840;
  static constexpr size_t kObjectPartBytes = 25;
  // With m_mutex held: takes the record's time and writes its prefix where the record is made,
  // behind the held records or else in `local` (kRecordBytes); returns where its text goes, or
  // null when its level or module is switched off.
  char* BeginLine(unsigned level, unsigned module, char* local);
  // Ends the record made up to `end` (its line end included): holds or writes it.
  void EndLine(unsigned level, char* local, char* end);

  // The most bytes of a message part, whether the part leaves the record whole, and the part
  // written at `at` (the end returned).
  static size_t PartBytes(const char* text) { return text ? strlen(text) : 0; }
  static size_t PartBytes(const std::string& text) { return text.size(); }
  static size_t PartBytes(const void*) { return 18; }
  template <class T>
    requires std::is_integral_v<T>
  static size_t PartBytes(T) {
    return 20;
  }
  static bool PartWhole(const std::string& text) { return memchr(text.data(), 0, text.size()) == nullptr; }
  template <class T>
  static bool PartWhole(const T&) {
    return true;
  }
  static char* PutPart(char* at, const char* text) {
    if (!text) return at;
    const size_t length = strlen(text);
    memcpy(at, text, length);
    return at + length;
  }
  static char* PutPart(char* at, const std::string& text) {
    memcpy(at, text.data(), text.size());
    return at + text.size();
  }
  static char* PutPart(char* at, const void* value) {
    at[0] = '0';
    at[1] = 'x';
    return CLogDigits::Hex(at + 2, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value)));
  }
  template <class T>
    requires std::is_integral_v<T>
  static char* PutPart(char* at, T value) {
    if constexpr (std::is_signed_v<T>) return CLogDigits::Decimal(at, static_cast<long long>(value));
    return CLogDigits::Decimal(at, static_cast<unsigned long long>(value));
  }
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
  // The rest is guarded by m_mutex.
  CLogStamp* m_pStamp = nullptr;  // the records' time text; owned
  char m_szLevelParts[kMaxLevel + 1][kNameSlot + 2] = {};  // "NAME]" of each level
  unsigned char m_nLevelPartLength[kMaxLevel + 1] = {};
  int m_nBatchDepth = 0;     // open batches
  char* m_pHeld = nullptr;   // whole records waiting for one write, kHeldBytes; owned, made once
  size_t m_nHeld = 0;

  static std::atomic<CLogWrapper*> s_pInstance;
};

// The site's "[function:line][" is a constant of the program, sized to fit.
#define CORVANE_LOG_RECORD_(level, object, message)                                                   \
  do {                                                                                                \
    CLogWrapper* corvane_log_ = CLogWrapper::Instance();                                              \
    if (corvane_log_->IsEnabled(level)) {                                                             \
      static constexpr CLogWrapper::CSite<CLogWrapper::SitePart(__PRETTY_FUNCTION__, __LINE__, nullptr)> \
          corvane_site_(__PRETTY_FUNCTION__, __LINE__);                                               \
      char corvane_buf_[4096];                                                                        \
      CLogWrapper::CRecorder corvane_rec_(corvane_buf_, sizeof(corvane_buf_));                        \
      CLogWrapper::BeginRecord(corvane_rec_, object, corvane_site_);                                  \
      corvane_rec_ << message;                                                                        \
      corvane_rec_.Advance("]", 1);                                                                   \
      corvane_log_->WriteLog(level, 0, corvane_rec_.c_str(), corvane_rec_.size());                    \
    }                                                                                                 \
  } while (0)

// The same with the message as comma-separated parts (CLogWrapper::WriteParts), for sites that
// write records by the hundred.
#define CORVANE_LOG_PARTS_(level, object, ...)                                                       \
  do {                                                                                                \
    CLogWrapper* corvane_log_ = CLogWrapper::Instance();                                              \
    if (corvane_log_->IsEnabled(level)) {                                                             \
      static constexpr CLogWrapper::CSite<CLogWrapper::SitePart(__PRETTY_FUNCTION__, __LINE__, nullptr)> \
          corvane_site_(__PRETTY_FUNCTION__, __LINE__);                                               \
      corvane_log_->WriteParts(level, object, corvane_site_, __VA_ARGS__);                            \
    }                                                                                                 \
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
#define LOG_THIS_INFO_PARTS(...) CORVANE_LOG_PARTS_(CLogWrapper::LEVEL_INFO, this, __VA_ARGS__)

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
