// The meeting window under a real window manager: xdotool's moves, resizes and miniaturising
// reach the controller as "meetingWindow_" notifications, and a window-manager resize below the
// minimum is clamped after the fact (here the 1280 x 800 screen is narrower than the minimum, so
// the screen wins).
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QStringList>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/meetingwindow/tests/meeting_window_fixture.h"
#include "app/platform/foundation/notification_center.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/window_manager.h"

namespace {

// Keeps two parallel lists: names[i] and objects[i] come from the same notification. Clearing
// names alone, as the first test does between its steps, ends that pairing, so index across both
// lists only where neither has been cleared.
class WindowNames : public QObject {
 public:
  WindowNames() {
    // The observer asks for no particular name, so the prefix check in the callback does the
    // filtering.
    platform::NotificationCenter::defaultCenter().addObserver(this, QString(), {}, [this](const platform::Notification& n) {
      if (!n.name.startsWith(QLatin1String("meetingWindow_"))) return;
      names << n.name;
      objects << n.object.toMap();
    });
  }
  bool saw(const char* name) const { return names.contains(QString::fromLatin1(name)); }
  QStringList names;
  QList<QVariantMap> objects;
};

QString id(platform::Window* w) { return QString::number(w->winId()); }

TEST(MeetingWindowXvfb, WindowManagerMovesResizesAndMiniaturisingArePostedAndResizesClamped) {
  peltrix_test::WindowManager wm;
  ASSERT_TRUE(wm.isReady()) << "openbox is needed (scripts/packages.txt)";
  QVMeetingWindowController* made = meeting_window_test::freshMeetingWindowController();
  ASSERT_NE(made, nullptr);
  platform::Window* window = made->window();
  window->makeKeyAndOrderFront();
  // frameGeometry() differs from geometry() once the window manager has put its decorations around
  // the window. Waiting for that makes sure the manager has taken the window over before xdotool
  // acts on it.
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return window->isVisible() && window->frameGeometry() != window->geometry(); }));
  // Created after the window has settled, so what showing it posted cannot satisfy the waits
  // below.
  WindowNames seen;

  // The helper passes its own timeout to the lambda, so it decides how long a single wait lasts.
  EXPECT_TRUE(peltrix_test::moveWindowUntil(window->winId(), 40, 30, [&](int timeout_ms) {
    return peltrix_test::spinUntil([&] { return seen.saw(QVMeetingWindowNotifNames::windowDidMove); }, timeout_ms);
  }));
  EXPECT_TRUE(seen.saw(QVMeetingWindowNotifNames::windowWillMove));
  for (const QVariantMap& object : seen.objects) {
    EXPECT_EQ(object.value(QStringLiteral("windowController")).value<QObject*>(), made);
    EXPECT_EQ(object.value(QStringLiteral("meetingView")).value<QObject*>(), made->contentView());
  }

  // Without the clear, a resize notification recorded during the move step would end the next wait
  // at once.
  seen.names.clear();
  EXPECT_TRUE(peltrix_test::resizeWindowUntil(window->winId(), 900, 500, [&](int timeout_ms) {
    return peltrix_test::spinUntil([&] { return seen.saw(QVMeetingWindowNotifNames::windowWillResize); }, timeout_ms);
  }));
  // The minimum content (1290.24 wide) does not fit the 1280-wide screen: the screen's width.
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return window->frame().size.width == 1280; }))
      << window->frame().size.width << " x " << window->frame().size.height;
  // The 500 asked for is a lower bound: the clamp may raise the height but must not cut it.
  EXPECT_GE(window->contentRect().size.height, 500);

  seen.names.clear();
  // Minimising comes from outside through xdotool and restoring from the program itself, so both
  // directions are covered.
  ASSERT_TRUE(peltrix_test::xdotool({"windowminimize", id(window)}));
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return seen.saw(QVMeetingWindowNotifNames::windowWillMiniaturize); }));
  window->deminiaturize();
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return seen.saw(QVMeetingWindowNotifNames::windowDidDeminiaturize); }));

  // The controller leaves the registry first and the shared state is reset next; draining then
  // handles queued events while wm, destroyed last at scope end, is still alive.
  QVMeetingDelegate::sharedInstance()->removeWindowControllerWithKey(QStringLiteral("MyMeetingWindowControllerKey"));
  QVMeetingWindowController::resetSharedForTests();
  peltrix_test::drainEvents();
}

// Two monitors side by side: the window moved onto the second one posts the screen change with
// the controller alone in its dictionary.
TEST(MeetingWindowXvfb, MovingOntoTheSecondMonitorPostsTheScreenChange) {
  // The case runs in two processes. The parent lacks this variable and starts the case again with
  // it set; the child does the checks and returns before the relaunch, which stops the recursion.
  if (qEnvironmentVariableIsSet("PELTRIX_MEETING_TWO_MONITORS_CHILD")) {
    QVMeetingWindowController* made = meeting_window_test::freshMeetingWindowController();
    ASSERT_NE(made, nullptr);
    platform::Window* window = made->window();
    window->setFrameOrigin({20, 40});
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(peltrix_test::spinUntil([&] { return window->isVisible(); }));
    peltrix_test::drainEvents();
    WindowNames seen;
    // The monitors meet at x = 1600: the start at x = 20 is on the left one, and 1700 is 100
    // pixels into the right one.
    window->setFrameOrigin({1700, 40});
    EXPECT_TRUE(peltrix_test::spinUntil([&] { return seen.saw(QVMeetingWindowNotifNames::windowDidChangeScreen); }))
        << seen.names.join(QLatin1Char(' ')).toStdString();
    // Other recorded notifications, such as moves, may carry more keys and are skipped. The index
    // works for both lists because names is not cleared in this test.
    for (int i = 0; i < seen.names.size(); ++i) {
      if (seen.names[i] != QLatin1String(QVMeetingWindowNotifNames::windowDidChangeScreen)) continue;
      EXPECT_EQ(seen.objects[i].keys(), QStringList{QStringLiteral("windowController")});
    }
    QVMeetingDelegate::sharedInstance()->removeWindowControllerWithKey(QStringLiteral("MyMeetingWindowControllerKey"));
    QVMeetingWindowController::resetSharedForTests();
    peltrix_test::drainEvents();
    return;
  }
  // This program's own server has one monitor: run the case again on a server with two.
  QProcessEnvironment env;
  env.insert("PELTRIX_MEETING_TWO_MONITORS_CHILD", "1");
  env.insert("PELTRIX_XVFB_SCREENS", "-screen 0 3200x900x24");
  // Monitors are given as pixels/millimetres for width and height, then the offset: two of 1600 x
  // 900 fill the 3200 x 900 screen.
  env.insert("PELTRIX_XVFB_MONITORS", "left 1600/423x900/238+0+0 screen;right 1600/423x900/238+1600+0 none");
  QByteArray output;
  // The string must match this test's suite and name, so a rename has to change it too.
  EXPECT_TRUE(peltrix_test::passesOnOwnServer("MeetingWindowXvfb.MovingOntoTheSecondMonitorPostsTheScreenChange", env,
                                              &output))
      << output.constData();
}

}  // namespace
