// Full screen of the meeting window, offscreen over the fake engine: the window's own full screen
// through its toggle, the four full-screen presses moving between normal, window full screen and
// view full screen of either region, the region shown alone in its own window and put back in
// its place, Escape there, a failed entry, the play modes re-decided after every press, and the
// local user's leave ending view full screen.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <functional>

#include "app/meetingwindow/tests/full_screen_fixture.h"
#include "tests/support/qt/fake_screens.h"

namespace {

using full_screen_test::kDocumentPress;
using full_screen_test::kExitPress;
using full_screen_test::kVideoEnterPress;
using full_screen_test::kVideoExitPress;
using platform::Rect;

class FullScreen : public full_screen_test::FullScreenTest {
 protected:
  static QString regionName(const platform::View* region) {
    if (region == nullptr) return QStringLiteral("none");
    if (region == view()->multiContainer()) return QStringLiteral("multi");
    if (region == view()->videoContainer()) return QStringLiteral("video");
    return QStringLiteral("other");
  }
  // in: the view's own full-screen mode; mode: isFullScreenViewMode; win: window full screen;
  // shown: the region in the full-screen window.
  static QString describe() {
    QVMeetingWindowView2* v = view();
    const bool in = v->isInFullScreenMode();
    return QStringLiteral("in:%1 mode:%2 state:%3 region:%4 flag:%5 win:%6/%7 shown:%8")
        .arg(in)
        .arg(v->isFullScreenViewMode())
        .arg(v->theFullScreenState())
        .arg(regionName(v->theFullScreeanView()))
        .arg(v->isVideoFullScreenMode())
        .arg(window()->inFullScreen())
        .arg(v->isFullScreenMode())
        .arg(in ? regionName(v->fullScreenWindow()->contentView()->subviews().front()) : QStringLiteral("none"));
  }
  void toggleWindow() {
    window()->toggleFullScreen(nullptr);
    settle();
  }
  // Entering view full screen fails with no screen to cover.
  void videoEnterWithoutScreens() {
    peltrix_test::FakeScreens none{{}};
    post(kVideoEnterPress);
  }
};

TEST_F(FullScreen, TheWindowsToggleClearsTheRegionRecordsTheFrameAndPostsWillEnterAndExit) {
  QVMeetingWindowView2* v = view();
  const Rect before = window()->frame();
  v->setTheFullScreenState(2);
  v->setTheFullScreeanView(v->videoContainer());
  v->setIsVideoFullScreenMode(true);
  window()->toggleFullScreen(nullptr);
  // The region is cleared and the play modes re-decided before the window changes.
  EXPECT_EQ(v->theFullScreenState(), 0);
  EXPECT_EQ(v->theFullScreeanView(), nullptr);
  EXPECT_FALSE(v->isVideoFullScreenMode());
  EXPECT_TRUE(journal.contains(QStringLiteral("region reset")));
  EXPECT_TRUE(v->isFullScreenMode());
  EXPECT_EQ(owner()->eventWindow()->initialFrame(), before);
  // Queued, never inside the toggle.
  EXPECT_TRUE(fullScreenPosts().isEmpty());
  settle();
  EXPECT_EQ(fullScreenPosts(), QStringList{"windowWillEnterFullScreen:"});

  journal.clear();
  toggleWindow();
  EXPECT_FALSE(v->isFullScreenMode());
  EXPECT_FALSE(window()->inFullScreen());
  EXPECT_TRUE(journal.contains(QStringLiteral("region reset")));
  EXPECT_EQ(fullScreenPosts(), QStringList{"windowWillExitFullScreen:"});
}

TEST_F(FullScreen, ThePostsCarryTheMeetingViewAndTheControllerAndNoUserInfo) {
  // The second press ends both modes.
  toggleWindow();
  post(kDocumentPress);
  post(kDocumentPress);
  QStringList lines;
  for (const QString& line : notifications.lines) {
    if (line.startsWith(QLatin1String("meetingWindow_")) && line.contains(QLatin1String("FullScreen:"))) lines << line;
  }
  QStringList seen;
  for (const QString& line : lines) seen << line.section(QLatin1Char(' '), 0, 0);
  EXPECT_EQ(seen, (QStringList{"meetingWindow_windowWillEnterFullScreen:", "meetingWindow_viewWillEnterFullScreen:",
                               "meetingWindow_windowWillExitFullScreen:", "meetingWindow_viewWillExitFullScreen:"}));
  // The log writes the object's values as text: two keys, no userInfo.
  for (const QString& line : lines) {
    EXPECT_TRUE(line.contains(QLatin1String("meetingView=")) && line.contains(QLatin1String("windowController=")))
        << line.toStdString();
    EXPECT_FALSE(line.contains(QLatin1String("+userInfo")));
  }
}

TEST_F(FullScreen, EachPressMovesBetweenTheModesAndReDecidesThePlayModes) {
  using Setup = std::function<void()>;
  const Setup normal = [] {};
  const Setup multi = [this] { post(kDocumentPress); };
  const Setup video = [this] { post(kVideoEnterPress); };
  const Setup windowed_full = [this] { toggleWindow(); };
  const Setup multi_and_window = [this] {
    toggleWindow();
    post(kDocumentPress);
  };
  const Setup failed_video_in_window = [this] {
    toggleWindow();
    videoEnterWithoutScreens();
  };
  struct Case {
    const char* what;
    Setup setUp;
    Setup press;
    QString after;
    QStringList posts;
  };
  const auto press = [this](const char* name) -> Setup { return [this, name] { post(name); }; };
  const QString plain = "in:0 mode:0 state:0 region:none flag:0 win:0/0 shown:none";
  const QString multiShown = "in:1 mode:1 state:1 region:multi flag:0 win:0/0 shown:multi";
  const QString videoShown = "in:1 mode:1 state:2 region:video flag:1 win:0/0 shown:video";
  const Case cases[] = {
      {"document from normal", normal, press(kDocumentPress), multiShown, {"viewWillEnterFullScreen:"}},
      {"document again", multi, press(kDocumentPress), plain, {"viewWillExitFullScreen:"}},
      {"document in both modes", multi_and_window, press(kDocumentPress), plain,
       {"windowWillExitFullScreen:", "viewWillExitFullScreen:"}},
      {"document over the video panel leaves", video, press(kDocumentPress), plain, {"viewWillExitFullScreen:"}},
      {"escape from the multimedia area", multi, press(kExitPress), plain, {"viewWillExitFullScreen:"}},
      {"escape from the video panel", video, press(kExitPress), plain, {"viewWillExitFullScreen:"}},
      {"escape in both modes", multi_and_window, press(kExitPress), plain,
       {"windowWillExitFullScreen:", "viewWillExitFullScreen:"}},
      {"escape with nothing full screen", normal, press(kExitPress), plain, {}},
      {"video from normal", normal, press(kVideoEnterPress), videoShown, {"viewWillEnterFullScreen:"}},
      {"video from window full screen", windowed_full, press(kVideoEnterPress),
       "in:1 mode:1 state:2 region:video flag:1 win:1/1 shown:video", {"viewWillEnterFullScreen:"}},
      {"video over the multimedia area switches in place", multi, press(kVideoEnterPress), videoShown, {}},
      {"video that cannot enter", windowed_full, [this] { videoEnterWithoutScreens(); },
       "in:0 mode:0 state:2 region:video flag:1 win:1/1 shown:none", {}},
      {"video normal size", video, press(kVideoExitPress), plain, {"viewWillExitFullScreen:"}},
      {"video normal size after a failed entry", failed_video_in_window, press(kVideoExitPress), plain,
       {"windowWillExitFullScreen:"}},
      {"video normal size with nothing full screen", normal, press(kVideoExitPress), plain, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setUp();
    fullScreenPosts();
    journal.clear();
    c.press();
    EXPECT_EQ(describe(), c.after);
    EXPECT_EQ(fullScreenPosts(), c.posts);
    EXPECT_TRUE(journal.contains(QStringLiteral("region reset")));
    // Back to normal for the next case.
    if (view()->isInFullScreenMode()) post(kExitPress);
    if (window()->inFullScreen()) toggleWindow();
    post(kVideoExitPress);
    ASSERT_EQ(describe(), plain);
  }
}

TEST_F(FullScreen, TheRegionIsShownAloneAndGoesBackToItsPlace) {
  QVMeetingWindowView2* v = view();
  platform::View* multi = v->multiContainer();
  const Rect home_frame = multi->frame();
  const std::vector<platform::View*> order = v->subviews();

  post(kDocumentPress);
  platform::Window* host = v->fullScreenWindow();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->styleMask() & ~quint64{platform::kWindowStyleMaskFullScreen}, 0u);  // frameless
  EXPECT_TRUE(host->inFullScreen());
  EXPECT_TRUE(host->isVisible());
  EXPECT_EQ(host->contentView()->subviews(), std::vector<platform::View*>{multi});
  EXPECT_EQ(multi->frame(), Rect(0, 0, host->contentRect().size.width, host->contentRect().size.height));
  // The multimedia view inside follows the region's new size.
  EXPECT_EQ(v->multiMediaView()->frame().size, multi->frame().size);
  EXPECT_FALSE(v->isForbidRenderSwf());

  // The video panel takes the screen: the multimedia area returns and the video panel fills it.
  post(kVideoEnterPress);
  EXPECT_EQ(v->fullScreenWindow(), host);
  EXPECT_EQ(host->contentView()->subviews(), std::vector<platform::View*>{v->videoContainer()});
  EXPECT_EQ(v->subviews(), order);
  EXPECT_EQ(multi->frame(), Rect(-1024, 0, 1024, v->bounds().size.height));
  EXPECT_EQ(v->videoContainer()->frame().size, host->contentRect().size);

  post(kExitPress);
  EXPECT_EQ(v->fullScreenWindow(), nullptr);
  EXPECT_FALSE(host->isVisible());
  EXPECT_EQ(v->videoContainer()->superview(), v->rightContainer());
  EXPECT_EQ(v->videoContainer()->frame(), Rect(0, v->bounds().size.height - 338, 395, 338));
  // Under the leaving overlay again, in its place among the containers.
  EXPECT_EQ(v->subviews(), order);
  EXPECT_EQ(multi->frame(), home_frame);
  // The document page view skips its next drawing.
  EXPECT_TRUE(v->isForbidRenderSwf());
  EXPECT_TRUE(window()->isKeyWindow());
  drain();
}

TEST_F(FullScreen, EscapeInTheFullScreenWindowLeavesIt) {
  for (const char* enter : {kDocumentPress, kVideoEnterPress}) {
    SCOPED_TRACE(enter);
    post(enter);
    platform::Window* host = view()->fullScreenWindow();
    ASSERT_NE(host, nullptr);
    fullScreenPosts();
    QTest::keyClick(host, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(view()->isInFullScreenMode());
    EXPECT_FALSE(view()->isFullScreenViewMode());
    EXPECT_EQ(view()->theFullScreenState(), 0);
    EXPECT_EQ(fullScreenPosts(), QStringList{"viewWillExitFullScreen:"});
  }
}

TEST_F(FullScreen, TheVideoPanelFillingTheScreenStopsTheSharesAndLeavingItAsksForThemAgain) {
  center()->setActiveDesktopShareUserID(41);
  struct Step {
    const char* press;
    std::vector<std::string> commands;
  };
  // With a desktop share current and no media item.
  const Step steps[] = {
      {kVideoEnterPress, {"VideoUndisplayVideo(41)"}},
      {kVideoExitPress, {"VideoDisplayVideo(41)"}},
      {kDocumentPress, {"VideoDisplayVideo(41)"}},
      {kVideoEnterPress, {"VideoUndisplayVideo(41)"}},
      {kExitPress, {"VideoDisplayVideo(41)"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.press);
    fake().clearCalls();
    post(s.press);
    EXPECT_EQ(commands({"VideoDisplayVideo", "VideoUndisplayVideo"}), s.commands);
  }
  // A media item wins over the share whatever the region.
  center()->setActiveLodVideoUserID(31);
  fake().clearCalls();
  post(kVideoEnterPress);
  EXPECT_EQ(commands({"VideoDisplayVideo", "VideoUndisplayVideo"}),
            (std::vector<std::string>{"VideoUndisplayVideo(41)", "VideoUndisplayVideo(31)", "VideoUndisplayVideo(41)"}));
  fake().clearCalls();
  post(kVideoExitPress);
  EXPECT_EQ(commands({"VideoDisplayVideo", "VideoUndisplayVideo"}),
            (std::vector<std::string>{"VideoUndisplayVideo(41)", "VideoDisplayVideo(31)"}));
}

TEST_F(FullScreen, TheLocalUsersLeaveEndsViewFullScreen) {
  post(kVideoEnterPress);
  ASSERT_TRUE(view()->isInFullScreenMode());
  post("notification.clearmyself.broadcast.leave");
  EXPECT_FALSE(view()->isInFullScreenMode());
  EXPECT_FALSE(view()->isFullScreenViewMode());
  EXPECT_EQ(view()->theFullScreenState(), 0);
  EXPECT_EQ(view()->videoContainer()->superview(), view()->rightContainer());
}

}  // namespace
