/*
 * Checks animation groups, cursor rectangles, synthetic events and image placement against exact
 * numbers. The animation tests put a fake platform clock in place before starting a group, then
 * step it and drain the event queue, so a fade of a second needs no real waiting. They compare the
 * model value, which jumps to its target, with the presentation value, which moves there over
 * time. The remaining tests call the view, event or image directly and read the result back.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>

#include "app/platform/appkit/animation_context.h"
#include "app/platform/appkit/application.h"
#include "app/platform/appkit/image_view.h"
#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"

namespace {

using platform::AnimationContext;
using platform::Rect;
using platform::View;

// Moves the fake clock in steps, letting the run loop fire what is due after each.
void advance(peltrix_test::FakePlatformClock& clock, double ms) {
  // The last step is cut to what remains, so 25 ms advances by 10, 10 and 5 and never overshoots.
  for (double done = 0; done < ms; done += 10) {
    clock.advanceMs(std::min(10.0, ms - done));
    peltrix_test::drainEvents();
  }
}

// Alpha and frame change in one group, so a single completion has to wait for both of them.
TEST(Animation, GettersAnswerTheTargetAtOnceWhileTheDrawnValueMovesAndTheCompletionRunsOnceAtTheEnd) {
  peltrix_test::FakePlatformClock clock;
  std::unique_ptr<View> parent(platform::make<View>(Rect(0, 0, 400, 300)));
  View* view = platform::make<View>(Rect(0, 0, 100, 50), parent.get());
  view->setAlphaValue(0.5);
  int completions = 0;
  AnimationContext::runAnimationGroup(
      1.0,
      [&] {
        platform::animator(view).setAlphaValue(1.0);
        platform::animator(view).setFrame(Rect(100, 0, 200, 50));
      },
      [&] { ++completions; });
  EXPECT_DOUBLE_EQ(view->alphaValue(), 1.0);
  EXPECT_EQ(view->frame(), Rect(100, 0, 200, 50));
  EXPECT_DOUBLE_EQ(platform::animator(view).alphaValue(), 1.0);
  // The presentation value holds a value only while an animation runs; at the start it is still
  // the old 0.5, and the widget keeps its old width of 100.
  ASSERT_TRUE(view->presentationAlpha().has_value());
  EXPECT_DOUBLE_EQ(*view->presentationAlpha(), 0.5);
  EXPECT_EQ(view->geometry().width(), 100);

  // Halfway through the 1.0 s group: alpha 0.5 + 0.5 * 0.5 = 0.75, x 0 to 100 gives 50, and width
  // 100 to 200 gives 150. The tolerances absorb the timing of the animation steps.
  advance(clock, 500);
  ASSERT_TRUE(view->presentationAlpha().has_value());
  EXPECT_NEAR(*view->presentationAlpha(), 0.75, 0.02);
  EXPECT_NEAR(view->geometry().x(), 50, 2);
  EXPECT_NEAR(view->geometry().width(), 150, 2);
  EXPECT_EQ(completions, 0);

  // Now 1100 ms in, past the end of the group, so the presentation values are gone.
  advance(clock, 600);
  EXPECT_FALSE(view->presentationAlpha().has_value());
  EXPECT_FALSE(view->presentationFrame().has_value());
  // The frame counts y from the bottom of the parent while the widget geometry counts from the
  // top: 300 - 0 - 50 = 250.
  EXPECT_EQ(view->geometry(), QRect(100, 250, 200, 50));
  EXPECT_EQ(completions, 1);
  // A further second shows that the completion does not repeat.
  advance(clock, 1000);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(AnimationContext::runningAnimationCount(), 0);
  EXPECT_EQ(AnimationContext::pendingGroupCount(), 0);
}

TEST(Animation, ZeroDurationEmptyGroupsAndDestroyedViews) {
  peltrix_test::FakePlatformClock clock;
  auto view = std::unique_ptr<View>(platform::make<View>(Rect(0, 0, 10, 10)));
  int completions = 0;
  AnimationContext::runAnimationGroup(0.0, [&] { platform::animator(view.get()).setAlphaValue(0.2); },
                                      [&] { ++completions; });
  EXPECT_FALSE(view->presentationAlpha().has_value());
  EXPECT_EQ(completions, 0);  // on the next turn, never inside the call
  peltrix_test::drainEvents();
  EXPECT_EQ(completions, 1);

  // An empty group still completes after its duration; nothing moves.
  AnimationContext::runAnimationGroup(0.3, nullptr, [&] { ++completions; });
  // 200 ms is short of the 300 ms duration; the next 200 ms pass it.
  advance(clock, 200);
  EXPECT_EQ(completions, 1);
  advance(clock, 200);
  EXPECT_EQ(completions, 2);

  // A view destroyed while it fades drops out; the group still completes.
  AnimationContext::runAnimationGroup(0.5, [&] { platform::animator(view.get()).setAlphaValue(1.0); },
                                      [&] { ++completions; });
  // The group body has already run inside the call, so its use of the view is over; only the
  // running fade still concerns the view when it is destroyed.
  view.reset();
  advance(clock, 600);
  EXPECT_EQ(completions, 3);
  EXPECT_EQ(AnimationContext::runningAnimationCount(), 0);
}

// Covers only the left half of a view 100 wide and counts how often the rectangles are asked for.
class CursorView : public View {
  Q_OBJECT
 public:
  int resets = 0;
  void resetCursorRects() override {
    ++resets;
    addCursorRect(Rect(0, 0, 50, 100), QCursor(Qt::SizeHorCursor));
  }
};

TEST(CursorRects, ThePointerOverARectangleShowsItsCursorAndAGeometryChangeRebuildsThem) {
  std::unique_ptr<CursorView> view(platform::make<CursorView>(Rect(0, 0, 100, 100)));
  view->updateCursorForPoint({10, 10});
  EXPECT_EQ(view->resets, 1);
  EXPECT_EQ(view->cursor().shape(), Qt::SizeHorCursor);
  // Outside the rectangle the arrow returns, and the count stays at 1 because a pointer move alone
  // reuses the rectangles already built.
  view->updateCursorForPoint({70, 10});
  EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(view->resets, 1);
  view->setFrame(Rect(0, 0, 120, 100));
  view->updateCursorForPoint({10, 10});
  EXPECT_EQ(view->resets, 2);
  // One rectangle, not two: the old set is dropped before the rebuild adds its own.
  EXPECT_EQ(view->cursorRects().size(), 1u);
}

TEST(SyntheticEvents, MadeWithThePlatformTypeAndCurrentWhileTheirScopeLives) {
  const platform::Event e = platform::Event::mouseEventWithType(
      platform::EventType::RightMouseDown, {3, 4}, platform::kShiftKeyMask, 12.5, nullptr, 7, 2, 1.0);
  EXPECT_EQ(e.type, platform::EventType::RightMouseDown);
  // No button is passed in; the number 1 follows from the right-button event type.
  EXPECT_EQ(e.buttonNumber, 1);
  EXPECT_EQ(e.clickCount, 2);
  EXPECT_EQ(e.eventNumber, 7);
  auto* app = platform::Application::shared();
  EXPECT_EQ(app->currentEvent(), nullptr);
  {
    // The scope takes the address of the event, so the event has to outlive it.
    platform::Application::CurrentEventScope scope(&e);
    ASSERT_NE(app->currentEvent(), nullptr);
    EXPECT_TRUE(app->currentEvent()->modifierFlags & platform::kShiftKeyMask);
  }
  EXPECT_EQ(app->currentEvent(), nullptr);
}

// The image is 200 by 50 in a view of 100 by 100. Scaling down uses the factor 0.5, giving 100 by
// 25 at y (100 - 25) / 2 = 37.5; without scaling, x is (100 - 200) / 2 = -50, so the image
// overhangs both sides.
TEST(ImageView, ScalingRulesPlaceTheImageCentred) {
  std::unique_ptr<platform::ImageView> view(platform::make<platform::ImageView>(Rect(0, 0, 100, 100)));
  QImage pixels(200, 50, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(Qt::red);
  view->setImage(platform::Image::imageWithCGImage(pixels, QSizeF(200, 50)));
  struct Case {
    unsigned scaling;
    Rect expected;
  } cases[] = {
      {platform::kImageScaleProportionallyDown, Rect(0, 37.5, 100, 25)},
      {platform::kImageScaleAxesIndependently, Rect(0, 0, 100, 100)},
      {platform::kImageScaleNone, Rect(-50, 25, 200, 50)},
      {platform::kImageScaleProportionallyUpOrDown, Rect(0, 37.5, 100, 25)},
  };
  for (const Case& c : cases) {
    view->setImageScaling(c.scaling);
    EXPECT_EQ(view->imageRect(), c.expected) << c.scaling;
  }
  view->setImage(platform::Image::imageWithCGImage(pixels.scaled(20, 10), QSizeF(20, 10)));
  view->setImageScaling(platform::kImageScaleProportionallyDown);
  EXPECT_EQ(view->imageRect(), Rect(40, 45, 20, 10));  // never enlarged
  // The smaller of 100 / 20 and 100 / 10 wins, so the factor is 5 and the image becomes 100 by 50.
  view->setImageScaling(platform::kImageScaleProportionallyUpOrDown);
  EXPECT_EQ(view->imageRect(), Rect(0, 25, 100, 50));
}

}  // namespace

#include "animation_test.moc"
