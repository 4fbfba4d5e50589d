/*
 * Runs the application-level duties of the shell: user notifications, the rule of one running
 * copy, and the saved-data store with its undo stack. At start,
 * killRunningZombiesProcessIfExistsAtBefore tries for the instance lock; if another copy holds it,
 * that copy is brought forward and given the launch link, or the user is asked whether to close
 * it. Process facts come from /proc, while window state and raising go through the instance
 * channel. The store is prepared on demand, and quitting asks the user only when the undo stack
 * has unsaved changes.
 */
#include "app/shell/qv_app_delegate.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtGui/QUndoStack>

#include "app/platform/foundation/log.h"
#include "app/shell/bundle_info.h"
#include "app/shell/instance_channel.h"
#include "app/shell/shell_collaborators.h"
#include "app/util/directory_paths.h"
#include "app/util/qv_dispatch_thread_help.h"

namespace {

constexpr char kStoreFolder[] = "com.kavrin.Peltrix";
constexpr char kStoreFile[] = "Peltrix.storedata";

// Empty when the process is gone or its link may not be read, as with many processes of other
// users; callers must allow for that.
QString exeOf(qint64 pid) { return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)); }

// The owner of the /proc entry stands for the process's user; no value means that the process has
// ended.
std::optional<uid_t> uidOf(qint64 pid) {
  struct stat st {};
  if (stat(QStringLiteral("/proc/%1").arg(pid).toLocal8Bit().constData(), &st) != 0) return std::nullopt;
  return st.st_uid;
}

QString ourExe() { return QFile::symLinkTarget(QStringLiteral("/proc/self/exe")); }

}  // namespace

QVAppDelegate* QVAppDelegate::shared() {
  static QVAppDelegate* instance = new QVAppDelegate();  // lives until exit
  return instance;
}

QVAppDelegate::QVAppDelegate() = default;
QVAppDelegate::~QVAppDelegate() = default;

// ---- user notifications ------------------------------------------------------------------------

void QVAppDelegate::installUserNotificationDelegate() {
  platform::UserNotificationCenter::defaultUserNotificationCenter()->setDelegate(this);
}

// Keeps at most one notification of its own on display: the previous one is withdrawn before the
// new one goes out. A null note therefore just clears the last one.
void QVAppDelegate::deliverNotification(const platform::UserNotificationRef& note) {
  platform::UserNotificationCenter* center = platform::UserNotificationCenter::defaultUserNotificationCenter();
  if (last_notification_) {
    center->removeDeliveredNotification(last_notification_);
    last_notification_.reset();
  }
  if (!note) return;
  center->deliverNotification(note);
  last_notification_ = note;
}

void QVAppDelegate::didDeliverNotification(const platform::UserNotificationRef& /*note*/) {
  platform::log(QStringLiteral("通知已经递交！"));
}

void QVAppDelegate::didActivateNotification(const platform::UserNotificationRef& /*note*/) {
  platform::log(QStringLiteral("用户点击了通知！"));
  // The user ID is read when the block runs, so the window chosen fits the login state at that
  // moment; an ID of 0 leads to the login window.
  QVDispatchThreadHelp::callInMainThread([] {
    QVShellCollaborators& others = QVShellCollaborators::shared();
    if (others.myUserID() != 0) {
      others.showMeetingWindowViewController();
    } else {
      others.showLoginWindowViewController();
    }
  });
}

QString QVAppDelegate::bundleIdentifier() const { return QVBundleInfo::bundleIdentifier(); }
QString QVAppDelegate::bundleVersion() const { return QVBundleInfo::bundleVersion(); }

QVInstanceChannel& QVAppDelegate::instanceChannel() {
  // Created on first use. Building the channel makes its folder but does not take the lock; that
  // waits for tryBecomePrimary.
  if (channel_ == nullptr) channel_ = std::make_unique<QVInstanceChannel>();
  return *channel_;
}

