// The meeting view controller over the fake engine, with stand-in region views: which display
// and undisplay commands each routed event gives for the layout's state, the video panel's show
// and hide notifications, dropped frames, the desktop share's show-mode flag, and the video play
// modes on layout and reachability changes.
#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <map>
#include <memory>
#include <set>

#include "app/camera/yw_video_frame.h"
#include "app/meetingwindow/meeting_region_views.h"
#include "app/meetingwindow/qv_meeting_view_controller.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/platform/appkit/animation_context.h"
#include "app/platform/appkit/window.h"
#include "app/meeting/state/tests/meeting_fixture.h"
#include "app/viewkit/views/qv_view.h"

namespace {

using platform::Rect;

// Every stand-in writes what it is told into one journal.
class StandInTile : public QVVideoItemInfoHooks {
 public:
  StandInTile(QStringList* journal, int64_t user) : journal_(journal), user_(user) {}
  // Only whether a frame came is logged, not which one. A null pointer is how the controller
  // blanks a tile, so a join or a quit shows up as "frame nil" followed by "rgb nil".
  void renderVideoFrame(const YWVideoFramePtr& f) override { *journal_ << QStringLiteral("tile %1 frame %2").arg(user_).arg(f ? "set" : "nil"); }
  void renderVideoFrameRGB(const YWASStreamFramePtr& f) override {
    *journal_ << QStringLiteral("tile %1 rgb %2").arg(user_).arg(f ? "set" : "nil");
  }

 private:
  QStringList* journal_;
  int64_t user_;
};

// Holds one tile per joined user and owns it. The controller gets at tiles through
// getVideoItemInfoByItemID, so a frame leaves a "tile" line only if its user joined here and has
// not quit.
class StandInRegion : public QVVideoRegionHooks {
 public:
  explicit StandInRegion(QStringList* journal) : journal_(journal) {}
  void didUserJoinVideo(int64_t u) override {
    // emplace keeps the tile already there if the same user joins twice, so pointers handed out
    // earlier stay valid. The journal line is written either way, which lets a test see a repeated
    // join.
    tiles_.emplace(u, std::make_unique<StandInTile>(journal_, u));
    *journal_ << QStringLiteral("region join %1").arg(u);
  }
  void didUserQuitVideo(int64_t u) override {
    // Erasing destroys the tile, so a pointer taken from getVideoItemInfoByItemID must not be used
    // after this. That is why the tests expect the tile to be blanked before "region quit".
    tiles_.erase(u);
    *journal_ << QStringLiteral("region quit %1").arg(u);
  }
  QVVideoItemInfoHooks* getVideoItemInfoByItemID(int64_t u) override {
    auto found = tiles_.find(u);
    // Null for an unknown user. The controller has to cope with it, as frames can arrive for a
    // user who has no tile.
    return found != tiles_.end() ? found->second.get() : nullptr;
  }
  int64_t videoItemInfosCount() override { return static_cast<int64_t>(tiles_.size()); }
  void resetVideoItemPlayMode() override { *journal_ << QStringLiteral("region reset"); }

 private:
  QStringList* journal_;
  std::map<int64_t, std::unique_ptr<StandInTile>> tiles_;
};

// One class serves both the media item and the desktop share. The name given at construction
// starts each line, so "share" plus " share frame" reads "share share frame" in the expected
// lists.
class StandInStream : public QVMediaStreamViewHooks {
 public:
  StandInStream(QStringList* journal, QString name) : journal_(journal), name_(std::move(name)) {}
  int64_t userID() override { return user_; }
  void resetUserID(int64_t u) override {
    // The user is remembered as well as logged, because the controller reads it back through
    // userID to decide whether a frame or a quit concerns this view.
    user_ = u;
    *journal_ << QStringLiteral("%1 user %2").arg(name_).arg(u);
  }
  void cleanRenderFrame() override { *journal_ << name_ + " clean frame"; }
  void cleanRenderImage() override { *journal_ << name_ + " clean image"; }
  void renderVideoFrame(const YWVideoFramePtr&) override { *journal_ << name_ + " frame"; }
  void renderShareFrame(const YWASStreamFramePtr&) override { *journal_ << name_ + " share frame"; }
  void renderAsVideoByImage(const YWASStreamFramePtr&) override { *journal_ << name_ + " image"; }
  // Public so that a test can set the shown user beforehand without leaving a "user" line in the
  // journal.
  int64_t user_ = 0;

