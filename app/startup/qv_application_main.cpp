#include "app/startup/qv_application_main.h"
#include "app/startup/quit_shortcut.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include "app/bridge/engine_entry.h"
#include "app/bridge/meeting_collaborators.h"
#include "app/chat/chat_installation.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/camera/camera_installation.h"
#include "app/startup/video_panel_wiring.h"
#include "app/meeting/coordinator/attendee_state_file.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/entry/entry_flows.h"
#include "app/entry/qv_leave_window_controller.h"
#include "app/entry/qv_login_window_controller.h"
#include "app/entry/qv_meeting_utility.h"
#include "app/entry/qv_url_schemes_utility.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/meetingwindow/qv_meeting_window_hooks.h"
#include "app/reachability/qv_network_reachability.h"
#include "app/panels/windows/qv_panel_window_controller.h"
#include "app/telephony/windows/qv_telephony_window_controllers.h"
#include "app/platform/appkit/paint_counter.h"
#include "app/platform/appkit/qt_translations.h"
#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"
#include "app/platform/drawing/resource_bundle.h"
#include "app/platform/foundation/localized_strings.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/notification_center.h"
#include "app/shell/qv_app_delegate.h"
#include "app/shell/qv_application.h"
#include "app/shell/qv_screen_saver_helper.h"
#include "app/shell/shell_collaborators.h"
#include "app/shell/yw_uncaught_exception_handler.h"
#include "app/startup/chat_preview_wiring.h"
#include "app/startup/docpanel_wiring.h"
#include "app/meeting/state/meeting_services.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/startup/attendee_list_wiring.h"
#include "app/annotation/my_anno_drawing_view.h"
#include "app/startup/documents_wiring.h"
#include "app/startup/sharing_wiring.h"
#include "app/util/product_version.h"

namespace {

// The shell's collaborators answered by the coordinator, its registry and alerts, the meeting
// state, the reachability monitor and the entry's launch codes.
class ApplicationCollaborators : public QVShellCollaborators {
 public:
  explicit ApplicationCollaborators(const EngineEntry* engine) : engine_(engine) {}

  static QVMeetingDelegate* coordinator() { return QVMeetingDelegate::sharedInstance(); }

  qint64 myUserID() override { return QVMeetingCenter::sharedInstance()->myUserID(); }
  std::optional<QString> readLastLauncherCode() override {
    const QString code = QVURLSchemesUtility::readLastLauncherCode();
    if (code.isEmpty()) return std::nullopt;
    return code;
  }
  std::optional<QVariantMap> testLauncherCode(const QString& code) override {
    return QVURLSchemesUtility::testLauncherCode(code);
  }
  bool handleURLEvent(const QString& link) override { return coordinator()->handleURLEvent(link); }
  bool showLoginWindowViewController() override {
    coordinator()->showLoginWindowViewController(false);
    return coordinator()->loginBaseWindowController() != nullptr;
  }
  bool showMeetingWindowViewController() override {
    coordinator()->showMeetingWindowViewController(false);
    return coordinator()->meetingWindowController() != nullptr;
  }
  std::optional<qint64> runModalAlert(const QString& message, const QString& informative,
                                      const QStringList& buttons) override {
    std::optional<qint64> answer;
    coordinator()->showWindowAlertSheetMessage(message, informative, buttons, [&answer](qint64 code) { answer = code; },
                                               nullptr, false);
    return answer;
  }
  void requestTerminate() override { coordinator()->invokeTerminateApplictaion(QVariant()); }

  bool createHandUpViewController() override { return ::createHandUpViewController(); }
  void installAppleEventManagerURLSchemes() override {
    coordinator()->installAppleEventManagerURLSchemes();
    // The start-up check asks xdg-mime after the windows are made; its child runs meanwhile.
    coordinator()->prestartURLSchemesHandlerQuery();
  }
  void uninstallAppleEventManagerURLSchemes() override { coordinator()->uninstallAppleEventManagerURLSchemes(); }
  bool createMeetingManager() override {
    if (engine_ != nullptr) bindEngineEntry(engine_);
    // A crash writes out the engine's log records held for a batch before its stack file.
    YWUncaughtExceptionHandler::setCrashFlush(engineEntry().FlushLog);
    return QVMeetingManager::sharedInstance() != nullptr;
  }
  void checkIfNeedUploadFeedbackDiagnosForCrashFile() override {
    coordinator()->checkIfNeedUploadFeedbackDiagnosForCrashFile();
  }
  void unregisterFeedbackNotification() override { coordinator()->unregisterFeedbackNotification(); }
  void checkDefaultsVideoAttributesSetting() override {
    QVMeetingCenter::sharedInstance()->checkDefaultsVideoAttributesSetting();
  }
  bool resetReachability() override {
    QVNetworkReachability::sharedInstance()->resetReachability(QVNetworkReachability::defaultMeetingHost());
    return true;
  }
  bool createMeetingWindows() override {
    QVMeetingDelegate* c = coordinator();
    platform::WindowController* chat = c->chatWindowController();
    c->setMeetingWindowController(c->mainMeetingWindowController());
    c->setMeetingWindowsCreated(true);
    return chat != nullptr || c->meetingWindowController() != nullptr;
  }
  void setFirstURLSchemes(const QString& text) override { coordinator()->setFirstURLSchemes(text); }
  void checkAppleEventManagerURLSchemes() override { coordinator()->checkAppleEventManagerURLSchemes(); }
  bool isCallLeaved() override { return QVMeetingCenter::sharedInstance()->isCallLeaved(); }
  bool isMeetingReach() override { return QVMeetingCenter::sharedInstance()->isMeetingReach(); }
  bool clickMeetingWindowCloseButton() override {
    platform::WindowController* meeting = coordinator()->meetingWindowController();
    platform::Window* window = meeting != nullptr ? meeting->window() : nullptr;
    if (window == nullptr) return false;
    window->performClose();
    return true;
  }
  bool showWindowWithKey(const QString& key) override {
    if (!QVMeetingDelegate::registryKeys().contains(key)) return false;
    coordinator()->showWindowWithKey(key);
    return coordinator()->hasWindowController(key);
  }

