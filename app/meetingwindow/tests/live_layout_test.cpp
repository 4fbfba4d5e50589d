// The live layout of the meeting window: every container and region frame in each layout mode at
// three window sizes (Cocoa space), the state tests, the one-time build, and the collapse strip
// on the fake clock with its notifications.
#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <memory>

#include "app/meeting/coordinator/object_answer.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/platform/appkit/animation_context.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/notification_center.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/viewkit/controls/base_label.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"

namespace {

using platform::Rect;

// These are the table's own names for the layouts, not values the view knows. The test turns
// Collapsed into a toggle call and the two full-screen modes into the state numbers 1 and 2.
enum class Mode { Normal, Collapsed, MultiFull, VideoFull };

// Builds a layout that stands in no window and no parent view, so the returned pointer is its sole
// owner. The build variant that looks for a parent window is covered by the build-once test.
std::unique_ptr<QVMeetingWindowView2> builtLayout(double w, double h) {
  std::unique_ptr<QVMeetingWindowView2> view(platform::make<QVMeetingWindowView2>(Rect(0, 0, w, h)));
  view->installAllSubviews();
  return view;
}

// Records the posts of some names as "name showState=..." (+userInfo when it has any).
class PostLog : public QObject {
 public:
  explicit PostLog(QStringList names) {
    for (const QString& name : names) {
      platform::NotificationCenter::defaultCenter().addObserver(this, name, {}, [this](const platform::Notification& n) {
        QString line = n.name + " showState=" + n.object.toMap().value(QStringLiteral("showState")).toString();
        if (!n.userInfo.isEmpty()) line += " +userInfo";
        lines << line;
      });
    }
  }
  QStringList lines;
};

// The arrow cells are cut anew at every restyling: compare their pixels.
bool samePicture(const QVImageDataRef& a, const QVImageDataRef& b) {
  // A missing picture on either side counts as different, even when both are missing, so a caller
  // that expects a difference first asserts that the new picture exists.
  if (!a || !b || !a->imageData || !b->imageData) return false;
  return a->imageData->representation() == b->imageData->representation();
}

// Runs the fake clock on until no animation moves and no group is waiting.
void finishAnimations(peltrix_test::FakePlatformClock& clock) {
  // The cap of 200 steps of 20 ms gives animations 4 seconds of fake time, well above the 0.3 s of
  // a collapse, and ends the loop even if something keeps moving. Both counts are static, so
  // animations of other views are waited for too.
  for (int i = 0; i < 200 && (platform::AnimationContext::pendingGroupCount() > 0 ||
                              platform::AnimationContext::runningAnimationCount() > 0);
       ++i) {
    // Time moves before the events are drained, so that a completion falling due in this step runs
    // in it and a group it starts is seen by the next check.
    clock.advanceMs(20);
    peltrix_test::drainEvents();
  }
}

class LiveLayoutTest : public ::testing::Test {
 protected:
  // The meeting centre is shared by the process; a user ID set by one test would otherwise change
  // the state answers in the next.
  void SetUp() override { QVMeetingCenter::resetSharedInstanceForTests(); }
  void TearDown() override {
    // Runs before the reset, so late completions still meet the state their test set up, and no
    // running animation is handed to the next test.
    finishAnimations(clock);
    QVMeetingCenter::resetSharedInstanceForTests();
  }
  peltrix_test::FakePlatformClock clock;
};

// The side columns are 120 and 396 wide and the middle takes the rest: at 1280 that leaves 1280 -
// 120 - 396 = 764. Collapsing moves the right column until 8 points still show, at 1280 - 8 =
// 1272, and the middle grows to 1152. The column keeps its width and runs past the window's edge.
TEST_F(LiveLayoutTest, EveryFrameFollowsTheModeAtThreeWindowSizes) {
  // The three containers are given in the window view's coordinates, the other parts in those of
  // their parent. That is why the logo and the tool bar keep their numbers when the left column
  // moves to -120.
  struct Case {
    double w, h;
    Mode mode;
    bool videoShown;
    Rect left, right, multi, topShadow, rightShadow, logo, toolbar, videoPanel, contact;
  };
  // Heights count from the bottom, so parts tied to the top edge move with the window height: the
  // video panel, 338 high, starts at 800 - 338 = 462, 900 - 338 = 562 or 600 - 338 = 262. The
  // contact view takes the full height while the video is hidden and that remainder while it is
  // shown. In video full screen it is parked below the window, its top 2 points under the edge:
  // -464 + 462 = -2.
  const Case cases[] = {
      // The window's own size.
      {1280, 800, Mode::Normal, false, Rect(0, 0, 120, 800), Rect(884, 0, 396, 800), Rect(120, 0, 764, 800),
       Rect(1, 751.5, 762, 5.5), Rect(758.5, 0, 5.5, 800), Rect(0, 712, 116, 88), Rect(0, 0, 120, 712),
       Rect(0, 462, 395, 338), Rect(0, 0, 395, 800)},
      {1280, 800, Mode::Normal, true, Rect(0, 0, 120, 800), Rect(884, 0, 396, 800), Rect(120, 0, 764, 800),
       Rect(1, 751.5, 762, 5.5), Rect(758.5, 0, 5.5, 800), Rect(0, 712, 116, 88), Rect(0, 0, 120, 712),
       Rect(0, 462, 395, 338), Rect(0, 0, 395, 462)},
      {1280, 800, Mode::Collapsed, true, Rect(0, 0, 120, 800), Rect(1272, 0, 396, 800), Rect(120, 0, 1152, 800),
       Rect(1, 751.5, 1150, 5.5), Rect(1146.5, 0, 5.5, 800), Rect(0, 712, 116, 88), Rect(0, 0, 120, 712),
       Rect(8, 462, 387, 338), Rect(8, 0, 387, 462)},
      {1280, 800, Mode::MultiFull, false, Rect(-120, 0, 120, 800), Rect(1280, 0, 396, 800), Rect(0, 0, 1280, 800),
       Rect(1, 751.5, 1278, 5.5), Rect(1274.5, 0, 5.5, 800), Rect(0, 712, 116, 88), Rect(0, 0, 120, 712),
       Rect(0, 462, 395, 338), Rect(0, 0, 395, 800)},
      {1280, 800, Mode::VideoFull, true, Rect(-120, 0, 120, 800), Rect(-8, 0, 1288, 800), Rect(-1024, 0, 1024, 800),
       Rect(1, 751.5, 1022, 5.5), Rect(1018.5, 0, 5.5, 800), Rect(0, 712, 116, 88), Rect(0, 0, 120, 712),
       Rect(8, 0, 1280, 800), Rect(0, -464, 1287, 462)},
      // Larger.
      {1600, 900, Mode::Normal, false, Rect(0, 0, 120, 900), Rect(1204, 0, 396, 900), Rect(120, 0, 1084, 900),
       Rect(1, 851.5, 1082, 5.5), Rect(1078.5, 0, 5.5, 900), Rect(0, 812, 116, 88), Rect(0, 0, 120, 812),
       Rect(0, 562, 395, 338), Rect(0, 0, 395, 900)},
      {1600, 900, Mode::Collapsed, false, Rect(0, 0, 120, 900), Rect(1592, 0, 396, 900), Rect(120, 0, 1472, 900),
       Rect(1, 851.5, 1470, 5.5), Rect(1466.5, 0, 5.5, 900), Rect(0, 812, 116, 88), Rect(0, 0, 120, 812),
       Rect(8, 562, 387, 338), Rect(8, 0, 387, 900)},
      {1600, 900, Mode::VideoFull, false, Rect(-120, 0, 120, 900), Rect(-8, 0, 1608, 900), Rect(-1024, 0, 1024, 900),
       Rect(1, 851.5, 1022, 5.5), Rect(1018.5, 0, 5.5, 900), Rect(0, 812, 116, 88), Rect(0, 0, 120, 812),
       Rect(8, 0, 1600, 900), Rect(0, -902, 1607, 900)},
      // Smaller.
      {1000, 600, Mode::Normal, true, Rect(0, 0, 120, 600), Rect(604, 0, 396, 600), Rect(120, 0, 484, 600),
       Rect(1, 551.5, 482, 5.5), Rect(478.5, 0, 5.5, 600), Rect(0, 512, 116, 88), Rect(0, 0, 120, 512),
       Rect(0, 262, 395, 338), Rect(0, 0, 395, 262)},
      {1000, 600, Mode::MultiFull, true, Rect(-120, 0, 120, 600), Rect(1000, 0, 396, 600), Rect(0, 0, 1000, 600),
       Rect(1, 551.5, 998, 5.5), Rect(994.5, 0, 5.5, 600), Rect(0, 512, 116, 88), Rect(0, 0, 120, 512),
       Rect(0, 262, 395, 338), Rect(0, 0, 395, 262)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " mode " << static_cast<int>(c.mode) << " video "
                                    << c.videoShown);
    // Built at 1280x800 and then resized, so the other two sizes prove that the frames come from
    // the layout pass and not from the build. A new view per row also keeps flags from leaking
    // into the next one.
    auto view = builtLayout(1280, 800);
    view->setFrameSize({c.w, c.h});
    view->setIsHideVideoContainer(!c.videoShown);
    if (c.mode == Mode::Collapsed) view->rightContainerShowToggleCollapse();
    if (c.mode == Mode::MultiFull || c.mode == Mode::VideoFull) {
      view->setIsFullScreenViewMode(true);
      view->setTheFullScreenState(c.mode == Mode::MultiFull ? 1 : 2);
    }
    view->layoutAllSubviews();
    // The frames are compared while a collapse may still be animating. That works because frame()
    // gives the target at once; the drawn position is read through presentationFrame().
    EXPECT_EQ(view->leftContainer()->frame(), c.left);
    EXPECT_EQ(view->rightContainer()->frame(), c.right);
    EXPECT_EQ(view->multiContainer()->frame(), c.multi);
    // The strip has the same place in all modes. In video full screen the column starts at -8, so
    // the strip lies just outside the window and the video panel, at 8 inside the column, lands on
    // 0 and fills the window.
    EXPECT_EQ(view->rightHideButton()->frame(), Rect(0, 0, 8, c.h));
    EXPECT_EQ(view->topShadowView()->frame(), c.topShadow);
    EXPECT_EQ(view->leftShadowView()->frame(), Rect(0, 0, 5.5, c.h));
    EXPECT_EQ(view->rightShadowView()->frame(), c.rightShadow);
    EXPECT_EQ(view->leftMainLogo()->frame(), c.logo);
    EXPECT_EQ(view->leftToolbar()->frame(), c.toolbar);
    EXPECT_EQ(view->videoContainer()->frame(), c.videoPanel);
    EXPECT_EQ(view->contactView()->frame(), c.contact);
    EXPECT_EQ(view->multiMediaView()->frame(), Rect(0, 0, c.multi.size.width, c.multi.size.height));
    EXPECT_EQ(view->recorderView()->frame(), Rect(45, 45, 180, 42));
    EXPECT_EQ(view->leaveingView()->frame(), Rect(0, 0, c.w, c.h));
    finishAnimations(clock);
  }
}

TEST_F(LiveLayoutTest, BuildsOnceWithItsTreeHiddenOverlayAndEmptyTitle) {
  std::unique_ptr<platform::Window> window(platform::make<platform::Window>(Rect(0, 0, 1280, 800)));
  // A title that is not empty, so the empty one found later must come from the build.
  window->setTitle(QStringLiteral("before"));
  auto* view = platform::make<QVMeetingWindowView2>(Rect(0, 0, 1280, 800));
  window->setContentView(view);
  view->installAllSubviewsWhenHasParentWindow();
  EXPECT_EQ(window->title(), QString());
  const std::vector<platform::View*> first = view->subviews();
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0], view->leftContainer());
  EXPECT_EQ(first[1], view->rightContainer());
  EXPECT_EQ(first[2], view->multiContainer());
  EXPECT_EQ(first[3], view->leaveingView());
  EXPECT_TRUE(view->leaveingView()->isHidden());
  EXPECT_EQ(view->leaveingView()->labelState()->text(), QStringLiteral("正在断开连接..."));
  EXPECT_TRUE(view->leaveingView()->stopLoadingButton()->isHidden());
  EXPECT_EQ(view->rightHideButton()->superview(), view->rightContainer());
  EXPECT_EQ(view->rightHideButton()->layer()->zPosition(), 999);
  EXPECT_EQ(view->topShadowView()->layer()->zPosition(), 1001);
  EXPECT_EQ(objectAnswerOf(view, "multiContainer"), view->multiContainer());
  // The strip sits in the multimedia view, above its documents, shares and media items.
  EXPECT_EQ(view->recorderView()->superview(), view->multiMediaView());
  EXPECT_TRUE(view->recorderView()->isHidden());
  EXPECT_EQ(view->recorderView()->layer()->zPosition(), 600);
  // The video panel starts hidden behind the attendee panel, which is added after it.
  EXPECT_TRUE(view->isHideVideoContainer());
  EXPECT_EQ(view->videoContainer()->superview(), view->rightContainer());
  EXPECT_EQ(view->contactView()->superview(), view->rightContainer());

  // Both build entries are called again. Comparing the child pointers, and not just their number,
  // shows that the first views are kept instead of being replaced.
  view->installAllSubviews();
  view->installAllSubviewsWhenHasParentWindow();
  EXPECT_EQ(view->subviews(), first);
  EXPECT_EQ(view->rightContainer()->subviews().size(), 3u);
}

