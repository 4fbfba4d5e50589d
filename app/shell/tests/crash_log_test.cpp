// Crash capture and log redirection in child processes: this test program started again with
// PELTRIX_SHELL_CHILD naming what the child does, sharing the parent's data and config folders.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/platform/foundation/log.h"
#include "app/shell/instance_channel.h"
#include "app/shell/qv_app_delegate.h"
#include "app/shell/tests/running_copy.h"
#include "app/shell/tests/shell_fakes.h"
#include <QtCore/QCoreApplication>
#include "app/shell/yw_diagnosis_info.h"
#include "app/shell/yw_uncaught_exception_handler.h"
#include "tests/support/qt/pinned_environment.h"

extern char** environ;

namespace {

__attribute__((noinline)) void throwFromDeepInside() { throw std::runtime_error("bad state"); }

// The child: never runs unless started by the cases below.
TEST(ShellChild, Run) {
  const char* mode = std::getenv("PELTRIX_SHELL_CHILD");
  if (mode == nullptr) GTEST_SKIP() << "only as a child";
  qputenv("XDG_DATA_HOME", qgetenv("PELTRIX_CHILD_DATA"));
  qputenv("XDG_CONFIG_HOME", qgetenv("PELTRIX_CHILD_CONFIG"));
  const std::string m = mode;
  if (m == "primary") {
    // A running copy with a visible window: it takes forwarded links and prints them.
    qputenv("XDG_RUNTIME_DIR", qgetenv("PELTRIX_CHILD_RUNTIME"));
    if (qEnvironmentVariableIsSet("PELTRIX_CHILD_FOREIGN")) {
      QVInstanceChannel::setPeerUidSource([](int) { return std::optional<uid_t>(getuid() + 1); });
    }
    ASSERT_TRUE(shell_test::becomeLinkPrintingCopy());
    QCoreApplication::exec();
    std::_Exit(0);
  }
  if (m == "redirect") {
    const QString path = YWDiagnosisInfo::redirectNSlogToDocumentFolder();
    const char engine[] = "engine line\n";
    (void)!write(STDERR_FILENO, engine, sizeof(engine) - 1);  // as the engine writes its records
    qWarning("qt line");
    platform::log("platform line");
    std::printf("stdout line %s\n", qPrintable(QFileInfo(path).fileName()));
    std::fflush(stdout);
    std::_Exit(0);
  }
  // Stands for the engine's log, which the program flushes this way.
  YWUncaughtExceptionHandler::setCrashFlush([] { (void)!write(STDOUT_FILENO, "crash flush\n", 12); });
  YWUncaughtExceptionHandler::InstallUncaughtExceptionHandler();
  if (m == "segv") raise(SIGSEGV);
  if (m == "abort") std::abort();
  if (m == "throw") throwFromDeepInside();
  if (m == "eleventh") {
    YWUncaughtExceptionHandler::setSignalCount(YWUncaughtExceptionHandler::kMaxSignalFiles);
    raise(SIGBUS);
  }
  if (m == "pipe") {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    const ssize_t n = write(fds[1], "x", 1);  // a broken pipe: EPIPE, and the program goes on
    std::_Exit(n < 0 && errno == EPIPE ? 7 : 8);
  }
  std::_Exit(9);
}

struct Ended {
  int exit_code = -1;
  int signal = 0;
};

Ended runChild(const std::string& mode, const std::vector<std::string>& wrapper = {}) {
  const std::string self = QFile::symLinkTarget("/proc/self/exe").toStdString();
  const QString home = peltrix_test::temporaryHome();
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) env.emplace_back(*e);
  }
  env.push_back("PELTRIX_SHELL_CHILD=" + mode);
  env.push_back("PELTRIX_CHILD_DATA=" + (home + "/.local/share").toStdString());
  env.push_back("PELTRIX_CHILD_CONFIG=" + (home + "/.config").toStdString());
  // The sanitizers leave the fatal signals to the program's own handlers.
  env.push_back("ASAN_OPTIONS=detect_leaks=0:handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigill=0:"
                "handle_sigfpe=0:allow_user_segv_handler=1");
  std::vector<std::string> args = wrapper;
  // GoogleTest would catch the child's exception itself.
  const std::string command = self + " --gtest_filter=ShellChild.Run --gtest_catch_exceptions=0";
  if (wrapper.empty()) {
    args = {self, "--gtest_filter=ShellChild.Run", "--gtest_catch_exceptions=0"};
  } else {
    args.push_back(command);
    args.push_back("/dev/null");
  }
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = (home + "/child-stdout.txt").toStdString();
  if (wrapper.empty()) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  Ended ended;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) return ended;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) ended.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
  return ended;
}

