// Idle hiding of the cursor and controls on the fake platform clock: the show notice on every
// motion, the cursor hidden 4 s after the last motion only in view full screen of the multimedia
// area or the video panel and only over the window, shown again at the next motion (also after
// two hides in a row), one pair of monitors after a second install, and the pointer poll where
// the session's input is missing.
#include <gtest/gtest.h>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/meetingwindow/tests/meeting_window_fixture.h"
#include "app/platform/appkit/application.h"
#include "app/platform/appkit/cursor.h"
#include "app/platform/foundation/notification_center.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/fake_screens.h"

namespace {

using platform::Point;

class IdleHiding : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(meeting_window_test::freshMeetingWindowController(), nullptr);
    peltrix_test::drainEvents();
    platform::NotificationCenter::defaultCenter().addObserver(&observer, QString(), {},
                                                              [this](const platform::Notification& n) {
                                                                if (n.name.contains(QLatin1String("CursorControls")))
                                                                  posts << n.name;
                                                              });
    overWindow();
  }
  void TearDown() override {
    platform::Event::setMouseLocationOverride(std::nullopt);
    QVMeetingWindowController::resetSharedForTests();
    QVMeetingDelegate::resetSharedInstanceForTests();
    peltrix_test::drainEvents();
    EXPECT_FALSE(platform::Cursor::isHidden());
  }
  static QVMeetingWindowController* controller() {
    return qobject_cast<QVMeetingWindowController*>(QVMeetingDelegate::sharedInstance()->mainMeetingWindowController());
  }
  void overWindow() {
    const platform::Rect f = controller()->window()->frame();
    platform::Event::setMouseLocationOverride(Point(f.origin.x + f.size.width / 2, f.origin.y + f.size.height / 2));
  }
  // A motion in another client, as the session's input reports it.
  void motion() {
    platform::Event e;
    e.type = platform::EventType::MouseMoved;
    platform::Application::shared()->runGlobalMonitors(e);
    peltrix_test::drainEvents();
  }
  void advance(double ms) {
    for (double done = 0; done < ms; done += 10) {
      clock.advanceMs(10);
      peltrix_test::drainEvents();
    }
  }
  void viewFullScreen(int64_t state) {
    controller()->contentView()->setIsFullScreenViewMode(state != 0);
    controller()->contentView()->setTheFullScreenState(state);
  }
  QStringList take() { return std::exchange(posts, {}); }

  peltrix_test::FakeScreens screens{{peltrix_test::fakeScreen(0, 0, 1920, 1080)}};
  peltrix_test::FakePlatformClock clock;
  QObject observer;
  QStringList posts;
};

const QString kShow = QStringLiteral("meetingWindow_showCursorControls:");
const QString kHide = QStringLiteral("meetingWindow_hideCursorControls:");

TEST_F(IdleHiding, OutsideViewFullScreenEveryMotionPostsShowAndTheCursorNeverHides) {
  for (int64_t state : {0, 1, 2}) {
    SCOPED_TRACE(state);
    // State 1 or 2 without view full screen is window full screen's layout: no hiding either.
    controller()->contentView()->setIsFullScreenViewMode(false);
    controller()->contentView()->setTheFullScreenState(state);
    motion();
    motion();
    EXPECT_EQ(take(), (QStringList{kShow, kShow}));
    advance(4500);
    EXPECT_FALSE(platform::Cursor::isHidden());
    EXPECT_TRUE(take().isEmpty());
  }
}

TEST_F(IdleHiding, InViewFullScreenFourSecondsOfRestHideTheCursorOnceAndTheNextMotionShowsIt) {
  for (int64_t state : {1, 2}) {
    SCOPED_TRACE(state);
    viewFullScreen(state);
    motion();
    EXPECT_EQ(take(), QStringList{kShow});
    advance(3980);
    EXPECT_FALSE(platform::Cursor::isHidden());
    advance(40);
    EXPECT_TRUE(platform::Cursor::isHidden());
    EXPECT_EQ(take(), QStringList{kHide});
    advance(5000);
    EXPECT_TRUE(take().isEmpty());
    motion();
    EXPECT_FALSE(platform::Cursor::isHidden());
    EXPECT_EQ(take(), QStringList{kShow});
    advance(4100);  // for the next round's clean start
    motion();
    take();
  }
}

TEST_F(IdleHiding, TheHidePendingFromBeforeARearmDoesNotLeaveTheCursorBlankAfterTheNextMotion) {
  viewFullScreen(2);
  motion();
  advance(3000);
  motion();  // re-arms the rest timer; the hide armed at 2 s still comes at 4 s
  advance(1100);
  EXPECT_TRUE(platform::Cursor::isHidden());
  advance(3000);  // the re-armed one hides again
  EXPECT_EQ(take(), (QStringList{kShow, kShow, kHide, kHide}));
  motion();
  EXPECT_FALSE(platform::Cursor::isHidden());
}

TEST_F(IdleHiding, ThePointerOutsideTheWindowKeepsTheCursorAndPostsNothing) {
  viewFullScreen(1);
  platform::Event::setMouseLocationOverride(Point(-500, -500));
  motion();
  take();
  advance(4100);
  EXPECT_FALSE(platform::Cursor::isHidden());
  EXPECT_TRUE(take().isEmpty());
}

TEST_F(IdleHiding, ASecondInstallLeavesOnePairOfMonitors) {
  controller()->insertMonitorForMouseEvent();
  controller()->insertMonitorForMouseEvent();
  EXPECT_TRUE(controller()->hasGlobalMonitor());
  EXPECT_TRUE(controller()->hasLocalMonitor());
  motion();
  EXPECT_EQ(take(), QStringList{kShow});
  controller()->removeMonitorForMouseEvent();
  motion();
  EXPECT_TRUE(take().isEmpty());
}

TEST_F(IdleHiding, WithoutTheSessionsInputThePointerIsPolledWhileTheWindowIsShown) {
  ASSERT_FALSE(platform::Application::shared()->hasGlobalInputSource());  // offscreen: no XInput2
  ASSERT_TRUE(controller()->isPollingPointer());
  platform::Event::setMouseLocationOverride(Point(10, 10));
  advance(300);
  platform::Event::setMouseLocationOverride(Point(20, 10));
  advance(300);
  EXPECT_TRUE(take().isEmpty());  // hidden window: not watched

  controller()->window()->makeKeyAndOrderFront();
  peltrix_test::drainEvents();
  advance(150);
  platform::Event::setMouseLocationOverride(Point(30, 10));
  advance(110);
  EXPECT_EQ(take(), QStringList{kShow});
  advance(300);
  EXPECT_TRUE(take().isEmpty());  // resting pointer
}

}  // namespace