// With an ID, video needs either its own full screen (state 2) or, outside full screen, a right
// column that is neither collapsed nor without its video panel. Share and live items follow one
// rule in this table: they are off just when the video panel fills the window.
TEST_F(LiveLayoutTest, StateTestsFollowTheFlagsOnceTheLocalUserHasAnID) {
  struct Case {
    int64_t myID;
    bool collapsed, videoHidden, viewFull;
    int64_t fullState;
    bool video, share, lod;
  };
  const Case cases[] = {
      {0, false, false, false, 0, false, false, false},  // before the join, whatever the flags
      {7, false, false, false, 0, true, true, true},
      {7, false, true, false, 0, false, true, true},    // video panel hidden
      {7, true, false, false, 0, false, true, true},    // right column collapsed
      {7, false, false, true, 1, false, true, true},    // multimedia full screen
      {7, false, false, true, 2, true, false, false},   // video panel full screen
      {7, false, false, false, 2, true, true, true},    // a state without view full screen counts for nothing
      {7, false, false, false, 1, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.myID << " collapsed " << c.collapsed << " hidden " << c.videoHidden
                                    << " full " << c.viewFull << "/" << c.fullState);
    QVMeetingCenter::sharedInstance()->setMyUserID(c.myID);
    auto view = builtLayout(1280, 800);
    view->setIsHideVideoContainer(c.videoHidden);
    if (c.collapsed) view->rightContainerShowToggleCollapse();
    view->setIsFullScreenViewMode(c.viewFull);
    view->setTheFullScreenState(c.fullState);
    // No layout pass is requested after the full-screen flags are set, so the answers have to
    // follow the flags and not the frames.
    EXPECT_EQ(view->isCanDisplayVideoState(), c.video);
    EXPECT_EQ(view->isCanDisplayASStreamState(), c.share);
    EXPECT_EQ(view->isCanDisplayLiveodItemState(), c.lod);
    finishAnimations(clock);
  }
}