 private:
  QStringList* journal_;
  QString name_;
};

// The show mode and the container leave no journal lines. Tests set and read mode directly, while
// the two streams report through the journal they were given.
class StandInMultiMedia : public QVMultiMediaHooks {
 public:
  explicit StandInMultiMedia(QStringList* journal) : lod(journal, "lod"), share(journal, "share") {}
  int64_t viewShowMode() override { return mode; }
  void setViewShowMode(int64_t m) override { mode = m; }
  QVMediaStreamViewHooks* lodshareMedia() override { return &lod; }
  QVMediaStreamViewHooks* asstreamMedia() override { return &share; }
  platform::View* multiContainer() override { return container; }
  void setRecorderView(platform::View*) override {}
  int64_t mode = 0;
  StandInStream lod;
  StandInStream share;
  platform::View* container = nullptr;
};

class StandInToolBar : public QVToolBarHooks {
 public:
  explicit StandInToolBar(QStringList* journal) : journal_(journal) {}
  // The level is unsigned, but arg treats uint8_t as a number only through its integer overloads,
  // so level 3 is logged as "net level 3".
  void resetNetStateImageFileWithLevel(uint8_t level) override { *journal_ << QStringLiteral("net level %1").arg(level); }
  platform::View* netStateAnchorView() override { return nullptr; }
  void freeNetStateFromWindowActiveTest() override {}

 private:
  QStringList* journal_;
};

// Builds a real view and a real controller over journalling regions. The regions are members of
// the fixture and the factory's lambdas capture this, so neither the view nor the installed
// factory may be used once the fixture is gone.
class MeetingViewControllerTest : public meeting_test::MeetingTest {
 protected:
  void SetUp() override {
    MeetingTest::SetUp();
    QVMeetingRegionFactory factory;
    factory.makeVideoPanel = [this](const Rect& frame) {
      QVVideoPanelView panel;
      panel.view = platform::make<QVView>(frame);
      // The video view is made as a child of the panel's view, so it has the same size but its
      // origin is 0, 0 in the panel's own coordinates.
      panel.videoView = platform::make<QVView>(Rect(0, 0, frame.size.width, frame.size.height), panel.view);
      panel.videoRegion = &region;
      return panel;
    };
    factory.makeMultiMediaView = [this](const Rect& frame) {
      // Overwritten each time a meeting view asks for its multimedia region, so container refers
      // to the region made last. The hooks object is shared by all views built while this factory
      // is installed.
      media.container = platform::make<QVView>(frame);
      return QVRegionView<QVMultiMediaHooks>{media.container, &media};
    };
    factory.makeToolBar = [this](const Rect& frame) {
      return QVRegionView<QVToolBarHooks>{platform::make<QVView>(frame), &toolBar};
    };
    // Has to come before the view is built and its subviews installed. Otherwise the regions would
    // come from the default factory and the journal would stay empty.
    QVMeetingRegionFactory::install(factory);
    // The controller owns the view, as the window's content view is owned by the window.
    view = platform::make<QVMeetingWindowView2>(Rect(0, 0, 1280, 800));
    view->installAllSubviews();
    controller = std::make_unique<QVMeetingViewController>();
    controller->setView(view);
    center()->setMyUserID(7);
    // The tests start with the meeting reachable and the video panel shown, a layout in which a
    // joining user's stream is asked for. A test that needs something else changes it from here.
    center()->setIsMeetingReach(true);
    view->setIsHideVideoContainer(false);
    // The setters above can leave queued work. It is run first and its traces are then thrown
    // away, so that the first take in a test holds only what that test caused.
    drain();
    fake().clearCalls();
    journal.clear();
  }
  void TearDown() override {
    // Frees the view too, since the controller owns it, so the raw view pointer dangles from here
    // on. It goes while the regions it points to are still alive.
    controller.reset();
    QVMeetingRegionFactory::install(QVMeetingRegionFactory::defaults());
    // Lets running animation groups end before the base fixture is torn down. The limit of 100
    // steps of 20 keeps a group that does not finish from hanging the program.
    for (int i = 0; i < 100 && platform::AnimationContext::pendingGroupCount() > 0; ++i) advance(20);
    MeetingTest::TearDown();
  }
  // The engine's display commands, then the journal less the posts, since the last look.
  QStringList take() {
    QStringList out;
    // The engine's commands are put first whatever their true place among the journal lines. An
    // expected list therefore checks the order within the commands and within the journal, but not
    // between the two.
    for (const std::string& c : commands({"VideoDisplayVideo", "VideoUndisplayVideo"})) out << QString::fromStdString(c);
    fake().clearCalls();
    for (const QString& line : journal)
      if (!line.startsWith(QLatin1String("post "))) out << line;
    // Both sources are emptied, so a second take straight after the first gives an empty list and
    // each check sees only what is new.
    journal.clear();
    return out;
  }
  // A toggle, not a setter: a second call opens the column again. The drain lets the work queued
  // by the change run before the caller looks.
  void collapse() {
    view->rightContainerShowToggleCollapse();
    drain();
  }

