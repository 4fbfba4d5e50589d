// The screen-saver guard on the fake clock with a recording event tap, its inhibition and the
// user notifications against desktop services played by the test on a bus of its own.
#include <gtest/gtest.h>

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/user_notification_center.h"
#include "app/platform/appkit/x11_input.h"
#include "app/platform/foundation/log.h"
#include "app/shell/qv_app_delegate.h"
#include "app/shell/qv_screen_saver_helper.h"
#include "app/shell/tests/session_bus.h"
#include "app/shell/tests/shell_fakes.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/python_peer.h"

namespace {

using platform::Point;

class RecordingTap : public platform::SessionEventTap {
 public:
  RecordingTap() { setShared(this); }
  ~RecordingTap() override { setShared(nullptr); }
  std::optional<Point> pointerLocation() override { return pointer; }
  bool postMouseMoved(const Point& p) override {
    posted << QStringLiteral("move %1,%2").arg(p.x).arg(p.y);
    pointer = p;
    return true;
  }
  bool postKey(quint16 key, bool down) override {
    posted << QStringLiteral("key %1 %2").arg(key).arg(down ? "down" : "up");
    return true;
  }
  bool screenSaverIsActive() override { return saver_on; }

  std::optional<Point> pointer = Point{200, 300};
  bool saver_on = false;
  QStringList posted;
};

platform::Event inputOf(platform::EventType type) {
  platform::Event e;
  e.type = type;
  return e;
}

class ScreenSaverGuard : public ::testing::Test {
 protected:
  void SetUp() override { shell_test::PrivateSessionBus::leaveOut(); }
  void TearDown() override {
    guard->setIdleTimerDisabled(false);
    peltrix_test::drainEvents();
  }
  // Seconds of the fake clock, each with its timer turn and the queued count change.
  void seconds(int n) {
    for (int i = 0; i < n; ++i) {
      clock.advanceMs(1000);
      peltrix_test::drainEvents();
    }
  }
  peltrix_test::FakePlatformClock clock;
  RecordingTap tap;
  QVScreenSaverHelper* guard = QVScreenSaverHelper::sharedInstance();
};

TEST_F(ScreenSaverGuard, NudgesThePointerAndBackAfterFiftyQuietSecondsAndEveryFiftyAfter) {
  guard->setIdleTimerDisabled(true);
  EXPECT_TRUE(guard->isIdleTimerDisabled());
  EXPECT_TRUE(guard->hasIdleTimer());
  EXPECT_TRUE(guard->hasMonitors());
  seconds(49);
  EXPECT_TRUE(tap.posted.isEmpty());
  EXPECT_EQ(guard->idleTimerCount(), 49);
  seconds(1);
  EXPECT_EQ(tap.posted, (QStringList{"move 196,299", "move 200,300"}));
  EXPECT_EQ(guard->idleTimerCount(), 0);
  seconds(50);
  EXPECT_EQ(tap.posted.size(), 4);
}

TEST_F(ScreenSaverGuard, EscapeEndsAScreenSaverThatIsOnInsteadOfANudge) {
  tap.saver_on = true;
  guard->setIdleTimerDisabled(true);
  seconds(50);
  EXPECT_EQ(tap.posted, (QStringList{"key 53 down", "key 53 up"}));
}

TEST_F(ScreenSaverGuard, WatchedInputEveryThirtySecondsKeepsItQuietOtherInputDoesNot) {
  guard->setIdleTimerDisabled(true);
  platform::Application* app = platform::Application::shared();
  // Motion, left drags and key presses count as the user's; scrolling and clicks do not.
  const platform::EventType watched[] = {platform::EventType::MouseMoved, platform::EventType::KeyDown,
                                         platform::EventType::LeftMouseDragged, platform::EventType::MouseMoved};
  for (platform::EventType type : watched) {
    seconds(30);
    app->runGlobalMonitors(inputOf(type));
    peltrix_test::drainEvents();
    EXPECT_EQ(guard->idleTimerCount(), 0);
  }
  EXPECT_TRUE(tap.posted.isEmpty());
  seconds(30);
  app->runGlobalMonitors(inputOf(platform::EventType::ScrollWheel));
  app->runGlobalMonitors(inputOf(platform::EventType::LeftMouseDown));
  peltrix_test::drainEvents();
  EXPECT_EQ(guard->idleTimerCount(), 30);
  seconds(20);
  EXPECT_EQ(tap.posted.size(), 2);
}

TEST_F(ScreenSaverGuard, SwitchedOffItStopsCountingAndWatchingAndOnAgainItStartsFromZero) {
  guard->setIdleTimerDisabled(true);
  seconds(40);
  guard->setIdleTimerDisabled(false);
  EXPECT_FALSE(guard->hasIdleTimer());
  EXPECT_FALSE(guard->hasMonitors());
  seconds(60);
  EXPECT_TRUE(tap.posted.isEmpty());
  guard->setIdleTimerDisabled(true);
  seconds(30);
  guard->setIdleTimerDisabled(true);
  EXPECT_EQ(guard->idleTimerCount(), 0);
  seconds(49);
  EXPECT_TRUE(tap.posted.isEmpty());
  // Without a pointer to read nothing is posted.
  tap.pointer.reset();
  seconds(1);
  EXPECT_TRUE(tap.posted.isEmpty());
}

TEST(ScreenSaverNudge, GoesLeftAndUpUnlessThatLeavesTheScreen) {
  const struct {
    Point from, to;
  } cases[] = {
      {{0, 0}, {4, 1}}, {{100, 0.5}, {96, 1.5}}, {{4, 1}, {0, 0}}, {{3.5, 700}, {7.5, 699}}, {{1279, 799}, {1275, 798}},
  };
  for (const auto& c : cases) {
    const Point to = QVScreenSaverHelper::nudgedPoint(c.from);
    EXPECT_EQ(to.x, c.to.x) << c.from.x << "," << c.from.y;
    EXPECT_EQ(to.y, c.to.y) << c.from.x << "," << c.from.y;
  }
}

// ---- the desktop's services, played on the test's bus ------------------------------------------

class FakeScreenSaverService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
 public:
  QStringList calls;
 public Q_SLOTS:
  uint Inhibit(const QString& application, const QString& reason) {
    calls << "Inhibit " + application + ": " + reason;
    return ++cookie;
  }
  void UnInhibit(uint c) { calls << QStringLiteral("UnInhibit %1").arg(c); }

