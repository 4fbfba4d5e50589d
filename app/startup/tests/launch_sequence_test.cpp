// The application delegate's start-up over the program's own wiring (coordinator, registry with
// the real login window, meeting state, reachability), traced step by step; and the quit
// decision as a table. The single-instance check and the redirection of this program's own
// output are left out here: the program tests run them in real processes.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QMap>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QWidget>

#include "app/bridge/meeting_collaborators.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/platform/services/credential_store.h"
#include "app/shell/qv_app_delegate.h"
#include "app/shell/qv_screen_saver_helper.h"
#include "app/shell/shell_collaborators.h"
#include "app/startup/qv_application_main.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "tests/support/engine/fake_routine.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_screens.h"

namespace {

const QStringList kOrder = {
    "screenSaverHelper", "applicationDelegate", "meetingManager", "singleInstance",  "redirectLog",
    "logSelector",       "crashFeedback",       "deviceInfo",     "configDefaults",  "videoDefaults",
    "hostPassword",      "notificationDelegate", "updater",       "handUpController", "reachability",
    "meetingWindows",    "loginWindow",         "launchCode",     "launchLink"};

class LaunchSequence : public ::testing::Test {
 protected:
  void SetUp() override {
    QVMeetingCenter::resetSharedInstanceForTests();
    QVMeetingDelegate::resetSharedInstanceForTests();
    platform::CredentialStore::setShared(store);
    installApplicationWiring(nullptr);
    // A recorder in place of the login window's launch-link entry, which would go to the portal.
    coordinator()->setLauncherLogin([this](platform::ViewController* login, const QString& code) {
      launched << code;
      login_present_at_launch = login != nullptr;
    });
    coordinator()->setLaunchArgumentsForTests(QStringList{"Peltrix"});
    qunsetenv("launchCode");
  }
  void TearDown() override {
    QVAppDelegate::setLaunchStepObserver(nullptr);
    coordinator()->uninstallAppleEventManagerURLSchemes();
    QVShellCollaborators::setShared(nullptr);
    platform::CredentialStore::setShared(nullptr);
    qunsetenv("launchCode");
    QVMeetingDelegate::resetSharedInstanceForTests();
    QVMeetingCenter::resetSharedInstanceForTests();
    QVMeetingWindowController::resetSharedForTests();
    peltrix_test::drainEvents();
  }
  static QVMeetingDelegate* coordinator() { return QVMeetingDelegate::sharedInstance(); }

  // Runs both launch handlers; records each step and what it found done before it.
  bool launch() {
    QVAppDelegate::setLaunchStepObserver([this](int number, const QString& name) {
      steps << name;
      numbers << number;
      if (name == "loginWindow") meeting_windows_before_login = coordinator()->meetingWindowsCreated();
      if (name == "launchLink") first_link_before_check = coordinator()->firstURLSchemes();
      return name != "singleInstance" && name != "redirectLog";
    });
    QVAppDelegate::shared()->applicationWillFinishLaunching();
    installed_before_launch = QVMeetingDelegate::isAppleEventManagerURLSchemesInstalled();
    const bool went_on = QVAppDelegate::shared()->applicationDidFinishLaunching();
    peltrix_test::drainEvents();
    return went_on;
  }

