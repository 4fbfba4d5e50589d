// Idle hiding under a real display and window manager, on the platform clock: xdotool's motion
// over the meeting window (the application's own events) and outside it (the session's input
// through XInput2) both post the controls' show notice; in view full screen of the video panel
// the cursor goes blank after the rest and comes back at the next motion. The case runs on a
// server of its own whose screen is wider than the window, as the window is kept inside the work
// area and must be moved aside to leave room for a motion outside it.
#include <gtest/gtest.h>

#include <QtCore/QProcessEnvironment>
#include <QtCore/QStringList>

#include "app/platform/appkit/x11_input.h"

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/meetingwindow/tests/meeting_window_fixture.h"
#include "app/platform/appkit/application.h"
#include "app/platform/appkit/cursor.h"
#include "app/platform/foundation/notification_center.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/window_manager.h"

namespace {

bool moveTo(int x, int y) { return peltrix_test::xdotool({"mousemove", QString::number(x), QString::number(y)}); }

void idleHidingCase() {
  peltrix_test::WindowManager wm;
  ASSERT_TRUE(wm.isReady()) << "openbox is needed (scripts/packages.txt)";
  QVMeetingWindowController* made = meeting_window_test::freshMeetingWindowController();
  ASSERT_NE(made, nullptr);
  peltrix_test::drainEvents();
  ASSERT_TRUE(made->hasGlobalMonitor());
  EXPECT_TRUE(platform::Application::shared()->hasGlobalInputSource()) << "XInput2 is part of Xvfb";
  EXPECT_FALSE(made->isPollingPointer());
  platform::Window* window = made->window();
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return window->isVisible() && window->frameGeometry() != window->geometry(); }));
  ASSERT_TRUE(peltrix_test::moveWindowUntil(window->winId(), 200, 150, [&](int timeout_ms) {
    return peltrix_test::spinUntil([&] { return window->geometry().x() >= 200; }, timeout_ms);
  }));

  QStringList posts;
  QObject observer;
  platform::NotificationCenter::defaultCenter().addObserver(&observer, QString(), {}, [&](const platform::Notification& n) {
    if (n.name.contains(QLatin1String("CursorControls"))) posts << n.name;
  });
  const QString show = QString::fromLatin1(QVMeetingWindowNotifNames::showCursorControls);
  const QString hide = QString::fromLatin1(QVMeetingWindowNotifNames::hideCursorControls);

  // Outside the window: seen through the session's input, which reports relative moves (XTest,
  // as a device's) and not warps.
  ASSERT_TRUE(moveTo(20, 20));
  peltrix_test::drainEvents();
  posts.clear();
  ASSERT_TRUE(peltrix_test::xdotool({"mousemove_relative", "5", "5"}));
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return posts.contains(show); }));
  EXPECT_GT(platform::X11GlobalInput::eventsRead(), 0u);
  posts.clear();

  QVMeetingWindowView2* view = made->contentView();
  view->setIsFullScreenViewMode(true);
  view->setTheFullScreenState(2);
  const QPoint inside = window->geometry().center();
  ASSERT_TRUE(moveTo(inside.x(), inside.y()));
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return posts.contains(show); }));
  EXPECT_TRUE(peltrix_test::spinUntil([] { return platform::Cursor::isHidden(); }));
  EXPECT_EQ(posts.count(hide), 1);

  posts.clear();
  ASSERT_TRUE(moveTo(inside.x() + 10, inside.y() + 10));
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return posts.contains(show) && !platform::Cursor::isHidden(); }));

  view->setIsFullScreenViewMode(false);
  view->setTheFullScreenState(0);
  QVMeetingDelegate::sharedInstance()->removeWindowControllerWithKey(QStringLiteral("MyMeetingWindowControllerKey"));
  QVMeetingWindowController::resetSharedForTests();
  peltrix_test::drainEvents();
  EXPECT_FALSE(platform::Cursor::isHidden());
}

TEST(IdleHidingXvfb, MotionAnywherePostsShowAndRestInViewFullScreenBlanksTheCursorUntilTheNextMotion) {
  if (qEnvironmentVariableIsSet("PELTRIX_IDLE_CHILD")) {
    idleHidingCase();
    return;
  }
  QProcessEnvironment env;
  env.insert("PELTRIX_IDLE_CHILD", "1");
  env.insert("PELTRIX_XVFB_SCREENS", "-screen 0 1600x1000x24");
  QByteArray output;
  EXPECT_TRUE(peltrix_test::passesOnOwnServer(
      "IdleHidingXvfb.MotionAnywherePostsShowAndRestInViewFullScreenBlanksTheCursorUntilTheNextMotion", env, &output))
      << output.constData();
}

}  // namespace