 private:
  uint cookie = 40;
};

class FakeNotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  QStringList calls;
  QList<uint> open;
 public Q_SLOTS:
  uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap& hints, int timeout) {
    Q_UNUSED(replaces);
    Q_UNUSED(icon);
    Q_UNUSED(hints);
    Q_UNUSED(timeout);
    calls << QStringLiteral("Notify %1 %2 [%3] %4").arg(app, summary + "/" + body, actions.join(',')).arg(next);
    open << next;
    return next++;
  }
  void CloseNotification(uint id) {
    calls << QStringLiteral("Close %1").arg(id);
    open.removeAll(id);
  }

 private:
  uint next = 7;
};

// Registers `service` under `name` on the test's own connection while alive.
class ServiceOnBus {
 public:
  ServiceOnBus(QObject* service, const char* name, const char* path)
      : bus_(shell_test::PrivateSessionBus::serviceConnection()), name_(QString::fromLatin1(name)) {
    ok = bus_.isConnected() && bus_.registerService(name_) &&
         bus_.registerObject(QString::fromLatin1(path), service, QDBusConnection::ExportAllSlots);
    path_ = QString::fromLatin1(path);
  }
  ~ServiceOnBus() {
    bus_.unregisterObject(path_);
    bus_.unregisterService(name_);
  }
  void emitSignal(const char* interface, const char* name, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createSignal(path_, QString::fromLatin1(interface), QString::fromLatin1(name));
    m.setArguments(args);
    bus_.send(m);
  }
  bool ok = false;

 private:
  QDBusConnection bus_;
  QString name_, path_;
};

TEST(ScreenSaverInhibit, HeldWhileTheGuardIsOnAndReleasedWhenItGoesOff) {
  if (shell_test::PrivateSessionBus::address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  FakeScreenSaverService service;
  ServiceOnBus on_bus(&service, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver");
  ASSERT_TRUE(on_bus.ok);
  RecordingTap tap;
  QVScreenSaverHelper* guard = QVScreenSaverHelper::sharedInstance();
  guard->setIdleTimerDisabled(true);
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return guard->inhibitCookie().has_value(); }));
  EXPECT_EQ(*guard->inhibitCookie(), 41u);
  // On again keeps the one inhibition.
  guard->setIdleTimerDisabled(true);
  guard->setIdleTimerDisabled(false);
  EXPECT_FALSE(guard->inhibitCookie().has_value());
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return service.calls.size() == 2; }));
  EXPECT_EQ(service.calls, (QStringList{"Inhibit Peltrix: in a meeting", "UnInhibit 41"}));
  // Switched off before the service answered: the late cookie is given back at once.
  guard->setIdleTimerDisabled(true);
  guard->setIdleTimerDisabled(false);
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return service.calls.size() == 4; }));
  EXPECT_EQ(service.calls.mid(2), (QStringList{"Inhibit Peltrix: in a meeting", "UnInhibit 42"}));
  EXPECT_FALSE(guard->inhibitCookie().has_value());
}