// Gives no value only for a PID below 1 or a process that is gone. The other keys are added as far
// as they can be read, so callers must expect a map with just pid and uid.
std::optional<QVariantMap> QVAppDelegate::GetProcessInformationFromPID(qint32 pid) const {
  if (pid <= 0) return std::nullopt;
  const std::optional<uid_t> uid = uidOf(pid);
  if (!uid.has_value()) return std::nullopt;
  QVariantMap info{{"pid", pid}, {"uid", static_cast<qint64>(*uid)}};
  const QString exe = exeOf(pid);
  if (!exe.isEmpty()) {
    info.insert("BundlePath", exe);
    info.insert("CFBundleExecutable", QFileInfo(exe).fileName());
  }
  QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
  if (comm.open(QIODevice::ReadOnly)) info.insert("CFBundleName", QString::fromUtf8(comm.readAll()).trimmed());
  // Only a process running this same executable file gets our identifier; for others the key is
  // absent.
  if (exe == ourExe()) info.insert("CFBundleIdentifier", bundleIdentifier());
  return info;
}

bool QVAppDelegate::hasVisibleWindowFromPID(qint32 pid) {
  // Only the lock holder listens on the socket, so an answer says nothing about any other PID.
  if (pid <= 0 || pid != instanceChannel().lockHolderPid()) return false;
  return instanceChannel().ask(QStringLiteral("visible")).value_or(QString()) == QLatin1String("1");
}

// Returns -1 for PID 0, -2 when the process is gone or does not hold the lock, and -3 when the
// answer is missing or no number. Otherwise it passes on the running copy's own status, where 0
// means success.
qint16 QVAppDelegate::SetFrontProcessFrontWindowFromPID(qint32 pid) {
  if (pid == 0) return -1;
  if (!GetProcessInformationFromPID(pid).has_value() || pid != instanceChannel().lockHolderPid()) return -2;
  const std::optional<QString> answer = instanceChannel().ask(QStringLiteral("raise"));
  if (!answer.has_value()) return -3;
  bool ok = false;
  const int status = answer->toInt(&ok);
  return ok ? static_cast<qint16>(status) : -3;
}

void QVAppDelegate::killProcessByProcessNumber(qint32 pid) {
  if (pid <= 0) return;
  // A lock may name a PID that another program has taken since: only our own copy is signalled.
  const std::optional<uid_t> uid = uidOf(pid);
  if (exeOf(pid) != ourExe() || !uid.has_value() || *uid != getuid()) {
    platform::log(QStringLiteral("process %1 is no copy of ours: not signalled").arg(pid));
    return;
  }
  // SIGKILL cannot be caught, so the process does no cleanup and its lock file stays on disk; the
  // caller follows up with takeOverFrom to deal with it.
  kill(pid, SIGKILL);
  usleep(5000);
}

// Lists this user's processes that run our executable, keyed by PID as text. The calling process
// is among them, so no value is returned only when /proc could not be read as expected.
std::optional<QVariantMap> QVAppDelegate::launchProcessInformations() const {
  QVariantMap all;
  const QString exe = ourExe();
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const qint32 pid = entry.toInt(&number);
    // Entries of /proc that are not numbers are not processes. A process may also end during the
    // scan; it then fails one of these tests or the lookup below and is left out.
    if (!number || exeOf(pid) != exe || uidOf(pid) != std::optional<uid_t>(getuid())) continue;
    if (std::optional<QVariantMap> info = GetProcessInformationFromPID(pid)) all.insert(entry, *info);
  }
  if (all.isEmpty()) return std::nullopt;
  return all;
}

// An empty identifier gives no value, while one that is not ours gives an empty map, so callers
// can tell a bad question from no match.
std::optional<QVariantMap> QVAppDelegate::launchProcessInformations(const QString& bundle_identifier) const {
  if (bundle_identifier.isEmpty()) return std::nullopt;
  QVariantMap found;
  if (bundle_identifier != bundleIdentifier()) return found;
  const QVariantMap all = launchProcessInformations().value_or(QVariantMap{});
  for (auto it = all.begin(); it != all.end(); ++it) {
    const QVariantMap info = it.value().toMap();
    found.insert(it.key(), QVariantMap{{"NSApplicationName", info.value("CFBundleName")},
                                       {"NSApplicationPath", info.value("BundlePath")},
                                       {"NSApplicationBundleIdentifier", bundle_identifier},
                                       {"NSApplicationProcessIdentifier", info.value("pid")}});
  }
  return found;
}