  // The regions write to the same journal as the notification log, which is why take has to filter
  // out the "post " lines.
  StandInRegion region{&journal};
  StandInMultiMedia media{&journal};
  StandInToolBar toolBar{&journal};
  QVMeetingWindowView2* view = nullptr;
  std::unique_ptr<QVMeetingViewController> controller;
};

// Each case arranges the layout, then runs one join and one quit of user 21. The region and its
// tile are updated in all of them; only the request to the engine depends on whether the video
// panel can be seen.
TEST_F(MeetingViewControllerTest, VideoJoinAsksForTheStreamOnlyWhenTheLayoutCanShowIt) {
  struct Case {
    const char* what;
    std::function<void(QVMeetingViewController*, QVMeetingWindowView2*)> setUp;
    bool displays;
  };
  const Case cases[] = {
      {"shown", [](auto*, auto*) {}, true},
      {"column collapsed", [this](auto*, auto*) { collapse(); }, false},
      {"video panel hidden", [](auto*, QVMeetingWindowView2* v) { v->setIsHideVideoContainer(true); }, false},
      {"multimedia full screen",
       [](auto*, QVMeetingWindowView2* v) {
         v->setIsFullScreenViewMode(true);
         // State 1 means the multimedia side fills the window and 2 means the video panel does.
         // The state is set together with the full-screen flag, so the two cases differ only in
         // this number.
         v->setTheFullScreenState(1);
       },
       false},
      {"video full screen",
       [](auto*, QVMeetingWindowView2* v) {
         v->setIsFullScreenViewMode(true);
         v->setTheFullScreenState(2);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setUp(controller.get(), view);
    // Throws away what arranging the layout caused, such as the tile resets of a collapse, so that
    // the list below belongs to the join alone.
    take();
    notifications.lines.clear();
    controller->didUserJoinVideo(21);
    QStringList expected{"region join 21", "tile 21 frame nil", "tile 21 rgb nil"};
    // A display command, where there is one, stands first because take lists commands before
    // journal lines.
    if (c.displays) expected.prepend("VideoDisplayVideo(21)");
    EXPECT_EQ(take(), expected);
    controller->didUserQuitVideo(21);
    // The same in all cases: the undisplay command is sent even when the join did not ask for the
    // stream, and the tile is blanked while it still exists.
    EXPECT_EQ(take(), (QStringList{"VideoUndisplayVideo(21)", "tile 21 frame nil", "tile 21 rgb nil", "region quit 21"}));
    // Restore the plain layout for the next case, after the last quit's queued hide has run.
    drain();
    // collapse toggles, so it is called only if the column is hidden now. An unconditional call
    // would close the column for the cases that left it open.
    if (view->isHideRightContainer()) collapse();
    view->setIsHideVideoContainer(false);
    view->setIsFullScreenViewMode(false);
    view->setTheFullScreenState(0);
  }
}

TEST_F(MeetingViewControllerTest, TheFirstJoinShowsTheHiddenPanelAndTheLastQuitHidesIt) {
  // Starts from a hidden panel, so that the join of the first user is a reason to show it.
  view->setIsHideVideoContainer(true);
  controller->didUserJoinVideo(21);
  EXPECT_TRUE(notifications.of("notification.rightcontainer.videoview.show").isEmpty());  // queued, not inline
  drain();
  EXPECT_EQ(notifications.of("notification.rightcontainer.videoview.show"),
            QStringList{"notification.rightcontainer.videoview.show {showState=1}"});
  // The controller's own observer re-decides the tiles.
  EXPECT_TRUE(take().contains("region reset"));

  // Two users are now in the region. The quit of 21 leaves 22, so nothing is posted; the quit of
  // 22 empties the region, and only then does the hidden notification follow, with showState=0.
  view->setIsHideVideoContainer(false);
  controller->didUserJoinVideo(22);
  controller->didUserQuitVideo(21);
  drain();
  EXPECT_TRUE(notifications.of("notification.rightcontainer.videoview.hidden").isEmpty());
  controller->didUserQuitVideo(22);
  drain();
  EXPECT_EQ(notifications.of("notification.rightcontainer.videoview.hidden"),
            QStringList{"notification.rightcontainer.videoview.hidden {showState=0}"});
}

TEST_F(MeetingViewControllerTest, FramesReachOnlyTheViewThatShowsTheirUser) {
  auto frame = std::make_shared<YWVideoFrame>();
  controller->didUserJoinVideo(21);
  take();
  controller->didRenderVideo(21, frame);
  // User 99 has no tile, so the lookup gives null and both frames are dropped without a trace.
  // Only the frame for 21 is logged.
  controller->didRenderVideo(99, frame);
  controller->didRenderVideoRGB(99, nullptr);
  EXPECT_EQ(take(), QStringList{"tile 21 frame set"});

  // The media item view now shows 31. A frame for 32 and one for user 0 do not match it and are
  // dropped, so three calls give a single "lod frame".
  center()->setActiveLodVideoUserID(31);
  controller->didUserJoinLodVideo(31);
  take();
  controller->didRenderLodVideo(31, frame);
  controller->didRenderLodVideo(32, frame);
  controller->didRenderLodVideo(0, frame);
  EXPECT_EQ(take(), QStringList{"lod frame"});

  controller->didActivateDesktopShare(41);
  take();
  controller->didRenderDesktopShareImage(41, nullptr);
  controller->didRenderDesktopShareFrame(41, nullptr);
  controller->didRenderDesktopShareImage(42, nullptr);
  controller->didRenderDesktopShareFrame(0, nullptr);
  // This call names the shown user, yet no line is expected for it: of the five share calls only
  // the image and the plain frame for 41 reach the view.
  controller->didRenderDesktopShareFrameRGB(41, nullptr);
  EXPECT_EQ(take(), (QStringList{"share image", "share share frame"}));
}

TEST_F(MeetingViewControllerTest, AMediaItemUserReplacesAnotherAndStopsTheDesktopShare) {
  center()->setActiveDesktopShareUserID(41);
  // Makes the view look as if it already showed another user. The join of 31 then repoints and
  // cleans it, while the engine gets no undisplay command for 30, only one for the sharing user
  // 41.
  media.lod.user_ = 30;
  controller->didUserJoinLodVideo(31);
  EXPECT_EQ(take(), (QStringList{"VideoUndisplayVideo(41)", "VideoDisplayVideo(31)", "lod user 31", "lod clean frame"}));

  // Already shown: asked again, also when the video panel fills the window.
  view->setIsFullScreenViewMode(true);
  view->setTheFullScreenState(2);
  // The view already points at 31, so it is neither repointed nor cleaned; cleaning would blank a
  // picture that is still wanted. The request alone is repeated.
  controller->didUserJoinLodVideo(31);
  EXPECT_EQ(take(), QStringList{"VideoDisplayVideo(31)"});
  // A new user there is pointed at but not asked for.
  center()->setActiveDesktopShareUserID(0);
  controller->didUserJoinLodVideo(32);
  EXPECT_EQ(take(), (QStringList{"lod user 32", "lod clean frame"}));
  controller->didUserJoinLodVideo(0);
  EXPECT_TRUE(take().isEmpty());

  // A quit for another user changes nothing; the shown user's quit re-decides the tiles later.
  controller->didUserQuitLodVideo(31);
  drain();
  EXPECT_TRUE(take().isEmpty());
  // The shown user's quit does nothing inside the call; the tiles are reset once the queue runs.
  // The view keeps pointing at 32, and it is the stop below that sets its user to 0.
  controller->didUserQuitLodVideo(32);
  EXPECT_TRUE(take().isEmpty());
  drain();
  EXPECT_EQ(take(), QStringList{"region reset"});
  controller->didUserLodStop(nullptr);
  drain();
  EXPECT_EQ(take(), (QStringList{"lod user 0", "lod clean frame", "region reset"}));
}

TEST_F(MeetingViewControllerTest, ADesktopShareIsShownAndEndedWithItsShowModeFlag) {
  // Starting from mode 1, the share makes it 5 and its end makes it 1 again: a flag worth 4 is
  // added and taken away while the rest of the mode is kept.
  media.mode = 1;
  view->setIsFullScreenViewMode(true);
  view->setTheFullScreenState(2);
  // The video panel fills the window here, yet the share is still asked for. A new media item user
  // in the same layout is not.
  controller->didActivateDesktopShare(41);
  EXPECT_EQ(take(), (QStringList{"VideoDisplayVideo(41)", "share user 41", "share clean frame", "share clean image"}));
  EXPECT_EQ(media.mode, 5);
  // A repeat for the shown user and a call for user 0 leave no trace. The mode is checked again
  // further down and is still 5, so the repeat did not add the flag twice.
  controller->didActivateDesktopShare(41);
  controller->didActivateDesktopShare(0);
  EXPECT_TRUE(take().isEmpty());

  // The end of a share by a user who is not shown is ignored, both at once and after the queue has
  // run.
  controller->didInactivateDesktopShare(42);
  drain();
  EXPECT_TRUE(take().isEmpty());
  EXPECT_EQ(media.mode, 5);
  // The view is emptied and the mode restored inside the call, and no undisplay command goes to
  // the engine. The reset of the tiles comes later, from the queue.
  controller->didInactivateDesktopShare(41);
  EXPECT_EQ(take(), (QStringList{"share user 0", "share clean frame", "share clean image"}));
  EXPECT_EQ(media.mode, 1);
  drain();
  EXPECT_EQ(take(), QStringList{"region reset"});
}

TEST_F(MeetingViewControllerTest, TheReachabilityRuleNeverRunsAMediaItemAndAShareTogether) {
  struct Case {
    bool reach;
    int64_t lod, share;
    bool videoFull;  // canLod and canShare NO
    QStringList expected;
  };
  // With both users active the media item wins: 41 is withdrawn and 31 is asked for. If the video
  // panel fills the window, 41 is still withdrawn but 31 is not asked for. Unreachable, whichever
  // users are active are withdrawn. A user of 0 stands for nobody and gives no command.
  const Case cases[] = {
      {false, 31, 41, false, {"VideoUndisplayVideo(31)", "VideoUndisplayVideo(41)"}},
      {false, 0, 41, false, {"VideoUndisplayVideo(41)"}},
      {true, 31, 41, false, {"VideoUndisplayVideo(41)", "VideoDisplayVideo(31)"}},
      {true, 31, 41, true, {"VideoUndisplayVideo(41)"}},
      {true, 31, 0, false, {"VideoDisplayVideo(31)"}},
      {true, 31, 0, true, {}},
      {true, 0, 41, false, {"VideoDisplayVideo(41)"}},
      {true, 0, 41, true, {}},
      {true, 0, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reach " << c.reach << " lod " << c.lod << " share " << c.share << " full "
                                    << c.videoFull);
    center()->setIsMeetingReach(c.reach);
    center()->setActiveLodVideoUserID(c.lod);
    center()->setActiveDesktopShareUserID(c.share);
    view->setIsFullScreenViewMode(c.videoFull);
    view->setTheFullScreenState(c.videoFull ? 2 : 0);
    // Setting up the state can queue work of its own. Running and discarding it first keeps those
    // commands out of the result of the direct call below.
    drain();
    take();
    controller->resetVideoItemPlayModeByReachabilityChanged();
    QStringList got = take();
    // Resets of the tiles are not what this table is about, so they are dropped and only the
    // engine's commands are compared.
    got.removeAll(QStringLiteral("region reset"));
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(MeetingViewControllerTest, TheViewStateRuleWithdrawsWhatTheLayoutCannotShow) {
  center()->setActiveLodVideoUserID(31);
  center()->setActiveDesktopShareUserID(41);
  view->setIsFullScreenViewMode(true);
  view->setTheFullScreenState(2);
  controller->resetVideoItemPlayModeByViewStateChange();
  // User 41 is withdrawn twice. The first command is what the reachability rule gives for two
  // active users under a full video panel; the other two withdraw both users because the layout
  // can show neither.
  EXPECT_EQ(take(), (QStringList{"VideoUndisplayVideo(41)", "VideoUndisplayVideo(31)", "VideoUndisplayVideo(41)"}));
  // Unreachable: the view-state rule withdraws nothing itself; the reachability rule does.
  center()->setIsMeetingReach(false);
  drain();
  take();
  controller->resetVideoItemPlayModeByViewStateChange();
  QStringList got = take();
  got.removeAll(QStringLiteral("region reset"));
  got.removeAll(QStringLiteral("warning 本机网络连接已断开"));
  EXPECT_EQ(got, (QStringList{"VideoUndisplayVideo(31)", "VideoUndisplayVideo(41)"}));
}

TEST_F(MeetingViewControllerTest, AReachabilityChangeShowsItsTextAndReDecidesThePlayModes) {
  center()->setActiveLodVideoUserID(31);
  center()->setActiveDesktopShareUserID(41);
  center()->setIsMeetingReach(false);
  // The result is taken without a drain, so the observer has to act inside the post. A reaction
  // moved to the queue would fail here.
  platform::NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("applicationReachabilityDidChanged:"));
  QStringList got = take();
  EXPECT_TRUE(got.contains("warning 本机网络连接已断开"));
  // Engine commands stand first in what take returns, so the first two entries are the play-mode
  // commands however many journal lines follow.
  EXPECT_EQ(got.mid(0, 2), (QStringList{"VideoUndisplayVideo(31)", "VideoUndisplayVideo(41)"}));

  // Back in reach, both users are still active, so the rule for two applies: the share is
  // withdrawn and the media item asked for.
  center()->setIsMeetingReach(true);
  platform::NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("applicationReachabilityDidChanged:"));
  got = take();
  EXPECT_TRUE(got.contains("banner 本机网络已连接"));
  EXPECT_EQ(got.mid(0, 2), (QStringList{"VideoUndisplayVideo(41)", "VideoDisplayVideo(31)"}));
}

// The launch's first reachability answer arrives while the meeting window is still hidden: it
// re-decides the play modes but puts no banner there, which would stand under the join's own.
TEST_F(MeetingViewControllerTest, AHiddenMeetingWindowGetsNoReachabilityBanner) {
  auto window = std::unique_ptr<platform::Window>(platform::make<platform::Window>(Rect(0, 0, 1280, 800)));
  // Putting the view in a window is what makes visibility count. In the other tests it stands in
  // no window, and there the text is shown.
  window->contentView()->addSubview(view);
  center()->setActiveLodVideoUserID(31);
  center()->setIsMeetingReach(false);
  platform::NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("applicationReachabilityDidChanged:"));
  QStringList got = take();
  EXPECT_FALSE(got.contains("warning 本机网络连接已断开"));
  // The commands are sent for a hidden window too; only the text is held back.
  EXPECT_TRUE(got.contains("VideoUndisplayVideo(31)"));

  // Reachability is still lost and the same notification is posted again. Only the window's
  // visibility has changed, so that alone accounts for the warning.
  window->orderFront();
  platform::NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("applicationReachabilityDidChanged:"));
  EXPECT_TRUE(take().contains("warning 本机网络连接已断开"));
  // The local window ends with this scope, before TearDown resets the controller, so the view must
  // be out of its hierarchy by then.
  view->removeFromSuperview();  // the controller owns the view
}

TEST_F(MeetingViewControllerTest, LayoutChangesReDecideOnlyTheTilesAndTheLevelReachesTheToolBar) {
  center()->setActiveLodVideoUserID(31);
  // The first call closes the column and the second opens it. With the two notifications below
  // that makes four layout changes and four resets, and although 31 is an active media item no
  // engine command is sent.
  collapse();
  collapse();
  for (const char* name : {"notification.rightcontainer.videoview.show", "notification.rightcontainer.videoview.hidden"}) {
    platform::NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(name));
  }
  EXPECT_EQ(take(), (QStringList{"region reset", "region reset", "region reset", "region reset"}));
  controller->networkStatus(3);
  // The largest 32-bit byte count and a video switch are accepted but leave no line, so the
  // network level is the only thing to show up.
  controller->bytesSend(4294967295u, 1);
  controller->didSetVideo(21, true);
  EXPECT_EQ(take(), QStringList{"net level 3"});
}

}  // namespace

