// The tile under the pointer (the pointer's position set by the test) on the fake clock: the
// hover buttons' fades for the organiser and for a participant, moving from tile to tile, the
// idle-pointer notifications, hiding under the pointer; and the posts of presses, double clicks
// and Escape.
#include <gtest/gtest.h>

#include "app/platform/appkit/event.h"
#include "app/platform/appkit/window.h"
#include "app/videotiles/qv_video_item_view.h"
#include "app/videotiles/tests/video_tiles_fixture.h"
#include "app/videotiles/video_tiles_notifications.h"
#include "app/viewkit/views/state_button.h"

namespace tiles_test {
namespace {

using platform::Rect;

// Two tiles side by side in one window, A for user 7 and B for user 8. No real pointer is
// involved: a test sets the position through the override and calls mouseEntered or mouseExited
// itself, so it can also leave one of them out.
class HoverInput : public TilesTest {
 protected:
  void SetUp() override {
    TilesTest::SetUp();
    person(7, QStringLiteral("张三"));
    person(8, QStringLiteral("李四"));
    window.reset(platform::make<platform::Window>(Rect(100, 100, 700, 300)));
    window->makeKeyAndOrderFront();
    a = platform::make<QVVideoItemView>(Rect(10, 10, 320, 240), window->contentView());
    b = platform::make<QVVideoItemView>(Rect(350, 10, 320, 240), window->contentView());
    a->resetUserID(7);
    b->resetUserID(8);
    // Runs what the set-up left queued before the list is cleared, so that a test finds only posts
    // of its own.
    drain();
    notifications.lines.clear();
  }
  void TearDown() override {
    // The override is set through a static call and belongs to no window, so it has to be taken
    // back here or the next test would start with it.
    platform::Event::setMouseLocationOverride(std::nullopt);
    window.reset();
    TilesTest::TearDown();
  }
  void pointAt(QVVideoItemView* tile) {
    // The middle of a 320 x 240 tile, converted to the screen because the override is in screen
    // coordinates.
    platform::Event::setMouseLocationOverride(tile->convertPointToScreen(platform::Point(160, 120)));
  }
  // Left of the window, which starts at x 100, and so outside both tiles.
  void pointAway() { platform::Event::setMouseLocationOverride(platform::Point(5, 5)); }
  // Has to outlast a whole fade: shown() counts a button only at an alpha of exactly 1.0, so a
  // shorter advance would read as no button.
  void fades() { advance(400, 16); }
  // Which buttons show: "full", "close", both, or none.
  static QString shown(QVVideoItemView* tile) {
    QStringList out;
    if (!tile->fullScreenButton()->isHidden() && tile->fullScreenButton()->alphaValue() == 1.0) out << "full";
    if (!tile->closeVideoButton()->isHidden() && tile->closeVideoButton()->alphaValue() == 1.0) out << "close";
    return out.join(' ');
  }
  // The tests hand the event straight to the tile, so it carries no position.
  platform::Event click(int count) {
    platform::Event e;
    e.type = platform::EventType::LeftMouseDown;
    e.clickCount = count;
    e.window = window.get();
    return e;
  }
  QStringList posts(const char* name) { return notifications.of(QString::fromLatin1(name)); }

