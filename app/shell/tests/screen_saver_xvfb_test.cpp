// The session's input on a real X server: the global monitors' raw events, and the screen-saver
// guard's nudge and Escape through XTest, driven by the fake clock and checked with xdotool and
// the X screen saver's state.
#include <gtest/gtest.h>

#include <QtCore/QDebug>
#include <QtCore/QProcess>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/x11_input.h"
#include "app/shell/qv_screen_saver_helper.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"

namespace {

using platform::EventType;

QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(20000) || p.exitCode() != 0) return QStringLiteral("failed: ") + p.readAllStandardError();
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// What a global monitor receives, as type numbers.
class GlobalInput : public ::testing::Test {
 protected:
  void SetUp() override {
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    monitor = platform::Application::shared()->addGlobalMonitorForEventsMatchingMask(
        platform::kEventMaskAny, [this](const platform::Event* e) { seen << static_cast<int>(e->type); });
  }
  void TearDown() override { platform::Application::shared()->removeMonitor(monitor); }
  // A wheel click by another client (no input the guard watches), awaited: whatever the server
  // sent us before it has been read.
  void barrier() {
    const quint64 read = platform::X11GlobalInput::eventsRead();
    ASSERT_EQ(run("xdotool", {"click", "4"}), "");
    ASSERT_TRUE(peltrix_test::spinUntil([&] { return platform::X11GlobalInput::eventsRead() >= read + 2; }));
  }
  int monitor = 0;
  QList<int> seen;
};

TEST_F(GlobalInput, SeesOtherClientsInputButNotWhatOurWindowsGet) {
  // xdotool's relative moves go through XTest, as a device's would (its absolute ones warp the
  // pointer, which no device reports).
  ASSERT_EQ(run("xdotool", {"mousemove_relative", "--", "-40", "100"}), "");
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return seen.contains(int(EventType::MouseMoved)); })) << QDebug::toString(seen).toStdString();
  ASSERT_EQ(run("xdotool", {"mousedown", "1", "mousemove_relative", "10", "0", "mouseup", "1"}), "");
  barrier();
  EXPECT_TRUE(seen.contains(int(EventType::LeftMouseDown)));
  EXPECT_TRUE(seen.contains(int(EventType::LeftMouseDragged)));
  EXPECT_TRUE(seen.contains(int(EventType::LeftMouseUp)));

  // A press over our window, with its drag and its release outside it, is the local monitors'.
  // (Whose a press is follows from where the pointer is when the raw event is read: the steps go
  // one at a time, as a hand would.)
  struct Window : QWidget {
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    int presses = 0;
  } window;
  window.setGeometry(0, 0, 300, 300);
  window.show();
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return QGuiApplication::topLevelAt({150, 150}) != nullptr; }));
  ASSERT_EQ(run("xdotool", {"mousemove", "150", "150"}), "");
  barrier();
  seen.clear();
  ASSERT_EQ(run("xdotool", {"mousedown", "1"}), "");
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return window.presses == 1; }));
  barrier();
  ASSERT_EQ(run("xdotool", {"mousemove_relative", "350", "350", "mouseup", "1"}), "");
  barrier();
  EXPECT_EQ(seen, QList<int>{int(EventType::ScrollWheel)});
  // Afterwards the pointer, outside our window, is the global monitors' again.
  ASSERT_EQ(run("xdotool", {"mousemove_relative", "5", "5"}), "");
  barrier();
  EXPECT_TRUE(seen.contains(int(EventType::MouseMoved)));
}

TEST_F(GlobalInput, TheGuardNudgesAtFiftySecondsAndThePointerEndsWhereItWas) {
  peltrix_test::FakePlatformClock clock;
  ASSERT_EQ(run("xdotool", {"mousemove", "640", "400"}), "");
  barrier();
  QVScreenSaverHelper* guard = QVScreenSaverHelper::sharedInstance();
  guard->setIdleTimerDisabled(true);
  seen.clear();
  for (int i = 0; i < 49; ++i) {
    clock.advanceMs(1000);
    peltrix_test::drainEvents();
  }
  barrier();
  EXPECT_FALSE(seen.contains(int(EventType::MouseMoved)));
  clock.advanceMs(1000);
  peltrix_test::drainEvents();
  barrier();
  EXPECT_TRUE(seen.contains(int(EventType::MouseMoved)));
  EXPECT_EQ(run("xdotool", {"getmouselocation", "--shell"}).split('\n').mid(0, 2).join(' '), "X=640 Y=400");

  // With the screen saver on, Escape ends it and the pointer stays.
  ASSERT_EQ(run("xset", {"s", "activate"}), "");
  ASSERT_TRUE(platform::SessionEventTap::shared().screenSaverIsActive());
  for (int i = 0; i < 50; ++i) {
    clock.advanceMs(1000);
    peltrix_test::drainEvents();
  }
  EXPECT_FALSE(platform::SessionEventTap::shared().screenSaverIsActive());
  EXPECT_EQ(run("xdotool", {"getmouselocation", "--shell"}).split('\n').mid(0, 2).join(' '), "X=640 Y=400");
  guard->setIdleTimerDisabled(false);
}

}  // namespace