  peltrix_test::FakeScreens screens{{peltrix_test::fakeScreen(0, 0, 1440, 900)}};
  std::shared_ptr<platform::MemoryCredentialStore> store = std::make_shared<platform::MemoryCredentialStore>();
  QStringList steps;
  QList<int> numbers;
  QStringList launched;
  bool login_present_at_launch = false;
  bool meeting_windows_before_login = false;
  bool installed_before_launch = false;
  QString first_link_before_check;
};

TEST_F(LaunchSequence, RunsEveryStepInOrderAndEndsInTheLoginWindow) {
  store->setSecret("cache.user.hostPassword", "1234");
  platform::UserDefaults::standardUserDefaults().setObject("1234", "cache.user.hostPassword");
  ASSERT_TRUE(launch());
  EXPECT_EQ(steps, kOrder);
  for (int i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], i + 1);
  EXPECT_TRUE(installed_before_launch);  // before launching completes
  EXPECT_TRUE(meeting_windows_before_login);
  // The guard exists and is off; the cached host password is gone from both places.
  EXPECT_FALSE(QVScreenSaverHelper::sharedInstance()->isIdleTimerDisabled());
  EXPECT_FALSE(QVScreenSaverHelper::sharedInstance()->hasIdleTimer());
  EXPECT_FALSE(store->secret("cache.user.hostPassword").has_value());
  EXPECT_FALSE(platform::UserDefaults::standardUserDefaults().objectForKey("cache.user.hostPassword").isValid());
  platform::WindowController* login = coordinator()->loginBaseWindowController();
  ASSERT_NE(login, nullptr);
  EXPECT_TRUE(login->window()->isVisible());
  // No launch link: nothing handed to the login.
  EXPECT_TRUE(launched.isEmpty());
  EXPECT_TRUE(coordinator()->firstURLSchemes().isNull());
}

// The meeting's join holds the screen awake through the shell's guard, and the local leave lets
// it go.
TEST_F(LaunchSequence, TheJoinSwitchesTheScreenSaverGuardOnAndTheLeaveOff) {
  ASSERT_TRUE(launch());
  QVScreenSaverHelper* guard = QVScreenSaverHelper::sharedInstance();
  ASSERT_FALSE(guard->isIdleTimerDisabled());
  QVMeetingCenter::sharedInstance()->didReceiveBroadcastJoinResult(0, 42, false);
  EXPECT_TRUE(guard->isIdleTimerDisabled());
  EXPECT_TRUE(guard->hasIdleTimer());
  QVMeetingCenter::sharedInstance()->didReceiveSelfLeaveBroadcastFor(0);
  EXPECT_FALSE(guard->isIdleTimerDisabled());
  EXPECT_FALSE(guard->hasIdleTimer());
}

