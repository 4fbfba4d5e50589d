// The control stand-ins: buttons with their cell and the framework's tracking, the spinning
// progress indicator on the platform clock, the segment model and the split view's dividers.
#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QMenu>

#include <memory>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/button.h"
#include "app/platform/appkit/menu.h"
#include "app/platform/appkit/pop_up_button.h"
#include "app/platform/appkit/progress_indicator.h"
#include "app/platform/appkit/segmented_control.h"
#include "app/platform/appkit/split_view.h"
#include "app/platform/appkit/window.h"
#include "app/platform/drawing/cocoa_painter_scope.h"
#include "app/platform/foundation/run_loop.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/qt_printers.h"

namespace {

using platform::Button;
using platform::Event;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::View;
using platform::Window;

// Receives button actions and keeps each sender in order, so a test can check both how often an
// action fired and who sent it. The method is invokable because the button is given it by name, as
// a string.
class ActionTarget : public QObject {
  Q_OBJECT
 public:
  QList<QObject*> senders;
  Q_INVOKABLE void clicked(QObject* sender) { senders << sender; }
};

// The window is made key and ordered front before it is returned; the caller owns it, and views
// made with its content view as parent live inside it.
std::unique_ptr<Window> makeWindow(const Rect& r) {
  auto w = std::unique_ptr<Window>(platform::make<Window>(r));
  w->makeKeyAndOrderFront();
  return w;
}

// Walks one press through leaving the button and releasing outside, then a full click, then a
// click while disabled. The on/off type makes the state show whether a click was accepted.
TEST(PlatformButton, TrackingHighlightsWhileInsideAndActsOnAReleaseInside) {
  auto window = makeWindow(Rect(0, 0, 300, 200));
  Button* button = platform::make<Button>(Rect(10, 10, 100, 30), window->contentView());
  button->setButtonType(platform::kPushOnPushOffButton);
  ActionTarget target;
  button->setTarget(&target);
  button->setAction("clicked");

  QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 15));
  EXPECT_TRUE(button->isHighlighted());
  // Built by hand because a drag needs the left button in the held buttons while the button that
  // caused the event is none. x 150 lies outside the button's width of 100.
  QMouseEvent out(QEvent::MouseMove, QPointF(150, 15), button->mapToGlobal(QPointF(150, 15)), Qt::NoButton,
                  Qt::LeftButton, {});
  QCoreApplication::sendEvent(button, &out);
  EXPECT_FALSE(button->isHighlighted());  // dragged out
  QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(150, 15));
  // A release outside cancels the press: no action is sent and the state stays 0.
  EXPECT_TRUE(target.senders.isEmpty());
  EXPECT_EQ(button->state(), 0);

  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 15));
  EXPECT_EQ(target.senders, (QList<QObject*>{button}));
  EXPECT_EQ(button->state(), 1);
  EXPECT_FALSE(button->isHighlighted());

  button->setEnabled(false);
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, 15));
  // Still the one sender from the earlier click, so a disabled button sends nothing.
  EXPECT_EQ(target.senders.size(), 1);
}

// A momentary button stays at 0 and a radio button stays at 1, since a click cannot turn it off. A
// toggle alternates, and a switch with the mixed state allowed goes from 1 to -1 and from -1 to 0.
TEST(PlatformButton, NextStateFollowsTheButtonType) {
  struct Case {
    int type;
    bool mixed;
    qint64 from;
    qint64 to;
  };
  const Case cases[] = {
      {platform::kMomentaryPushInButton, false, 0, 0}, {platform::kToggleButton, false, 0, 1},
      {platform::kToggleButton, false, 1, 0},          {platform::kSwitchButton, true, 1, -1},
      {platform::kSwitchButton, true, -1, 0},          {platform::kRadioButton, false, 1, 1},
  };
  for (const Case& c : cases) {
    // A new cell for each case keeps type and state from leaking into the next.
    platform::ButtonCell cell;
    cell.setButtonType(c.type);
    cell.setAllowsMixedState(c.mixed);
    cell.setState(c.from);
    EXPECT_EQ(cell.nextState(), c.to) << "type " << c.type << " from " << c.from;
  }
}

