// The drawing tool objects painted into pictures, their geometry and hit outlines, the pen-end
// and pointer views' placement and the page-point conversion.
#include <gtest/gtest.h>

#include <QtGui/QPainter>

#include <cmath>

#include "app/annotation/tools/drawing_pen_tools.h"
#include "app/annotation/tools/drawing_shape_tools.h"
#include "app/annotation/tools/drawing_word_tool.h"
#include "app/annotation/yw_anno_point_view.h"
#include "app/annotation/yw_free_pen_view.h"
#include "app/annotation/yw_page_point.h"
#include "app/platform/drawing/attributed_string.h"
#include "app/platform/drawing/graphics_context.h"
#include "tests/support/qt/golden.h"

namespace {

using platform::Point;
using platform::Rect;

// The tool painted into a transparent picture (unflipped, as the layer's cache is), `ratio`
// pixels a point.
QImage paint(DrawingTool& tool, int w = 120, int h = 80, double ratio = 1) {
  QImage image(int(w * ratio), int(h * ratio), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // The last transform applies first: y is negated, moved up by the height, then scaled. With h =
  // 80 and ratio 2 the point (10, 20) lands on pixel (20, 120).
  painter.scale(ratio, ratio);
  painter.translate(0, h);
  painter.scale(1, -1);
  // Has to stand while the tool draws: the pen and the shapes take no painter, but paint into
  // GraphicsContext::current() and do nothing when there is none.
  platform::GraphicsContext context(painter, false);
  tool.draw();
  return image;
}

// The highest alpha painted anywhere.
int maxAlpha(const QImage& image) {
  // The maximum finds the fully covered core of a stroke wherever it lies, and the weaker
  // antialiased edge pixels don't count.
  int best = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) best = std::max(best, qAlpha(image.pixel(x, y)));
  return best;
}

// Feeds the points in as a drag would: the first starts the path, and each later one adds a curve
// from the point before it. Three points make three elements, a move and two curves. A single
// point makes only the move.
DrawingPenTools pen(std::initializer_list<Point> points, double width = 4) {
  DrawingPenTools tool;
  tool.setLineWidth(width);
  tool.setLineColor(Qt::red);
  tool.setLineAlpha(1);
  bool first = true;
  Point previous;
  for (const Point& p : points) {
    if (first) tool.setInitialPoint(p); else tool.moveFromPoint(previous, p);
    first = false;
    previous = p;
  }
  return tool;
}

}  // namespace

// All five tools get an alpha of 0.5. The shapes set theirs back to 1 in draw() and reach 255. The
// pen keeps it: 0.5 * 255 is 127.5, hence 128 with a tolerance of 1. The width of 6 ensures fully
// covered pixels.
TEST(DrawingTools, ShapesPaintOpaqueWhateverTheirAlphaAndThePenAtItsOwn) {
  DrawingLineTool line;
  line.startPoint = Point(10, 40);
  line.endPoint = Point(110, 40);
  DrawingLineExTool ex;
  ex.startPoint = Point(10, 40);
  ex.endPoint = Point(110, 40);
  DrawingRectangleTool rect;
  rect.rectangle = Rect(20, 20, 60, 40);
  DrawingCircleTool circle;
  circle.rectangle = Rect(20, 20, 60, 40);
  DrawingPenTools stroke = pen({Point(10, 40), Point(110, 40)});
  struct Case {
    const char* name;
    DrawingTool* tool;
    int alpha;
  } cases[] = {{"line", &line, 255}, {"line with ends", &ex, 255}, {"rectangle", &rect, 255},
               {"ellipse", &circle, 255}, {"pen", &stroke, 128}};
  for (const Case& c : cases) {
    c.tool->setLineWidth(6);
    c.tool->setLineColor(Qt::blue);
    c.tool->setLineAlpha(0.5);
    EXPECT_NEAR(maxAlpha(paint(*c.tool)), c.alpha, 1) << c.name;
  }
}

