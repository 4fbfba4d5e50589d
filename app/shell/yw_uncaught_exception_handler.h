// YWUncaughtExceptionHandler: crash capture. A fatal signal (SIGABRT, SIGILL, SIGSEGV, SIGFPE,
// SIGBUS) or an uncaught C++ exception writes a small stack file into the diagnosis folder;
// nothing is sent at crash time.
//
// - Signals run on an alternate stack and write "signal-<stamp>-stackInfo.log" ("Signal: SIGSEGV
//   (11)", then the stack) with async-signal-safe calls only (open, write, rename, backtrace warmed up at install,
//   backtrace_symbols_fd through a pipe made at install, clock_gettime with the UTC offset taken
//   at install); then the default action is restored and the signal raised again, so the process
//   ends by it and never runs the faulting code twice. At most ten signal files a run.
// - SIGPIPE is ignored, as the engine's sockets expect (MSG_NOSIGNAL): a broken pipe is no crash.
// - An uncaught exception (std::terminate, or one thrown into Qt's event dispatch and caught by
//   QVApplication::notify) writes "exception-<stamp>-stackInfo.log" with its demangled type, its
//   what() and the call stack, then aborts (by SIGABRT, without a second file).
// - "crashFileMakeTime" cannot be set from a signal handler safely, so the next start takes it
//   from the newest stack file's name (recordCrashFileMakeTime) before the files are packed.
//
// - Before either file, the crash flush (setCrashFlush) runs: the engine's held log records are
//   written, as a crash would otherwise lose them.
//
// Install on the main thread; the handlers run on the thread that crashed.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <exception>

class YWUncaughtExceptionHandler {
 public:
  static constexpr int kMaxSignalFiles = 10;

  // Installs the handlers (again, when called again) for the current diagnosis folder.
  static void InstallUncaughtExceptionHandler();
  // Called first by every handler, so that what another layer holds in memory (the engine's
  // batched log records) reaches its file before the process ends; it must be
  // async-signal-safe. Null: nothing. Any thread.
  static void setCrashFlush(void (*flush)());
  // The symbolised frames 4 to 8 of the calling thread (at most five lines).
  static QStringList backtrace();
  // Writes the exception file for `error` (the current exception when null) and answers its path.
  static QString writeExceptionFile(std::exception_ptr error);
  // Called at start-up before packing: stores the stamp of the newest stack file in `folder` under
  // "crashFileMakeTime"; nothing when there is none.
  static void recordCrashFileMakeTime(const QString& folder);
  // Signals handled so far this run, and (tests only) where the count stands.
  static int signalCount();
  static void setSignalCount(int count);

  // The design's unused bookkeeping: stores "isException" = "YES" and writes "stack-<stamp>.log".
  static void handleException(const QString& reason, const QString& addresses);
};

// Name, reason and stack of an exception, as the exception file shows them.
struct QVExceptionRecord {
  QString name;
  QString reason;
  QStringList stack;
  static QVExceptionRecord fromException(std::exception_ptr error);
  QString fileText() const;
};