TEST_F(LaunchSequence, ALinkFromTheEnvironmentOrTheLastArgumentReachesTheLoginWindow) {
  struct Case {
    const char* name;
    std::optional<QByteArray> launch_code;
    QStringList arguments;
    QString first;
    QStringList launched;
  };
  const Case cases[] = {
      {"empty launchCode", QByteArray(""), {"Peltrix"}, QString(), {}},
      {"launchCode link", QByteArray("kavrin://C0DE"), {"Peltrix"}, "kavrin://C0DE", {"C0DE"}},
      {"launchCode bare", QByteArray("B4RE"), {"Peltrix"}, "B4RE", {"B4RE"}},
      {"last argument", std::nullopt, {"Peltrix", "kavrin://4RG"}, QString(), {"4RG"}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    steps.clear();
    launched.clear();
    if (c.launch_code) qputenv("launchCode", *c.launch_code);
    coordinator()->setLaunchArgumentsForTests(c.arguments);
    ASSERT_TRUE(launch()) << c.name;
    EXPECT_EQ(steps, kOrder) << c.name;
    EXPECT_EQ(first_link_before_check, c.first) << c.name;
    EXPECT_EQ(coordinator()->firstURLSchemes(), c.first) << c.name;
    EXPECT_EQ(launched, c.launched) << c.name;
    if (!c.launched.isEmpty()) {
      EXPECT_TRUE(login_present_at_launch) << c.name;
    }
  }
}

TEST_F(LaunchSequence, TheQuitDecision) {
  // The meeting window: a stand-in whose close button closes it.
  coordinator()->registerWindowControllerFactory(QStringLiteral("MyMeetingWindowControllerKey"), [] {
    auto* controller = new platform::WindowController();
    controller->initWithWindow(platform::make<platform::Window>(platform::Rect(0, 0, 400, 300)));
    return QVMeetingDelegate::WindowControllerRef(controller, [](platform::WindowController* w) { w->deleteLater(); });
  });
  ASSERT_TRUE(launch());
  platform::Window* meeting = coordinator()->meetingWindowController()->window();
  using Reply = QVAppDelegate::TerminateReply;
  struct Case {
    const char* name;
    bool leaved, reach;
    qint64 user;
    Reply reply;
    bool closed;  // the meeting window's close button was pressed
  };
  const Case cases[] = {
      {"leaving called", true, true, 7, Reply::kTerminateNow, false},
      {"unreachable", false, false, 7, Reply::kTerminateNow, false},
      {"in a meeting", false, true, 7, Reply::kTerminateCancel, true},
      {"not in a meeting", false, true, 0, Reply::kTerminateNow, false},
  };
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  for (const Case& c : cases) {
    meeting->makeKeyAndOrderFront();
    center->setIsCallLeaved(c.leaved);
    center->setIsMeetingReach(c.reach);
    center->setMyUserID(c.user);
    EXPECT_EQ(QVAppDelegate::shared()->applicationShouldTerminate(), c.reply) << c.name;
    EXPECT_EQ(!meeting->isVisible(), c.closed) << c.name;
    // Closing the last window quits only outside a meeting.
    EXPECT_EQ(QVAppDelegate::shared()->applicationShouldTerminateAfterLastWindowClosed(), c.user == 0) << c.name;
  }
  center->setIsMeetingReach(false);
}

// Once the delegate lets the application go, the main loop ends even while a window refuses to
// close, as the meeting window does during its leave.
TEST_F(LaunchSequence, ATerminationLetGoEndsTheMainLoopPastAWindowThatStaysOpen) {
  class Stubborn : public QWidget {
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
  } stubborn;
  stubborn.show();
  QVMeetingCenter::sharedInstance()->setIsCallLeaved(true);  // the delegate answers "now"
  // Ends the loop with 1 if the request left it running. Not at the next pass: a timer due in
  // the pass that handles the request would run before the loop ends and override its code.
  QTimer unheard;
  unheard.setSingleShot(true);
  QObject::connect(&unheard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  QTimer::singleShot(0, [&unheard] {
    QVRequestApplicationTermination();
    unheard.start(30000);
  });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  unheard.stop();
  EXPECT_TRUE(stubborn.isVisible());
  QVMeetingCenter::sharedInstance()->setIsCallLeaved(false);
}

// After the main loop the camera stops and the engine is released while the application object
// still lives, so that no capture thread runs into the exit's tear-down.
TEST(ApplicationEnd, TheCameraStopsAndTheEngineIsReleasedAfterTheMainLoop) {
  struct Cameras : YWCameraEngineBase {
    uint64_t numberOfCaptureDevices() override { return 1; }
    QList<YWCaptureDevice> getCameraDeviceList() override { return {}; }
    QVariantList getCurrentCameraInfos() override { return {}; }
    void startCameraCapture(const QString&, int, int, int, YWCameraRenderBase*) override {}
    void stopCameraCapture() override { ++stops; }
    int stops = 0;
  } cameras;
  YWCameraEngineBase* const kept = meetingCollaborators().cameraEngine;
  meetingCollaborators().cameraEngine = &cameras;
  fake_engine::FakeEngine& engine = fake_engine::FakeEngine::shared();
  engine.bind();
  QVMeetingManager::sharedInstance()->connectBroadcastWithLaunchCode(QStringLiteral("code"));
  ASSERT_NE(engine.routine(), nullptr);
  QVReleaseCaptureAndEngine();
  EXPECT_EQ(cameras.stops, 1);
  EXPECT_EQ(engine.routine(), nullptr) << "the engine was not released";
  QVReleaseCaptureAndEngine();  // again, with nothing left: nothing happens
  meetingCollaborators().cameraEngine = kept;
  engine.unbind();
}

}  // namespace