TEST_F(LiveLayoutTest, CollapseAnimatesRestylesAtItsEndAndPostsAfterTheToggleReturns) {
  auto view = builtLayout(1280, 800);
  PostLog log({QStringLiteral("notification.rightcontainer.container.hidden"),
               QStringLiteral("notification.rightcontainer.container.show")});
  QVStateButton* strip = view->rightHideButton();
  const QVImageDataRef expandedHover = strip->imageEnter();

  view->rightContainerShowToggleCollapse(QVariant::fromValue<QObject*>(strip));
  EXPECT_TRUE(view->isHideRightContainer());
  // The model frame is the target at once; the restyling waits for the animation's end.
  EXPECT_EQ(view->rightContainer()->frame(), Rect(1272, 0, 396, 800));
  EXPECT_TRUE(log.lines.isEmpty());
  EXPECT_FALSE(view->rightShadowView()->isHidden());
  EXPECT_FALSE(view->rightContainer()->isShadowLeft());
  // No time is advanced here, so the post depends on the event loop and not on the animation:
  // observers hear of the collapse before it is drawn to its end.
  peltrix_test::drainEvents();
  EXPECT_EQ(log.lines, QStringList{"notification.rightcontainer.container.hidden showState=0"});

  // What is drawn moves there over the 0.3 s.
  for (int step = 0; step < 8; ++step) {
    // Eight steps of 20 ms make 160 ms, about half of the 300 ms, so the drawn origin is expected
    // strictly between the start at 884 and the target at 1272.
    clock.advanceMs(20);
    peltrix_test::drainEvents();
  }
  ASSERT_TRUE(view->rightContainer()->presentationFrame().has_value());
  EXPECT_GT(view->rightContainer()->presentationFrame()->origin.x, 884);
  EXPECT_LT(view->rightContainer()->presentationFrame()->origin.x, 1272);
  EXPECT_FALSE(view->rightShadowView()->isHidden());
  finishAnimations(clock);
  EXPECT_TRUE(view->rightShadowView()->isHidden());
  EXPECT_FALSE(view->rightContainer()->presentationFrame().has_value());
  EXPECT_TRUE(view->rightContainer()->isShadowLeft());
  EXPECT_EQ(view->rightContainer()->shadowSizeLeft(), 8.5);
  EXPECT_FALSE(view->rightContainer()->isImageShadowMode());
  EXPECT_FALSE(strip->isMouseEnter());
  // Collapsed, the strip has no picture at rest and shows its arrow under the mouse.
  EXPECT_EQ(strip->imageNormal(), nullptr);
  ASSERT_NE(strip->imageEnter(), nullptr);
  EXPECT_FALSE(samePicture(strip->imageEnter(), expandedHover));

  view->rightContainerShowToggleCollapse(QVariant::fromValue<QObject*>(strip));
  finishAnimations(clock);
  EXPECT_FALSE(view->isHideRightContainer());
  EXPECT_EQ(view->rightContainer()->frame(), Rect(884, 0, 396, 800));
  EXPECT_FALSE(view->rightShadowView()->isHidden());
  // Once collapsed, the column keeps its left-edge shadow.
  EXPECT_TRUE(view->rightContainer()->isShadowLeft());
  EXPECT_EQ(log.lines, (QStringList{"notification.rightcontainer.container.hidden showState=0",
                                    "notification.rightcontainer.container.show showState=1"}));
}

