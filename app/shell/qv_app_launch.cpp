// QVAppDelegate's start-up sequence, quit decision and menu actions.
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

#include <cstdio>

#include "app/platform/foundation/log.h"
#include "app/platform/foundation/process_info.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/platform/services/credential_store.h"
#include "app/shell/qv_app_delegate.h"
#include "app/shell/qv_application_config.h"
#include "app/shell/instance_channel.h"
#include "app/shell/qv_application_updater.h"
#include "app/shell/qv_screen_saver_helper.h"
#include "app/shell/shell_collaborators.h"
#include "app/shell/yw_diagnosis_info.h"
#include "app/util/launch_help_address.h"
#include "app/util/product_version.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/update_refusal.h"

namespace {

// Built on first use and shared by the whole process rather than held by the delegate, so an
// observer can be set before any delegate exists.
QVAppDelegate::LaunchStepObserver& stepObserver() {
  static QVAppDelegate::LaunchStepObserver observer;
  return observer;
}

// Announces a step; false when a test leaves its work out.
bool step(int number, const char* name) {
  // With no observer set, the work of each announced step runs. An observer that answers false
  // leaves out that step's work only; the sequence still goes on to the next number.
  const QVAppDelegate::LaunchStepObserver& observer = stepObserver();
  return !observer || observer(number, QString::fromLatin1(name));
}

// One name serves twice in step 11: as the secret's name in the credential store and as the key in
// the user defaults.
constexpr char kHostPasswordName[] = "cache.user.hostPassword";

}  // namespace

// Replaces the previous observer. A nullptr becomes an empty std::function, which step() reads as
// "run everything".
void QVAppDelegate::setLaunchStepObserver(LaunchStepObserver observer) { stepObserver() = std::move(observer); }

// Paired with the uninstall call in applicationWillTerminate.
void QVAppDelegate::applicationWillFinishLaunching() {
  QVShellCollaborators::shared().installAppleEventManagerURLSchemes();
}

// Only step 4 can end the sequence early, and steps 1 to 3 have run by then. The order carries
// dependencies: the observer numbers follow it, step 13 reads the refusal that is reported after
// step 19, and step 18 hands over its code before step 19 checks for a link. Moving a step means
// checking both what it reads and what later steps expect of it.
bool QVAppDelegate::applicationDidFinishLaunching() {
  QVShellCollaborators& others = QVShellCollaborators::shared();
  // Made here, switched off: the meeting state turns it on at the join.
  if (step(1, "screenSaverHelper")) QVScreenSaverHelper::sharedInstance();
  if (step(2, "applicationDelegate")) shared();
  if (step(3, "meetingManager")) others.createMeetingManager();
  if (step(4, "singleInstance")) {
    // The running copy's answers to a later start: a shown window, raising it, and a link.
    QVInstanceChannel& channel = instanceChannel();
    // The three answers are set before the single-instance check, so they are in place before that
    // check does anything. They look the collaborators up at each call and capture nothing, so
    // they hold no reference into this function.
    channel.visibleWindow = [] { return QVShellCollaborators::shared().hasVisibleWindow(); };
    // Turns the yes or no of raising a window into a status number: 0 when a window was raised, -1
    // when none was.
    channel.raise = [] { return QVShellCollaborators::shared().raiseVisibleWindow() ? 0 : -1; };
    channel.linkReceived = [](const QString& link) { return QVShellCollaborators::shared().handleURLEvent(link); };
    if (!killRunningZombiesProcessIfExistsAtBefore()) return false;
  }
  // The redirect comes before step 6 so that the launch line and the device line of step 8 are
  // logged after it.
  if (step(5, "redirectLog")) {
    YWDiagnosisInfo::shareInstance();
    YWDiagnosisInfo::redirectNSlogToDocumentFolder();
  }
  if (step(6, "logSelector")) platform::log(QStringLiteral("applicationDidFinishLaunching:"));
  if (step(7, "crashFeedback")) others.checkIfNeedUploadFeedbackDiagnosForCrashFile();
  if (step(8, "deviceInfo")) {
    platform::log(QStringLiteral("%1, system %2")
                      .arg(YWDiagnosisInfo::currentMachineString(), platform::ProcessInfo::operatingSystemVersionString()));
  }
  // This also replaces a stored old server host, so it has to come before step 17 shows the login
  // window.
  if (step(9, "configDefaults")) QVApplicationConfig::sharedInstance()->initlizeAllUserDefaultsConfigForKeyValues();
  if (step(10, "videoDefaults")) others.checkDefaultsVideoAttributesSetting();
  if (step(11, "hostPassword")) {
    // Never kept across a restart; an older defaults file may hold it too.
    platform::CredentialStore::shared().removeSecret(QString::fromLatin1(kHostPasswordName));
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // The test keeps the usual start, with no such key in the defaults, from removing and
    // synchronizing for nothing.
    if (defaults.objectForKey(QString::fromLatin1(kHostPasswordName)).isValid()) {
      defaults.removeObjectForKey(QString::fromLatin1(kHostPasswordName));
      defaults.synchronize();
    }
  }
  if (step(12, "notificationDelegate")) installUserNotificationDelegate();
  if (step(13, "updater")) {
    QVApplicationUpdater::sharedInstance();
    UpdateRefusal::takeFromEnvironment();
  }
  if (step(14, "handUpController")) others.createHandUpViewController();
  if (step(15, "reachability")) others.resetReachability();
  if (step(16, "meetingWindows")) others.createMeetingWindows();
  if (step(17, "loginWindow")) others.showLoginWindowViewController();
  if (step(18, "launchCode")) {
    // A missing variable and an empty one look the same here, and neither sets a first link.
    const QByteArray code = qgetenv("launchCode");
    if (!code.isEmpty()) others.setFirstURLSchemes(QString::fromUtf8(code.constData()));
  }
  if (step(19, "launchLink")) others.checkAppleEventManagerURLSchemes();
  // Back from an update that was not installed: the reason, once the start has settled (the
  // meeting of the launch link goes on meanwhile).
  if (!UpdateRefusal::reason().isEmpty()) {
    platform::log(QStringLiteral("the update was not installed: %1").arg(UpdateRefusal::reason()));
    // A zero timer fires only once control is back in the event loop, so this function returns
    // true before the modal alert blocks anything. With qApp as context, the call is dropped if
    // the application object is gone by then. The lambda captures nothing and reads the reason
    // again when it runs.
    QTimer::singleShot(0, qApp, [] {
      QVShellCollaborators::shared().runModalAlert(
          QStringLiteral("安装失败"),
          QStringLiteral("%1\n已继续使用当前版本 %2").arg(UpdateRefusal::reason(), ProductVersion::current()),
          {QStringLiteral("确定")});
    });
  }
  return true;
}

