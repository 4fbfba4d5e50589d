#include "app/shell/yw_uncaught_exception_handler.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/util/file_util.h"

namespace {

constexpr int kSignals[] = {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS};
constexpr int kMaxFrames = 128;
constexpr int kFirstFrame = 4;
constexpr int kFrameLines = 5;

std::atomic<int> g_signal_count{0};
char g_folder[4096] = {};  // the diagnosis folder, copied at install
long g_utc_offset_s = 0;   // local time minus UTC at install
int g_pipe[2] = {-1, -1};  // backtrace_symbols_fd writes here; the handler reads it back
alignas(16) char g_alt_stack[64 * 1024];
std::atomic<void (*)()> g_crash_flush{nullptr};

void runCrashFlush() {
  if (void (*flush)() = g_crash_flush.load()) flush();
}

// The local time as "yyyyMMddHHmmss" from a UTC reading and the saved offset; no locks, no heap.
void stampInto(char out[15], time_t utc) {
  long long t = static_cast<long long>(utc) + g_utc_offset_s;
  long long days = t / 86400;
  long long secs = t % 86400;
  if (secs < 0) secs += 86400, --days;
  // Civil date from days since 1970-01-01 (H. Hinnant's algorithm).
  days += 719468;
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long year = yoe + era * 400;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  if (month <= 2) ++year;
  const long long parts[] = {year, month, day, secs / 3600, (secs / 60) % 60, secs % 60};
  const int widths[] = {4, 2, 2, 2, 2, 2};
  int at = 0;
  for (int i = 0; i < 6; ++i) {
    long long v = parts[i];
    for (int k = widths[i] - 1; k >= 0; --k) {
      out[at + k] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    at += widths[i];
  }
  out[14] = '\0';
}

size_t append(char* buffer, size_t at, size_t size, const char* text) {
  while (*text != '\0' && at + 1 < size) buffer[at++] = *text++;
  buffer[at] = '\0';
  return at;
}

void writeAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n <= 0) return;
    data += n;
    length -= static_cast<size_t>(n);
  }
}

// "Signal: SIGSEGV (11)\r\r": which signal ended the run, before its stack. Async-signal-safe.
void writeSignalName(int fd, int signal_number) {
  const char* name = "unknown";
  switch (signal_number) {
    case SIGABRT: name = "SIGABRT"; break;
    case SIGILL: name = "SIGILL"; break;
    case SIGSEGV: name = "SIGSEGV"; break;
    case SIGFPE: name = "SIGFPE"; break;
    case SIGBUS: name = "SIGBUS"; break;
    default: break;
  }
  char line[64];
  size_t at = append(line, 0, sizeof(line), "Signal: ");
  at = append(line, at, sizeof(line), name);
  at = append(line, at, sizeof(line), " (");
  char digits[12];
  int count = 0;
  unsigned value = signal_number < 0 ? 0u : static_cast<unsigned>(signal_number);
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && count < 11);
  while (count > 0 && at + 1 < sizeof(line)) line[at++] = digits[--count];
  line[at] = '\0';
  at = append(line, at, sizeof(line), ")\r\r");
  writeAll(fd, line, at);
}

// Symbol lines of frames 4..8 with '\r' after each, written to fd. Async-signal-safe once warm.
__attribute__((noinline)) void writeSignalStack(int fd) {
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  const int lines = count > kFirstFrame ? (count - kFirstFrame < kFrameLines ? count - kFirstFrame : kFrameLines) : 0;
  writeAll(fd, "StackInfo:\r", 11);
  if (lines <= 0 || g_pipe[0] < 0) return;
  backtrace_symbols_fd(frames + kFirstFrame, lines, g_pipe[1]);
  char chunk[512];
  ssize_t n;
  while ((n = read(g_pipe[0], chunk, sizeof(chunk))) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (chunk[i] == '\n') chunk[i] = '\r';
    }
    writeAll(fd, chunk, static_cast<size_t>(n));
  }
}

void reraise(int signal_number) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  raise(signal_number);
}

void signalHandler(int signal_number, siginfo_t*, void*) {
  const int saved_errno = errno;
  runCrashFlush();
  if (g_signal_count.fetch_add(1) + 1 <= YWUncaughtExceptionHandler::kMaxSignalFiles && g_folder[0] != '\0') {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    char stamp[15];
    stampInto(stamp, now.tv_sec);
    char path[4200], temporary[4200];
    size_t at = append(path, 0, sizeof(path), g_folder);
    at = append(path, at, sizeof(path), "/signal-");
    at = append(path, at, sizeof(path), stamp);
    append(path, at, sizeof(path), "-stackInfo.log");
    at = append(temporary, 0, sizeof(temporary), path);
    append(temporary, at, sizeof(temporary), ".part");
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      writeSignalName(fd, signal_number);
      writeSignalStack(fd);
      close(fd);
      rename(temporary, path);
    }
  }
  errno = saved_errno;
  reraise(signal_number);
}