QString QVAppDelegate::launchLinkOfThisStart() {
  const QStringList args = QCoreApplication::arguments();
  // A link as the last argument wins over the environment variable. The size test keeps the
  // program's own path from being taken for an argument; with neither source the result is an
  // empty string.
  if (args.size() > 1 && args.last().startsWith(QLatin1String("kavrin://"))) return args.last();
  return qEnvironmentVariable("launchCode");
}

void QVAppDelegate::handOverLink(const QString& link) {
  const qsizetype bytes = link.toUtf8().size();
  // The 5 bytes are the "link " prefix. A link of 65530 bytes makes a request of 65535 and is
  // sent; one of 65531 reaches the limit of 65536, which ask would refuse, so it is reported as
  // too long instead of as unanswered.
  const std::optional<QString> answer =
      bytes + 5 < QVInstanceChannel::kMaxLine ? instanceChannel().ask("link " + link) : std::nullopt;
  // An empty optional compares unequal to any text, so a time-out and a refusal both go on to the
  // alert.
  if (answer == QLatin1String("ok")) return;
  // The running copy is in front, but without the meeting the user asked for: say so here.
  platform::log(QStringLiteral("launch link of %1 bytes not taken by the running copy (%2)")
                    .arg(bytes)
                    .arg(bytes + 5 >= QVInstanceChannel::kMaxLine ? QStringLiteral("too long")
                                                                  : answer.value_or(QStringLiteral("no answer"))));
  QVShellCollaborators::shared().runModalAlert(QStringLiteral("温馨提示"),
                                               QStringLiteral("会议启动链接未能交给正在运行的程序，请从网页重新启动会议"),
                                               {QStringLiteral("确定")});
}

// The result tells the caller whether to go on starting: false is returned only after termination
// has been requested. True does not prove that this copy holds the lock, since the user may have
// left the other one running.
bool QVAppDelegate::killRunningZombiesProcessIfExistsAtBefore(const QVariant&) {
  QVInstanceChannel& channel = instanceChannel();
  if (channel.tryBecomePrimary()) return true;
  QVShellCollaborators& others = QVShellCollaborators::shared();
  const qint32 other = static_cast<qint32>(channel.lockHolderPid());
  // The lock names this very process, so there is no other copy to deal with.
  if (other == static_cast<qint32>(getpid())) return true;
  const std::optional<QVariantMap> mine = GetProcessInformationFromPID(static_cast<qint32>(getpid()));
  const std::optional<QVariantMap> theirs = GetProcessInformationFromPID(other);
  const QString my_exe = mine ? mine->value("CFBundleExecutable").toString() : QString();
  const QString their_exe = theirs ? theirs->value("CFBundleExecutable").toString() : QString();
  // The order matters: the other copy is asked to come forward only if the executable names match
  // and it reports a visible window. If any step fails, the user is asked below.
  if (!my_exe.isEmpty() && my_exe == their_exe && hasVisibleWindowFromPID(other) &&
      SetFrontProcessFrontWindowFromPID(other) == 0) {
    // The link goes over only once the other copy is in front, and before termination is
    // requested, because handing it over may still show an alert here.
    const QString link = launchLinkOfThisStart();
    if (!link.isEmpty()) handOverLink(link);
    others.requestTerminate();
    return false;
  }
  // Leaves out 0, which means no holder could be read, and 1, which is the system's init process.
  if (other >= 2) {
    others.showLoginWindowViewController();
    QString name = channel.lockHolderName();
    if (name.isEmpty()) name = QVBundleInfo::bundleName();
    const std::optional<qint64> code = others.runModalAlert(
        QStringLiteral("运行提示"), QStringLiteral("%1 正在运行，是否关闭已经运行的程序？").arg(name),
        {QStringLiteral("关闭运行程序"), QStringLiteral("取消")});
    // Codes count down from -1000 in button order, so -1001 is the second button, cancel. Any
    // other result than these two, including none, closes nothing and lets the start continue.
    if (code == -1001) {
      others.requestTerminate();
      return false;
    }
    if (code == -1000) {
      killProcessByProcessNumber(other);
      // The kill returns before the process has fully ended, so this waits up to two seconds
      // before taking the lock.
      channel.takeOverFrom(other);
    }
  }
  // The lock of a copy that is gone is taken over; one still held leaves this copy unlisted.
  channel.tryBecomePrimary();
  return true;
}