TEST(PlatformButton, PerformClickSendActionAndKeyEquivalent) {
  std::unique_ptr<Button> button(platform::make<Button>(Rect(0, 0, 80, 24)));
  ActionTarget target;
  button->setButtonType(platform::kToggleButton);
  button->setAction("clicked");
  EXPECT_FALSE(button->sendAction("clicked", nullptr));  // nobody answers without a window
  // A target without a method of that name makes the call answer false.
  EXPECT_FALSE(button->sendAction("missing", &target));
  // Sending the action directly reaches the target but does not touch the state, which is why the
  // click below moves it from 0 to 1.
  EXPECT_TRUE(button->sendAction("clicked", &target));
  button->setTarget(&target);
  button->performClick();
  EXPECT_EQ(button->state(), 1);
  // One sender entry from the direct send and one from the click.
  EXPECT_EQ(target.senders.size(), 2);

  button->setKeyEquivalent(QStringLiteral("\r"));
  Event key;
  key.type = platform::EventType::KeyDown;
  key.characters = key.charactersIgnoringModifiers = QStringLiteral("\r");
  key.modifierFlags = platform::kShiftKeyMask;
  EXPECT_FALSE(button->performKeyEquivalent(&key));  // modifiers must match
  key.modifierFlags = 0;
  // A matching key equivalent acts like a click: a third action goes out and the toggle returns
  // from 1 to 0.
  EXPECT_TRUE(button->performKeyEquivalent(&key));
  EXPECT_EQ(target.senders.size(), 3);
  EXPECT_EQ(button->state(), 0);

  button->cell()->setHighlightsBy(platform::kPushInCellMask);
  button->cell()->setShowsStateBy(platform::kContentsCellMask);
  EXPECT_EQ(button->cell()->highlightsBy(), platform::kPushInCellMask);
  EXPECT_EQ(button->cell()->showsStateBy(), platform::kContentsCellMask);
}