 private:
  const EngineEntry* engine_;
};

}  // namespace

void QVRequestApplicationTermination() {
  QVAppDelegate* delegate = QVAppDelegate::shared();
  if (delegate->applicationShouldTerminate() != QVAppDelegate::TerminateReply::kTerminateNow) return;
  delegate->applicationWillTerminate();
  // The decision is made: end the main loop at once. quit() would first ask every window to
  // close, and the meeting window answers a close with its leave panel, so the quit would be lost.
  QCoreApplication::exit(0);
}

namespace {

// The meeting holds the screen awake from its join to the local leave with the shell's guard.
class ShellScreenSaver : public QVScreenSaverService {
 public:
  void setIdleTimerDisabled(bool disabled) override {
    QVScreenSaverHelper::sharedInstance()->setIdleTimerDisabled(disabled);
  }
};

}  // namespace

void installApplicationWiring(const EngineEntry* engine) {
  static ApplicationCollaborators* collaborators = nullptr;  // lives until exit
  delete collaborators;
  collaborators = new ApplicationCollaborators(engine);
  QVShellCollaborators::setShared(collaborators);
  QVMeetingUtility::installServices();
  static ShellScreenSaver screen_saver;
  QVMeetingServices::setScreenSaver(&screen_saver);
  QVMeetingWindowHooks::install();
  QVEntryFlows::installBaseHelpers();
  QVLoginWindowController::registerWithCoordinator();
  QVLeaveWindowController::registerWithCoordinator();
  QVMeetingWindowController::registerMeetingWindowControllerFactory();
  registerPanelWindowControllers();
  registerTelephonyWindowControllers();
  installCameraSubsystem();
  QVAttendeeStateFile::installFromEnvironment();
  installAttendeeListWiring();
  installVideoPanelFactory();
  installDocumentsWiring();
  // The annotation layer over every page; its tool bar and picker are the multimedia area's.
  YWAnnoLayerFactory::install([](const platform::Rect& frame, platform::View* parent) -> YWAnnoLayerBase* {
    return platform::make<MyAnnoDrawingView>(frame, parent);
  });
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  coordinator->setLauncherLogin([](platform::ViewController* login, const QString& code) {
    if (auto* controller = qobject_cast<QVLoginViewController*>(login)) controller->loginButtonDidLauncher(code);
  });
  coordinator->setLauncherCodeDecoder([](const QString& code) { return QVURLSchemesUtility::testLauncherCode(code); });
  coordinator->setTerminateHandler([](const QVariant&) { QVRequestApplicationTermination(); });
  QVInstallChat();
  QVInstallChatPreviewPresenter();
  installSharingWiring();
  installDocPanelWiring();
}

int QVApplicationMain(int argc, char** argv, const EngineEntry* engine) {
  QVApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Peltrix"));
  QApplication::setOrganizationName(QStringLiteral("Peltrix"));
  QApplication::setApplicationVersion(ProductVersion::current());
  // Closing the last window asks the quit decision, as a quit from the menu does: once the
  // closed window is gone, no other one is shown, and the delegate agrees.
  QApplication::setQuitOnLastWindowClosed(false);
  // A measuring aid: off unless its variable names a file.
  platform::PaintCounter::installFromEnvironment();
  // Qt's own dialogs (the file dialog's labels and buttons) speak the program's language.
  if (!platform::installQtTranslations(QString::fromLatin1(platform::kProgramLanguage))) {
    platform::log(QStringLiteral("Qt's translations for %1 are not installed")
                      .arg(QString::fromLatin1(platform::kProgramLanguage)));
  }
  // The texts' tables lie with the pictures.
  platform::LocalizedStrings::shared().setResourcePath(platform::ResourceBundle::mainBundle().resourcePath());
  platform::NotificationCenter::defaultCenter().addObserver(
      &app, QString::fromLatin1(platform::kWindowWillCloseNotification), {}, [&app](const platform::Notification&) {
        QTimer::singleShot(0, &app, [] {
          if (QVShellCollaborators::shared().hasVisibleWindow()) return;
          if (QVAppDelegate::shared()->applicationShouldTerminateAfterLastWindowClosed()) {
            QVRequestApplicationTermination();
          }
        });
      });
  installApplicationWiring(engine);
  // Ctrl-Q quits as a menu's quit would: in a meeting it asks to leave first.
  QVQuitShortcut::install([] { QVRequestApplicationTermination(); });
  QVAppDelegate* delegate = QVAppDelegate::shared();
  delegate->applicationWillFinishLaunching();
  if (!delegate->applicationDidFinishLaunching()) return 0;
  const int status = QApplication::exec();
  QVReleaseCaptureAndEngine();
  return status;
}

void QVReleaseCaptureAndEngine() {
  if (YWCameraEngineBase* cameras = meetingCollaborators().cameraEngine) cameras->stopCameraCapture();
  QVMeetingManager::sharedInstance()->invalidate();
}
