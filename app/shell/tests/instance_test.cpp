// The single-instance check against a second process of this test program ("primary" child of
// crash_log_test.cpp) that holds the instance lock, and the saved-data store.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QUndoStack>

#include "app/shell/instance_channel.h"
#include "app/shell/qv_app_delegate.h"
#include "app/shell/tests/shell_fakes.h"
#include "tests/support/qt/log_lines.h"
#include "tests/support/qt/pinned_environment.h"

namespace {

class Primary {
 public:
  explicit Primary(bool foreign = false) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PELTRIX_SHELL_CHILD", "primary");
    env.insert("PELTRIX_CHILD_RUNTIME", qgetenv("XDG_RUNTIME_DIR"));
    env.insert("PELTRIX_CHILD_DATA", peltrix_test::temporaryHome() + "/.local/share");
    env.insert("PELTRIX_CHILD_CONFIG", peltrix_test::temporaryHome() + "/.config");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    if (foreign) env.insert("PELTRIX_CHILD_FOREIGN", "1");
    process.setProcessEnvironment(env);
    process.start(QFile::symLinkTarget("/proc/self/exe"), {"--gtest_filter=ShellChild.Run"});
    if (!process.waitForStarted()) return;
    // GoogleTest's own lines come first.
    for (QString l = line(); !l.isNull(); l = line()) {
      if (l == "READY") {
        ready = true;
        break;
      }
    }
  }
  ~Primary() {
    process.kill();
    process.waitForFinished();
  }
  QString line() {
    while (!process.canReadLine()) {
      if (!process.waitForReadyRead(20000)) return {};
    }
    return QString::fromUtf8(process.readLine()).trimmed();
  }
  // The next line that is not GoogleTest's.
  QString ownLine() {
    for (QString l = line(); !l.isNull(); l = line()) {
      if (!l.startsWith('[')) return l;
    }
    return {};
  }
  QProcess process;
  bool ready = false;
};

TEST(SingleInstance, ASecondStartHandsItsLinkToTheRunningCopyOrOffersToCloseIt) {
  shell_test::FakeCollaborators others;
  QVAppDelegate* delegate = QVAppDelegate::shared();
  {
    Primary first;
    ASSERT_TRUE(first.ready);
    EXPECT_EQ(delegate->instanceChannel().lockHolderPid(), first.process.processId());
    qputenv("launchCode", "kavrin://meet/abc");
    EXPECT_FALSE(delegate->killRunningZombiesProcessIfExistsAtBefore());
    qunsetenv("launchCode");
    EXPECT_EQ(first.ownLine(), "LINK kavrin://meet/abc");
    EXPECT_EQ(others.terminates, 1);
    EXPECT_TRUE(others.alerts.isEmpty());
    // A link too long for the channel is not lost in silence: the user is told, the log says why.
    {
      peltrix_test::LogLines log;
      qputenv("launchCode", "kavrin://" + QByteArray(64 * 1024, 'a'));
      EXPECT_FALSE(delegate->killRunningZombiesProcessIfExistsAtBefore());
      qunsetenv("launchCode");
      ASSERT_EQ(others.alerts.size(), 1);
      EXPECT_EQ(others.alerts[0][1], "会议启动链接未能交给正在运行的程序，请从网页重新启动会议");
      EXPECT_EQ(log.count("launch link of 65545 bytes not taken by the running copy (too long)"), 1);
      others.alerts.clear();
    }
    EXPECT_FALSE(delegate->instanceChannel().isPrimary());
    // Our copies as /proc lists them.
    const QVariantMap copies = delegate->launchProcessInformations(delegate->bundleIdentifier()).value_or(QVariantMap{});
    EXPECT_TRUE(copies.contains(QString::number(first.process.processId())));

    // Stopped, it answers nothing: the user is asked; "取消" ends this start.
    kill(static_cast<pid_t>(first.process.processId()), SIGSTOP);
    others.alert_answer = -1001;
    EXPECT_FALSE(delegate->killRunningZombiesProcessIfExistsAtBefore());
    ASSERT_EQ(others.alerts.size(), 1);
    EXPECT_EQ(others.alerts[0][0], "运行提示");
    EXPECT_TRUE(others.alerts[0][1].endsWith(" 正在运行，是否关闭已经运行的程序？"));
    EXPECT_EQ(others.alerts[0][2], "关闭运行程序|取消");
    // "关闭运行程序": the first copy dies and this one goes on, holding the lock now.
    others.alert_answer = -1000;
    EXPECT_TRUE(delegate->killRunningZombiesProcessIfExistsAtBefore());
    EXPECT_TRUE(first.process.waitForFinished(10000));
    EXPECT_TRUE(delegate->instanceChannel().isPrimary());
  }
  // Nothing else running: YES at once, no alert.
  others.alerts.clear();
  EXPECT_TRUE(delegate->killRunningZombiesProcessIfExistsAtBefore());
  EXPECT_TRUE(others.alerts.isEmpty());
}