// The line runs right to (100, 0), so a head of length 8 has its barbs start 8 back and 8 to
// either side, at (92, -8) and (92, 8). Scale 2.5 makes that 20. At 0.1 the length is truncated to
// 0.
TEST(DrawingTools, ArrowHeadsScaleAndVanishBelowAnEighth) {
  struct Case {
    double scale;
    int elements;  // two barbs of two elements each, then the line
    Point barb1, barb2;
  } cases[] = {{1, 6, Point(92, -8), Point(92, 8)}, {2.5, 6, Point(80, -20), Point(80, 20)}, {0.1, 6, Point(100, 0), Point(100, 0)}};
  for (const Case& c : cases) {
    DrawingLineExTool tool;
    tool.lineType = 2;
    tool.setScale(c.scale);
    tool.startPoint = Point(0, 0);
    tool.endPoint = Point(100, 0);
    const QPainterPath path = tool.strokePath();
    // Both barbs have shrunk onto the tip here, so the flat bounding box is all there is to check.
    if (c.scale < 0.125) {  // no head: everything lies on the line
      EXPECT_EQ(path.boundingRect().height(), 0);
      continue;
    }
    ASSERT_EQ(path.elementCount(), c.elements) << c.scale;
    // Elements 0 and 2 are the outer ends of the barbs, and 1 is the tip. The tolerance is for the
    // float arithmetic in strokePath().
    EXPECT_NEAR(path.elementAt(0).x, c.barb1.x, 1e-3) << c.scale;
    EXPECT_NEAR(path.elementAt(0).y, c.barb1.y, 1e-3) << c.scale;
    EXPECT_NEAR(path.elementAt(2).x, c.barb2.x, 1e-3) << c.scale;
    EXPECT_NEAR(path.elementAt(2).y, c.barb2.y, 1e-3) << c.scale;
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(100, 0));
  }
  DrawingLineExTool plain;
  plain.lineType = 3;  // unknown: a plain line
  plain.endPoint = Point(100, 0);
  EXPECT_EQ(plain.strokePath().elementCount(), 2);
}

TEST(DrawingTools, TheDashedLineLeavesGapsOfThreeFromItsStart) {
  DrawingLineExTool tool;
  tool.lineType = 1;
  tool.startPoint = Point(0, 40);
  tool.endPoint = Point(120, 40);
  // At width 2 the dash pattern is 1.5 pen widths, which is 3 points again. The line covers
  // picture rows 39 and 40 in full, so the samples below read solid ink or a clean gap.
  tool.setLineWidth(2);
  tool.setLineColor(Qt::black);
  const QImage image = paint(tool);
  // Row y = 40 (from the bottom) is picture row 40: ink on [0, 3), gap on [3, 6), ink on [6, 9).
  EXPECT_GT(qAlpha(image.pixel(1, 40)), 128);
  EXPECT_LT(qAlpha(image.pixel(4, 40)), 64);
  EXPECT_GT(qAlpha(image.pixel(7, 40)), 128);
}

TEST(DrawingTools, PenSegmentsRunStraightAndTheirOutlinesAreAtLeastThirtyWide) {
  // Each curve has the previous point and the midpoint as control points: from (0, 0) to (10, 0)
  // they are (0, 0) and (5, 0). Both lie on the chord, so the stroke is straight.
  DrawingPenTools tool = pen({Point(0, 0), Point(10, 0), Point(10, 10)}, 2);
  const auto& elements = tool.path().elements();
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(elements[1].points[0], Point(0, 0));
  EXPECT_EQ(elements[1].points[1], Point(5, 0));
  EXPECT_EQ(elements[2].points[0], Point(10, 0));
  EXPECT_EQ(elements[2].points[1], Point(10, 5));
  tool.setViewSize(platform::Size(200, 200));
  // The outline reaches half its width to each side. Width 2 is raised to 30 and reaches 15, so 14
  // hits and 16 misses. Width 40 stays and reaches 20, so 19 hits and 21 misses.
  struct Case {
    double width;
    Point point;
    bool hit;
  } cases[] = {{2, Point(5, 14), true}, {2, Point(5, 16), false}, {40, Point(5, 19), true}, {40, Point(5, 21), false}};
  for (const Case& c : cases) {
    DrawingPenTools wide = pen({Point(0, 0), Point(10, 0)}, c.width);
    wide.setViewSize(platform::Size(200, 200));
    EXPECT_EQ(wide.pathContainsPoint(c.point), c.hit) << c.width << " " << c.point.y;
  }
  // Without a real view size even a point on the stroke is no hit.
  tool.setViewSize(platform::Size(0, 0));
  EXPECT_FALSE(tool.pathContainsPoint(Point(5, 0)));
  EXPECT_FALSE(DrawingPenTools().createPathRef().has_value());
  DrawingCircleTool circle;
  circle.rectangle = Rect(0, 0, 100, 50);
  // Unlike the pen, the ellipse needs a view size before it gives any outline at all.
  EXPECT_FALSE(circle.createPathRef().has_value());
  circle.setViewSize(platform::Size(200, 200));
  EXPECT_TRUE(circle.pathContainsPoint(Point(0, 25)));
  EXPECT_FALSE(circle.pathContainsPoint(Point(50, 25)));  // the ring, not the inside
}