QString stampNow() {
  return QDateTime::fromMSecsSinceEpoch(platform::Clock::wallUs() / 1000).toLocalTime().toString("yyyyMMddHHmmss");
}

bool writeTextAtomically(const QString& path, const QString& text) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(text.toUtf8());
  return file.commit();
}

[[noreturn]] void terminateHandler() {
  runCrashFlush();
  YWUncaughtExceptionHandler::writeExceptionFile(std::current_exception());
  // The abort that follows is this exception's end, not a second crash.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(SIGABRT, &fallback, nullptr);
  std::abort();
}

QString demangled(const char* name) {
  if (name == nullptr) return QStringLiteral("(null)");
  int status = 0;
  char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  const QString text = QString::fromUtf8(status == 0 && readable != nullptr ? readable : name);
  std::free(readable);
  return text;
}

}  // namespace

QVExceptionRecord QVExceptionRecord::fromException(std::exception_ptr error) {
  QVExceptionRecord record;
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (error != nullptr) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      record.name = demangled(typeid(e).name());
      record.reason = QString::fromUtf8(e.what());
    } catch (...) {
      record.name = demangled(type != nullptr ? type->name() : nullptr);
      record.reason = QStringLiteral("(null)");
    }
  } else {
    record.name = QStringLiteral("(null)");
    record.reason = QStringLiteral("(null)");
  }
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  if (char** symbols = backtrace_symbols(frames, count)) {
    for (int i = 0; i < count; ++i) record.stack << QString::fromLocal8Bit(symbols[i]);
    std::free(symbols);
  }
  return record;
}

QString QVExceptionRecord::fileText() const {
  QString text = "ExceptionName: " + name + "\r\r" + "ExceptionReason: " + reason + "\r\r" + "StackInfo:\r";
  for (const QString& line : stack) text += line + "\r";
  return text;
}

void YWUncaughtExceptionHandler::setCrashFlush(void (*flush)()) { g_crash_flush.store(flush); }

void YWUncaughtExceptionHandler::InstallUncaughtExceptionHandler() {
  const QByteArray folder = QFile::encodeName(FileUtil::getDiagnosisRootFilePath());
  std::memset(g_folder, 0, sizeof(g_folder));
  if (folder.size() < static_cast<qsizetype>(sizeof(g_folder))) std::memcpy(g_folder, folder.constData(), folder.size());
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  g_utc_offset_s = local.tm_gmtoff;
  // backtrace loads its unwinder on first use: do it now, not inside a handler.
  void* warm[4];
  ::backtrace(warm, 4);
  if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;

  std::set_terminate(terminateHandler);

  stack_t stack{};
  stack.ss_sp = g_alt_stack;
  stack.ss_size = sizeof(g_alt_stack);
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = signalHandler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int s : kSignals) sigaction(s, &action, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

QStringList YWUncaughtExceptionHandler::backtrace() {
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  QStringList lines;
  if (count <= kFirstFrame) return lines;
  char** symbols = backtrace_symbols(frames, count);
  if (symbols == nullptr) return lines;
  for (int i = kFirstFrame; i < count && i < kFirstFrame + kFrameLines; ++i) lines << QString::fromLocal8Bit(symbols[i]);
  std::free(symbols);
  return lines;
}

QString YWUncaughtExceptionHandler::writeExceptionFile(std::exception_ptr error) {
  const QVExceptionRecord record = QVExceptionRecord::fromException(error != nullptr ? error : std::current_exception());
  const QString path = FileUtil::getDiagnosisRootFilePath() + "/exception-" + stampNow() + "-stackInfo.log";
  writeTextAtomically(path, record.fileText());
  return path;
}

void YWUncaughtExceptionHandler::recordCrashFileMakeTime(const QString& folder) {
  static const QRegularExpression pattern(QStringLiteral("^(?:exception|signal)-(\\d{14})-stackInfo\\.log$"));
  QString newest;
  for (const QString& name : QDir(folder).entryList(QDir::Files)) {
    const QRegularExpressionMatch m = pattern.match(name);
    if (m.hasMatch() && m.captured(1) > newest) newest = m.captured(1);
  }
  if (newest.isEmpty()) return;
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setObject(newest, QStringLiteral("crashFileMakeTime"));
  defaults.synchronize();
}

int YWUncaughtExceptionHandler::signalCount() { return g_signal_count.load(); }
void YWUncaughtExceptionHandler::setSignalCount(int count) { g_signal_count.store(count); }

void YWUncaughtExceptionHandler::handleException(const QString& reason, const QString& addresses) {
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setObject(QStringLiteral("YES"), QStringLiteral("isException"));
  defaults.synchronize();
  writeTextAtomically(FileUtil::getDiagnosisRootFilePath() + "/stack-" + stampNow() + ".log",
                      reason + "\n" + addresses);
}