TEST(SingleInstance, AStaleLockOrAReusedPidNeverKillsAnotherProgram) {
  QProcess sleeper;
  sleeper.start("sleep", {"60"});
  ASSERT_TRUE(sleeper.waitForStarted());
  const auto pid = static_cast<qint32>(sleeper.processId());
  QVAppDelegate::shared()->killProcessByProcessNumber(pid);
  EXPECT_EQ(kill(pid, 0), 0) << "the sleep was signalled";
  // A lock left behind that names the sleep: taken over, and the sleep lives on.
  QTemporaryDir dir;
  QFile lock(dir.path() + "/instance.lock");
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write(QByteArray::number(pid) + "\npeltrix_shell_tests\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  lock.close();
  QVInstanceChannel channel(dir.path());
  EXPECT_TRUE(channel.tryBecomePrimary());
  EXPECT_EQ(kill(pid, 0), 0);
  struct stat st {};
  ASSERT_EQ(stat(QFile::encodeName(dir.path()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  sleeper.kill();
  sleeper.waitForFinished();
}

TEST(SingleInstance, AnotherUsersConnectionIsClosedUnread) {
  Primary foreign(true);
  ASSERT_TRUE(foreign.ready);
  EXPECT_FALSE(QVAppDelegate::shared()->instanceChannel().ask("visible").has_value());
  EXPECT_FALSE(QVAppDelegate::shared()->instanceChannel().ask("link kavrin://x").has_value());
  foreign.process.kill();
  foreign.process.waitForFinished();
  EXPECT_FALSE(foreign.process.readAllStandardOutput().contains("LINK"));
}

TEST(SingleInstance, AProcessOfAnotherUidCannotHandALinkOver) {
  if (getuid() != 0 || !QFileInfo::exists("/usr/bin/setpriv") || !QFileInfo::exists("/usr/bin/python3")) {
    GTEST_SKIP() << "switching uids needs root, setpriv and the system python3";
  }
  Primary first;
  ASSERT_TRUE(first.ready);
  // The folder's and the socket's modes keep other users out; opened up here, so that only the
  // peer's uid stands between them and the running copy, which closes the connection unread.
  const QString folder = QVInstanceChannel::runtimeFolder();
  const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::WriteOther |
                   QFile::ExeOther | QFile::ExeGroup;
  ASSERT_TRUE(QFile::setPermissions(folder, all));
  // The test's own folders above it (its temporary home) become passable too.
  for (QString up = QFileInfo(folder).path(); up.startsWith(QDir::tempPath() + "/"); up = QFileInfo(up).path()) {
    ASSERT_TRUE(QFile::setPermissions(up, QFileInfo(up).permissions() | QFile::ExeOther));
  }
  ASSERT_TRUE(QFile::setPermissions(folder + "/instance.sock", all));
  const char* script =
      "import socket, sys\n"
      "s = socket.socket(socket.AF_UNIX)\n"
      "try:\n"
      "    s.connect(sys.argv[1])\n"
      "except OSError:\n"
      "    print('refused'); sys.exit(0)\n"
      "try:\n"
      "    s.sendall(b'link kavrin://x\\n'); s.settimeout(5)\n"
      "    print('closed' if not s.recv(100) else 'answered')\n"
      "except OSError:\n"
      "    print('closed')\n";
  QProcess other;
  other.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c", script,
                          folder + "/instance.sock"});
  ASSERT_TRUE(other.waitForFinished(20000));
  const QString answer = QString::fromUtf8(other.readAllStandardOutput()).trimmed();
  EXPECT_EQ(answer, "closed") << other.readAllStandardError().toStdString();
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The running copy still answers its own user, and took no link.
  EXPECT_EQ(QVAppDelegate::shared()->instanceChannel().ask("visible").value_or("none"), "1");
  first.process.kill();
  first.process.waitForFinished();
  EXPECT_FALSE(first.process.readAllStandardOutput().contains("LINK"));
}

TEST(SavedDataStore, MadeOnFirstRequestAndAskedAtQuit) {
  shell_test::FakeCollaborators others;
  QVAppDelegate* delegate = QVAppDelegate::shared();
  const QString folder = delegate->applicationDocumentsDirectory();
  QDir(folder).removeRecursively();
  // Quit before any window asked for its undo manager: no store is touched.
  EXPECT_EQ(delegate->managedApplicationShouldTerminate(), QVAppDelegate::TerminateReply::kTerminateNow);
  EXPECT_FALSE(QFileInfo::exists(folder));
  // A file where the folder belongs: presented, no store.
  QFile(folder).open(QIODevice::WriteOnly);
  EXPECT_EQ(delegate->managedWindowWillReturnUndoManager(), nullptr);
  ASSERT_EQ(others.errors.size(), 1);
  EXPECT_EQ(others.errors[0], "Failed to initialize the application's saved data: Expected a folder to store "
                              "application data, found a file (" + folder + ").");
  QFile::remove(folder);
  QUndoStack* undo = delegate->managedWindowWillReturnUndoManager();
  ASSERT_NE(undo, nullptr);
  EXPECT_TRUE(QFileInfo(delegate->storeFilePath()).isFile());
  EXPECT_EQ(delegate->managedWindowWillReturnUndoManager(), undo);
  EXPECT_EQ(delegate->managedApplicationShouldTerminate(), QVAppDelegate::TerminateReply::kTerminateNow);
  // Changes that cannot be saved: the user's answer decides.
  undo->push(new QUndoCommand("edit"));
  others.alert_answer = -1001;
  EXPECT_EQ(delegate->managedApplicationShouldTerminate(), QVAppDelegate::TerminateReply::kTerminateCancel);
  EXPECT_EQ(others.alerts.last()[2], "Quit anyway|Cancel");
  others.alert_answer = -1000;
  EXPECT_EQ(delegate->managedApplicationShouldTerminate(), QVAppDelegate::TerminateReply::kTerminateNow);
  delegate->saveAction();
  EXPECT_EQ(delegate->managedApplicationShouldTerminate(), QVAppDelegate::TerminateReply::kTerminateNow);
}

}  // namespace