// The top edge is the rectangle's y plus its height, 100 + 20 = 120. The text of 50 by 15 doubles
// to 100 by 30 and hangs down from there, so its origin is (10, 90).
TEST(DrawingTools, TextHangsFromTheTopLeftCornerScaledAndHitsByItsRectangle) {
  DrawingWordTool tool;
  tool.setScale(2);
  tool.drawRect = Rect(10, 100, 0, 20);
  const Rect r = tool.destinationRect(QSizeF(50, 15));
  EXPECT_EQ(r, Rect(10, 90, 100, 30));
  tool.font = platform::Font::systemFontOfSize(12);
  platform::TextAttributes attributes;
  attributes.font = tool.font;
  // No text is set, and the hit rectangle expected is that of a single space in the tool's font.
  const QSizeF space = platform::sizeWithAttributes(QStringLiteral(" "), attributes);
  const Rect hit = tool.destinationRect(space);
  EXPECT_TRUE(tool.pathContainsPoint(hit.origin));
  // The left edge belongs to the rectangle, the right one doesn't.
  EXPECT_FALSE(tool.pathContainsPoint(Point(hit.origin.x + hit.size.width, hit.origin.y)));
  // Points inside a shape-less tool change nothing.
  DrawingRectangleTool rect;
  rect.rectangle = Rect(1, 2, 3, 4);
  rect.setInitialPoint(Point(50, 50));
  rect.moveFromPoint(Point(50, 50), Point(60, 60));
  EXPECT_EQ(rect.rectangle, Rect(1, 2, 3, 4));
}

// Each tool is compared with two stored pictures, 120 by 80 pixels and, under the name with "@2x",
// 240 by 160. Changing a name here means renaming its pictures.
TEST(DrawingTools, EachToolAtOneAndTwoPixelsAPoint) {
  DrawingPenTools stroke = pen({Point(10, 10), Point(40, 60), Point(70, 20), Point(110, 70)}, 5);
  DrawingLineExTool arrow;
  arrow.lineType = 2;
  arrow.startPoint = Point(10, 70);
  arrow.endPoint = Point(100, 15);
  arrow.setLineWidth(3);
  arrow.setLineColor(QColor(0x1F, 0x6F, 0xEB));
  DrawingCircleTool circle;
  circle.rectangle = Rect(15, 15, 90, 50);
  circle.setLineWidth(3);
  circle.setLineColor(QColor(0, 153, 0));
  DrawingWordTool text;
  text.drawStr = QStringLiteral("注释 Notes");
  text.font = platform::Font::systemFontOfSize(14);
  text.drawRect = Rect(8, 30, 100, 30);
  text.setLineColor(Qt::black);
  struct Case {
    const char* name;
    DrawingTool* tool;
  } cases[] = {{"tool_pen", &stroke}, {"tool_arrow", &arrow}, {"tool_ellipse", &circle}, {"tool_text", &text}};
  for (const Case& c : cases) {
    for (double ratio : {1.0, 2.0}) {
      expectMatchesGolden(paint(*c.tool, 120, 80, ratio), QString::fromLatin1(c.name) + (ratio == 1 ? "" : "@2x"));
    }
  }
}

// The pen end's origin lies an eighth of its size before the point: 4 for 32, 8 for 64. The
// pointer is centred on its point, so 32 puts its origin 16 before it.
TEST(AnnotationViews, PenEndsAndPointersStandAroundTheirPoint) {
  std::unique_ptr<YWFreePenView> tip(platform::make<YWFreePenView>(Rect(0, 0, 32, 32)));
  tip->endPoint(Point(100, 50));
  EXPECT_EQ(tip->frame().origin, Point(96, 46));
  tip->setFrameSize(platform::Size(64, 64));
  tip->endPoint(Point(100, 50));
  EXPECT_EQ(tip->frame().origin, Point(92, 42));
  // The picture grows with the view.
  EXPECT_EQ(tip->imageView()->frame(), Rect(0, 0, 64, 64));
  std::unique_ptr<YWAnnoPointView> pointer(platform::make<YWAnnoPointView>(Rect(0, 0, 32, 32)));
  pointer->movePoint(Point(100, 50));
  EXPECT_EQ(pointer->frame().origin, Point(84, 34));
  pointer->setAnnoPointType(2);
  EXPECT_EQ(pointer->pointType(), 2);
}

// Page y counts from the bottom of the view, and both axes are divided by the scale: (100, 50) in
// a view 600 high gives 100 / 2 = 50 and (600 - 50) / 2 = 275. Without a view the height counts as
// 0, so y = 20 becomes -20.
TEST(PagePoints, ConvertBothWaysWithRoundingAndWithoutAView) {
  std::unique_ptr<platform::View> view(platform::make<platform::View>(Rect(0, 0, 800, 600)));
  const YWIntPoint page = YWPagePoint::getPagePointFromCurrent(Point(100, 50), view.get(), 2.0f);
  // The parentheses keep the macro from splitting its arguments at the comma inside the braces.
  EXPECT_EQ(page, (YWIntPoint{50, 275}));
  EXPECT_EQ(YWPagePoint::getCurrentPointFromPagePoint(page, view.get(), 2.0f), Point(100, 50));
  EXPECT_EQ(YWPagePoint::getPagePointFromCurrent(Point(10, 20), nullptr, 1.0f), (YWIntPoint{10, -20}));
  // Far outside and not-a-number points saturate rather than overflow.
  EXPECT_EQ(YWPagePoint::getPagePointFromCurrent(Point(1e12, NAN), view.get(), 1.0f).x, INT32_MAX);
}