// The first case that applies wins. With the call already left, a user ID of 7 still gives "now",
// because the ID is looked at third. The leave test must stay ahead of the ID test: otherwise a
// quit asked again after leaving, with the ID still set, would be cancelled once more.
QVAppDelegate::TerminateReply QVAppDelegate::applicationShouldTerminate() {
  QVShellCollaborators& others = QVShellCollaborators::shared();
  if (others.isCallLeaved()) return TerminateReply::kTerminateNow;
  if (!others.isMeetingReach()) return TerminateReply::kTerminateNow;
  if (others.myUserID() != 0) {
    // The meeting window's close handling (the leave or end panel) takes over and asks again.
    others.clickMeetingWindowCloseButton();
    return TerminateReply::kTerminateCancel;
  }
  return managedApplicationShouldTerminate();
}

bool QVAppDelegate::applicationShouldTerminateAfterLastWindowClosed() {
  return QVShellCollaborators::shared().myUserID() == 0;
}

void QVAppDelegate::applicationWillTerminate() {
  QVShellCollaborators& others = QVShellCollaborators::shared();
  others.unregisterFeedbackNotification();
  others.uninstallAppleEventManagerURLSchemes();
  platform::log(QStringLiteral("applicationWillTerminate:"));
  std::fputs("application terminate!\n", stdout);
  // Output to a pipe or file is normally buffered in full, so the flush gets the line out before
  // the process goes on ending.
  std::fflush(stdout);
}

bool QVAppDelegate::applicationShouldHandleReopen(bool) {
  QVShellCollaborators& others = QVShellCollaborators::shared();
  // A nonzero user ID is the sign of being in a meeting, the same test that the quit decision
  // uses.
  if (others.myUserID() != 0) {
    others.showMeetingWindowViewController();
  } else {
    others.showLoginWindowViewController();
  }
  return true;
}

QString QVAppDelegate::stringWithEnvironmentKey(const QString& name) {
  if (name.isEmpty()) return {};
  // The temporary holding the converted name lives until the end of this statement, so the pointer
  // is good for the whole qgetenv call.
  const QByteArray value = qgetenv(name.toLocal8Bit().constData());
  if (value.isEmpty()) return {};
  return QString::fromUtf8(value);
}

void QVAppDelegate::showHelp() {
  // The user's own setting first, else the guide the meeting's launch named; without a usable
  // one the user hears why the menu item opened nothing.
  QString address = platform::UserDefaults::standardUserDefaults().stringForKey(QString::fromLatin1(kHelpAddressKey));
  if (address.isEmpty()) address = LaunchHelpAddress::get();
  QString problem;
  // StrictMode makes a malformed address invalid, where the default tolerant mode would try to
  // repair it.
  const QUrl url(address, QUrl::StrictMode);
  if (address.isEmpty()) {
    platform::log(QStringLiteral("no help address is set"));
    problem = QStringLiteral("未设置帮助文档地址，请联系会议管理员");
  } else if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
    platform::log(QStringLiteral("help address is not a web address"));
    problem = QStringLiteral("帮助文档地址无效，请联系会议管理员");
  } else if (!QDesktopServices::openUrl(url)) {
    platform::log(QStringLiteral("no browser opened the help address"));
    problem = QStringLiteral("无法打开帮助文档，请检查系统的默认浏览器设置");
  }
  if (problem.isEmpty()) return;
  QVShellCollaborators::shared().runModalAlert(QStringLiteral("温馨提示"), problem, {QStringLiteral("确定")});
}

void QVAppDelegate::orderFrontStandardAboutPanel() {
  // The panel is shown through the main-thread helper, unlike the two settings windows below,
  // which are shown directly and so need a caller on the main thread.
  QVDispatchThreadHelp::callInMainThread(
      [] { QVShellCollaborators::shared().showWindowWithKey(QStringLiteral("MyAboutWindowControllerKey")); });
}

void QVAppDelegate::meetingOpenMessageSetting() {
  QVShellCollaborators::shared().showWindowWithKey(QStringLiteral("MyMessageWindowControllerKey"));
}

void QVAppDelegate::meetingOpenAddressSetting() {
  QVShellCollaborators::shared().showWindowWithKey(QStringLiteral("MyAddressWindowControllerKey"));
}
