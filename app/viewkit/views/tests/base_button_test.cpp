// The owner-drawn buttons: routing and guards, state resolution, the press-and-release actions
// through the mouse-up monitor, hover in active windows, label placement, outline paths, image
// and title drawing, the progress and step-space buttons and the small button helpers.
#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtTest/QTest>

#include <cmath>
#include <limits>

#include "app/platform/appkit/application.h"
#include "app/util/qv_core_event_monitor.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/hover_button.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/views/state_button.h"
#include "app/viewkit/views/tests/view_fixtures.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/golden.h"
#include "tests/support/qt/qt_printers.h"

namespace {

using platform::Color;
using platform::Event;
using platform::Point;
using platform::Rect;
using platform::Size;
using platform::View;

// Records who sent the action and, by the list's length, how often it fired. The handler is
// Q_INVOKABLE because the tests give the button its action as the string "clicked", so it has to
// be callable by name.
class ActionTarget : public QObject {
  Q_OBJECT
 public:
  QList<QObject*> senders;
  Q_INVOKABLE void clicked(QObject* sender) { senders << sender; }
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Counts layout passes and deliberately does not call the base, so a test sees how many were asked
// for without any placement running.
class CountingButton : public QVBaseButton {
  Q_OBJECT
 public:
  int layouts = 0;
  QStringList heard;
  void layoutAllSubviews() override { ++layouts; }
};

// Stands in for whatever comes after a button in the responder chain. The overrides don't pass the
// event on, so the order of `heard` is exactly the order in which the button handed events over.
class NextResponder : public View {
  Q_OBJECT
 public:
  QStringList heard;
  void mouseDown(const Event*) override { heard << "down"; }
  void mouseUp(const Event*) override { heard << "up"; }
  void mouseEntered(const Event*) override { heard << "entered"; }
};

// A button whose measured title has a fixed size, for the placement arithmetic.
class FixedTitleButton : public QVBaseButton {
  Q_OBJECT
 public:
  // Returned as the measured title in place of real text metrics, which would make the expected
  // rectangles depend on the fonts installed.
  Size title_size;
  Rect getShowTitleRectangle() const override { return Rect(Point{}, title_size); }
};

TEST(QVButtonGuards, InvalidGeometryIsRefusedAndAnInvalidSizeStillLaysOut) {
  std::unique_ptr<CountingButton> b(platform::make<CountingButton>(Rect(10, 10, 100, 30)));
  // Taken after construction, because building the button may already have laid it out; the checks
  // below count from here.
  const int before = b->layouts;
  b->setFrame(Rect(10, 10, kNaN, 30));
  b->setFrameOrigin(Point{kInf, 0});
  EXPECT_EQ(b->frame(), Rect(10, 10, 100, 30));
  EXPECT_EQ(b->layouts, before);
  // The two refusals differ: setFrame and setFrameOrigin drop a bad value with no layout at all,
  // while setFrameSize keeps the old size but still lays out, so the count goes up by one.
  b->setFrameSize(Size{100, kInf});
  EXPECT_EQ(b->frame(), Rect(10, 10, 100, 30));
  EXPECT_EQ(b->layouts, before + 1);
  b->setFrame(Rect(0, 0, 50, 20));  // a size change goes through setFrameSize
  EXPECT_EQ(b->frame(), Rect(0, 0, 50, 20));
  // One more layout, not two: a size change through setFrame must not lay out once for the frame
  // and again for the size.
  EXPECT_EQ(b->layouts, before + 2);
}

TEST(QVButtonRouting, DeafButtonsPassOnAndRedirectionNeedsATarget) {
  // The window has to be the active one, since hover is refused elsewhere by default and the press
  // further down expects to start with a hover.
  auto window = view_test::keyWindow(Rect(0, 0, 200, 100));
  NextResponder* parent = platform::make<NextResponder>(Rect(0, 0, 200, 100), window->contentView());
  QVBaseButton* b = platform::make<QVBaseButton>(Rect(10, 10, 100, 30), parent);
  ActionTarget target;
  b->setTarget(&target);
  b->setAction("clicked");
  // With its mouse switch off the button takes no part in the press: the parent hears it, and the
  // button's own pressed flag stays clear.
  b->setIsMouseEnabled(false);
  EXPECT_FALSE(b->acceptsFirstMouse(nullptr));
  Event e;
  e.window = window.get();
  b->mouseDown(&e);
  b->mouseDown(nullptr);  // a nil event reaches nobody
  EXPECT_EQ(parent->heard, (QStringList{"down"}));
  EXPECT_FALSE(b->isMouseDown());
  b->setIsMouseEnabled(true);
  // Redirection is now on but has no responder set yet, so acceptsFirstMouse cannot ask one and
  // falls back on the button's own mouse switch.
  b->setIsCallNextResponder(true);
  EXPECT_TRUE(b->acceptsFirstMouse(nullptr));  // no target: the mouse switch answers
  NextResponder other;
  b->setCallNextResponder(&other);
  b->mouseDown(&e);  // handled and handed on, the hover first
  EXPECT_TRUE(b->isMouseDown());
  EXPECT_EQ(other.heard, (QStringList{"entered", "down"}));
  // Pairs the press with a release while `other`, `target` and the event still exist; as later
  // locals they are destroyed before the window that holds the button.
  b->mouseUp(&e);
}

TEST(QVBaseButtonStates, ResolutionTableWithFallBacks) {
  std::unique_ptr<QVBaseButton> b(platform::make<QVBaseButton>(Rect(0, 0, 80, 30)));
  const Color red = Color::colorWithDeviceRed(1, 0, 0, 1), green = Color::colorWithDeviceRed(0, 1, 0, 1);
  const Color blue = Color::colorWithDeviceRed(0, 0, 1, 1);
  b->setRectFill(red);
  b->setOverFill(green);
  b->setCheckFill(blue);
  // The widths are picked to separate unset from odd values: 0 means "not set" and falls back to
  // the rectangle's 2, while -1 is passed through untouched.
  b->setRectStrokeWidth(2);
  b->setOverStrokeWidth(0);
  b->setDownStrokeWidth(-1);
  b->setBaseTitle(QStringLiteral("base"));
  b->setCheckTitle(QStringLiteral("check"));
  b->setOverColor(green);
  struct Case {
    bool enabled, down, enter;
    qint64 state;
    Color fill;
    double width;
    const char* title;
    Color title_color;
  };
  const Color black = Color::blackColor();
  // Each row gives the flags and then the four resolved values. The check width is not set
  // anywhere here, so the 1 in the checked row is its own default, not the rectangle's 2. The
  // disabled row shows that being disabled beats checked for fill, width and title colour, while
  // the title text still follows the state and stays "check".
  const Case cases[] = {
      {true, false, false, 0, red, 2, "base", black},
      {true, false, true, 0, green, 2, "base", green},   // over width 0 falls back
      {true, true, true, 0, red, -1, "base", black},     // no down fill; -1 is used as it is
      {true, true, true, 1, blue, 1, "check", black},    // checked beats pressed
      {false, true, true, 1, Color::controlColor(), 2, "check", Color::disabledControlTextColor()},
  };
  // One button serves all rows and nothing is reset in between, so every row has to set all four
  // flags.
  for (const Case& c : cases) {
    b->setEnabled(c.enabled);
    b->setIsMouseDown(c.down);
    b->setIsMouseEnter(c.enter);
    b->setState(c.state);
    EXPECT_EQ(b->currentFillColor(), c.fill) << c.enabled << c.down << c.enter << c.state;
    EXPECT_EQ(b->currentStrokeWidth(), c.width) << c.enabled << c.down << c.enter << c.state;
    EXPECT_EQ(b->currentShowTitle(), QString::fromLatin1(c.title));
    EXPECT_EQ(b->currentTitleColor(), c.title_color);
  }
  // Relies on the last row having left the button disabled. Put another row after it and this
  // checks a different state.
  b->setDisableFill(Color());
  EXPECT_TRUE(b->currentFillColor().isNull());  // no fall-back when disabled
  b->setEnabled(true);
  b->setState(0);
  // Selecting has the same effect as the checked state: the number was just put back to 0, the
  // button is still marked pressed and hovered, and yet the check fill comes out.
  b->setSelected(true);
  EXPECT_TRUE(b->selected());
  EXPECT_EQ(b->currentFillColor(), blue);
  const auto normal = view_test::solidImage(4, 4, Qt::red);
  b->setImageNormal(normal);
  // An image is set, but the position that shows no image suppresses it at resolution, before any
  // drawing.
  b->setImagePosition(platform::kNoImage);
  EXPECT_EQ(b->currentDrawImage(), nullptr);
  b->setImagePosition(platform::kImageOnly);
  EXPECT_EQ(b->currentDrawImage(), normal);  // no state-on image: the normal one
}

TEST(QVBaseButtonStates, FirstResponderOnlyWhenShownAndEnabled) {
  auto window = view_test::keyWindow(Rect(0, 0, 200, 100));
  QVBaseButton* b = platform::make<QVBaseButton>(Rect(10, 10, 100, 30), window->contentView());
  EXPECT_TRUE(window->makeFirstResponder(b));
  EXPECT_TRUE(b->isFirstResponder());
  // Gives up the focus first, so the refusals below concern a button that has to ask for it again
  // rather than one that still holds it.
  window->makeFirstResponder(nullptr);
  b->setEnabled(false);
  EXPECT_FALSE(b->canBecomeFirstResponder());
  EXPECT_FALSE(b->becomeFirstResponder());
}

// A button in an active window, wired to a recording target, with helpers that keep the simulated
// event and the live pointer in step. Member order matters: the button is created inside the
// window's content view, so the window must be initialised before it.
struct ClickFixture {
  std::unique_ptr<platform::Window> window = view_test::keyWindow(Rect(0, 0, 300, 200));
  std::unique_ptr<platform::Window> other;
  QVBaseButton* button = platform::make<QVBaseButton>(Rect(10, 10, 100, 30), window->contentView());
  ActionTarget target;
  ClickFixture() {
    // Asks for the shared monitor up front, so that it exists before the first press is sent.
    QVCoreEventMonitor::sharedInstance();
    button->setTarget(&target);
    button->setAction("clicked");
  }
  // The pointer override is static and would otherwise carry over into later tests.
  ~ClickFixture() { Event::setMouseLocationOverride(std::nullopt); }
  // Takes a point in Qt's top-down coordinates and flips it into the button's bottom-up ones
  // before converting to the screen. In the 30-point-high button, y 5 from the top becomes 30 - 5
  // = 25.
  void pointerAt(const QPoint& in_button) {
    const Point cocoa{double(in_button.x()), button->bounds().size.height - in_button.y()};
    Event::setMouseLocationOverride(button->convertPointToScreen(cocoa));
  }
  void press() {
    // The pointer moves before the event goes out, so a handler that looks at the live pointer
    // during the press finds it over the button.
    pointerAt(QPoint(50, 15));
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(50, 15));
  }
  void release(bool inside) { release(inside, inside); }
  // The release event's own position and the live pointer's, apart: a busy program handles
  // the release after the pointer has moved on.
  void release(bool event_inside, bool pointer_inside) {
    // x 250 is well past the button's 100-point width but still inside the 300-point window (10 +
    // 250 = 260), so "outside" here means outside the button and not outside the window.
    pointerAt(pointer_inside ? QPoint(50, 15) : QPoint(250, 15));
    QTest::mouseRelease(button, Qt::LeftButton, {}, event_inside ? QPoint(50, 15) : QPoint(250, 15));
  }
};

TEST(QVBaseButtonActions, ActionTableByInvokeDrawDownCheckAndRelease) {
  struct Case {
    qint64 invoke_up;
    bool draw_down, action_check, has_action, inside;
    int on_press, on_release;
  };
  // With invoke_up 1 the action fires on a release inside; with 0 it fires on the press, and where
  // the release lands no longer matters. Turning draw_down off loses the release action, as in row
  // five (0, 0), because the pressed flag that the release looks for is not set, while the press
  // action in row six still fires. The action check with no action set makes the button ignore the
  // press altogether.
  const Case cases[] = {
      {1, true, false, true, true, 0, 1},   {1, true, false, true, false, 0, 0},
      {0, true, false, true, true, 1, 0},   {0, true, false, true, false, 1, 0},
      {1, false, false, true, true, 0, 0},  {0, false, false, true, true, 1, 0},
      {1, true, true, false, true, 0, 0},   {1, true, true, true, true, 0, 1},
      {1, true, false, false, true, 0, 0},
  };
  for (const Case& c : cases) {
    // A new fixture for each row, so that switches, recorded senders and a half-finished press
    // cannot leak from one case to the next.
    ClickFixture f;
    f.button->setIsInvokeUp(c.invoke_up);
    f.button->setIsDrawDown(c.draw_down);
    f.button->setIsActionCheck(c.action_check);
    if (!c.has_action) f.button->setAction(QByteArray());
    f.press();
    EXPECT_EQ(f.target.senders.size(), c.on_press) << "case " << (&c - cases);
    // A press is refused only when the action check is on and there is no action. A taken press
    // registers with the monitor even if draw_down is off, whereas the pressed flag needs both,
    // which is why the two checks below differ.
    const bool taken = !c.action_check || c.has_action;
    EXPECT_EQ(f.button->isMouseDown(), taken && c.draw_down) << "case " << (&c - cases);
    EXPECT_EQ(QVCoreEventMonitor::sharedInstance()->lists().contains(f.button), taken) << "case " << (&c - cases);
    f.release(c.inside);
    EXPECT_EQ(f.target.senders.size(), c.on_press + c.on_release) << "case " << (&c - cases);
    EXPECT_FALSE(f.button->isMouseDown());
    // Registration must end with the release wherever it lands. The list belongs to the shared
    // monitor, so an entry left behind would also spoil the rows that follow.
    EXPECT_TRUE(QVCoreEventMonitor::sharedInstance()->lists().isEmpty());
  }
}

TEST(QVBaseButtonActions, TheReleaseEventsPositionDecidesNotTheLivePointer) {
  for (const bool event_inside : {true, false}) {
    ClickFixture f;
    f.press();
    // The two positions are deliberately opposite, so the result shows which of them was used:
    // with the event inside and the pointer at x 250 the action fires, and the other way round it
    // does not.
    f.release(event_inside, !event_inside);
    EXPECT_EQ(f.target.senders.size(), event_inside ? 1 : 0) << "event inside " << event_inside;
    EXPECT_FALSE(f.button->isMouseDown());
  }
}

TEST(QVBaseButtonActions, AReleaseInAnotherWindowClearsThePressThroughTheMonitor) {
  ClickFixture f;
  f.other = view_test::keyWindow(Rect(400, 0, 200, 200));
  // Opening the second window makes that one active, so the first is brought back before the
  // press.
  f.window->makeKeyAndOrderFront();
  f.press();
  // Stops here if the press did not register; the checks below would then pass without a release
  // having done anything.
  ASSERT_TRUE(f.button->isMouseDown());
  // The pointer is over the button, but the release belongs to the other window.
  QTest::mouseRelease(f.other->contentView(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(f.button->isMouseDown());
  EXPECT_TRUE(f.target.senders.isEmpty());
  EXPECT_TRUE(QVCoreEventMonitor::sharedInstance()->lists().isEmpty());
}

TEST(QVBaseButtonHover, HoverOnlyInAnActiveWindowWhileTestingIt) {
  auto back = view_test::keyWindow(Rect(0, 0, 200, 100));
  // Created second, so this window is the active one and `back`, which holds the button, is not.
  auto front = view_test::keyWindow(Rect(300, 0, 200, 100));
  QVBaseButton* b = platform::make<QVBaseButton>(Rect(10, 10, 100, 30), back->contentView());
  Event e;
  e.window = back.get();
  b->mouseEntered(&e);
  EXPECT_FALSE(b->isMouseEnter());
  // With the window test off, the same event that was refused a moment ago now sets the hover,
  // although the window is still inactive.
  b->setIsTestWindowActive(false);
  b->mouseEntered(&e);
  EXPECT_TRUE(b->isMouseEnter());
  b->mouseExited(&e);
  EXPECT_FALSE(b->isMouseEnter());
  b->setIsTestWindowActive(true);
  back->makeKeyAndOrderFront();
  b->mouseEntered(&e);
  EXPECT_TRUE(b->isMouseEnter());
  // Hidden, the hover goes; shown again under the pointer it comes back.
  b->setHidden(true);
  EXPECT_FALSE(b->isMouseEnter());
  // The pointer has to be in place before the button is shown again: showing it looks the pointer
  // up, and no entered event is sent here.
  Event::setMouseLocationOverride(b->convertPointToScreen(Point{50, 15}));
  b->setHidden(false);
  EXPECT_TRUE(b->isMouseEnter());
  Event::setMouseLocationOverride(std::nullopt);
}

TEST(QVBaseButtonPlacement, ThePartsExamples) {
  // A 60 by 60 button with a 30 by 16 title and a 20 by 24 image. Stacked, both parts are 60 - 2 ×
  // 4 = 52 wide and touch each other: the title covers y 8 to 24 and the image starts at 24. With
  // the image below, it covers 8 to 32 and the title starts at 32.
  std::unique_ptr<FixedTitleButton> b(platform::make<FixedTitleButton>(Rect(0, 0, 60, 60)));
  b->title_size = Size{30, 16};
  b->setImageNormal(view_test::solidImage(20, 24, Qt::red));
  b->setImagePosition(platform::kImageAbove);
  EXPECT_EQ(b->titleRegion(), Rect(4, 8, 52, 16));
  EXPECT_EQ(b->imageRegion(), Rect(4, 24, 52, 24));
  b->setImagePosition(platform::kImageBelow);
  EXPECT_EQ(b->imageRegion(), Rect(4, 8, 52, 24));
  EXPECT_EQ(b->titleRegion(), Rect(4, 32, 52, 16));

  // Side by side, the image begins 5 points in and keeps its width of 20, so the title starts at
  // 25 and runs to 5 points before the right edge: 100 - 5 - 25 = 70. Both take the height less 4
  // at each end, 22, even though the image is only 10 high.
  b->setFrameSize(Size{100, 30});
  b->setImageNormal(view_test::solidImage(20, 10, Qt::red));
  b->setImagePosition(platform::kImageLeft);
  EXPECT_EQ(b->imageRegion(), Rect(5, 4, 20, 22));
  EXPECT_EQ(b->titleRegion(), Rect(25, 4, 70, 22));
  b->setFrameSize(Size{200, 30});
  EXPECT_EQ(platform::maxX(b->titleRegion()), 195);

  b->setImagePosition(platform::kImageRight);  // m = (200 - 50 - 5) / 2 capped at 4
  EXPECT_EQ(b->imageRegion(), Rect(175, 4, 20, 22));
  EXPECT_EQ(b->titleRegion(), Rect(5, 4, 170, 22));

  b->setInsetImageX(2);
  b->setInsetImageY(3);
  // These two positions lay the image over the title: the title gets the whole bounds, and the
  // insets shrink the image alone, from both sides: 120 - 2 × 2 = 116 and 40 - 2 × 3 = 34.
  for (int position : {7, 8}) {
    b->setImagePosition(position);
    b->setFrameSize(Size{120, 40});
    EXPECT_EQ(b->titleRegion(), Rect(0, 0, 120, 40)) << position;
    EXPECT_EQ(b->imageRegion(), Rect(2, 3, 116, 34)) << position;
  }
  b->setFrameSize(Size{0, 0});
  EXPECT_EQ(b->titleRegion(), Rect());  // the size step's own update; no placement
}

// The outline's bounds, to a thousandth of a point (arcs are curves).
Rect pathBoundsOf(const QVBaseButton& b) {
  const Rect r = b.outlinePath().bounds();
  auto k = [](double v) { return std::round(v * 1000) / 1000; };
  return Rect(k(r.origin.x), k(r.origin.y), k(r.size.width), k(r.size.height));
}

TEST(QVBaseButtonPainting, OutlineCases) {
  std::unique_ptr<QVBaseButton> b(platform::make<QVBaseButton>(Rect(0, 0, 100, 30)));
  b->setRectStrokeWidth(1);
  platform::BezierPath path = b->outlinePath();
  Point p[3];
  ASSERT_EQ(path.elementAtIndex(0, p), platform::BezierPathElement::kMoveTo);
  EXPECT_EQ(p[0], (Point{99.5, 25.5}));  // the arc about (95.5, 25.5) starts at 0 degrees
  EXPECT_EQ(pathBoundsOf(*b), Rect(0.5, 0.5, 99, 29));
  // The inset is not half the line at every width. At width 1 the outline sits 0.5 inside, but at
  // 3 it sits the full 3 inside, leaving 100 - 6 = 94 by 30 - 6 = 24.
  b->setRectStrokeWidth(3);
  EXPECT_EQ(pathBoundsOf(*b), Rect(3, 3, 94, 24));
  b->setRectStrokeWidth(1);
  // The arcs take their radius from the x radius, while the y radius still moves their centres.
  // With 0 and 6 the corners shrink to points at 0.5 + 6 = 6.5 from the bottom and the top, which
  // leaves a height of 30 - 13 = 17.
  b->setXRadius(0);
  b->setYRadius(6);
  EXPECT_EQ(pathBoundsOf(*b), Rect(0.5, 6.5, 99, 17));  // arcs of radius 0
  b->setXRadius(1);
  b->setYRadius(1);
  EXPECT_EQ(pathBoundsOf(*b), Rect(0, 0, 100, 30));  // small radii: the bounds' own rounded rectangle
  b->setXRadius(4);
  // Half a point off each side would leave nothing of a width of 1, so the outline goes back to
  // the plain bounds without an inset.
  b->setFrameSize(Size{1, 30});
  EXPECT_EQ(pathBoundsOf(*b), Rect(0, 0, 1, 30));
}

TEST(QVBaseButtonPainting, FillNeedsAColourBeforeTheGradientAndDisabledDrawsItsOwnColours) {
  View parent;
  parent.initWithFrame(Rect(0, 0, 100, 40));
  QVBaseButton* b = platform::make<QVBaseButton>(Rect(0, 0, 100, 40), &parent);
  b->setIsDrawFill(true);
  b->setGradientStartColor(Color::colorWithDeviceRed(1, 0, 0, 1));
  b->setGradientStopColor(Color::colorWithDeviceRed(0, 0, 1, 1));
  // Fill drawing is on and both gradient colours are set, but without a fill colour nothing is
  // painted. The fill colour decides whether the gradient appears at all.
  EXPECT_TRUE(view_test::inkBox(view_test::render(b)).isNull());
  // The green itself should not show up at the ends sampled below: once the fill colour opens the
  // way, the gradient is what is painted.
  b->setRectFill(Color::colorWithDeviceRed(0, 1, 0, 1));
  const QImage lit = view_test::render(b);
  EXPECT_EQ(qRed(lit.pixel(5, 20)) > 200, true);   // the gradient's red end at the left (angle 0)
  EXPECT_EQ(qBlue(lit.pixel(94, 20)) > 200, true);
  b->setEnabled(false);
  b->setDisableFill(Color::colorWithDeviceRed(0, 0, 0, 1));
  // Without its start colour the gradient is out of play, so the middle pixel shows the plain
  // disabled fill.
  b->setGradientStartColor(Color());
  EXPECT_EQ(view_test::render(b).pixel(50, 20), qRgb(0, 0, 0));
}

TEST(QVBaseButtonPainting, ImageScalingAndTitleTruncation) {
  View parent;
  parent.initWithFrame(Rect(0, 0, 40, 40));
  QVBaseButton* b = platform::make<QVBaseButton>(Rect(0, 0, 40, 40), &parent);
  // Stops the button from working out the image region itself, which would replace the one set by
  // hand on the next line.
  b->setIsAutoUpdateImageRegion(false);
  b->setImageRegion(Rect(10, 10, 20, 20));
  b->setImageNormal(view_test::solidImage(40, 20, Qt::black));
  b->setIsImageScale(true);
  // The 40 by 20 picture shrinks by half to fit the 20 by 20 region and is centred there: 20 by
  // 10, starting at y 10 + 5 = 15.
  EXPECT_EQ(view_test::inkBox(view_test::render(b)), QRect(10, 15, 20, 10));
  b->setIsImageScale(false);
  EXPECT_EQ(view_test::inkBox(view_test::render(b)), QRect(0, 10, 40, 20));  // overhanging, clipped by the button
  b->setImageNormal(view_test::solidImage(10, 10, Qt::black));
  b->setImageRegion(Rect(0, 0, 40, 40));
  b->setIsImageScale(true);
  // Caps the scaling at the picture's own size: the 10 by 10 image stays as it is in the middle of
  // the region, at (40 - 10) / 2 = 15. With the cap off it grows to the full 40.
  b->setIsFixImageScaleMax(true);
  EXPECT_EQ(view_test::inkBox(view_test::render(b)), QRect(15, 15, 10, 10));
  b->setIsFixImageScaleMax(false);
  EXPECT_EQ(view_test::inkBox(view_test::render(b)), QRect(0, 0, 40, 40));

  // The image goes first, so the ink measured below is the title's alone.
  b->setImageNormal(nullptr);
  b->setIsAutoUpdateTitleRegion(false);
  b->setTitleRegion(Rect(5, 10, 30, 20));
  b->setTitle(QStringLiteral("A title far wider than its region"));
  const QRect ink = view_test::inkBox(view_test::render(b));
  ASSERT_FALSE(ink.isNull());
  EXPECT_GE(ink.left(), 5);
  // QRect::right() is the last column inside the rectangle, so a region from 5 with width 30 ends
  // at 5 + 30 - 1 = 34.
  EXPECT_LE(ink.right(), 34);
}

TEST(QVBaseButtonPainting, GoldenGridOfImagePositionsAndStates) {
  constexpr int kW = 76, kH = 44;
  QImage grid(kW * 5, kH * 7, QImage::Format_ARGB32_Premultiplied);
  grid.fill(Qt::white);
  QPainter painter(&grid);
  // One row for each image position and one column for each state: normal, hovered, pressed,
  // checked, disabled. A cell is 76 by 44, so position 2 in the checked column is drawn at (228,
  // 88).
  for (int position = 0; position <= 6; ++position) {
    for (int state = 0; state < 5; ++state) {
      View parent;
      parent.initWithFrame(Rect(0, 0, kW, kH));
      QVBaseButton* b = platform::make<QVBaseButton>(Rect(2, 2, kW - 4, kH - 4), &parent);
      b->setIsDrawFill(true);
      b->setIsDrawStroke(true);
      b->setXRadius(6);
      b->setYRadius(6);
      b->setRectFill(Color::colorWithDeviceRed(0.93, 0.95, 1.0, 1));
      b->setOverFill(Color::colorWithDeviceRed(0.80, 0.88, 1.0, 1));
      b->setDownFill(Color::colorWithDeviceRed(0.60, 0.72, 0.95, 1));
      b->setCheckFill(Color::colorWithDeviceRed(0.35, 0.55, 0.90, 1));
      b->setRectStroke(Color::colorWithDeviceRed(0.3, 0.4, 0.6, 1));
      b->setCheckColor(Color::whiteColor());
      b->setImageNormal(view_test::solidImage(12, 12, QColor(40, 120, 40)));
      b->setImageStateOn(view_test::solidImage(12, 12, QColor(250, 250, 250)));
      b->setTitle(QStringLiteral("Go"));
      b->setImagePosition(position);
      if (state == 1) b->setIsMouseEnter(true);
      if (state == 2) b->setIsMouseDown(true);
      if (state == 3) b->setState(1);
      if (state == 4) b->setEnabled(false);
      // Renders the parent rather than the button, so that the 2-point margin around it is part of
      // the cell and anything painted past the button's edge would show.
      painter.drawImage(state * kW, position * kH, view_test::render(&parent));
    }
  }
  // The painter must be finished before the image it draws on is read for the comparison.
  painter.end();
  expectMatchesGolden(grid, QStringLiteral("base_button_grid"));
}

TEST(QVStateButton, IndicatorCentredStartStopAndClicksIgnoredWhileRunning) {
  // Declared before the window, so it is destroyed after it and is still in place when the
  // animated view goes away.
  peltrix_test::FakePlatformClock clock;
  ClickFixture host;
  QVStateButton* b = platform::make<QVStateButton>(Rect(10, 60, 100, 30), host.window->contentView());
  ASSERT_NE(b->progressIndicator(), nullptr);
  EXPECT_TRUE(b->progressIndicator()->isHidden());
  EXPECT_EQ(b->progressIndicator()->style(), platform::kProgressIndicatorSpinningStyle);
  b->layoutAllSubviews();
  // The indicator is 20 by 20, so centring gives (100 - 20) / 2 = 40 and (30 - 20) / 2 = 5.
  EXPECT_EQ(b->progressIndicator()->frame(), Rect(40, 5, 20, 20));
  b->setFrameSize(Size{25, 30});
  // Resizing lays out without being asked, and the origin is not rounded to a whole point: (25 -
  // 20) / 2 = 2.5.
  EXPECT_EQ(b->progressIndicator()->frame().origin.x, 2.5);
  b->setFrameSize(Size{100, 30});

  ActionTarget target;
  b->setTarget(&target);
  b->setAction("clicked");
  b->startAnimation();
  // Starting again while running, and stopping again below when already stopped, must leave the
  // state as it was.
  b->startAnimation();
  EXPECT_TRUE(b->progressIndicatorIsRunning());
  EXPECT_TRUE(b->progressIndicator()->isAnimating());
  EXPECT_TRUE(b->progressIndicator()->isHidden());  // the button never shows it itself
  auto click = [&] {
    Event::setMouseLocationOverride(b->convertPointToScreen(Point{50, 15}));
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(50, 15));
  };
  click();
  EXPECT_TRUE(target.senders.isEmpty());
  // The press is dropped before it marks the button as pressed, so nothing is left over to fire
  // once the indicator stops.
  EXPECT_FALSE(b->isMouseDown());
  b->stopAnimation();
  b->stopAnimation();
  EXPECT_FALSE(b->progressIndicator()->isAnimating());
  click();
  EXPECT_EQ(target.senders.size(), 1);
  b->setProgressColor(Color::colorWithDeviceRed(1, 0, 0, 1));
  EXPECT_TRUE(b->progressIndicator()->color().isNull());  // ignored by the indicator
  // Unlike the colour, this setting is passed on to the indicator.
  b->setProgressDisplayedWhenStopped(true);
  EXPECT_TRUE(b->progressIndicator()->isDisplayedWhenStopped());
}

TEST(QVStateButton, AStateWithoutATitleDrawsOnlyItsImage) {
  View parent;
  parent.initWithFrame(Rect(0, 0, 60, 30));
  QVStateButton* b = platform::make<QVStateButton>(Rect(0, 0, 60, 30), &parent);
  b->setImageNormal(view_test::solidImage(10, 10, Qt::black));
  b->setImagePosition(platform::kImageOverlaps);
  // The 10 by 10 picture alone, centred in 60 by 30: (60 - 10) / 2 = 25 and (30 - 10) / 2 = 10.
  // Any title drawn over it would widen this box, which is what the next step relies on.
  EXPECT_EQ(view_test::inkBox(view_test::render(b)), QRect(25, 10, 10, 10));
  b->setTitle(QStringLiteral("Wide"));
  EXPECT_NE(view_test::inkBox(view_test::render(b)), QRect(25, 10, 10, 10));
}

// Notes the rectangle of each outline the button asks for and then returns the real path, so
// painting is unaffected. The list is mutable because the overridden method is const.
class RecordingStepButton : public MyStateButton {
  Q_OBJECT
 public:
  mutable std::vector<Rect> rects;
  platform::BezierPath bezierPathArcWithRect(const Rect& r) const override {
    rects.push_back(r);
    return MyStateButton::bezierPathArcWithRect(r);
  }
};

std::vector<Point> arcCentres(const platform::BezierPath& path, double radius) {
  // Each quarter arc starts radius away from its centre: the start point turned back 90°.
  std::vector<Point> centres;
  const double angles[] = {0, 90, 180, 270};
  int arc = 0;
  for (const auto& e : path.elements()) {
    if (arc == 4) break;
    // The first arc is reached by a move and the others by a line, so each of these elements ends
    // where an arc begins; curve elements are passed over. For (99.5, 25.5) with radius 4 at 0
    // degrees, the centre comes out as (95.5, 25.5).
    if (e.type == platform::BezierPathElement::kMoveTo || e.type == platform::BezierPathElement::kLineTo) {
      const double a = angles[arc] * M_PI / 180;
      centres.push_back(Point{e.points[0].x - radius * std::cos(a), e.points[0].y - radius * std::sin(a)});
      ++arc;
    }
  }
  return centres;
}

TEST(MyStateButtonPainting, StepSpaceGeometryOfTheHundredByThirtyExample) {
  View parent;
  parent.initWithFrame(Rect(0, 0, 100, 30));
  RecordingStepButton* b = platform::make<RecordingStepButton>(Rect(0, 0, 100, 30), &parent);
  b->setIsDrawStroke(true);
  b->setRectStroke(Color::blackColor());
  b->setIsDrawFill(false);
  view_test::render(b);
  // Painting asks for three nested outlines: the full bounds, then 1 point in (98 by 28), then 1.5
  // points in (97 by 27). The size is asserted first because the elements are read by index.
  ASSERT_EQ(b->rects.size(), 3u);
  EXPECT_EQ(b->rects[0], Rect(0, 0, 100, 30));
  EXPECT_EQ(b->rects[1], Rect(1, 1, 98, 28));
  EXPECT_EQ(b->rects[2], Rect(1.5, 1.5, 97, 27));
  const auto centres = arcCentres(b->bezierPathArcWithRect(Rect(0, 0, 100, 30)), 4);
  // The arcs run counter-clockwise from the top right in bottom-up coordinates. Each centre is the
  // half-point inset plus the radius of 4 from its edges, that is 4.5.
  const std::vector<Point> expected = {{95.5, 25.5}, {4.5, 25.5}, {4.5, 4.5}, {95.5, 4.5}};
  ASSERT_EQ(centres.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(centres[i].x, expected[i].x, 1e-9);
    EXPECT_NEAR(centres[i].y, expected[i].y, 1e-9);
  }
  b->setRectStrokeWidth(2);
  EXPECT_EQ(b->bezierPathArcWithRect(Rect(0, 0, 100, 30)).bounds(), Rect(2, 2, 96, 26));
  // Only the x radius grows, and since the arcs use it as their radius, the helper is given 10.
  // The centres move to 99.5 - 10 = 89.5 across but stay at 29.5 - 4 = 25.5 up.
  b->setXRadius(10);
  b->setRectStrokeWidth(1);
  const auto wide = arcCentres(b->bezierPathArcWithRect(Rect(0, 0, 100, 30)), 10);
  EXPECT_NEAR(wide[0].x, 89.5, 1e-9);  // 10 inside R1 horizontally, 4 vertically
  EXPECT_NEAR(wide[0].y, 25.5, 1e-9);
  EXPECT_EQ(b->bezierPathArcWithRect(Rect(0, 0, 3, 3)).bounds(), Rect(0.5, 0.5, 2, 2));  // the pill
  // Fill off still paints the body near-white.
  const QImage image = view_test::render(b);
  EXPECT_EQ(image.pixel(50, 15), qRgb(254, 254, 254));
  // The direct calls above and the last render were recorded too, so the list is emptied before
  // checking that painting without the step space asks for no outline.
  b->rects.clear();
  b->setIsDrawStepSpace(false);
  view_test::render(b);
  EXPECT_TRUE(b->rects.empty());
}

TEST(SmallButtonHelpers, HoverButtonSwapsItsImageAndTitleColourKeepsTheFont) {
  std::unique_ptr<HoverButton> b(platform::make<HoverButton>(Rect(0, 0, 40, 20)));
  EXPECT_EQ(b->trackingAreas().size(), 1u);
  b->setFrameSize(Size{60, 20});
  // A resize must replace the tracking area and not add a second one, which would report the
  // pointer twice; the next check confirms that it covers the new bounds.
  ASSERT_EQ(b->trackingAreas().size(), 1u);
  EXPECT_EQ(b->trackingAreas()[0]->rect(), Rect(0, 0, 60, 20));
  auto plain = platform::Image::imageWithSize(QSizeF(8, 8));
  auto lit = platform::Image::imageWithSize(QSizeF(8, 8));
  b->setImage(plain);
  b->setAlternateImage(lit);
  b->mouseEntered(nullptr);
  EXPECT_EQ(b->image(), lit);
  b->mouseExited(nullptr);
  EXPECT_EQ(b->image(), plain);

  const platform::Font font = platform::Font::boldSystemFontOfSize(15);
  b->setFont(font);
  b->setTitle(QStringLiteral("Join"));
  BTSButton::setTitleColor(b.get(), Color::colorWithDeviceRed(1, 0, 0, 1));
  const platform::TextAttributes a = b->attributedTitle().attributesAtIndex(0);
  // Asserted because the font is an optional, and reading an empty one below would be undefined.
  ASSERT_TRUE(a.font.has_value());
  EXPECT_EQ(a.font->fontName(), font.fontName());
  EXPECT_EQ(a.font->pointSize(), 15);
  EXPECT_EQ(*a.foregroundColor, Color::colorWithDeviceRed(1, 0, 0, 1));
  BTSButton::setTitleColor(b.get(), Color());  // no colour: nothing changes
  EXPECT_EQ(*b->attributedTitle().attributesAtIndex(0).foregroundColor, Color::colorWithDeviceRed(1, 0, 0, 1));
  EXPECT_EQ(b->title(), QStringLiteral("Join"));
  // An empty title has no first character to take attributes from; the helper must cope with that
  // and leave the title empty.
  b->setTitle(QString());
  BTSButton::setTitleColor(b.get(), Color::blackColor());
  EXPECT_TRUE(b->title().isEmpty());
}

}  // namespace

#include "base_button_test.moc"
