// Launch links: the three sources at start-up in their order, links arriving later by the URL
// event, the busy meeting's banners and the joined meeting's alert, with a login stand-in in the
// registry and recorders for the entry's launch-link login and banners.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_screens.h"
#include "tests/support/qt/log_lines.h"
#include "corvane_source_dir.h"

namespace {

using platform::Rect;

class Stand : public platform::WindowController {
  Q_OBJECT
 public:
  Stand() {
    initWithWindow(platform::make<platform::Window>(Rect(0, 0, 300, 200)));
    window()->setContentView(platform::make<platform::View>(Rect(0, 0, 300, 200)));
    controller_.setView(platform::make<platform::View>(Rect(0, 0, 10, 10)));
  }
  Q_INVOKABLE platform::ViewController* viewController() { return &controller_; }

 private:
  platform::ViewController controller_;
};

struct BannerLog : QVBannerService {
  QStringList warnings;
  QObject* showMainWindowAlertMessageNew(const QString&) override { return nullptr; }
  QObject* showMainWindowAlertWarningNew(const QString& text) override {
    warnings << text;
    return nullptr;
  }
  QObject* showMainWindowAlertMessageNew(const QString&, const QVBaseFontRef&, const platform::Color&,
                                         const platform::Color&, double, double) override {
    return nullptr;
  }
  void fadeOutAlertNormalMain(QObject*) override {}
};

struct Alerts : QVAlertPresenter {
  QStringList shown;
  QList<Completion> completions;
  void showAlert(const QString& message, const platform::Color&, const QString& informative, const platform::Color&,
                 const QStringList& buttons, const Completion& completion, QObject*, bool sheet) override {
    shown << message + "|" + informative + "|" + buttons.join(',') + (sheet ? "|sheet" : "|modal");
    completions << completion;
  }
};

class LaunchLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    QVMeetingCenter::resetSharedInstanceForTests();
    QVMeetingDelegate::resetSharedInstanceForTests();
    c()->registerWindowControllerFactory(QStringLiteral("MyLoginWindowControllerKey"), [this] {
      ++logins_made;
      return QVMeetingDelegate::WindowControllerRef(new Stand(), [](platform::WindowController* w) { w->deleteLater(); });
    });
    c()->setLauncherLogin([this](platform::ViewController* login, const QString& code) {
      logins << code;
      EXPECT_EQ(login, c()->loginBaseViewController());
    });
    c()->setLauncherCodeDecoder([](const QString& code) -> std::optional<QVariantMap> {
      if (!code.startsWith("code-")) return std::nullopt;
      return QVariantMap{{"userCode", code.mid(5)}};
    });
    c()->setBannerService(&banners);
    c()->setAlertPresenter(&alerts);
    c()->setLaunchArgumentsForTests(QStringList{"Peltrix"});
  }
  void TearDown() override {
    c()->uninstallAppleEventManagerURLSchemes();
    QVMeetingDelegate::resetSharedInstanceForTests();
    QVMeetingCenter::resetSharedInstanceForTests();
    peltrix_test::drainEvents();
  }
  static QVMeetingDelegate* c() { return QVMeetingDelegate::sharedInstance(); }

  peltrix_test::FakeScreens screens{{peltrix_test::fakeScreen(0, 0, 1440, 900)}};
  BannerLog banners;
  Alerts alerts;
  QStringList logins;
  int logins_made = 0;
};

TEST_F(LaunchLinks, AtStartTheFirstPresentSourceOpensTheLoginWithItsCode) {
#if defined(__SANITIZE_THREAD__)
  // These ask xdg-mime through a child process; ThreadSanitizer cannot run a child forked from a
  // process with threads.
  GTEST_SKIP() << "a forked child under ThreadSanitizer";
#endif
  struct Case {
    const char* name;
    std::optional<QString> first;  // the stored first link ("launchCode")
    QStringList arguments;
    QStringList codes;
  };
  const Case cases[] = {
      {"first link", QString("kavrin://code-7"), {"Peltrix", "kavrin://code-other"}, {"code-7"}},
      {"bare code", QString("code-8"), {"Peltrix"}, {"code-8"}},
      {"last argument", std::nullopt, {"Peltrix", "-x", "kavrin://code-9"}, {"code-9"}},
      {"other argument", std::nullopt, {"Peltrix", "https://code-9"}, {}},
      {"empty code", std::nullopt, {"Peltrix", "kavrin://"}, {}},
  };
  for (const Case& k : cases) {
    TearDown();
    SetUp();
    logins.clear();
    logins_made = 0;
    if (k.first) c()->setFirstURLSchemes(*k.first);
    c()->setLaunchArgumentsForTests(k.arguments);
    c()->setMeetingWindowsCreated(true);
    c()->checkAppleEventManagerURLSchemes();
    EXPECT_TRUE(QVMeetingDelegate::isAppleEventManagerURLSchemesInstalled()) << k.name;
    EXPECT_TRUE(logins.isEmpty()) << k.name;  // decided later, on the delegate queue
    peltrix_test::drainEvents();
    EXPECT_EQ(logins, k.codes) << k.name;
    EXPECT_EQ(c()->launcherState() & QVLauncherStateURLSchemes, k.codes.isEmpty() ? int64_t{0} : int64_t{QVLauncherStateURLSchemes})
        << k.name;
    EXPECT_EQ(c()->firstURLSchemes(), k.first.value_or(QString())) << k.name;  // the argument is not stored
    EXPECT_EQ(logins_made, k.codes.isEmpty() ? 0 : 1) << k.name;
  }
}

