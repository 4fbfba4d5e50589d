/*
 * Runs a blinking overlay view on a fake clock and checks its light state, timer, tick count,
 * alpha and outline. startAnimation lights the frame at once; after that each timer tick queues a
 * step on the event loop, and it is the step that counts and switches the light. Time therefore
 * has to move through the clock and the event queue together, which advance does. The view starts
 * in fade mode, so the tests of the plain on-and-off light turn that mode off first.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/platform/appkit/animation_context.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/fake_platform_clock.h"

namespace {

using platform::Rect;
using views_fixtures::ShownWindow;

// Milliseconds per tick at the interval the view is created with; a test that calls
// setTimeInterval can't count in this unit.
constexpr double kTick = 1000.0 / 3.0;

// Moves the fake clock in small steps so that every tick and its queued step run in order.
void advance(peltrix_test::FakePlatformClock& clock, double ms) {
  // One large jump could fire several ticks before the first queued step ran. The last step is the
  // remainder: 333.3 ms is 66 steps of 5 and one of about 3.3.
  for (double done = 0; done < ms; done += 5) {
    clock.advanceMs(std::min(5.0, ms - done));
    peltrix_test::drainEvents();
  }
}

// Members are built in this order and destroyed in reverse, so the fake clock is in place before
// the window and the view exist and outlasts the window.
struct Blink : ::testing::Test {
  peltrix_test::FakePlatformClock clock;
  ShownWindow shown;
  MyFlashLightView* view = platform::make<MyFlashLightView>(Rect(0, 0, 40, 10), shown.content());
};

TEST_F(Blink, CreatedHiddenHalfTransparentAndPassingTheMouseOn) {
  EXPECT_TRUE(view->isHidden());
  EXPECT_EQ(view->alphaValue(), 0.5);
  EXPECT_TRUE(view->isFadeOutMode());
  EXPECT_TRUE(view->wantsLayer());
  EXPECT_FALSE(view->isMouseEnabled());
  EXPECT_EQ(view->lightMaxCount(), 9);
  EXPECT_EQ(view->strokeLightWidth(), 3.0);
  EXPECT_EQ(view->lightTestTimer(), nullptr);
}

TEST_F(Blink, TenTicksAThirdOfASecondApartGiveFiveLitPhasesAndEndDark) {
  view->setIsFadeOutMode(false);
  view->startAnimation();
  EXPECT_TRUE(view->isLightState());
  ASSERT_NE(view->lightTestTimer(), nullptr);
  // Index 0 is the state before any tick, so index n is the state after tick n.
  std::vector<bool> phases{view->isLightState()};
  for (int tick = 1; tick <= 10; ++tick) {
    advance(clock, kTick);
    phases.push_back(view->isLightState());
  }
  // Odd ticks turn the light off and even ones on. Tick 10 would light it again, but the count,
  // now 10, has passed the maximum of 9, so the run ends dark.
  const std::vector<bool> expected{true, false, true, false, true, false, true, false, true, false, false};
  EXPECT_EQ(phases, expected);
  EXPECT_EQ(std::count(phases.begin(), phases.end(), true), 5);
  EXPECT_EQ(view->lightTestTimer(), nullptr);
  EXPECT_EQ(view->lightTestRunLoop(), nullptr);
  EXPECT_EQ(view->lightTestTimerCount(), 10);
  // Six more tick lengths show that the ended run doesn't start again.
  advance(clock, 2000);
  EXPECT_FALSE(view->isLightState());
}

TEST_F(Blink, ZeroMaxCountRestartAndStopWhileIdle) {
  view->setIsFadeOutMode(false);
  // With a maximum of 0 the first tick already takes the count past it, so the run ends after one
  // lit phase.
  view->setLightMaxCount(0);
  view->startAnimation();
  advance(clock, kTick + 10);
  EXPECT_FALSE(view->isLightState());
  EXPECT_EQ(view->lightTestTimer(), nullptr);

  view->setLightMaxCount(9);
  view->startAnimation();
  advance(clock, 2 * kTick + 10);  // two ticks: on again
  EXPECT_EQ(view->lightTestTimerCount(), 2);
  // Held here because the view's accessor returns the new run's timer after the restart.
  const auto old_timer = view->lightTestTimer();
  view->startAnimation();  // the count starts again, the old timer is gone
  EXPECT_FALSE(old_timer->isValid());
  EXPECT_EQ(view->lightTestTimerCount(), 0);
  EXPECT_TRUE(view->isLightState());
  advance(clock, kTick + 10);
  EXPECT_EQ(view->lightTestTimerCount(), 1);
  view->stopAnimation();
  EXPECT_FALSE(view->isLightState());
  view->stopAnimation();  // idle: nothing
  EXPECT_FALSE(view->isLightState());
  EXPECT_EQ(view->lightTestTimer(), nullptr);
}

TEST_F(Blink, AStepQueuedBeforeAStopDoesNotLightTheFrameAgain) {
  view->setIsFadeOutMode(false);
  view->startAnimation();
  advance(clock, kTick - 5);
  // The tick fires, its step waits in the queue; the run is stopped before the step runs.
  clock.advanceMs(10);
  view->lightTestTimer()->fire();
  view->stopAnimation();
  // The stale step runs only now, after the stop, and must see that its run is over.
  peltrix_test::drainEvents();
  EXPECT_FALSE(view->isLightState());
  EXPECT_EQ(view->lightTestTimerCount(), 0);
  // And one queued before a restart does not count in the new run.
  view->startAnimation();
  view->lightTestTimer()->fire();
  view->startAnimation();
  // If the old step were accepted here, it would raise the new run's count to 1 and turn the light
  // off.
  peltrix_test::drainEvents();
  EXPECT_EQ(view->lightTestTimerCount(), 0);
  EXPECT_TRUE(view->isLightState());
  view->stopAnimation();
}

TEST_F(Blink, FadeModeShowsAndHidesTheOverlayThroughItsAlpha) {
  view->setTimeInterval(1.0);
  // High enough that the count can't end the run during this test.
  view->setLightMaxCount(100);
  view->startAnimation();
  EXPECT_EQ(view->alphaValue(), 1.0);  // the target, at once
  EXPECT_TRUE(view->isHidden());       // until the fade-in ends
  advance(clock, 500);
  EXPECT_TRUE(view->isHidden());
  ASSERT_TRUE(view->presentationAlpha().has_value());
  // Halfway through a one-second fade from 0.5 to 1.0 the shown alpha is near 0.75, while
  // alphaValue already holds the target.
  EXPECT_NEAR(*view->presentationAlpha(), 0.75, 0.05);
  advance(clock, 1000);  // the fade-in has ended; the first tick started a fade-out
  EXPECT_FALSE(view->isHidden());
  EXPECT_EQ(view->alphaValue(), 0.5);
  // Stopping doesn't hide the view at once; the 1100 ms that follow outlast a one-second fade.
  view->stopAnimation();
  advance(clock, 1100);
  EXPECT_TRUE(view->isHidden());
  EXPECT_EQ(view->alphaValue(), 0.5);
  EXPECT_EQ(platform::AnimationContext::pendingGroupCount(), 0);
}

TEST_F(Blink, OutsideFadeModeAnUnlitFrameDrawsNothing) {
  view->setIsFadeOutMode(false);
  // Created hidden at alpha 0.5, the view is made visible and opaque so that the exact red below
  // depends on the light alone.
  view->setHidden(false);
  view->setAlphaValue(1);
  view->setXRadius(4);
  view->setYRadius(4);
  view->setStrokeLight(platform::Color::colorWithDeviceRed(1, 0, 0, 1));
  // Column 20 of the top row lies on the outline, well clear of the corners with radius 4.
  EXPECT_EQ(qAlpha(views_fixtures::render(view).pixel(20, 0)), 0);
  view->startAnimation();
  EXPECT_EQ(views_fixtures::render(view).pixel(20, 0), qRgba(255, 0, 0, 255));
  view->setIsFadeOutMode(true);
  view->stopAnimation();
  EXPECT_EQ(views_fixtures::render(view).pixel(20, 0), qRgba(255, 0, 0, 255));  // fade mode draws always
}

// The centres are inset by the x and y radii, and the arc radius follows the x radius. In the
// first case both radii of 8 are limited to 5, half the height of 10, so the centres on each side
// coincide. In the second, 6 and 2 put the first centre at (94, 48) with radius 6.
TEST_F(Blink, FramePathsFollowTheRadiiAndInsets) {
  struct Case {
    Rect frame;
    double xr, yr;
    std::vector<platform::Point> centres;
    double radius;
  } cases[] = {
      {Rect(0, 0, 40, 10), 8, 8, {{35, 5}, {5, 5}, {5, 5}, {35, 5}}, 5},
      {Rect(0, 0, 100, 50), 6, 2, {{94, 48}, {6, 48}, {6, 2}, {94, 2}}, 6},
  };
  for (const Case& c : cases) {
    view->setFrame(c.frame);
    view->setBounds(Rect(0, 0, c.frame.size.width, c.frame.size.height));
    view->setXRadius(c.xr);
    view->setYRadius(c.yr);
    const views_fixtures::Arcs arcs = views_fixtures::arcsOf(view->framePath());
    ASSERT_EQ(arcs.centres.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(arcs.centres[i].x, c.centres[i].x, 1e-9) << i;
      EXPECT_NEAR(arcs.centres[i].y, c.centres[i].y, 1e-9) << i;
      EXPECT_NEAR(arcs.radii[i], c.radius, 1e-9) << i;
    }
  }
  // One point high: the rounded rectangle, its radii clamped to the sides.
  view->setFrame(Rect(0, 0, 40, 1));
  view->setBounds(Rect(0, 0, 40, 1));
  view->setXRadius(4);
  view->setYRadius(1);
  platform::Point points[3];
  // The array has room for three points because a curve element writes that many. The path starts
  // 4 in from the left, as an x radius of 4 fits within half the width of 40.
  view->framePath().elementAtIndex(0, points);
  EXPECT_EQ(points[0], (platform::Point{4, 0}));
}

TEST_F(Blink, ADestroyedOverlayEndsItsRun) {
  view->startAnimation();
  // This reference keeps the timer object alive past the view, so its validity can still be
  // checked.
  const auto timer = view->lightTestTimer();
  view->lightTestTimer()->fire();  // a step waits in the queue
  delete view;
  EXPECT_FALSE(timer->isValid());
  advance(clock, 1000);  // the queued step and the fades find nothing
}

}  // namespace
