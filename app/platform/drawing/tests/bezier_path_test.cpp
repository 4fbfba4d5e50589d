/*
 * Checks path geometry, painting and graphics state against worked coordinates and pixels. The
 * first tests read a path back element by element; the later ones mostly paint on a transparent
 * image from canvas() through a CocoaPainterScope, whose height and flag decide where y = 0 lies.
 * Colour and shadow are state of the current context, so each is set inside the scope and before
 * the shape that is to show it. Points count y from the view's edge while QImage rows count from
 * the top, and the expected pixels are converted between the two.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/platform/drawing/bezier_path.h"
#include "app/platform/drawing/bitmap_context.h"
#include "app/platform/drawing/blend_mode.h"
#include "app/platform/drawing/cocoa_painter_scope.h"
#include "app/platform/drawing/color.h"
#include "app/platform/drawing/gradient.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/drawing/image.h"
#include "app/platform/drawing/shadow.h"

namespace {

using platform::BezierPath;
using platform::BezierPathElement;
using platform::Point;
using platform::Rect;

constexpr double kEps = 1e-9;

// Both coordinates are reported when they miss, as EXPECT does not stop the test. The failure
// names a line in here, not the caller's.
void expectPoint(const Point& p, double x, double y) {
  EXPECT_NEAR(p.x, x, kEps);
  EXPECT_NEAR(p.y, y, kEps);
}

// The point of a cubic element at t, from the point before it.
Point onCurve(const Point& p0, const Point* c, double t) {
  // The Bernstein form: at t = 0.5 the four weights are 1/8, 3/8, 3/8 and 1/8. c holds the two
  // control points and then the end point, as elementAtIndex fills its array for a kCurveTo.
  const double u = 1 - t;
  return {u * u * u * p0.x + 3 * u * u * t * c[0].x + 3 * u * t * t * c[1].x + t * t * t * c[2].x,
          u * u * u * p0.y + 3 * u * u * t * c[0].y + 3 * u * t * t * c[1].y + t * t * t * c[2].y};
}

TEST(BezierPath, ArcsTurnCounterClockwiseInTheViewsOwnSpaceAndStayOnTheCircle) {
  struct Case {
    // Both in degrees.
    double start, end;
    // One cubic for each quarter turn: from 90 round to 0 the arc sweeps 270 degrees, hence 3.
    int curves;
    double end_x, end_y;  // on a radius-6 circle about (93.5, 33.5)
  } cases[] = {
      {0, 90, 1, 93.5, 39.5},   // up from the right: the top-right corner of a body
      {90, 180, 1, 87.5, 33.5},
      {270, 360, 1, 99.5, 33.5},
      {0, 360, 4, 99.5, 33.5},
      {90, 0, 3, 99.5, 33.5},   // counter-clockwise the long way round
  };
  for (const Case& c : cases) {
    BezierPath path;
    // The path is still empty, so the arc opens with a move to its own start and not with a line.
    path.appendBezierPathWithArcWithCenter({93.5, 33.5}, 6, c.start, c.end);
    // Fatal, because the loop below reads elements up to c.curves.
    ASSERT_EQ(path.elementCount(), 1 + c.curves) << c.start << " " << c.end;
    Point points[3];
    EXPECT_EQ(path.elementAtIndex(0, points), BezierPathElement::kMoveTo);
    const double a = c.start * M_PI / 180;
    expectPoint(points[0], 93.5 + 6 * std::cos(a), 33.5 + 6 * std::sin(a));
    // A curve element does not hold its own start, so that is carried over from the element before
    // it.
    Point previous = points[0];
    for (int i = 1; i <= c.curves; ++i) {
      ASSERT_EQ(path.elementAtIndex(i, points), BezierPathElement::kCurveTo);
      const Point mid = onCurve(previous, points, 0.5);
      // A straight chord across a quarter turn would pass 6·cos 45° = 4.24 from the centre, so
      // this tells an arc from a polygon.
      EXPECT_NEAR(std::hypot(mid.x - 93.5, mid.y - 33.5), 6, 0.01);
      // Counter-clockwise: the cross product of the radius and the tangent is positive.
      const double cross = (previous.x - 93.5) * (points[0].y - previous.y) - (previous.y - 33.5) * (points[0].x - previous.x);
      // From (99.5, 33.5) the radius is (6, 0) and a counter-clockwise arc has its first control
      // straight above, which makes the product 6 times a positive rise. A clockwise arc would
      // make it negative.
      EXPECT_GT(cross, 0);
      // Saved before the next elementAtIndex overwrites the array.
      previous = points[2];
    }
    expectPoint(previous, c.end_x, c.end_y);
  }
}

TEST(BezierPath, ArcAfterAPointJoinsWithALineAndTheTangentArcTouchesBothLines) {
  BezierPath path;
  path.moveToPoint({0, 0});
  // The arc starts at 180 degrees, at (10 - 5, 10) = (5, 10), and the current point (0, 0) is
  // joined to it by element 1.
  path.appendBezierPathWithArcWithCenter({10, 10}, 5, 180, 270);
  Point points[3];
  EXPECT_EQ(path.elementAtIndex(1, points), BezierPathElement::kLineTo);
  expectPoint(points[0], 5, 10);

  BezierPath tangent;
  tangent.moveToPoint({0, 0});
  // The corner is at (10, 0) and the radius 4. In a right angle the circle touches each side 4
  // from the corner, at (6, 0) and (10, 4), so its centre is (6, 4).
  tangent.appendBezierPathWithArcFromPoint({10, 0}, {10, 10}, 4);
  ASSERT_GE(tangent.elementCount(), 3);
  EXPECT_EQ(tangent.elementAtIndex(1, points), BezierPathElement::kLineTo);
  expectPoint(points[0], 6, 0);
  // Copied out because the same array receives the curve next. The line's end is the curve's
  // start, which onCurve needs.
  const Point start = points[0];
  EXPECT_EQ(tangent.elementAtIndex(tangent.elementCount() - 1, points), BezierPathElement::kCurveTo);
  expectPoint(points[2], 10, 4);
  const Point mid = onCurve(start, points, 0.5);
  EXPECT_NEAR(std::hypot(mid.x - 6, mid.y - 4), 4, 0.01);

  BezierPath collinear;
  collinear.moveToPoint({0, 0});
  // Three points on one line leave no corner to round: only the line to the first point is added,
  // and (20, 0) is not reached.
  collinear.appendBezierPathWithArcFromPoint({10, 0}, {20, 0}, 4);
  ASSERT_EQ(collinear.elementCount(), 2);
  EXPECT_EQ(collinear.elementAtIndex(1, points), BezierPathElement::kLineTo);
  expectPoint(points[0], 10, 0);
}

TEST(BezierPath, RoundedRectClampsItsRadiiToHalfTheSides) {
  struct Case {
    double xr, yr;
    // 10 with rounded corners: a move, four lines, four curves and the close. A zero radius on
    // either axis gives the 5 of a plain rectangle.
    qint64 elements;
    double first_x;  // the first point lies rx from the left on the bottom edge
  } cases[] = {{30, 30, 10, 10}, {3, 2, 10, 3}, {0, 4, 5, 0}, {4, 0, 5, 0}};
  for (const Case& c : cases) {
    // In the 20 by 10 rectangle the radii 30 and 30 become 10 and 5, so the first point lies at x
    // = 10; 3 and 2 fit and stay as they are.
    const BezierPath path = BezierPath::bezierPathWithRoundedRect({0, 0, 20, 10}, c.xr, c.yr);
    ASSERT_EQ(path.elementCount(), c.elements) << c.xr << " " << c.yr;
    Point points[3];
    path.elementAtIndex(0, points);
    expectPoint(points[0], c.first_x, 0);
    EXPECT_EQ(path.elementAtIndex(c.elements - 1), BezierPathElement::kClosePath);
    // Rounding the corners must not shrink the box: the curves still touch all four sides.
    const Rect b = path.bounds();
    EXPECT_NEAR(b.size.width, 20, 1e-6);
    EXPECT_NEAR(b.size.height, 10, 1e-6);
  }
  // Clamped to 10 and 5: the curve from the bottom edge ends half way up the right side.
  const BezierPath stadium = BezierPath::bezierPathWithRoundedRect({0, 0, 20, 10}, 30, 30);
  Point points[3];
  // Element 0 is the move and 1 the bottom edge, here of no length because two radii of 10 use up
  // the whole 20. Element 2 is therefore the first corner.
  stadium.elementAtIndex(2, points);
  expectPoint(points[2], 20, 5);
}

TEST(BezierPath, CloseTwiceAddsOneCloseAndALineAfterACloseStartsAtTheSubpathStart) {
  BezierPath path;
  path.moveToPoint({1, 1});
  path.lineToPoint({5, 1});
  path.closePath();
  // Adds nothing, as the subpath is closed already.
  path.closePath();
  path.lineToPoint({5, 5});
  // Move, line, one close, then the move that the last lineToPoint put in by itself, and its line.
  ASSERT_EQ(path.elementCount(), 5);
  Point points[3];
  EXPECT_EQ(path.elementAtIndex(2), BezierPathElement::kClosePath);
  EXPECT_EQ(path.elementAtIndex(3, points), BezierPathElement::kMoveTo);
  expectPoint(points[0], 1, 1);
  // The current point is the end of the new line, not the start of the subpath that the inserted
  // move went to.
  expectPoint(path.currentPoint(), 5, 5);
}

TEST(BezierPath, ContainmentByModeFillEvenOddAndStroke) {
  // A ring: an outer square and an inner one wound the same way.
  BezierPath ring = BezierPath::bezierPathWithRect({0, 0, 40, 40});
  // With equal winding the middle is enclosed twice: a count of 2 is inside by the non-zero rule
  // and outside by even-odd. Opposite winding would make it a hole under both rules and the modes
  // could not be told apart.
  ring.appendBezierPathWithRect({10, 10, 20, 20});
  // Used for both fill rules: the mode passed to pathContainsPoint selects the rule, so one path
  // gives different answers at (20, 20).
  const platform::CGPath path = ring.qtPath();
  using M = platform::PathDrawingMode;
  // The line is 1 wide and reaches 0.5 to each side of an edge. At x = 10.4 the point is 0.4 from
  // the inner square's edge and on the stroke; at x = 11 it is 1 away and off it.
  struct Case {
    Point p;
    M mode;
    bool inside;
  } cases[] = {
      {{20, 20}, M::kFill, true},   {{20, 20}, M::kEOFill, false}, {{5, 5}, M::kEOFill, true},
      {{20, 20}, M::kStroke, false}, {{10.4, 20}, M::kStroke, true}, {{11, 20}, M::kStroke, false},
      {{20, 20}, M::kEOFillStroke, false}, {{10.4, 20}, M::kEOFillStroke, true}, {{50, 50}, M::kFillStroke, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::pathContainsPoint(path, c.p, c.mode, 1.0), c.inside)
        << c.p.x << "," << c.p.y << " mode " << int(c.mode);
  }
  // containsPoint takes no mode and goes by the path's own rule, so the middle falls outside once
  // that is even-odd.
  ring.setWindingRule(platform::WindingRule::kEvenOdd);
  EXPECT_FALSE(ring.containsPoint({20, 20}));
  EXPECT_TRUE(ring.containsPoint({5, 5}));
}

// The fill is needed, since a new QImage has undefined contents. Starting from transparent, an
// alpha of 0 later means that nothing was painted there.
QImage canvas(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

TEST(BezierPath, FillLandsInCocoaSpaceFlippedAndUnflipped) {
  for (bool flipped : {false, true}) {
    QImage image = canvas(20, 20);
    {
      QPainter painter(&image);
      // The 20 is the canvas height, from which an unflipped scope places y = 0 at the bottom
      // edge.
      platform::CocoaPainterScope scope(&painter, 20, flipped);
      platform::Color::colorWithDeviceRed(1, 0, 0, 1).set();
      // y runs from 0 to 5, which is rows 0..4 in the flipped view and 15..19 in the unflipped
      // one.
      BezierPath::bezierPathWithRect({2, 0, 6, 5}).fill();
    }
    const int top_down_row = flipped ? 2 : 17;  // a row 2 points in from the y = 0 edge
    EXPECT_EQ(image.pixel(4, top_down_row), qRgba(255, 0, 0, 255)) << flipped;
    // The mirrored row must stay empty, or a fill on both sides would pass as well.
    EXPECT_EQ(qAlpha(image.pixel(4, flipped ? 17 : 2)), 0) << flipped;
  }
}

TEST(Gradient, SpansTheBoundsAtTheAngleAsAppKitDoes) {
  // Angle 0 runs left to right at half the height, and 90 runs from bottom to top at half the
  // width.
  const auto [a0, b0] = platform::Gradient::endPointsInRect({0, 0, 100, 50}, 0);
  expectPoint(a0, 0, 25);
  expectPoint(b0, 100, 25);
  const auto [a90, b90] = platform::Gradient::endPointsInRect({0, 0, 100, 50}, 90);
  EXPECT_NEAR(a90.x, 50, 1e-9);
  EXPECT_NEAR(a90.y, 0, 1e-9);
  EXPECT_NEAR(b90.y, 50, 1e-9);
  // At 45 degrees the perpendicular through the start touches the bottom-left corner.
  const auto [a45, b45] = platform::Gradient::endPointsInRect({0, 0, 100, 50}, 45);
  // Each end is projected on the gradient's direction, and must fall level with its corner. An
  // axis through the centre (50, 25) gives a45 = (12.5, -12.5) and b45 = (87.5, 62.5), both
  // outside the rectangle.
  EXPECT_NEAR((a45.x - 0) * std::cos(M_PI / 4) + (a45.y - 0) * std::sin(M_PI / 4), 0, 1e-9);
  EXPECT_NEAR((b45.x - 100) * std::cos(M_PI / 4) + (b45.y - 50) * std::sin(M_PI / 4), 0, 1e-9);

  // Drawn at 90 in an unflipped view: the start colour at the bottom, clipped to the path.
  QImage image = canvas(10, 100);
  {
    QPainter painter(&image);
    platform::CocoaPainterScope scope(&painter, 100, false);
    const platform::Gradient g(platform::Color::colorWithDeviceRed(1, 0, 0, 1),
                               platform::Color::colorWithDeviceRed(0, 0, 1, 1));
    g.drawInBezierPath(BezierPath::bezierPathWithRect({0, 0, 5, 100}), 90);
  }
  // The middle of row 99 is half a point up from the start of 100, so only about 0.5 % of the blue
  // is mixed in; 245 leaves room for rounding.
  EXPECT_GT(qRed(image.pixel(2, 99)), 245);
  EXPECT_GT(qBlue(image.pixel(2, 0)), 245);
  // Column 7 is beyond the 5 wide path, though inside the canvas.
  EXPECT_EQ(qAlpha(image.pixel(7, 50)), 0);
}

TEST(ContextState, ShadowIsAnOffsetCopyAtBlurZeroAndSpreadsWithBlur) {
  // Each call has its own image and context, so no shadow or colour carries over from one blur to
  // the next.
  auto draw = [](double blur) {
    QImage image = canvas(40, 40);
    QPainter painter(&image);
    platform::CocoaPainterScope scope(&painter, 40, false);
    platform::Shadow shadow;
    shadow.setShadowOffset({5, -5});  // right and down on screen
    shadow.setShadowBlurRadius(blur);
    shadow.setShadowColor(platform::Color::colorWithDeviceRed(0, 0, 1, 1));
    shadow.set();
    platform::Color::colorWithDeviceRed(1, 0, 0, 1).set();
    BezierPath::bezierPathWithRect({10, 20, 10, 10}).fill();  // top-down rows 10..19, columns 10..19
    painter.end();
    return image;
  };
  // The square covers 10..19 and its copy 15..24 on both axes. At (15, 15) they overlap and the
  // red lies on top; (26, 26) is past the copy and (9, 9) before both.
  const QImage sharp = draw(0);
  EXPECT_EQ(sharp.pixel(15, 15), qRgba(255, 0, 0, 255));
  EXPECT_EQ(sharp.pixel(22, 22), qRgba(0, 0, 255, 255));  // shadow only
  EXPECT_EQ(qAlpha(sharp.pixel(26, 26)), 0);
  EXPECT_EQ(qAlpha(sharp.pixel(9, 9)), 0);
  // Radius 6 is a standard deviation of 3, enough to carry colour 2 pixels past the copy's edge
  // and to thin it as far inside that edge.
  const QImage soft = draw(6);
  EXPECT_EQ(soft.pixel(15, 15), qRgba(255, 0, 0, 255));
  EXPECT_GT(qAlpha(soft.pixel(26, 26)), 0);   // the blur reaches past the copy
  EXPECT_LT(qAlpha(soft.pixel(22, 22)), 255);
}

// Pictures and text cast the context's shadow as paths do: a sharp blue copy 5 right and 5 down
// of red drawing, and none without a shadow.
TEST(ContextState, ImagesAndTextCastTheShadowToo) {
  QImage red(10, 10, QImage::Format_ARGB32_Premultiplied);
  red.fill(qRgba(255, 0, 0, 255));
  struct Case {
    const char* what;
    std::function<void(platform::GraphicsContext&)> draw;
    bool flipped;
  };
  // The picture lambdas hold `red` by reference, so it has to outlive this array.
  const Case cases[] = {
      {"context image", [&](platform::GraphicsContext& c) { c.drawImage(red, {10, 20, 10, 10}); }, false},
      {"image", [&](platform::GraphicsContext&) {
         // The context argument is ignored: drawInRect takes none and draws into the current one,
         // which must therefore be the one carrying the shadow.
         platform::Image::imageWithCGImage(red, {10, 10})
             ->drawInRect({10, 20, 10, 10}, {}, platform::CompositingOperation::kSourceOver, 1.0);
       }, false},
      {"text at a point", [](platform::GraphicsContext& c) {
         c.drawText("H", {10, 12}, QFont("DejaVu Sans", 16, QFont::Bold), QColor(255, 0, 0));
       }, false},
      {"text in a rectangle", [](platform::GraphicsContext& c) {
         // The one flipped case. It uses the same offset as the others, which must still fall down
         // and to the right on screen.
         c.drawText("H", {10, 10, 24, 24}, Qt::AlignLeft | Qt::AlignTop, QFont("DejaVu Sans", 16, QFont::Bold),
                    QColor(255, 0, 0));
       }, true},
  };
  // Pixels of the shadow's own colour: blue, no red over them.
  const auto blue = [](const Case& c, bool shadowed) {
    QImage image = canvas(48, 48);
    {
      QPainter painter(&image);
      platform::CocoaPainterScope scope(&painter, 48, c.flipped);
      // The unshadowed run is the control: it shows that the blue counted comes from the shadow
      // and not from the drawing itself.
      if (shadowed) {
        platform::Shadow shadow;
        shadow.setShadowOffset({5, -5});
        shadow.setShadowColor(platform::Color::colorWithDeviceRed(0, 0, 1, 1));
        shadow.set();
      }
      c.draw(*platform::GraphicsContext::current());
    }
    int count = 0;
    // Each pixel adds 0 or 1. The limits leave out faint edge pixels and those where red covers
    // the shadow.
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) count += qBlue(image.pixel(x, y)) > 200 && qRed(image.pixel(x, y)) < 30;
    return count;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A 10 by 10 picture hides 5 by 5 of its copy, leaving 75 blue pixels. Text has fewer, so the
    // bound is low.
    EXPECT_GT(blue(c, true), 10);
    EXPECT_EQ(blue(c, false), 0);
  }
  // The picture's copy lies exactly at the offset: rows 10..19 become 15..24 on screen.
  QImage image = canvas(40, 40);
  {
    QPainter painter(&image);
    platform::CocoaPainterScope scope(&painter, 40, false);
    platform::Shadow shadow;
    shadow.setShadowOffset({5, -5});
    shadow.setShadowColor(platform::Color::colorWithDeviceRed(0, 0, 1, 1));
    shadow.set();
    platform::GraphicsContext::current()->drawImage(red, {10, 20, 10, 10});
  }
  EXPECT_EQ(image.pixel(15, 15), qRgba(255, 0, 0, 255));
  EXPECT_EQ(image.pixel(22, 22), qRgba(0, 0, 255, 255));
  EXPECT_EQ(qAlpha(image.pixel(26, 26)), 0);
}

TEST(ContextState, ATransparencyLayerCastsOneShadowForEverythingInIt) {
  auto shadowAlphaBetween = [](bool layer) {
    QImage image = canvas(40, 40);
    QPainter painter(&image);
    platform::CocoaPainterScope scope(&painter, 40, true);
    auto* context = platform::GraphicsContext::current();
    platform::Shadow shadow;
    // Still downwards in this flipped view, because the offset does not turn with the view's y
    // axis.
    shadow.setShadowOffset({0, -10});  // 10 down on screen
    shadow.setShadowColor(platform::Color::colorWithDeviceWhite(0, 0.5));
    shadow.set();
    // Begun after the shadow is set, so that the shadow falls from the finished layer. The
    // matching end below has to come before the pixel is read.
    if (layer) context->beginTransparencyLayer();
    platform::Color::colorWithDeviceRed(1, 0, 0, 1).set();
    // The shapes cover columns 0..19 and 10..29 of rows 0..7. Their shadows lie on rows 10..17, so
    // column 15 of row 14 is under both.
    BezierPath::bezierPathWithRect({0, 0, 20, 8}).fill();
    BezierPath::bezierPathWithRect({10, 0, 20, 8}).fill();
    if (layer) context->endTransparencyLayer();
    painter.end();
    return qAlpha(image.pixel(15, 14));  // under both shapes' shadows, outside both shapes
  };
  // One shadow of half opacity: 0.5·255 = 127.5.
  EXPECT_NEAR(shadowAlphaBetween(true), 128, 1);
  // Two laid over each other: 1 - 0.5·0.5 = 0.75, and 0.75·255 = 191.25.
  EXPECT_NEAR(shadowAlphaBetween(false), 191, 1);
}

TEST(ContextState, SaturationTakesTheSourcesSaturationOverTheDestinationsHueAndLuminosity) {
  using platform::saturationBlendPixel;
  // Worked by hand: SetSat((200, 100, 50)/255, 1) = (1, 1/3, 0), moved to the destination's
  // luminosity 0.48824 and clipped back into range: (0.98302, 0.32771, 0).
  const QRgb vivid = saturationBlendPixel(qRgba(255, 0, 0, 255), qRgba(200, 100, 50, 255));
  // 0.98302·255 = 250.7 and 0.32771·255 = 83.6.
  EXPECT_NEAR(qRed(vivid), 251, 1);
  EXPECT_NEAR(qGreen(vivid), 84, 1);
  EXPECT_EQ(qBlue(vivid), 0);
  EXPECT_EQ(qAlpha(vivid), 255);
  // A grey source leaves only the destination's luminosity: 0.3·200 + 0.59·100 + 0.11·50 = 124.5.
  const QRgb grey = saturationBlendPixel(qRgba(90, 90, 90, 255), qRgba(200, 100, 50, 255));
  EXPECT_NEAR(qRed(grey), 124.5, 1);
  EXPECT_EQ(qRed(grey), qGreen(grey));
  EXPECT_EQ(qGreen(grey), qBlue(grey));
  // Transparent on either side: the other pixel.
  EXPECT_EQ(saturationBlendPixel(qRgba(0, 0, 0, 0), qRgba(200, 100, 50, 255)), qRgba(200, 100, 50, 255));
  // The source comes back with its premultiplied values untouched, not scaled by its alpha again.
  EXPECT_EQ(saturationBlendPixel(qRgba(128, 0, 0, 128), qRgba(0, 0, 0, 0)), qRgba(128, 0, 0, 128));
}

TEST(ContextState, BitmapContextBlendsByItsModeInItsOwnMemory) {
  QImage source(2, 2, QImage::Format_ARGB32_Premultiplied);
  source.fill(qRgba(255, 0, 0, 255));
  for (auto layout : {platform::BitmapLayout::kRgbPremultipliedLast, platform::BitmapLayout::kRgbPremultipliedFirstLittle}) {
    // A row length of 0 leaves the choice of stride to the context.
    platform::BitmapContext context(2, 2, 0, layout);
    ASSERT_TRUE(context.isValid());
    // Kept to show that drawing writes into this same block and does not move the pixels to
    // another.
    uchar* memory = context.data();
    QImage base(2, 2, QImage::Format_ARGB32_Premultiplied);
    base.fill(qRgba(200, 100, 50, 255));
    // Drawn before the mode is changed, so it lands as a plain picture and serves as the
    // destination.
    context.drawImage(QRectF(0, 0, 2, 2), base);
    context.setBlendMode(platform::BlendMode::kSaturation);
    context.drawImage(QRectF(0, 0, 2, 2), source);
    EXPECT_EQ(context.data(), memory);
    // Brought to one format, so that both byte orders are compared with the same expected value.
    const QImage out = context.makeImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(out.pixel(1, 1), platform::saturationBlendPixel(qRgba(255, 0, 0, 255), qRgba(200, 100, 50, 255)))
        << int(layout);
    // Hard light with a mid grey source leaves the destination as it was.
    context.setBlendMode(platform::BlendMode::kHardLight);
    QImage mid(2, 2, QImage::Format_ARGB32_Premultiplied);
    mid.fill(qRgba(128, 128, 128, 255));
    // Read from the copy made before the next draw, which is the state that hard light must
    // preserve.
    const QRgb before = out.pixel(0, 0);
    context.drawImage(QRectF(0, 0, 2, 2), mid);
    const QRgb after = context.makeImage().convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(0, 0);
    // 128/255 is slightly above one half, so hard light may lift a channel by up to 1; the
    // tolerance covers that and rounding.
    EXPECT_NEAR(qRed(after), qRed(before), 2);
    EXPECT_NEAR(qGreen(after), qGreen(before), 2);
  }
}

}  // namespace
