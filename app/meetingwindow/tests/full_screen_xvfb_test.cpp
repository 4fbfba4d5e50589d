// Full screen of the meeting window under Xvfb with openbox, on the fake clock: window full
// screen asked of the window manager (as its own menu or key would) and made by the window's
// toggle, with the four "meetingWindow_" full-screen posts; view full screen of the multimedia
// area and of the video panel, where the screen shows the region alone, Escape typed by xdotool
// leaves it, and a resting pointer over the region (away from the meeting window) goes blank.
#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include "app/meetingwindow/tests/full_screen_fixture.h"
#include "app/platform/appkit/cursor.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/golden.h"
#include "tests/support/qt/window_manager.h"
#include "tests/support/qt/x11_window_state.h"

namespace {

using full_screen_test::kDocumentPress;
using full_screen_test::kVideoEnterPress;

bool askWindowManagerToToggleFullScreen(WId window) {
  return peltrix_test::askWindowManagerState(window, peltrix_test::WindowStateAction::kToggle, "_NET_WM_STATE_FULLSCREEN");
}

bool windowManagerSaysFullScreen(WId window) { return peltrix_test::windowManagerHolds(window, {"_NET_WM_STATE_FULLSCREEN"}); }

class FullScreenXvfb : public full_screen_test::FullScreenTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wm.isReady()) << "openbox is needed (scripts/packages.txt)";
    FullScreenTest::SetUp();
    ASSERT_TRUE(waitFor([] { return window()->isVisible() && window()->frameGeometry() != window()->geometry(); }));
    fullScreenPosts();
  }
  // The window manager answers in real time, however long a loaded machine makes it; between
  // looks the application's animations that its answers started run out on the fake clock. The
  // clock moves only while one is pending, so a slow answer never lets the idle timelines run.
  bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = corvane_test::kSpinDeadline) {
    return corvane_test::spinUntil(timeout, done, [this] {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
      if (platform::AnimationContext::pendingGroupCount() > 0) advance(20);
    });
  }
  // The window manager has finished a change of the meeting window's full screen, and what it
  // said on the way has reached Qt: a change made earlier would meet its late state notice.
  bool waitForWindowManager(bool full) {
    const WId id = window()->winId();
    if (!waitFor([&] {
          return windowManagerSaysFullScreen(id) == full && window()->inFullScreen() == full &&
                 (!full || window()->geometry() == screenGeometry());
        })) {
      return false;
    }
    // The window manager has written its state: a round trip brings Qt whatever it sent before.
    QGuiApplication::sync();
    peltrix_test::drainEvents();
    return window()->inFullScreen() == full;
  }
  static QRect screenGeometry() { return QGuiApplication::primaryScreen()->geometry(); }
  static QImage screenshot() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

  peltrix_test::WindowManager wm;
};

TEST_F(FullScreenXvfb, WindowFullScreenByTheWindowManagerAndByTheButtonThenViewFullScreenPostTheirFourNotices) {
  // By the window manager: will and did arrive together, and nothing clears the view region.
  view()->setTheFullScreenState(1);
  ASSERT_TRUE(askWindowManagerToToggleFullScreen(window()->winId()));
  ASSERT_TRUE(waitForWindowManager(true));
  settle();
  EXPECT_TRUE(view()->isFullScreenMode());
  EXPECT_EQ(view()->theFullScreenState(), 1);
  EXPECT_EQ(fullScreenPosts(), QStringList{"windowWillEnterFullScreen:"});
  ASSERT_TRUE(askWindowManagerToToggleFullScreen(window()->winId()));
  ASSERT_TRUE(waitForWindowManager(false));
  settle();
  EXPECT_FALSE(view()->isFullScreenMode());
  EXPECT_EQ(fullScreenPosts(), QStringList{"windowWillExitFullScreen:"});

  // By the button: the window manager makes the window cover the screen and gives it back.
  window()->toggleFullScreen(nullptr);
  EXPECT_TRUE(view()->isFullScreenMode());
  EXPECT_EQ(view()->theFullScreenState(), 0);
  ASSERT_TRUE(waitForWindowManager(true));
  window()->toggleFullScreen(nullptr);
  ASSERT_TRUE(waitForWindowManager(false));
  settle();
  EXPECT_EQ(fullScreenPosts(), (QStringList{"windowWillEnterFullScreen:", "windowWillExitFullScreen:"}));

  post(kDocumentPress);
  post(kDocumentPress);
  EXPECT_EQ(fullScreenPosts(), (QStringList{"viewWillEnterFullScreen:", "viewWillExitFullScreen:"}));
}