TEST_F(LiveLayoutTest, SecondPressDuringTheAnimationWinsWithTwoPostsInOrder) {
  auto view = builtLayout(1280, 800);
  PostLog log({QStringLiteral("notification.rightcontainer.container.hidden"),
               QStringLiteral("notification.rightcontainer.container.show")});
  QVStateButton* strip = view->rightHideButton();
  const QVImageDataRef expandedHover = strip->imageEnter();
  view->rightContainerShowToggleCollapse(QVariant::fromValue<QObject*>(strip));
  // At 100 ms of 300 ms the first animation is still running when the second toggle turns it
  // round. The drain has delivered the first post by then, so both are recorded although the
  // column ends where it began.
  clock.advanceMs(100);
  peltrix_test::drainEvents();
  view->rightContainerShowToggleCollapse(QVariant::fromValue<QObject*>(strip));
  finishAnimations(clock);
  EXPECT_FALSE(view->isHideRightContainer());
  EXPECT_EQ(view->rightContainer()->frame(), Rect(884, 0, 396, 800));
  EXPECT_EQ(view->multiContainer()->frame(), Rect(120, 0, 764, 800));
  EXPECT_EQ(log.lines, (QStringList{"notification.rightcontainer.container.hidden showState=0",
                                    "notification.rightcontainer.container.show showState=1"}));
  // The expand completion runs last: the expanded images and the right shadow are back.
  EXPECT_FALSE(view->rightShadowView()->isHidden());
  EXPECT_TRUE(samePicture(strip->imageEnter(), expandedHover));
}

