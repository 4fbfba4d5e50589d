// The view kit's split view: limits and units, the proportion bookkeeping and its layout pass,
// divider drags and drawing, and collapsing the collapsible subview by toggle, double click and
// drag, on the fake clock.
#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtTest/QTest>

#include "app/platform/appkit/application.h"
#include "app/platform/foundation/run_loop.h"
#include "app/viewkit/views/qv_split_view.h"
#include "app/viewkit/views/tests/view_fixtures.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/qt_printers.h"

namespace {

using platform::Rect;
using platform::Size;
using platform::View;

// A key window holding a vertical split view and its subviews. Only the window is owned here;
// split and views are plain pointers into its view tree, so a test that deletes split must not use
// views afterwards.
struct Split {
  std::unique_ptr<platform::Window> window;
  QVSplitView* split = nullptr;
  std::vector<View*> views;
  // Subviews side by side with these widths; the stretching ones are marked.
  Split(std::vector<double> widths, std::vector<bool> stretch, double total = 0) {
    // A total of 0 asks for an exact fit with 1 point per thin divider: {100, 100} gives 201.
    // Another total leaves the subviews too wide or too narrow until the first layout pass.
    if (total == 0) {
      for (double w : widths) total += w;
      total += double(widths.size() - 1);
    }
    window = view_test::keyWindow(Rect(0, 0, total, 100));
    split = platform::make<QVSplitView>(Rect(0, 0, total, 100), window->contentView());
    split->setVertical(true);
    split->setDividerStyle(platform::kSplitViewDividerStyleThin);
    double x = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
      View* v = platform::make<View>(Rect(x, 0, widths[i], 100), split);
      if (stretch[i]) v->setAutoresizingMask(platform::kViewWidthSizable);
      views.push_back(v);
      x += widths[i] + 1;
    }
  }
  std::vector<double> widths() const {
    std::vector<double> w;
    for (View* v : views) w.push_back(v->frame().size.width);
    return w;
  }
  std::vector<double> xs() const {
    std::vector<double> x;
    for (View* v : views) x.push_back(v->frame().origin.x);
    return x;
  }
  void drag(int from_x, int to_x) {
    QTest::mousePress(split, Qt::LeftButton, {}, QPoint(from_x, 50));
    // The move is built by hand so that it reports the left button as held, which makes it a drag.
    // It names no button of its own, because a move does not change one, and it is handled before
    // sendEvent returns.
    QMouseEvent move(QEvent::MouseMove, QPointF(to_x, 50), split->mapToGlobal(QPointF(to_x, 50)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(split, &move);
    QTest::mouseRelease(split, Qt::LeftButton, {}, QPoint(to_x, 50));
  }
};

TEST(QVSplitViewLayout, ProportionsWithTheRemainderEitherWay) {
  // The widths fill 300 without room for the two dividers, so the layout has to take 2 points
  // away. The fixed 100 stays, leaving 198 for shares of 0.25 and 0.75: roundf(49.5) = 50, then
  // 198 − 50 = 148.
  Split last_big({50, 100, 150}, {true, false, true}, 300);
  last_big.split->resizeAndAdjustSubviews();
  EXPECT_EQ(last_big.widths(), (std::vector<double>{50, 100, 148}));  // 0.75 reached last takes the rest
  EXPECT_EQ(last_big.xs(), (std::vector<double>{0, 51, 152}));
  // The same shares in the other order: 0.75 × 198 = 148.5 rounds to 149, and the last subview
  // gets 49.
  Split first_big({150, 100, 50}, {true, false, true}, 300);
  first_big.split->resizeAndAdjustSubviews();
  EXPECT_EQ(first_big.widths(), (std::vector<double>{149, 100, 49}));  // roundf(148.5)
}

TEST(QVSplitViewLayout, LimitsInPointsAndPercent) {
  Split s({100, 100}, {true, true});
  s.split->setMinValues(120, 0);
  s.split->resizeAndAdjustSubviews();
  // An even split of the 200 points would be 100 each; the minimum lifts the first to 120 and the
  // second gives up the difference.
  EXPECT_EQ(s.widths(), (std::vector<double>{120, 80}));
  // With no maximum set, the answer is the largest float, and with no minimum set it is 0.
  EXPECT_EQ(s.split->subviewMaximumSize(1), double(3.4028234663852886e38f));
  EXPECT_EQ(s.split->subviewMinimumSize(1), 0);

  Split p({200, 200}, {true, true});
  p.split->setMinUnits(1.9, 0);  // truncated to 1: per cent
  p.split->setMinValues(25, 0);
  EXPECT_EQ(p.split->subviewMinimumSize(0), 100);  // roundf(0.25 × 400)
  EXPECT_EQ(p.split->minUnits().at(0), 1);
  // Preferences follow a change of a subview's stretching.
  p.split->resizeAndAdjustSubviews();
  ASSERT_TRUE(p.split->stateForLastPreferredCalculations().has_value());
  EXPECT_TRUE(p.split->validatePreferredProportionsAndSizes());
  // The stored preferences were worked out for two stretching subviews, so they stop being valid
  // as soon as one no longer stretches.
  p.views[1]->setAutoresizingMask(0);
  EXPECT_FALSE(p.split->validatePreferredProportionsAndSizes());
}

TEST(QVSplitViewLayout, DividerDragsAnswerTheLimitsAndClearThePreferences) {
  Split s({100, 100}, {true, true});
  s.split->setMinValues(60, 0);
  s.split->setMinValues(30, 1);
  // The first subview starts at 0, so its minimum of 60 is also the lowest divider position.
  EXPECT_EQ(*s.split->splitViewConstrainMinCoordinate(s.split, 0, 0), 60);
  EXPECT_EQ(*s.split->splitViewConstrainMaxCoordinate(s.split, 200, 0), 170);  // 201 − 30 − 1
  s.split->resizeAndAdjustSubviews();
  // Position 20 would leave the first subview only 20 wide; the drag stops at its minimum of 60
  // and the other takes 140.
  s.drag(100, 20);
  EXPECT_EQ(s.widths(), (std::vector<double>{60, 140}));
  // Accepts missing preferences as well as recalculated ones; what must not survive the drag is
  // the old even share. The has_value test comes first because the optional may be empty.
  EXPECT_FALSE(s.split->resizableSubviewPreferredProportion().has_value() &&
               s.split->resizableSubviewPreferredProportion()->at(0) == 0.5f);
  s.split->setFrameSize(Size{402, 100});  // the drag's 0.3 share is kept
  // 60 of 200 is 0.3. The new width leaves 401 points beside the divider: 0.3 × 401 = 120.3 rounds
  // to 120, and 281 remain.
  EXPECT_EQ(s.widths(), (std::vector<double>{120, 281}));
}

TEST(QVSplitViewLayout, DividerDrawingAndThickness) {
  // The first subview covers x 0 to 49, so the 1-point divider is the pixel column at 50 that is
  // sampled below.
  Split s({50, 49}, {true, true});
  s.split->setColor(platform::Color::colorWithDeviceRed(1, 0, 0, 1));
  const QImage plain = view_test::render(s.split);
  EXPECT_NE(plain.pixel(50, 50), qRgb(255, 0, 0));
  s.split->setColorIsEnabled(true);
  EXPECT_EQ(view_test::render(s.split).pixel(50, 50), qRgb(255, 0, 0));
  EXPECT_TRUE(s.split->checkboxIsEnabled());
  s.split->setDividerStyle(platform::kSplitViewDividerStylePaneSplitter);
  EXPECT_EQ(s.split->dividerThickness(), 24);
}

// Gives a definite refusal, not an empty optional, to show that its answer replaces the split
// view's own.
class Secondary : public platform::SplitViewDelegate {
 public:
  std::optional<bool> splitViewCanCollapseSubview(platform::SplitView*, View*) override { return false; }
};

TEST(QVSplitViewCollapse, SelectionMendAndQueries) {
  Split s({100, 100, 100}, {true, true, true});
  EXPECT_FALSE(s.split->hasCollapsibleSubview());
  EXPECT_EQ(s.split->collapsibleSubviewIndex(), -1);
  s.split->setCollapsiblePopupSelection(3);  // any value but 0: the last subview
  EXPECT_EQ(s.split->collapsiblePopupSelection(), 2);
  EXPECT_EQ(s.split->collapsibleSubview(), s.views[2]);
  // The last of three subviews collapses against the divider before it, index 1 of 0 and 1.
  EXPECT_EQ(s.split->collapsibleDividerIndex(), 1);  // thin divider
  EXPECT_EQ(*s.split->splitViewCanCollapseSubview(s.split, s.views[2]), true);
  EXPECT_EQ(*s.split->splitViewCanCollapseSubview(s.split, s.views[1]), false);
  s.split->setCollapsiblePopupSelection(0);
  EXPECT_EQ(s.split->collapsibleSubview(), s.views[0]);
  Secondary secondary;
  s.split->setSecondaryDelegate(&secondary);
  EXPECT_EQ(*s.split->splitViewCanCollapseSubview(s.split, s.views[0]), false);  // it decides alone
  // Returns the decision to the split view's own rules for the checks below. The delegate is also
  // destroyed before s, being declared after it, so the pointer should not outlive this block.
  s.split->setSecondaryDelegate(nullptr);
  EXPECT_EQ(*s.split->splitViewShouldHideDividerAtIndex(s.split, 0), true);
  EXPECT_TRUE(s.split->dividerCanCollapse());
}

// Two subviews of 400 and 200 in 601 points, the second collapsible, with time under the test's
// control. The clock member exists before the constructor body runs, so the layout there already
// happens on fake time.
struct Toggle : Split {
  peltrix_test::FakePlatformClock clock;
  Toggle() : Split({400, 200}, {true, true}) {
    split->setCollapsiblePopupSelection(1);  // the last subview
    split->resizeAndAdjustSubviews();
  }
  // Moves the fake time on and then handles the events waiting, so that steps now due have run
  // when it returns.
  void advance(double ms) {
    clock.advanceMs(ms);
    peltrix_test::drainEvents();
  }
};

TEST(QVSplitViewCollapse, ToggleHandsTheSpaceToThePartnerAndBack) {
  Toggle t;
  platform::Button* button = platform::make<platform::Button>(Rect(0, 0, 20, 20));
  // The button has no parent view, so the test owns it.
  std::unique_ptr<platform::Button> hold(button);
  t.split->toggleCollapse(button);
  EXPECT_EQ(t.split->toggleCollapseButton(), button);
  EXPECT_EQ(button->cell()->highlightsBy(), platform::kPushInCellMask);
  // The frames take their final sizes at once, and the partner gets the subview and the divider:
  // 400 + 200 + 1 = 601. Only the collapsed flag waits for the 200 ms to pass, which the steps of
  // 199 and 2 ms bracket.
  EXPECT_EQ(t.views[1]->frame().size, (Size{0, 100}));
  EXPECT_EQ(t.views[0]->frame().size.width, 601);
  EXPECT_EQ(t.split->uncollapsedSize(), 200);
  EXPECT_FALSE(t.split->collapsibleSubviewCollapsed());
  t.split->toggleCollapse(button);  // ignored while animating
  EXPECT_EQ(t.views[0]->frame().size.width, 601);
  t.advance(199);
  EXPECT_FALSE(t.split->collapsibleSubviewCollapsed());
  t.advance(2);
  EXPECT_TRUE(t.split->collapsibleSubviewCollapsed());
  EXPECT_FALSE(t.split->isAnimating());
  EXPECT_EQ(button->state(), 0);
  const double partner = t.views[0]->frame().size.width;
  t.split->toggleCollapse(nullptr);
  EXPECT_FALSE(t.split->collapsibleSubviewCollapsed());  // at once
  EXPECT_EQ(t.views[1]->frame().size.width, 200);
  // Opening takes back the 200 points of the subview and 1 for the divider.
  EXPECT_EQ(t.views[0]->frame().size.width, partner - 201);
  EXPECT_EQ(button->state(), 1);
  t.advance(201);
}

TEST(QVSplitViewCollapse, TheMaximumRuleOpensToHalfOfIt) {
  Toggle t;
  // With a maximum of 500 the remembered size is 500 / 2 = 250, whatever the current width of 200,
  // and the partner later gives up 250 + 1.
  t.split->setMaxValues(500, 1);
  t.split->toggleCollapse(nullptr);
  EXPECT_EQ(t.split->uncollapsedSize(), 250);
  t.advance(201);
  const double partner = t.views[0]->frame().size.width;
  t.split->toggleCollapse(nullptr);
  EXPECT_EQ(t.views[1]->frame().size.width, 250);
  EXPECT_EQ(t.views[0]->frame().size.width, partner - 251);
  t.advance(201);
}

TEST(QVSplitViewCollapse, ShiftMakesTheToggleTakeTwoSeconds) {
  Toggle t;
  platform::Event shift;
  shift.type = platform::EventType::LeftMouseUp;
  shift.modifierFlags = platform::kShiftKeyMask;
  {
    // Makes the shift event the current one for this block only. The duration is fixed when the
    // toggle starts, so the running animation keeps its two seconds after the scope ends, although
    // a new one would take 0.2.
    platform::Application::CurrentEventScope scope(&shift);
    EXPECT_EQ(t.split->animationDuration(), 2.0f);
    t.split->toggleCollapse(nullptr);
  }
  EXPECT_EQ(t.split->animationDuration(), 0.2f);
  t.advance(1000);
  EXPECT_FALSE(t.split->collapsibleSubviewCollapsed());
  EXPECT_TRUE(t.split->isAnimating());
  t.advance(1001);
  EXPECT_TRUE(t.split->collapsibleSubviewCollapsed());
  EXPECT_FALSE(t.split->isAnimating());
}

TEST(QVSplitViewCollapse, DoubleClickAndDraggingShutAndOpen) {
  Toggle t;
  // x 400 is the thin divider, just past the first subview's 400 points. The double click shuts
  // the subview without the clock moving.
  QTest::mouseDClick(t.split, Qt::LeftButton, {}, QPoint(400, 50));
  EXPECT_TRUE(t.split->collapsibleSubviewCollapsed());
  EXPECT_EQ(t.split->uncollapsedSize(), 200);

  // A thick divider stays visible beside the shut subview, so it can be dragged open again.
  Split d({400, 200}, {true, true});
  d.split->setDividerStyle(platform::kSplitViewDividerStyleThick);
  d.split->setCollapsiblePopupSelection(1);
  d.split->resizeAndAdjustSubviews();
  // 394 + 198 = 592 leaves 9 of the 601 points for the divider, which spans x 394 to 403; the
  // press at 398 lands on it.
  ASSERT_EQ(d.widths(), (std::vector<double>{394, 198}));
  d.drag(398, 700);  // to nothing
  EXPECT_TRUE(d.split->collapsibleSubviewCollapsed());
  // With the subview shut, the divider sits at the right end, x 592 to 601, so 596 takes hold of
  // it.
  d.drag(596, 400);
  EXPECT_FALSE(d.split->collapsibleSubviewCollapsed());
  EXPECT_GT(d.views[1]->frame().size.width, 0);
}

TEST(QVSplitViewCollapse, DestroyedDuringAToggleItsDelayedStepsDoNotRun) {
  Toggle t;
  t.split->toggleCollapse(nullptr);
  // Counted after the toggle has queued its steps, at least four of them, to compare with the
  // count after the deletion.
  const int pending = platform::RunLoop::main()->pendingCount();
  EXPECT_GE(pending, 4);
  delete t.split;
  // These pointers went stale with the split view that held the subviews.
  t.views.clear();
  // An upper bound, since deletion may also remove other pending work.
  EXPECT_LE(platform::RunLoop::main()->pendingCount(), pending - 4);
  // Goes past the 200 ms of the toggle, when a step left in the queue would run on the destroyed
  // view.
  t.advance(300);
}

}  // namespace