TEST_F(FullScreenXvfb, ViewFullScreenShowsTheRegionAloneOnTheScreenAndEscapeLeavesIt) {
  struct Case {
    const char* press;
    const char* golden;
    platform::Color colour;
  };
  const Case cases[] = {
      {kDocumentPress, "full_screen_multimedia", full_screen_test::kMultiMediaColor},
      {kVideoEnterPress, "full_screen_video_panel", full_screen_test::kVideoPanelColor},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    post(c.press);
    platform::Window* host = view()->fullScreenWindow();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(waitFor([&] {
      return host->isActiveWindow() && host->geometry() == screenGeometry() &&
             host->contentView()->subviews().front()->geometry().size() == screenGeometry().size();
    }));
    settle();
    peltrix_test::drainEvents();
    const QImage screen = screenshot();
    ASSERT_EQ(screen.size(), screenGeometry().size());
    // The screen is the full-screen window's picture, and that is the region's.
    const peltrix_test::ImageDifference diff =
        peltrix_test::compareImages(host->grab().toImage().convertToFormat(screen.format()), screen, 8);
    EXPECT_TRUE(diff.sizesMatch);
    EXPECT_EQ(diff.differing, 0);
    EXPECT_EQ(QColor(screen.pixel(screen.width() / 2, screen.height() / 2)).rgb(), c.colour.toQColor().rgb());
    expectMatchesGolden(screen, QString::fromLatin1(c.golden));

    ASSERT_TRUE(peltrix_test::xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitFor([] { return !view()->isInFullScreenMode(); }));
    settle();
    EXPECT_FALSE(view()->isFullScreenViewMode());
    EXPECT_EQ(view()->theFullScreenState(), 0);
    EXPECT_EQ(fullScreenPosts().last(), QStringLiteral("viewWillExitFullScreen:"));
    EXPECT_EQ(view()->multiContainer()->superview(), view());
    EXPECT_EQ(view()->videoContainer()->superview(), view()->rightContainer());
  }
}

TEST_F(FullScreenXvfb, ARestingPointerOverTheRegionAwayFromTheMeetingWindowGoesBlankUntilItMoves) {
  // The meeting window moved off to the right, so the pointer at the left rests over the region
  // alone.
  ASSERT_TRUE(peltrix_test::moveWindowUntil(window()->winId(), 700, 0, [this](int timeout_ms) {
    return waitFor([] { return window()->geometry().x() >= 600; }, std::chrono::milliseconds(timeout_ms));
  }));
  post(kVideoEnterPress);
  platform::Window* host = view()->fullScreenWindow();
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(waitFor([&] { return host->geometry() == screenGeometry(); }));
  notifications.lines.clear();
  ASSERT_TRUE(peltrix_test::xdotool({"mousemove", "100", "400"}));
  ASSERT_TRUE(waitFor([] { return QCursor::pos() == QPoint(100, 400); }));
  // The server has moved the pointer before the program reads the motion; the idle time counts
  // from the motion the program has seen, which a loaded machine may hand it late.
  ASSERT_TRUE(waitFor([this] {
    return notifications.names().contains(QStringLiteral("meetingWindow_showCursorControls:"));
  }));
  peltrix_test::drainEvents();
  advance(4100, 50);
  EXPECT_TRUE(platform::Cursor::isHidden());
  EXPECT_TRUE(notifications.names().contains(QStringLiteral("meetingWindow_hideCursorControls:")));
  ASSERT_TRUE(peltrix_test::xdotool({"mousemove_relative", "5", "5"}));
  EXPECT_TRUE(waitFor([] { return !platform::Cursor::isHidden(); }));
}

}  // namespace