TEST(PlatformButton, CheckBoxDrawsItsMarkOnlyWhenOn) {
  std::unique_ptr<Button> box(platform::make<Button>(Rect(0, 0, 100, 20)));
  box->setButtonType(platform::kSwitchButton);
  box->setTitle(QStringLiteral("Box"));
  // Draws the box into a fresh white image each time, so the two results differ only by the state.
  auto render = [&] {
    QImage image(100, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    platform::CocoaPainterScope scope(&painter, 20, false);
    box->drawRect(box->bounds());
    return image;
  };
  const QImage off = render();
  box->setState(1);
  const QImage on = render();
  // The mark sits in the 14-point box at x 2..16; the title starts after it.
  EXPECT_EQ(off.pixel(9, 10), qRgb(255, 255, 255));
  // x 9 is the middle of the span 2 to 16 and y 10 the middle of the height, so this pixel is
  // white when off and clearly darker when on.
  EXPECT_LT(qGray(on.pixel(9, 10)), 200);
  // Everything from x 20 rightwards must be identical, so the state changes the mark and leaves
  // the title alone.
  EXPECT_EQ(off.copy(20, 0, 80, 20), on.copy(20, 0, 80, 20));
}

// The fake clock has to exist before the spinner starts, so that the animation is timed by it.
TEST(PlatformProgressIndicator, SpinsOnThePlatformClockBetweenStartAndStop) {
  peltrix_test::FakePlatformClock clock;
  std::unique_ptr<platform::ProgressIndicator> spinner(platform::make<platform::ProgressIndicator>(Rect(0, 0, 20, 20)));
  spinner->setStyle(platform::kProgressIndicatorSpinningStyle);
  spinner->startAnimation();
  // If the second start added another timer, the phase would run ahead of the step count below.
  spinner->startAnimation();  // once
  EXPECT_TRUE(spinner->isAnimating());
  for (int step = 1; step <= 3; ++step) {
    // The spinner moves twelve times a second, about 83.3 ms a step; the extra 0.1 ms carries the
    // clock just past each due time, so every pass of the loop yields exactly one phase.
    clock.advanceMs(1000.0 / 12 + 0.1);
    peltrix_test::drainEvents();
    EXPECT_EQ(spinner->phase(), step);
  }
  spinner->stopAnimation();
  // A whole second would be twelve more steps if the timer were still running; the phase stays at
  // 3.
  clock.advanceMs(1000);
  peltrix_test::drainEvents();
  EXPECT_EQ(spinner->phase(), 3);
  EXPECT_FALSE(spinner->isAnimating());

  auto render = [&] {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    platform::CocoaPainterScope scope(&painter, 20, false);
    spinner->drawRect(spinner->bounds());
    return image;
  };
  spinner->setDisplayedWhenStopped(false);
  // The expected image is an untouched transparent one, so a stopped spinner that is not displayed
  // must paint no pixel at all.
  EXPECT_EQ(render(), [] { QImage i(20, 20, QImage::Format_ARGB32_Premultiplied); i.fill(Qt::transparent); return i; }());
  spinner->setDisplayedWhenStopped(true);
  EXPECT_NE(qAlpha(render().pixel(10, 3)), 0);  // the top spoke
}

TEST(PlatformSegmentedControl, SegmentModelKeepsOneSelectionAndIgnoresOutOfRange) {
  std::unique_ptr<platform::SegmentedControl> control(platform::make<platform::SegmentedControl>(Rect(0, 0, 90, 24)));
  control->setSegmentCount(3);
  // -1 stands for no selection, both here before anything is chosen and further down where it is
  // set to clear the selection.
  EXPECT_EQ(control->selectedSegment(), -1);
  control->setSelectedSegment(1);
  // Selecting segment 2 deselects segment 1, as only one selection is kept.
  control->setSelectedSegment(2);
  EXPECT_FALSE(control->isSelectedForSegment(1));
  EXPECT_EQ(control->selectedSegment(), 2);
  // The flag comes first and the segment second: this disables segment 0.
  control->setEnabled(false, 0);
  EXPECT_FALSE(control->isEnabledForSegment(0));
  EXPECT_TRUE(control->isEnabledForSegment(1));
  // A segment out of range reads as disabled.
  EXPECT_FALSE(control->isEnabledForSegment(7));
  auto image = platform::Image::imageWithSize(QSizeF(16, 16));
  control->setImage(image, 1);
  // Segment 5 does not exist, so the image is dropped and reading it back gives nullptr.
  control->setImage(image, 5);
  EXPECT_EQ(control->imageForSegment(1), image);
  EXPECT_EQ(control->imageForSegment(5), nullptr);
  control->setSelectedSegment(-1);
  EXPECT_EQ(control->selectedSegment(), -1);
  control->setSegmentCount(1);
  EXPECT_EQ(control->segmentCount(), 1);
  // Shrinking to one segment keeps the first one as it was, including its disabled flag.
  EXPECT_FALSE(control->isEnabledForSegment(0));
}

// A delegate that records and limits: the first subview at least 50, the second at least 40.
class LimitingDelegate : public platform::SplitViewDelegate {
 public:
  // Each entry holds the proposed coordinate and the divider index, as in "min 0 0", so a test can
  // check what the split view offered before the limits were applied.
  QStringList log;
  // The one subview that may collapse; with the default nullptr no subview matches, so none may.
  View* collapsible = nullptr;
  bool double_click = false;
  std::optional<bool> splitViewCanCollapseSubview(platform::SplitView*, View* v) override { return v == collapsible; }
  std::optional<bool> splitViewShouldCollapseSubviewForDoubleClickOnDividerAtIndex(platform::SplitView*, View*,
                                                                                  qint64) override {
    return double_click;
  }
  // Moves the lower bound up by 50: a proposed 0 becomes 50.
  std::optional<double> splitViewConstrainMinCoordinate(platform::SplitView*, double proposed, qint64 d) override {
    log << QStringLiteral("min %1 %2").arg(proposed).arg(d);
    return proposed + 50;
  }
  // Moves the upper bound down by 40: a proposed 300 becomes 260, which leaves the second subview
  // its 40 points.
  std::optional<double> splitViewConstrainMaxCoordinate(platform::SplitView*, double proposed, qint64 d) override {
    log << QStringLiteral("max %1 %2").arg(proposed).arg(d);
    return proposed - 40;
  }
  // Snaps to the nearest ten: 123 / 10 rounds to 12, giving 120.
  std::optional<double> splitViewConstrainSplitPosition(platform::SplitView*, double proposed, qint64) override {
    return std::round(proposed / 10) * 10;
  }
  bool splitViewDidResizeSubviews(const platform::Notification&) override {
    log << QStringLiteral("did");
    return true;
  }
};

// A window filled by a split view with two equal subviews. The window is declared before the split
// view because members are initialised in that order and the split view needs its content view.
// The width of 301 leaves 300 points to share beside a one-point divider.
struct SplitFixture {
  std::unique_ptr<Window> window = makeWindow(Rect(0, 0, 301, 100));
  platform::SplitView* split = platform::make<platform::SplitView>(Rect(0, 0, 301, 100), window->contentView());
  View* left = nullptr;
  View* right = nullptr;
  LimitingDelegate delegate;
  SplitFixture() {
    split->setVertical(true);
    split->setDividerStyle(platform::kSplitViewDividerStyleThin);
    left = platform::make<View>(Rect(0, 0, 100, 100), split);
    right = platform::make<View>(Rect(0, 0, 100, 100), split);
    // The first layout runs before the delegate is set, so none of the limits shape it and the log
    // holds nothing from it.
    split->adjustSubviews();
    split->setDelegate(&delegate);
  }
  // One press, one move and one release along the middle of the height; from_x has to lie on the
  // divider's current position, so each drag in a test starts where the last one ended.
  void drag(int from_x, int to_x) {
    QTest::mousePress(split, Qt::LeftButton, {}, QPoint(from_x, 50));
    QMouseEvent move(QEvent::MouseMove, QPointF(to_x, 50), split->mapToGlobal(QPointF(to_x, 50)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(split, &move);
    QTest::mouseRelease(split, Qt::LeftButton, {}, QPoint(to_x, 50));
  }
};

// The subviews start at 100 each, so the 300 points left by the divider split evenly into 150 and
// 150, and the second begins at 151.
TEST(PlatformSplitView, AdjustSharesTheAxisInProportionAroundTheDividers) {
  SplitFixture f;
  EXPECT_EQ(f.left->frame(), Rect(0, 0, 150, 100));
  EXPECT_EQ(f.right->frame(), Rect(151, 0, 150, 100));
  EXPECT_EQ(f.split->dividerRect(0), Rect(150, 0, 1, 100));
  EXPECT_EQ(f.split->dividerIndexAtPoint(Point{149, 10}), 0);  // a thin divider is widened to hit
  EXPECT_EQ(f.split->dividerIndexAtPoint(Point{140, 10}), -1);
  // Resizing shares the space again: 601 - 1 = 600 gives 300 each, with the second at 301.
  f.split->setFrameSize(Size{601, 100});
  EXPECT_EQ(f.left->frame().size.width, 300);
  EXPECT_EQ(f.right->frame(), Rect(301, 0, 300, 100));
}

TEST(PlatformSplitView, DividerDragGoesThroughTheConstrainCalls) {
  SplitFixture f;
  // 20 lies below the minimum of 0 + 50, so the divider stops at 50. The logged bounds are the raw
  // ones, 0 and 300.
  f.drag(150, 20);
  EXPECT_TRUE(f.delegate.log.contains(QStringLiteral("min 0 0")));
  EXPECT_TRUE(f.delegate.log.contains(QStringLiteral("max 300 0")));
  EXPECT_EQ(f.left->frame().size.width, 50);  // held at the delegate's minimum
  EXPECT_EQ(f.delegate.log.back(), QStringLiteral("did"));
  f.drag(50, 123);
  EXPECT_EQ(f.left->frame().size.width, 120);  // rounded by the split-position answer
  // The second subview takes the rest: it starts at 120 + 1 = 121 and is 301 - 121 = 180 wide.
  EXPECT_EQ(f.right->frame(), Rect(121, 0, 180, 100));
  f.drag(120, 299);
  // 299 is held at the maximum of 300 - 40 = 260, so the second subview keeps 301 - 261 = 40.
  EXPECT_EQ(f.right->frame().size.width, 40);
}

// The same drag to 299 that stops at the limit for an ordinary subview collapses one that the
// delegate allows to collapse.
TEST(PlatformSplitView, CollapsingByDragAndDoubleClickAsksTheDelegate) {
  SplitFixture f;
  f.delegate.collapsible = f.right;
  f.drag(150, 299);  // beyond half of the 40-point limit
  EXPECT_TRUE(f.split->isSubviewCollapsed(f.right));
  // The collapsed subview gives up its whole width, so the first takes all 300 points and the
  // divider moves to x 300.
  EXPECT_EQ(f.left->frame().size.width, 300);
  // Dragging the divider back from its new place at 300 reopens the subview with 301 - 201 = 100
  // points.
  f.drag(300, 200);
  EXPECT_FALSE(f.split->isSubviewCollapsed(f.right));
  EXPECT_EQ(f.right->frame().size.width, 100);

  QTest::mouseDClick(f.split, Qt::LeftButton, {}, QPoint(200, 50));
  EXPECT_FALSE(f.split->isSubviewCollapsed(f.right));  // the delegate said no
  // The subview was collapsible all along; only this answer changes between the two double clicks.
  f.delegate.double_click = true;
  QTest::mouseDClick(f.split, Qt::LeftButton, {}, QPoint(200, 50));
  EXPECT_TRUE(f.split->isSubviewCollapsed(f.right));
  EXPECT_FALSE(f.split->isSubviewCollapsed(f.left));
}

// The moves carry no held button, so this is plain hovering and no drag starts.
TEST(PlatformSplitView, TheResizeCursorShowsOverDividersOnly) {
  SplitFixture f;
  auto move = [&](int x) {
    QMouseEvent e(QEvent::MouseMove, QPointF(x, 50), f.split->mapToGlobal(QPointF(x, 50)), Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(f.split, &e);
  };
  move(150);
  EXPECT_EQ(f.split->cursor().shape(), Qt::SplitHCursor);
  move(20);
  EXPECT_EQ(f.split->cursor().shape(), Qt::ArrowCursor);
}

// A pull-down at a window's right edge whose preferred edge is the left one opens its menu to
// its left, inside the window, and never lists its blank title item; one that prefers no side
// opens below, with a titled first item listed.
TEST(PopUpButtonStandIn, APullDownOpensOnItsPreferredSideWithoutItsBlankTitleItem) {
  std::unique_ptr<Window> window(platform::make<Window>(Rect(100, 100, 300, 200)));
  window->makeKeyAndOrderFront();
  peltrix_test::drainEvents();
  // The button is only 2 by 2 and ends 20 points from the right edge of the content, which leaves
  // a menu little room to open to the right.
  auto* anchor = platform::make<platform::PopUpButton>(Rect(278, 100, 2, 2), window->contentView());
  anchor->setPullsDown(true);
  anchor->setPreferredEdge(0);
  auto menu = std::make_unique<platform::Menu>();
  menu->addItemWithTitle(QString());
  menu->addItemWithTitle(QStringLiteral("置顶"));
  menu->addItemWithTitle(QStringLiteral("请出"));
  // The button gets a plain pointer; the menu stays owned by this test.
  anchor->setMenu(menu.get());
  anchor->performClick();
  peltrix_test::drainEvents();
  QMenu* shown = menu->qMenu();
  ASSERT_TRUE(shown->isVisible());
  EXPECT_FALSE(menu->itemAtIndex(0)->qAction()->isVisible());
  EXPECT_TRUE(menu->itemAtIndex(1)->qAction()->isVisible());
  const QPoint corner = anchor->mapToGlobal(QPoint(0, 0));
  // QRect's right() is the last column inside the rectangle, hence the + 1: the menu ends exactly
  // where the button begins, with their tops level.
  EXPECT_EQ(shown->geometry().right() + 1, corner.x());
  EXPECT_EQ(shown->geometry().top(), corner.y());
  shown->close();

  // The first opening left this item's action invisible, so it is given a title and unhidden
  // before the menu opens again.
  menu->itemAtIndex(0)->setTitle(QStringLiteral("字号"));
  menu->itemAtIndex(0)->setHidden(false);
  anchor->setPreferredEdge(1);
  anchor->performClick();
  peltrix_test::drainEvents();
  ASSERT_TRUE(shown->isVisible());
  EXPECT_TRUE(menu->itemAtIndex(0)->qAction()->isVisible());
  // Below means the button's top left corner moved down by its height of 2.
  EXPECT_EQ(shown->geometry().topLeft(), corner + QPoint(0, anchor->height()));
  shown->close();
  // The menu is declared after the window and so is destroyed first; detaching it keeps the button
  // from holding a pointer to a dead menu.
  anchor->setMenu(nullptr);
}

}  // namespace

#include "controls_test.moc"