namespace {

// The coordinator reaches the controller of the window its registry made.
TEST_F(MeetingViewControllerTest, TheCoordinatorsVideoEventsReachTheMeetingWindow) {
  // Drops a controller kept from an earlier use, so that the registry makes a new one here. Its
  // view is built while this fixture's factory is installed, so its regions write to the same
  // journal.
  QVMeetingWindowController::resetSharedForTests();
  ASSERT_TRUE(QVMeetingWindowController::registerMeetingWindowControllerFactory());
  auto* windowView = qobject_cast<QVMeetingWindowView2*>(coordinator()->meetingView());
  ASSERT_NE(windowView, nullptr);
  windowView->setIsHideVideoContainer(false);
  coordinator()->didUserJoinVideo(manager(), meeting_test::user(8, QStringLiteral("Bo")));
  EXPECT_TRUE(take().isEmpty());  // queued by the coordinator
  drain();
  EXPECT_EQ(take(), (QStringList{"VideoDisplayVideo(8)", "region join 8", "tile 8 frame nil", "tile 8 rgb nil"}));
  // The tile reset does not come with the drain above but only once the clock has moved on, so it
  // runs on a timer.
  advance(60);
  EXPECT_EQ(take(), QStringList{"region reset"});
  // The coordinator's entry is removed before the shared reference is dropped, so that the window
  // is gone while the regions it uses still exist.
  coordinator()->removeWindowControllerWithKey(QStringLiteral("MyMeetingWindowControllerKey"));
  QVMeetingWindowController::resetSharedForTests();
}

}  // namespace