  std::unique_ptr<platform::Window> window;
  QVVideoItemView* a = nullptr;
  QVVideoItemView* b = nullptr;
};

TEST_F(HoverInput, ButtonsFadeInForTheOrganiserAndForAParticipant) {
  // Role 1 is the organiser and gets the close button too; role 8 gets only the full-screen
  // button. The role is changed after the tiles were made, so a hover must go by the present one.
  // Each round ends with no button shown, which gives the next a clean start.
  for (const int64_t myRole : {int64_t(8), int64_t(1)}) {
    person(kMe, QStringLiteral("我"), myRole);
    pointAt(a);
    a->mouseEntered(nullptr);
    EXPECT_EQ(shown(a), QString()) << "not before the fade has run";
    fades();
    EXPECT_EQ(shown(a), myRole == 1 ? QStringLiteral("full close") : QStringLiteral("full"));
    pointAway();
    a->mouseExited(nullptr);
    fades();
    EXPECT_EQ(shown(a), QString());
  }
}

TEST_F(HoverInput, ATileWithoutAUserShowsNothingAndTakesADoubleClickAsAClick) {
  // User 0 stands for an empty tile; the same double click on a tile with a user does post, as the
  // press test below shows.
  a->resetUserID(0);
  pointAt(a);
  a->mouseEntered(nullptr);
  fades();
  EXPECT_EQ(shown(a), QString());
  const platform::Event twice = click(2);
  a->mouseDown(&twice);
  drain();
  EXPECT_TRUE(posts(QVVideoNotif::videoItemView_fullScreenButtonDidPress_).isEmpty());
}

TEST_F(HoverInput, FromTileAToTileB) {
  pointAt(a);
  a->mouseEntered(nullptr);
  fades();
  pointAt(b);  // A never hears its exit
  b->mouseEntered(nullptr);
  fades();
  EXPECT_EQ(shown(a), QString());
  EXPECT_EQ(shown(b), QStringLiteral("full"));
  EXPECT_EQ(QVVideoItemView::lastMouseEnteredItemView(), b);
  // Overlapping tiles: A still holds the pointer and keeps its buttons.
  b->setFrame(Rect(10, 10, 320, 240));
  pointAt(a);
  a->mouseEntered(nullptr);
  fades();
  b->mouseEntered(nullptr);
  fades();
  EXPECT_EQ(shown(a), QStringLiteral("full"));
  // A freed tile is no longer reached.
  delete b;
  // The window's content view is the tile's parent, and a deleted child leaves its parent, so the
  // window does not free it again in TearDown.
  b = nullptr;
  EXPECT_EQ(QVVideoItemView::lastMouseEnteredItemView(), nullptr);
}

TEST_F(HoverInput, IdlePointerNotificationsAndHidingUnderThePointer) {
  pointAt(a);
  a->mouseEntered(nullptr);
  fades();
  // Neither notification names a tile, and no enter or exit is called around them: the pointer's
  // position alone decides that A gets its button back and B does not.
  post(QVVideoNotif::hideCursorControls_, {});
  fades();
  EXPECT_EQ(shown(a), QString());
  post(QVVideoNotif::showCursorControls_, {});
  fades();
  EXPECT_EQ(shown(a), QStringLiteral("full"));
  EXPECT_EQ(shown(b), QString()) << "the pointer is not over B";
  // No mouseEntered follows the showing, so the tile has to find the pointer over itself. The
  // check right after it expects no full button yet, as the fade starts over.
  a->setHidden(true);
  fades();
  a->setHidden(false);
  EXPECT_EQ(shown(a), QString());
  fades();
  EXPECT_EQ(shown(a), QStringLiteral("full")) << "shown again with the pointer still over it";
}

TEST_F(HoverInput, PressesAndDoubleClicksPostTheirNotifications) {
  // The handler tells the buttons apart by the sender passed in: the close button posts itemID
  // 257, while the double click further down posts 258, the full-screen request.
  a->videoItemViewHoverButtonDidPressed(QVariant::fromValue<QObject*>(a->closeVideoButton()));
  EXPECT_TRUE(posts(QVVideoNotif::videoItemView_closeVideoButtonDidPress_).isEmpty()) << "posted on a later pass";
  drain();
  const QStringList closes = posts(QVVideoNotif::videoItemView_closeVideoButtonDidPress_);
  ASSERT_EQ(closes.size(), 1);
  EXPECT_TRUE(closes[0].contains("itemID=257")) << closes[0].toStdString();
  EXPECT_TRUE(closes[0].contains("userID=7")) << closes[0].toStdString();
  // The single click comes first, while the list holds no full-screen post, so the one post
  // counted later must come from the double click.
  const platform::Event once = click(1);
  a->mouseDown(&once);
  drain();
  EXPECT_TRUE(posts(QVVideoNotif::videoItemView_fullScreenButtonDidPress_).isEmpty());
  const platform::Event twice = click(2);
  a->mouseDown(&twice);
  drain();
  const QStringList fulls = posts(QVVideoNotif::videoItemView_fullScreenButtonDidPress_);
  ASSERT_EQ(fulls.size(), 1);
  EXPECT_TRUE(fulls[0].contains("itemID=258")) << fulls[0].toStdString();
  EXPECT_TRUE(fulls[0].contains("userID=7"));
}

TEST_F(HoverInput, EscapePostsOnlyWhileTheMultimediaAreaIsFullScreen) {
  platform::Event escape;
  escape.type = platform::EventType::KeyDown;
  escape.keyCode = 53;
  // State 1 comes last because posts() counts everything since the set-up: placed earlier, its one
  // post would still be there when the next state expects 0.
  for (const int64_t state : {int64_t(0), int64_t(2), int64_t(1)}) {
    meetingView.fullScreen = state;
    a->keyDown(&escape);
    drain();
    EXPECT_EQ(posts(QVVideoNotif::meetingView_exitFullScreenButtonDidPress).size(), state == 1 ? 1 : 0) << state;
  }
}

}  // namespace
}  // namespace tiles_test