TEST_F(LaunchLinks, AURLEventIsStoredFirstAndActedOnOnceTheMeetingWindowsExist) {
  EXPECT_FALSE(c()->handleURLEvent("kavrin://code-1"));  // no handler yet
  c()->installAppleEventManagerURLSchemes();
  c()->installAppleEventManagerURLSchemes();
  peltrix_test::LogLines log;
  EXPECT_TRUE(c()->handleURLEvent("kavrin://code-1"));
  peltrix_test::drainEvents();
  EXPECT_TRUE(logins.isEmpty());  // before the meeting windows: stored only
  EXPECT_EQ(c()->firstURLSchemes(), "kavrin://code-1");
  EXPECT_TRUE(c()->isFirstURLSchemes());
  c()->setMeetingWindowsCreated(true);
  EXPECT_TRUE(c()->handleURLEvent("kavrin://meet//code-2"));
  peltrix_test::drainEvents();
  EXPECT_EQ(logins, QStringList{"code-2"});
  EXPECT_EQ(c()->firstURLSchemes(), "kavrin://code-1");  // the first stays
  // The logs name the link's shape only: the user code stays out.
  EXPECT_FALSE(log.lines().join("\n").contains("code-2"));
  EXPECT_TRUE(log.lines().join("\n").contains("handleURLEvent == scheme kavrin, 21 characters"));
  c()->uninstallAppleEventManagerURLSchemes();
  EXPECT_FALSE(c()->handleURLEvent("kavrin://code-3"));
}

TEST_F(LaunchLinks, ABusyMeetingAnswersOnTheMeetingWindowAndAJoinedOneItsAlert) {
  c()->installAppleEventManagerURLSchemes();
  c()->setMeetingWindowsCreated(true);
  c()->setURLSchemesUserCode("42");
  struct Case {
    int64_t state;
    const char* link;
    const char* banner;
  };
  // Each answer stays on the meeting window until answered; a question has its buttons.
  const char* kSame = "温馨提示|接收到网页启动信息，是否为当前会议信息|是,否|sheet";
  const char* kLeaveFirst = "温馨提示|接收到网页启动信息，请退出当前会议后再重试|确定|sheet";
  const char* kUnreadable = "温馨提示|读取会议启动参数失败，请确认后重试|确定|modal";
  for (const Case& k : {Case{QVLauncherStateJoined, "kavrin://code-42", kSame},
                        Case{QVLauncherStateConnecting, "kavrin://code-7", kLeaveFirst},
                        Case{QVLauncherStateLeft, "kavrin://undecodable", kLeaveFirst},
                        Case{QVLauncherStateLeft, "kavrin://", kUnreadable}, Case{0, "kavrin://", kUnreadable}}) {
    alerts.shown.clear();
    alerts.completions.clear();
    c()->setLauncherState(k.state);
    c()->handleURLEvent(k.link);
    peltrix_test::drainEvents();
    EXPECT_EQ(alerts.shown, QStringList{k.banner}) << k.link;
    EXPECT_TRUE(banners.warnings.isEmpty()) << k.link;
  }
  // "否" to the question: the user is told to leave first.
  c()->setLauncherState(QVLauncherStateJoined);
  alerts.shown.clear();
  alerts.completions.clear();
  c()->handleURLEvent("kavrin://code-42");
  peltrix_test::drainEvents();
  ASSERT_EQ(alerts.completions.size(), 1);
  ASSERT_TRUE(alerts.completions[0]);
  alerts.completions[0](-1001);
  EXPECT_EQ(alerts.shown, (QStringList{kSame, kLeaveFirst}));
  EXPECT_TRUE(logins.isEmpty());
  // Not busy, but a user ID known: the meeting is already joined.
  alerts.shown.clear();
  c()->setLauncherState(0);
  QVMeetingCenter::sharedInstance()->setMyUserID(5);
  c()->handleURLEvent("kavrin://code-1");
  peltrix_test::drainEvents();
  EXPECT_EQ(alerts.shown, QStringList{"温馨提示|网络会议已经入会成功|确定|modal"});
  EXPECT_TRUE(logins.isEmpty());
}

// The handler named by the desktop's own tool, as the user's install script registers it.
TEST_F(LaunchLinks, TheRegisteredHandlerIsReadFromXdgMime) {
#if defined(__SANITIZE_THREAD__)
  // These ask xdg-mime through a child process; ThreadSanitizer cannot run a child forked from a
  // process with threads.
  GTEST_SKIP() << "a forked child under ThreadSanitizer";
#endif
  const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
  ASSERT_TRUE(QDir().mkpath(apps));
  const QString desktop = apps + "/peltrix.desktop";
  QFile::remove(desktop);
  ASSERT_TRUE(QFile::copy(PELTRIX_SOURCE_DIR "/packaging/peltrix.desktop", desktop));
  ASSERT_EQ(QProcess::execute("xdg-mime", {"default", "peltrix.desktop", "x-scheme-handler/kavrin"}), 0);
  EXPECT_EQ(c()->myAppleEventManagerURLSchemes(), std::optional<QString>(desktop));
  // Asked ahead, as the start-up does while it makes its windows: the same answer, and the ask
  // after it asks again.
  c()->prestartURLSchemesHandlerQuery();
  EXPECT_EQ(c()->myAppleEventManagerURLSchemes(), std::optional<QString>(desktop));
  EXPECT_EQ(c()->myAppleEventManagerURLSchemes(), std::optional<QString>(desktop));
  QFile::remove(desktop);
}

}  // namespace

#include "launch_links_test.moc"