QStringList stackFiles(const QString& folder) {
  return QDir(folder).entryList({"*-stackInfo.log"}, QDir::Files, QDir::Name);
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(CrashCapture, FatalSignalsAndExceptionsFlushLeaveStackFilesAndEndTheProcessByTheirSignal) {
  struct Case {
    const char* mode;
    int signal;
    const char* prefix;
    const char* name;  // as a signal file names it
  };
  for (const Case& c : {Case{"segv", SIGSEGV, "signal-", "SIGSEGV (11)"}, Case{"abort", SIGABRT, "signal-", "SIGABRT (6)"},
                        Case{"throw", SIGABRT, "exception-", nullptr}}) {
    SCOPED_TRACE(c.mode);
    const QString folder = shell_test::freshDiagnosisFolder();
    const Ended ended = runChild(c.mode);
    EXPECT_EQ(ended.signal, c.signal);
    const QStringList files = stackFiles(folder);
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    EXPECT_TRUE(QRegularExpression(QString("^") + c.prefix + "\\d{14}-stackInfo\\.log$").match(files[0]).hasMatch());
    EXPECT_EQ(readAll(peltrix_test::temporaryHome() + "/child-stdout.txt").count("crash flush\n"), 1);
    const QByteArray text = readAll(folder + "/" + files[0]);
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_TRUE(text.endsWith('\r'));
    if (std::string(c.prefix) == "signal-") {
      // The file names the signal that ended the run, then its stack.
      const QByteArray head = QByteArray("Signal: ") + c.name + "\r\rStackInfo:\r";
      ASSERT_TRUE(text.startsWith(head)) << text.toStdString();
      const qsizetype lines = text.mid(head.size()).count('\r');
      EXPECT_GE(lines, 1);
      EXPECT_LE(lines, 5);
    } else {
      EXPECT_TRUE(text.startsWith("ExceptionName: std::runtime_error\r\rExceptionReason: bad state\r\rStackInfo:\r"))
          << text.toStdString();
      EXPECT_GE(text.count('\r'), 6);  // the call stack, every frame
    }
  }
}

TEST(CrashCapture, TheEleventhSignalAndBrokenPipesWriteNothing) {
  const QString folder = shell_test::freshDiagnosisFolder();
  const Ended eleventh = runChild("eleventh");
  EXPECT_EQ(eleventh.signal, SIGBUS);
  const Ended pipe = runChild("pipe");
  EXPECT_EQ(pipe.signal, 0);
  EXPECT_EQ(pipe.exit_code, 7);  // the write failed with EPIPE and the child went on
  EXPECT_TRUE(stackFiles(folder).isEmpty());
}

TEST(CrashCapture, TheNextStartTakesTheCrashTimeFromTheFileAndMarksTheCrashArchive) {
  shell_test::clearDefaults({"crashFileMakeTime", "crashFile"});
  const QString folder = shell_test::freshDiagnosisFolder();
  ASSERT_EQ(runChild("segv").signal, SIGSEGV);
  QFile(folder + "/exception-20200101000000-stackInfo.log").open(QIODevice::WriteOnly);  // an older one
  const QString file = stackFiles(folder).last();
  const QString stamp = file.mid(7, 14);
  YWUncaughtExceptionHandler::recordCrashFileMakeTime(folder);
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("crashFileMakeTime"), stamp);
  const QString archive = YWDiagnosisInfo::packLog();
  EXPECT_EQ(platform::UserDefaults::standardUserDefaults().stringForKey("crashFile"), archive);
  EXPECT_TRUE(stackFiles(folder).isEmpty());
}

TEST(LogRedirection, OutputToAFileMakesTheRunsLogAndATerminalDoesNot) {
  const QString folder = shell_test::freshDiagnosisFolder();
  Ended ended = runChild("redirect");
  EXPECT_EQ(ended.exit_code, 0);
  const QStringList logs = QDir(folder).entryList({"app-*.log"}, QDir::Files);
  ASSERT_EQ(logs.size(), 1);
  EXPECT_TRUE(QRegularExpression("^app-4\\.3\\.0\\.0-\\d{14}\\.log$").match(logs[0]).hasMatch());
  const QByteArray text = readAll(folder + "/" + logs[0]);
  for (const char* line : {"engine line\n", "qt line\n", "platform line\n", "stdout line "}) {
    EXPECT_TRUE(text.contains(line)) << line << " in " << text.toStdString();
  }
  EXPECT_EQ(QDir(folder).entryList({"diagnose-linux-*.zip"}, QDir::Files).size(), 1);

  // From a pseudo-terminal: packed as ever, but no log file.
  shell_test::freshDiagnosisFolder();
  if (!QFileInfo::exists("/usr/bin/script")) GTEST_SKIP() << "no script(1)";
  ended = runChild("redirect", {"/usr/bin/script", "-qec"});
  EXPECT_EQ(ended.exit_code, 0);
  EXPECT_TRUE(QDir(folder).entryList({"app-*.log"}, QDir::Files).isEmpty());
  EXPECT_EQ(QDir(folder).entryList({"diagnose-linux-*.zip"}, QDir::Files).size(), 1);
}

}  // namespace
