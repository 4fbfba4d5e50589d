// The tiles under a real pointer, with openbox and xdotool, on the fake clock: the hover buttons
// fade in for the organiser and for a participant, moving from tile A to tile B, a double click
// posting "itemID" "258", Escape typed while the multimedia area is full screen, and hiding and
// showing a tile under the resting pointer.
#include <gtest/gtest.h>

#include "app/platform/appkit/window.h"
#include "app/videotiles/qv_video_item_view.h"
#include "app/videotiles/tests/video_tiles_fixture.h"
#include "app/videotiles/video_tiles_notifications.h"
#include "app/viewkit/views/state_button.h"
#include "tests/support/qt/window_manager.h"

namespace tiles_test {
namespace {

using platform::Rect;

// The same two users' tiles, but enter, exit, click and key events come through the X server and
// arrive at no fixed moment. The tests therefore wait for a state instead of advancing by a fixed
// time.
class HoverXvfb : public TilesTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wm.isReady()) << "openbox is needed (scripts/packages.txt)";
    TilesTest::SetUp();
    person(7, QStringLiteral("张三"));
    person(8, QStringLiteral("李四"));
    window.reset(platform::make<platform::Window>(Rect(100, 100, 700, 300)));
    a = platform::make<QVVideoItemView>(Rect(10, 10, 320, 240), window->contentView());
    b = platform::make<QVVideoItemView>(Rect(370, 10, 320, 240), window->contentView());
    a->resetUserID(7);
    b->resetUserID(8);
    window->makeKeyAndOrderFront();
    // Typed keys go to the active window, so no test may begin before this one is active.
    ASSERT_TRUE(waitFor([this] { return window->isVisible() && window->isActiveWindow(); }));
    // The pointer keeps its place from one test to the next, and could otherwise rest on a tile
    // from the start.
    ASSERT_TRUE(moveTo(nullptr));
    // Cleared last, because the wait above processes events that may post.
    notifications.lines.clear();
  }
  void TearDown() override {
    window.reset();
    TilesTest::TearDown();
  }
  // Real time for the X server, the fake clock for the fades.
  bool waitFor(const std::function<bool()>& done) {
    // Each turn handles Qt events for up to 10 ms and then moves the fake clock by 16. Fades
    // therefore progress only inside a wait, and a test that merely slept would never see one end.
    return corvane_test::spinUntil(corvane_test::kSpinDeadline, done, [this] {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      advance(16, 16);
    });
  }
  // Over the tile's centre, or into the window's corner for nullptr.
  bool moveTo(QVVideoItemView* tile) {
    // The corner point (2, 2) misses both tiles, which start at (10, 10). The result tells only
    // whether xdotool ran well; the tile may hear of the move later, so callers follow up with
    // waitFor.
    const QPoint p = tile != nullptr ? tile->mapToGlobal(tile->rect().center())
                                     : window->contentView()->mapToGlobal(QPoint(2, 2));
    return peltrix_test::xdotool({"mousemove", QString::number(p.x()), QString::number(p.y())});
  }
  static QString shown(QVVideoItemView* tile) {
    QStringList out;
    // Exactly 1.0, so waiting for "full" waits for the end of the fade in, whereas an empty result
    // is reached as soon as a fade out has begun.
    if (!tile->fullScreenButton()->isHidden() && tile->fullScreenButton()->alphaValue() == 1.0) out << "full";
    if (!tile->closeVideoButton()->isHidden() && tile->closeVideoButton()->alphaValue() == 1.0) out << "close";
    return out.join(' ');
  }

  // Declared before the window, so it is destroyed after it.
  peltrix_test::WindowManager wm;
  std::unique_ptr<platform::Window> window;
  QVVideoItemView* a = nullptr;
  QVVideoItemView* b = nullptr;
};

TEST_F(HoverXvfb, ButtonsFadeInForTheOrganiserAndAParticipantAndFollowThePointer) {
  for (const int64_t myRole : {int64_t(8), int64_t(1)}) {
    person(kMe, QStringLiteral("我"), myRole);
    const QString expected = myRole == 1 ? QStringLiteral("full close") : QStringLiteral("full");
    ASSERT_TRUE(moveTo(a));
    EXPECT_TRUE(waitFor([&] { return shown(a) == expected; })) << shown(a).toStdString();
    // Saves a picture only when the variable names a folder, and only after the wait, so that both
    // of the organiser's buttons are in it.
    if (const QByteArray shots = qgetenv("PELTRIX_TILES_SHOTS"); !shots.isEmpty() && myRole == 1)
      window->contentView()->grab().save(shots + "/organiser_hover_buttons.png");
    // Straight from A to B, without a stop in the corner.
    ASSERT_TRUE(moveTo(b));
    EXPECT_TRUE(waitFor([&] { return shown(a).isEmpty() && shown(b) == expected; })) << shown(a).toStdString();
    ASSERT_TRUE(moveTo(nullptr));
    EXPECT_TRUE(waitFor([&] { return shown(b).isEmpty(); }));
  }
}

TEST_F(HoverXvfb, ADoubleClickPostsTheFullScreenRequest) {
  ASSERT_TRUE(moveTo(a));
  // Two presses of button 1, 80 ms apart, close enough for Qt to join them into a double click.
  ASSERT_TRUE(peltrix_test::xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
  const QString name = QString::fromLatin1(QVVideoNotif::videoItemView_fullScreenButtonDidPress_);
  // Must end the test on failure, since the lines below read the first entry.
  ASSERT_TRUE(waitFor([&] { return !notifications.of(name).isEmpty(); }));
  EXPECT_TRUE(notifications.of(name)[0].contains("itemID=258")) << notifications.of(name)[0].toStdString();
  EXPECT_TRUE(notifications.of(name)[0].contains("userID=7"));
}

TEST_F(HoverXvfb, EscapeInTheMultimediaFullScreenPostsFromTheTile) {
  meetingView.fullScreen = 1;
  // Keys go to the first responder, not to the tile under the pointer, which still rests in the
  // corner here.
  window->makeFirstResponder(a);
  ASSERT_TRUE(peltrix_test::xdotool({"key", "Escape"}));
  const QString name = QString::fromLatin1(QVVideoNotif::meetingView_exitFullScreenButtonDidPress);
  EXPECT_TRUE(waitFor([&] { return !notifications.of(name).isEmpty(); }));
}

TEST_F(HoverXvfb, HidingAndShowingATileUnderTheRestingPointer) {
  ASSERT_TRUE(moveTo(a));
  ASSERT_TRUE(waitFor([&] { return shown(a) == QStringLiteral("full"); }));
  a->setHidden(true);
  // Without this wait the final check could pass on buttons that had never gone away.
  ASSERT_TRUE(waitFor([&] { return a->fullScreenButton()->isHidden(); }));
  // The pointer has not moved since the start, so the button must come back without any new
  // movement.
  a->setHidden(false);
  EXPECT_TRUE(waitFor([&] { return shown(a) == QStringLiteral("full"); }));
}

}  // namespace
}  // namespace tiles_test