QString QVAppDelegate::applicationDocumentsDirectory() const { return QVLibraryDirectoryPath() + "/" + kStoreFolder; }

QString QVAppDelegate::storeFilePath() const { return applicationDocumentsDirectory() + "/" + kStoreFile; }

// Makes sure that the folder and the store file exist, and remembers success so later calls return
// at once. A failure is not remembered: the next call tries again and shows the error again.
bool QVAppDelegate::persistentStoreCoordinator() {
  if (store_ready_) return true;
  QString reason = QStringLiteral("There was an error creating or loading the application's saved data.");
  QString error;
  bool failed = false;
  const QString folder = applicationDocumentsDirectory();
  const QFileInfo info(folder);
  // A plain file in the folder's place is reported and left as it is; a folder is created only
  // when nothing exists at that path.
  if (info.exists() && !info.isDir()) {
    reason = QStringLiteral("Expected a folder to store application data, found a file (%1).").arg(folder);
    failed = true;
  } else if (!info.exists() && !QDir().mkpath(folder)) {
    error = QStringLiteral("The folder %1 could not be created.").arg(folder);
  }
  if (!failed && error.isEmpty() && !QFileInfo::exists(storeFilePath())) {
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // half-written store. An existing store file is not opened at all.
    QSaveFile store(storeFilePath());
    const QByteArray empty =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!DOCTYPE database SYSTEM "
        "\"file:///System/Library/DTDs/CoreData.dtd\">\n\n<database>\n    <databaseInfo>\n        "
        "<version>134481920</version>\n    </databaseInfo>\n</database>\n";
    if (!store.open(QIODevice::WriteOnly) || store.write(empty) != empty.size() || !store.commit()) {
      error = QStringLiteral("The store file %1 could not be written.").arg(storeFilePath());
    }
  }
  if (failed || !error.isEmpty()) {
    // A file in the way is explained by the reason alone; other failures append their detail to
    // the general sentence.
    QVShellCollaborators::shared().presentError(QStringLiteral("Failed to initialize the application's saved data"),
                                                error.isEmpty() ? reason : reason + " " + error);
    return false;
  }
  store_ready_ = true;
  return true;
}

QUndoStack* QVAppDelegate::managedObjectContext() {
  if (undo_ != nullptr) return undo_.get();
  // Without a usable store there is no undo stack, so callers must handle null; a later call tries
  // the store again.
  if (!persistentStoreCoordinator()) return nullptr;
  undo_ = std::make_unique<QUndoStack>();
  return undo_.get();
}

QUndoStack* QVAppDelegate::managedWindowWillReturnUndoManager() { return managedObjectContext(); }

void QVAppDelegate::saveAction() {
  // Nothing is ever edited in the store: committing and saving have nothing to write.
  if (undo_ != nullptr) undo_->setClean();
}

// With no undo stack, or a clean one, quitting goes ahead at once. Otherwise an error is presented
// first; a true result from it cancels the quit without the second question.
QVAppDelegate::TerminateReply QVAppDelegate::managedApplicationShouldTerminate() {
  if (undo_ == nullptr) return TerminateReply::kTerminateNow;
  if (undo_->isClean()) return TerminateReply::kTerminateNow;
  // Changes without entities cannot be saved: the user decides.
  if (QVShellCollaborators::shared().presentError(QStringLiteral("Could not save changes"), QString())) {
    return TerminateReply::kTerminateCancel;
  }
  const std::optional<qint64> code = QVShellCollaborators::shared().runModalAlert(
      QCoreApplication::translate("", "Could not save changes while quitting. Quit anyway?"),
      QCoreApplication::translate("", "Quitting now will lose any changes you have made since the last successful save"),
      {QCoreApplication::translate("", "Quit anyway"), QCoreApplication::translate("", "Cancel")});
  // Only the second button, Cancel, keeps the program running; an alert that returns no code lets
  // it quit.
  return code == -1001 ? TerminateReply::kTerminateCancel : TerminateReply::kTerminateNow;
}
