/*
 * Pins down what the base view paints and how it reacts to the mouse: the style chosen for each
 * state, which setters cause a repaint, press and hover handling, the outline, and the placement
 * of pictures. Most tests put a view in a shown window, set properties, and then ask for the
 * resolved values or read pixels from a rendered image. Presses go through the shared event
 * monitor and hover through the pointer override. Both outlive a single test, so the tests that
 * use them leave no registration or override behind.
 */
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <cmath>
#include <memory>

#include "app/platform/appkit/application.h"
#include "app/util/qv_core_event_monitor.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/tests/views_fixtures.h"
#include "tests/support/qt/golden.h"

namespace {

using platform::BezierPathElement;
using platform::Color;
using platform::Point;
using platform::Rect;
using platform::Size;
using views_fixtures::ShownWindow;
using views_fixtures::solidImage;
using views_fixtures::arcsOf;
using views_fixtures::Arcs;

// Counts paints and still lets the base draw, so the view behaves as usual while being watched.
class CountingBaseView : public QVBaseView {
  Q_OBJECT
 public:
  int paints = 0;
  void drawRect(const Rect& dirty) override {
    ++paints;
    QVBaseView::drawRect(dirty);
  }
};

Color grey(double level) { return Color::colorWithDeviceWhite(level, 1.0); }

TEST(QVBaseView, AFreshViewResolvesToNothingAndItsDefaultsStand) {
  std::unique_ptr<QVBaseView> view(platform::make<QVBaseView>(Rect(0, 0, 40, 40)));
  EXPECT_TRUE(view->currentFillColor().isNull());
  EXPECT_TRUE(view->currentStrokeColor().isNull());
  EXPECT_EQ(view->currentStrokeWidth(), 1.0);
  EXPECT_EQ(view->currentDrawImage(), nullptr);
  EXPECT_TRUE(view->isEnabled());
  EXPECT_EQ(view->xRadius(), 1.0);
  EXPECT_EQ(view->disableFill(), Color::controlColor());
  EXPECT_EQ(view->disableStroke(), Color::disabledControlTextColor());
  EXPECT_TRUE(view->isDrawBackgroundImage());
  EXPECT_TRUE(view->isBackgroundScaleToFit());
  EXPECT_FALSE(view->isDrawLineTop());
}

TEST(QVBaseView, StyleResolutionCheckBeatsDownBeatsOverWithNilAndZeroFallBacks) {
  // The five pictures look the same, so it is their identity that tells which one was chosen.
  const QVImageDataRef normal = solidImage(2, 2), enter = solidImage(2, 2), press = solidImage(2, 2),
                       disable = solidImage(2, 2), on = solidImage(2, 2);
  // Doubles as an index into the arrays of levels, widths and images below, so their order must
  // match. The levels and widths have no fifth entry because no row expects a disabled colour or
  // width.
  enum Source { kRect, kOver, kDown, kCheck, kDisable };
  // Only state 1 counts as checked: state 2 gives the pressed style when pressed and the plain one
  // otherwise. Disabling changes the picture alone; colours and width go on following state, press
  // and hover, as in the row that is disabled and checked, which expects the check colour with the
  // disabled picture.
  struct Case {
    bool enabled;
    qint64 state;
    bool down, enter;
    bool nils;  // per-state values nil and widths 0: everything falls back
    Source colour, image;
  } cases[] = {
      {true, 0, false, false, false, kRect, kRect},    {true, 0, false, true, false, kOver, kOver},
      {true, 0, true, true, false, kDown, kDown},      {true, 0, true, false, false, kDown, kDown},
      {true, 1, true, true, false, kCheck, kCheck},    {true, 1, false, false, false, kCheck, kCheck},
      {true, 2, true, false, false, kDown, kDown},     {true, 2, false, false, false, kRect, kRect},
      {false, 0, false, false, false, kRect, kDisable}, {false, 1, true, true, false, kCheck, kDisable},
      {false, 0, true, false, false, kDown, kDisable},
      {true, 1, true, true, true, kRect, kRect},       {true, 0, true, false, true, kRect, kRect},
      {true, 0, false, true, true, kRect, kRect},      {false, 0, false, false, true, kRect, kRect},
  };
  const QVImageDataRef images[] = {normal, enter, press, on, disable};
  const double levels[] = {0.1, 0.2, 0.3, 0.4};
  const double widths[] = {1.5, 2.5, 3.5, 4.5};
  for (const Case& c : cases) {
    // A new view for each row, because the fall-back rows depend on the per-state colours and
    // pictures not having been set.
    std::unique_ptr<QVBaseView> view(platform::make<QVBaseView>(Rect(0, 0, 40, 40)));
    view->setRectFill(grey(levels[0]));
    view->setRectStroke(grey(levels[0]));
    view->setRectStrokeWidth(widths[0]);
    view->setImageNormal(normal);
    if (!c.nils) {
      view->setOverFill(grey(levels[1]));
      view->setOverStroke(grey(levels[1]));
      view->setOverStrokeWidth(widths[1]);
      view->setDownFill(grey(levels[2]));
      view->setDownStroke(grey(levels[2]));
      view->setDownStrokeWidth(widths[2]);
      view->setCheckFill(grey(levels[3]));
      view->setCheckStroke(grey(levels[3]));
      view->setCheckStrokeWidth(widths[3]);
      view->setImageEnter(enter);
      view->setImagePress(press);
      view->setImageStateOn(on);
      view->setImageDisable(disable);
    } else {
      // The widths have to be zeroed explicitly: 0 is the value that falls back to the rectangle's
      // 1.5, and an untouched width need not be 0.
      view->setOverStrokeWidth(0);
      view->setDownStrokeWidth(0);
      view->setCheckStrokeWidth(0);
    }
    view->setEnabled(c.enabled);
    view->setState(c.state);
    view->setIsMouseDown(c.down);
    view->setIsMouseEnter(c.enter);
    const auto where = [&] { return ::testing::Message() << "enabled " << c.enabled << " state " << c.state << " down "
                                                         << c.down << " enter " << c.enter << " nils " << c.nils; };
    EXPECT_EQ(view->currentFillColor(), grey(levels[c.colour])) << where();
    EXPECT_EQ(view->currentStrokeColor(), grey(levels[c.colour])) << where();
    EXPECT_EQ(view->currentStrokeWidth(), widths[c.colour]) << where();
    EXPECT_EQ(view->currentDrawImage(), images[c.image]) << where();
  }
}

TEST(QVBaseView, OnlyVisibleChangesRedisplay) {
  ShownWindow shown;
  auto* view = platform::make<CountingBaseView>(Rect(10, 10, 60, 40), shown.content());
  // The rows share one view and depend on their order. A per-state width does not repaint until
  // the border is drawn, so "width without stroke" comes before "isDrawStroke"; likewise the hover
  // picture is tried before and after the hover flag is set. Moving a row can change its expected
  // answer.
  struct Case {
    const char* name;
    std::function<void()> change;
    bool redisplays;
  } cases[] = {
      {"state", [&] { view->setState(2); }, true},
      {"xRadius", [&] { view->setXRadius(3); }, true},
      {"isDrawFill", [&] { view->setIsDrawFill(true); }, true},
      {"rectFill", [&] { view->setRectFill(grey(0.5)); }, true},
      {"backgroundColor", [&] { view->setBackgroundColor(grey(0.6)); }, true},
      {"checkStroke", [&] { view->setCheckStroke(grey(0.5)); }, true},
      {"imageNormal", [&] { view->setImageNormal(solidImage(4, 4)); }, true},
      {"width without stroke", [&] { view->setOverStrokeWidth(3); }, false},
      {"imageEnter outside", [&] { view->setImageEnter(solidImage(4, 4)); }, false},
      {"imagePress unpressed", [&] { view->setImagePress(solidImage(4, 4)); }, false},
      {"imageStateOn off", [&] { view->setImageStateOn(solidImage(4, 4)); }, false},
      {"enabled", [&] { view->setEnabled(false); }, false},
      {"imageDisable", [&] { view->setImageDisable(solidImage(4, 4)); }, false},
      {"gradient", [&] { view->setGradientStartColor(grey(0.1)); }, false},
      {"isMouseEnter", [&] { view->setIsMouseEnter(true); }, false},
      {"imageEnter inside", [&] { view->setImageEnter(solidImage(4, 4)); }, true},
      {"isDrawStroke", [&] { view->setIsDrawStroke(true); }, true},
      {"width with stroke", [&] { view->setOverStrokeWidth(2); }, true},
      {"imageStateOn on", [&] { view->setState(1); view->setImageStateOn(solidImage(4, 4)); }, true},
  };
  for (const Case& c : cases) {
    // Lets paints still pending from the window's appearance or the row before happen first, so
    // they are not counted against this change.
    peltrix_test::drainEvents();
    view->paints = 0;
    c.change();
    peltrix_test::drainEvents();
    EXPECT_EQ(view->paints > 0, c.redisplays) << c.name;
  }
}

TEST(QVBaseView, KeepsOneTrackingAreaOverTheBoundsAfterResizes) {
  ShownWindow shown;
  auto* view = platform::make<QVBaseView>(Rect(0, 0, 50, 50), shown.content());
  // Grows and then shrinks, since an area left at an old size would be too small in one case and
  // too large in the other.
  for (const Size& s : {Size{80, 30}, Size{120, 60}, Size{10, 10}}) {
    view->setFrameSize(s);
    // Asserted because the next line reads the first element; it also fails if a resize adds an
    // area without removing the old one.
    ASSERT_EQ(view->trackingAreas().size(), 1u);
    EXPECT_EQ(view->trackingAreas()[0], view->trackingArea());
    EXPECT_EQ(view->trackingArea()->rect(), Rect(0, 0, s.width, s.height));
    EXPECT_EQ(view->trackingArea()->options(), 0x81u);
  }
}

TEST(QVBaseView, APressEndsWithTheNextReleaseAnywhereAndNeverTogglesTheState) {
  ShownWindow shown;
  ShownWindow other(Rect(500, 100, 200, 200));
  // The second window opened last, so the first is brought forward again, and the events this
  // causes are handled before the press.
  shown.window->makeKeyAndOrderFront();
  auto* view = platform::make<QVBaseView>(Rect(10, 10, 60, 40), shown.content());
  peltrix_test::drainEvents();
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_TRUE(view->isMouseDown());
  EXPECT_TRUE(view->isMouseEnter());  // a press starts from the hover state
  EXPECT_TRUE(QVCoreEventMonitor::sharedInstance()->lists().contains(view));
  // The release goes to another window, so the view gets no mouse-up of its own; the monitor,
  // where the press registered it, ends the press and removes the entry.
  QTest::mouseRelease(other.content(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(view->isMouseDown());
  EXPECT_FALSE(QVCoreEventMonitor::sharedInstance()->lists().contains(view));
  EXPECT_EQ(view->state(), 0);

  // Inside: the monitor's release and the window's own find the press gone the second time.
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_FALSE(view->isMouseDown());
  EXPECT_EQ(view->state(), 0);

  // With drawDown off the press is neither marked nor registered. The button differs here: it
  // registers every press it takes, whatever this switch says.
  view->setIsDrawDown(false);
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_FALSE(view->isMouseDown());
  EXPECT_FALSE(QVCoreEventMonitor::sharedInstance()->lists().contains(view));
  // Balances the press, so that no simulated mouse button is left held for the tests that follow.
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(20, 20));
}

TEST(QVBaseView, HidingClearsHoverAndUnhidingUnderThePointerRestoresIt) {
  ShownWindow shown;  // content at (100, 100) on the screen
  auto* view = platform::make<QVBaseView>(Rect(10, 10, 60, 40), shown.content());
  // The view covers 110 to 170 by 110 to 150 on the screen, so (130, 130) is over it, while (250,
  // 130) further down is not. Showing the view looks at this position, and no entered event is
  // sent for it.
  platform::Event::setMouseLocationOverride(Point{100 + 30, 100 + 30});
  view->mouseEntered(nullptr);
  ASSERT_TRUE(view->isMouseEnter());
  view->setHidden(true);
  EXPECT_FALSE(view->isMouseEnter());
  view->setHidden(false);
  EXPECT_TRUE(view->isMouseEnter());
  view->setHidden(true);
  platform::Event::setMouseLocationOverride(Point{100 + 150, 100 + 30});
  view->setHidden(false);
  EXPECT_FALSE(view->isMouseEnter());
  // Entering in an inactive window sets nothing; leaving still clears.
  view->setIsTestWindowActive(true);
  // With no key window at all, the view's window counts as inactive.
  platform::Application::shared()->setKeyWindow(nullptr);
  view->mouseEntered(nullptr);
  EXPECT_FALSE(view->isMouseEnter());
  // Set directly, because entering has just been refused and there would be no hover for the exit
  // to clear.
  view->setIsMouseEnter(true);
  view->mouseExited(nullptr);
  EXPECT_FALSE(view->isMouseEnter());
  platform::Event::setMouseLocationOverride(std::nullopt);
}

TEST(QVBaseView, BodyArcsLandOnTheirCentresForEachWidthAndRadius) {
  ShownWindow shown;
  // A centre lies at the inset plus the radius from each edge. Width 1 insets by 0.5, giving 0.5 +
  // 6 = 6.5, but width 2 insets by the full 2, giving 8. A radius of 30 is cut to half the inset
  // height, (40 - 1) / 2 = 19.5, so the arcs on each side share a centre at y 20. In the last row
  // the radius comes from x and stays 6, while the y radius of 1 puts the centres at 1.5.
  struct Case {
    double xr, yr, width;
    std::vector<Point> centres;
    double radius;
  } cases[] = {
      {6, 6, 1, {{93.5, 33.5}, {6.5, 33.5}, {6.5, 6.5}, {93.5, 6.5}}, 6},
      {6, 6, 2, {{92, 32}, {8, 32}, {8, 8}, {92, 8}}, 6},
      {30, 30, 1, {{80, 20}, {20, 20}, {20, 20}, {80, 20}}, 19.5},  // the stadium
      {6, 1, 1, {{93.5, 38.5}, {6.5, 38.5}, {6.5, 1.5}, {93.5, 1.5}}, 6},
  };
  for (const Case& c : cases) {
    auto* view = platform::make<QVBaseView>(Rect(0, 0, 100, 40), shown.content());
    view->setXRadius(c.xr);
    view->setYRadius(c.yr);
    view->setRectStrokeWidth(c.width);
    const platform::BezierPath path = view->bodyPath();
    EXPECT_EQ(path.lineWidth(), c.width);
    const Arcs arcs = arcsOf(path);
    ASSERT_EQ(arcs.centres.size(), 4u) << c.xr << " " << c.yr << " " << c.width;
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(arcs.centres[i].x, c.centres[i].x, 1e-9) << i;
      EXPECT_NEAR(arcs.centres[i].y, c.centres[i].y, 1e-9) << i;
      EXPECT_NEAR(arcs.radii[i], c.radius, 1e-9) << i;
    }
    EXPECT_EQ(path.elementAtIndex(path.elementCount() - 1), BezierPathElement::kClosePath);
    delete view;
  }
  // The initial radii and a view too narrow take the framework's rounded rectangle, uninset.
  auto* plain = platform::make<QVBaseView>(Rect(0, 0, 100, 40), shown.content());
  Point points[3];
  plain->bodyPath().elementAtIndex(0, points);
  // The path begins one default radius from the corner, on the edge itself at y 0; an inset
  // outline would begin at y 0.5.
  EXPECT_EQ(points[0], (Point{1, 0}));
  EXPECT_EQ(plain->bodyPath().bounds(), Rect(0, 0, 100, 40));
  plain->setFrameSize(Size{1.5, 40});
  plain->setXRadius(6);
  plain->bodyPath().elementAtIndex(0, points);
  EXPECT_EQ(points[0], (Point{0.75, 0}));  // the radius clamped to half the width
}

TEST(QVBaseView, PaintsFillBorderOrEdgeLinesInTheirColours) {
  ShownWindow shown;
  auto* view = platform::make<QVBaseView>(Rect(0, 0, 40, 20), shown.content());
  view->setIsDrawFill(true);
  view->setRectFill(Color::colorWithDeviceRed(1, 0, 0, 1));
  view->setIsDrawLineTop(true);
  view->setIsDrawLineLeft(true);
  // The fill must reach the right edge, where no line was asked for, while the top and left pixels
  // take the default line grey, 0.666 × 255 or about 170.
  QImage image = views_fixtures::render(view);
  EXPECT_EQ(image.pixel(20, 10), qRgba(255, 0, 0, 255));
  EXPECT_EQ(image.pixel(20, 0), qRgba(170, 170, 170, 255));  // grey 0.666 along the top
  EXPECT_EQ(image.pixel(0, 10), qRgba(170, 170, 170, 255));
  EXPECT_EQ(image.pixel(39, 10), qRgba(255, 0, 0, 255));  // no right line
  view->setLineStroke(Color::colorWithDeviceRed(0, 1, 0, 1));
  image = views_fixtures::render(view);
  EXPECT_EQ(image.pixel(20, 0), qRgba(0, 255, 0, 255));
  view->setRectStroke(Color::colorWithDeviceRed(0, 0, 1, 1));  // the border colour wins
  image = views_fixtures::render(view);
  EXPECT_EQ(image.pixel(20, 0), qRgba(0, 0, 255, 255));
  view->setIsDrawStroke(true);  // the border replaces the lines
  view->setXRadius(0);
  view->setYRadius(0);
  view->setRectStroke(Color::colorWithDeviceRed(1, 1, 0, 1));
  // At 2 points the half of the line that falls inside the view covers the outermost pixel
  // completely. At 1 point it would cover half of it and the colour would blend with the fill.
  view->setRectStrokeWidth(2);
  image = views_fixtures::render(view);
  EXPECT_EQ(image.pixel(20, 0), qRgba(255, 255, 0, 255));
  EXPECT_EQ(image.pixel(39, 10), qRgba(255, 255, 0, 255));
  // Without a fill colour neither fill nor gradient is drawn.
  view->setIsDrawStroke(false);
  view->setIsDrawLineTop(false);
  view->setIsDrawLineLeft(false);
  view->setRectFill(Color());
  view->setGradientStartColor(Color::colorWithDeviceRed(0, 1, 0, 1));
  view->setGradientStopColor(Color::colorWithDeviceRed(0, 0, 1, 1));
  image = views_fixtures::render(view);
  // The gradient colours were set just above, yet the pixel stays transparent: a missing fill
  // colour switches off the gradient as well.
  EXPECT_EQ(qAlpha(image.pixel(20, 10)), 0);
}

TEST(QVBaseView, StateImageIsCentredOnWholePointsAndScaledByItsFlags) {
  ShownWindow shown;
  auto* view = platform::make<QVBaseView>(Rect(0, 0, 40, 40), shown.content());
  // Centring can land on half points, which round up: (40 - 25) / 2 = 7.5 gives 8 and (40 - 15) /
  // 2 = 12.5 gives 13. Scaling doubles the 20 by 10 picture to 40 by 20, unless the maximum is
  // fixed, when it keeps its size at (10, 15). The retina picture of 50 by 30 pixels counts as 25
  // by 15 points and lands where the first one does.
  struct Case {
    QVImageDataRef image;
    bool scale, fix_max;
    Rect expected;
  } cases[] = {
      {solidImage(25, 15), false, false, Rect(8, 13, 25, 15)},
      {solidImage(20, 10), true, false, Rect(0, 10, 40, 20)},
      {solidImage(20, 10), true, true, Rect(10, 15, 20, 10)},
      {solidImage(50, 30, Qt::blue, true), false, false, Rect(8, 13, 25, 15)},  // retina: half size
  };
  for (const Case& c : cases) {
    view->setImageNormal(c.image);
    view->setIsImageScale(c.scale);
    view->setIsFixImageScaleMax(c.fix_max);
    EXPECT_EQ(view->showImageRectInRectangle(Rect(0, 0, 40, 40)), c.expected);
  }
  view->setInsetImageX(5);
  view->setInsetImageY(3);
  // The insets apply on both sides: 40 - 2 × 5 = 30 and 40 - 2 × 3 = 34.
  EXPECT_EQ(view->imageArea(), Rect(5, 3, 30, 34));
  // Drawn where computed: the 25 × 15 picture at (8, 13) covers top-down rows 12..26.
  view->setInsetImageX(0);
  view->setInsetImageY(0);
  view->setIsImageScale(false);
  view->setImageNormal(solidImage(25, 15, Qt::blue));
  const QImage image = views_fixtures::render(view);
  EXPECT_EQ(image.pixel(8, 12), qRgba(0, 0, 255, 255));
  // The last covered pixel is at column 8 + 25 - 1 = 32 and row 26. The two checks after it look
  // one pixel outside, to the left and below, and must find nothing.
  EXPECT_EQ(image.pixel(32, 26), qRgba(0, 0, 255, 255));
  EXPECT_EQ(qAlpha(image.pixel(7, 12)), 0);
  EXPECT_EQ(qAlpha(image.pixel(8, 27)), 0);
}

TEST(QVBaseView, BackgroundPictureByScalingAndAllNineAlignments) {
  ShownWindow shown;
  auto* view = platform::make<QVBaseView>(Rect(0, 0, 100, 100), shown.content());
  view->setBackgroundImage(solidImage(200, 100));
  const Rect area(0, 0, 100, 100);
  // Indexed by the alignment number. The 200 by 100 picture is halved to 100 by 50, which fills
  // the width, so just three heights can occur: 25 in the middle, 50 at the top and 0 at the
  // bottom, y pointing up.
  const Rect by_alignment[] = {Rect(0, 25, 100, 50), Rect(0, 50, 100, 50), Rect(0, 50, 100, 50),
                               Rect(0, 50, 100, 50), Rect(0, 25, 100, 50), Rect(0, 0, 100, 50),
                               Rect(0, 0, 100, 50),  Rect(0, 0, 100, 50),  Rect(0, 25, 100, 50)};
  for (quint64 a = 0; a < 9; ++a) {
    view->setBackgroundAlignment(a);
    EXPECT_EQ(view->backgroundImageRectInRectangle(area), by_alignment[a]) << a;
  }
  // A narrow picture tells the horizontal alignments apart.
  view->setBackgroundImage(solidImage(20, 10));
  view->setBackgroundScaling(2);
  // With scaling 2 the picture keeps its 20 by 10, so all nine places differ: centre, top, top
  // left, top right, left, bottom, bottom left, bottom right, right. For example, the top right is
  // (100 - 20, 100 - 10) = (80, 90).
  const Rect narrow[] = {Rect(40, 45, 20, 10), Rect(40, 90, 20, 10), Rect(0, 90, 20, 10),
                         Rect(80, 90, 20, 10), Rect(0, 45, 20, 10),  Rect(40, 0, 20, 10),
                         Rect(0, 0, 20, 10),   Rect(80, 0, 20, 10),  Rect(80, 45, 20, 10)};
  for (quint64 a = 0; a < 9; ++a) {
    view->setBackgroundAlignment(a);
    EXPECT_EQ(view->backgroundImageRectInRectangle(area), narrow[a]) << a;
  }
  view->setBackgroundAlignment(42);
  // An alignment outside 0 to 8 puts the picture at the origin of the coordinates and not at the
  // area's corner, which is (10, 10) here.
  EXPECT_EQ(view->backgroundImageRectInRectangle(Rect(10, 10, 80, 80)), Rect(0, 0, 20, 10));
  view->setBackgroundAlignment(0);
  view->setBackgroundScaling(0);  // never enlarged
  EXPECT_EQ(view->backgroundImageRectInRectangle(area), Rect(40, 45, 20, 10));
  view->setBackgroundScaling(3);  // enlarged to fit
  // The smaller of the two ratios wins: 100 / 20 = 5 against 100 / 10 = 10, so the picture becomes
  // 100 by 50.
  EXPECT_EQ(view->backgroundImageRectInRectangle(area), Rect(0, 25, 100, 50));
  view->setBackgroundImage(solidImage(200, 100));
  view->setBackgroundScaling(2);
  view->setBackgroundAlignment(6);
  // Scaling 2 does not shrink either: the picture keeps its 200 by 100 and runs past the area on
  // the right.
  EXPECT_EQ(view->backgroundImageRectInRectangle(area), Rect(0, 0, 200, 100));
  // A picture the size of the area is drawn into it whatever the rules.
  view->setBackgroundImage(solidImage(100, 100));
  view->setBackgroundAlignment(3);
  EXPECT_EQ(view->backgroundImageRectInRectangle(area), area);
}

TEST(QVBaseView, GoldenGridOfStates) {
  // Normal, over, down, checked and disabled, each with fill, border and a state image.
  QImage canvas(5 * 50, 40, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::white);
  // As large as the canvas, so a single render of the content view gives the whole strip of five
  // 50-point cells.
  ShownWindow shown(Rect(100, 100, 5 * 50, 40));
  for (int i = 0; i < 5; ++i) {
    auto* view = platform::make<QVBaseView>(Rect(i * 50 + 2, 2, 46, 36), shown.content());
    view->setXRadius(8);
    view->setYRadius(8);
    view->setIsDrawFill(true);
    view->setIsDrawStroke(true);
    view->setRectFill(Color::colorWithDeviceRed(0.85, 0.88, 0.95, 1));
    view->setOverFill(Color::colorWithDeviceRed(0.7, 0.8, 1, 1));
    view->setDownFill(Color::colorWithDeviceRed(0.4, 0.55, 0.9, 1));
    view->setCheckFill(Color::colorWithDeviceRed(0.2, 0.7, 0.3, 1));
    view->setRectStroke(Color::colorWithDeviceRed(0.3, 0.3, 0.4, 1));
    view->setDownStrokeWidth(2);
    view->setImageNormal(solidImage(12, 12, QColor(60, 60, 60)));
    view->setImageDisable(solidImage(12, 12, QColor(200, 200, 200)));
    view->setImageStateOn(solidImage(12, 12, Qt::white));
    view->setGradientAngle(90);
    if (i == 1) view->setIsMouseEnter(true);
    if (i == 2) view->setIsMouseDown(true);
    if (i == 3) view->setState(1);
    if (i == 4) view->setEnabled(false);
  }
  // The render is drawn over a white copy, so the gaps between the views and the rounded corners
  // compare as white and not as transparent.
  QImage image = canvas;
  {
    // The inner block ends the painter before the image goes to the comparison.
    QPainter painter(&image);
    painter.drawImage(0, 0, views_fixtures::render(shown.content()));
  }
  expectMatchesGolden(image, "base_view_states");
}

}  // namespace

#include "base_view_test.moc"