TEST_F(LiveLayoutTest, FullScreenIgnoresTheCollapseUntilTheNextNormalLayout) {
  auto view = builtLayout(1280, 800);
  // A region state without the view's full-screen mode lays out normally.
  view->setTheFullScreenState(2);
  view->layoutAllSubviews();
  EXPECT_EQ(view->rightContainer()->frame(), Rect(884, 0, 396, 800));
  EXPECT_EQ(view->videoContainer()->frame(), Rect(0, 462, 395, 338));
  view->setIsFullScreenViewMode(true);
  view->setTheFullScreenState(1);
  // The toggle flips the collapse flag and lays out, but multimedia full screen wins: the column
  // stays at 1280, outside the window, not at the collapsed 1272.
  view->rightContainerShowToggleCollapse();
  EXPECT_EQ(view->rightContainer()->frame(), Rect(1280, 0, 396, 800));
  EXPECT_EQ(view->multiContainer()->frame(), Rect(0, 0, 1280, 800));
  view->setIsFullScreenViewMode(false);
  view->setTheFullScreenState(0);
  view->layoutAllSubviews();
  // The collapse pressed in full screen was remembered: 1280 - 8 = 1272. Without it the column
  // would be back at 884.
  EXPECT_EQ(view->rightContainer()->frame(), Rect(1272, 0, 396, 800));
}

}  // namespace