class UserNotifications : public ::testing::Test {
 protected:
  void SetUp() override {
    if (shell_test::PrivateSessionBus::address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
    delegate->installUserNotificationDelegate();
    platform::setLogSink([this](const QString& line) { log << line; });
  }
  void TearDown() override {
    delegate->deliverNotification(nullptr);
    platform::setLogSink(nullptr);
  }
  static platform::UserNotificationRef note(const QString& title) {
    return std::make_shared<platform::UserNotification>(platform::UserNotification{title, "举手", {}, {}, {}});
  }
  QStringList log;
  shell_test::FakeCollaborators others;
  QVAppDelegate* delegate = QVAppDelegate::shared();
  platform::UserNotificationCenter* center = platform::UserNotificationCenter::defaultUserNotificationCenter();
};

TEST_F(UserNotifications, OneStandsAtATimeAndNilWithdrawsIt) {
  FakeNotificationService service;
  ServiceOnBus on_bus(&service, "org.freedesktop.Notifications", "/org/freedesktop/Notifications");
  ASSERT_TRUE(on_bus.ok);
  delegate->deliverNotification(note("first"));
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return log.contains("通知已经递交！"); }));
  delegate->deliverNotification(note("second"));
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return service.calls.size() == 3; }));
  EXPECT_EQ(service.calls, (QStringList{"Notify peltrix_shell_tests first/举手 [default,] 7", "Close 7",
                                        "Notify peltrix_shell_tests second/举手 [default,] 8"}));
  EXPECT_EQ(service.open, QList<uint>{8});
  ASSERT_EQ(center->deliveredNotifications().size(), 1u);
  EXPECT_EQ(center->deliveredNotifications()[0]->title, "second");
  delegate->deliverNotification(nullptr);
  EXPECT_FALSE(delegate->lastNotification());
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return service.open.isEmpty(); }));
  EXPECT_TRUE(center->deliveredNotifications().empty());
  // Withdrawn before the service answered: it is closed as soon as its number is known.
  delegate->deliverNotification(note("third"));
  delegate->deliverNotification(nullptr);
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return service.calls.size() == 6; }));
  EXPECT_EQ(service.calls.last(), "Close 9");
  EXPECT_TRUE(service.open.isEmpty());
}

TEST_F(UserNotifications, AClickShowsTheLoginWindowOutsideAMeetingAndTheMeetingWindowInOne) {
  struct Windows : shell_test::FakeCollaborators {
    qint64 myUserID() override { return user; }
    bool showLoginWindowViewController() override { return shown << "login", true; }
    bool showMeetingWindowViewController() override { return shown << "meeting", true; }
    qint64 user = 0;
    QStringList shown;
  } windows;
  FakeNotificationService service;
  ServiceOnBus on_bus(&service, "org.freedesktop.Notifications", "/org/freedesktop/Notifications");
  ASSERT_TRUE(on_bus.ok);
  delegate->deliverNotification(note("hand"));
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return log.contains("通知已经递交！"); }));
  // Another action and another number are not a click on ours.
  on_bus.emitSignal("org.freedesktop.Notifications", "ActionInvoked", {uint{7}, QStringLiteral("other")});
  on_bus.emitSignal("org.freedesktop.Notifications", "ActionInvoked", {uint{99}, QStringLiteral("default")});
  on_bus.emitSignal("org.freedesktop.Notifications", "ActionInvoked", {uint{7}, QStringLiteral("default")});
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return !windows.shown.isEmpty(); }));
  EXPECT_EQ(windows.shown, QStringList{"login"});
  EXPECT_EQ(log.count("用户点击了通知！"), 1);
  windows.user = 1001;
  on_bus.emitSignal("org.freedesktop.Notifications", "ActionInvoked", {uint{7}, QStringLiteral("default")});
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return windows.shown.size() == 2; }));
  EXPECT_EQ(windows.shown.last(), "meeting");
  // The service closing it takes it off the list.
  on_bus.emitSignal("org.freedesktop.Notifications", "NotificationClosed", {uint{7}, uint{2}});
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return center->deliveredNotifications().empty(); }));
}

TEST_F(UserNotifications, WithoutAServiceADeliveryLogsOneLine) {
  delegate->deliverNotification(note("nobody"));
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return !log.isEmpty(); }));
  peltrix_test::drainEvents();
  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log[0].startsWith("user notifications: no notification service")) << log[0].toStdString();
  EXPECT_TRUE(center->deliveredNotifications().empty());
}

}  // namespace

#include "screen_saver_test.moc"
