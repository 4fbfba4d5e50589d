// The record side of the annotation conversion: points, rectangles and colours between records
// and the engine's integers, and the hit tests, also at the 32-bit limits (where 32-bit squares
// would overflow).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/docmodel/yw_anno_converter.h"

using R = YWAnnoConverterRecords;

namespace {

// Pins the converter's static functions to literal results, so that a change of rounding, byte
// order or hit tolerance shows at once. The first two tests convert values one way and the other;
// the third calls the primitive hit tests with integer points. The last sends whole annotation
// records through hitTestAnno, where the kind of record decides which shape counts as hit. The
// tests share no state and can run in any order.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

}  // namespace

TEST(AnnoGeometryTest, PointsAndRectanglesTruncateTowardZeroAndSaturate) {
  EXPECT_EQ(R::convertFromNSPoint(QPointF(10.9, -3.7)), (YWIntPoint{10, -3}));
  // Casting 1e12 straight to int32_t is undefined in C++, so the range has to be checked before
  // the cast. NaN fails every ordinary comparison and needs its own answer, 0, which leaves the
  // other coordinate alone.
  EXPECT_EQ(R::convertFromNSPoint(QPointF(1e12, -1e12)), (YWIntPoint{kMax, kMin}));
  EXPECT_EQ(R::convertFromNSPoint(QPointF(std::nan(""), 2)), (YWIntPoint{0, 2}));
  // The edges are truncated, not the size: the right edge is 0.5 + 10.6 = 11.1, so 11, where a
  // truncated width would give 10.
  EXPECT_EQ(R::convertFromNSRect(QRectF(0.5, 0.5, 10.6, 10.6)), (YWIntRect{0, 0, 11, 11}));
  EXPECT_EQ(R::convertFromRect({0, 0, 11, 11}), QRectF(0, 0, 11, 11));
  EXPECT_EQ(R::convertFromRect({kMin, 0, kMax, 1}).width(), 4294967295.0);  // no wrap
}

TEST(AnnoGeometryTest, ColoursPackRedInTheLowByteWithoutAlpha) {
  EXPECT_EQ(R::convertFromColor(0x000000FF), QColor(255, 0, 0));
  EXPECT_EQ(R::convertFromColor(0xAB00FF00), QColor(0, 255, 0));
  EXPECT_EQ(R::convertFromColor(0xAB00FF00).alpha(), 255);
  EXPECT_EQ(R::convertFromNSColor(QColor::fromRgbF(1, 0, 0)), 0x000000FFu);
  // Half of 255 is 127.5 and the expected byte is 127 (0x7F): components are cut, not rounded.
  EXPECT_EQ(R::convertFromNSColor(QColor::fromRgbF(0.5, 0.5, 0.5)), 0x007F7F7Fu);
  EXPECT_EQ(R::convertFromNSColor(QColor()), 0u);
  EXPECT_EQ(R::convertFromNSColor(QColor::fromHsv(0, 255, 255, 10)), 0x000000FFu);  // alpha dropped
  // Because components are cut, one that came back as 126.999 would lose a step, so each byte
  // value makes the round trip.
  for (uint32_t v = 0; v < 256; ++v) {
    EXPECT_EQ(R::convertFromNSColor(R::convertFromColor(v | v << 8 | v << 16)), v | v << 8 | v << 16);
  }
}

TEST(AnnoGeometryTest, PrimitiveHitTests) {
  struct Case {
    const char* what;
    bool got;
    bool want;
  };
  const YWIntPoint o{0, 0}, x100{100, 0};
  // The rows bracket the tolerances: past a line's start 2 units still hit and 3 miss. Ellipse and
  // outline tests count the border, not the inside. segmentBoxTest takes the box around the
  // segment: (98, 2) hits although it lies about 68 units from the diagonal.
  const Case cases[] = {
      {"line near", R::lineTest({50, 2}, o, x100), true},
      {"line far", R::lineTest({50, 20}, o, x100), false},
      {"line past start", R::lineTest({-2, 0}, o, x100), true},
      {"line further past", R::lineTest({-3, 0}, o, x100), false},
      {"ellipse centre", R::ellipseRingTest({50, 25}, {0, 0, 100, 50}), false},
      {"ellipse side", R::ellipseRingTest({100, 25}, {0, 0, 100, 50}), true},
      {"ellipse top", R::ellipseRingTest({50, 0}, {0, 0, 100, 50}), true},
      {"flat ellipse", R::ellipseRingTest({0, 0}, {0, 0, 100, 0}), false},
      {"outline inside", R::rectOutlineTest({50, 25}, {0, 0, 100, 50}), false},
      {"outline edge", R::rectOutlineTest({50, 1}, {0, 0, 100, 50}), true},
      {"box corner", R::segmentBoxTest({98, 2}, o, {100, 100}, 4), true},
      {"box outside", R::segmentBoxTest({105, 50}, o, {100, 100}, 4), false},
      {"closed rectangle", R::ptInRect({0, 0, 10, 10}, {10, 10}), true},
      // At the 32-bit limits the squares pass 2^31: 64-bit arithmetic keeps the answers.
      {"line at the limits", R::lineTest({kMax, 0}, {kMin, 0}, {kMax, 0}), true},
      {"line off at the limits", R::lineTest({0, kMax}, {kMin, 0}, {kMax, 0}), false},
      {"ellipse at the limits", R::ellipseRingTest({kMax, 0}, {kMin, kMin, kMax, kMax}), true},
      {"ellipse centre at the limits", R::ellipseRingTest({0, 0}, {kMin, kMin, kMax, kMax}), false},
      {"box at the limits", R::segmentBoxTest({kMax, kMax}, {kMax, kMax}, {kMax, kMax}, 255), true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(AnnoGeometryTest, AnnotationHitTestByType) {
  auto text = std::make_shared<YWAnnoText>();
  text->type = 4;
  text->rect = QRectF(5, 6, 100, 50);
  auto ellipse = std::make_shared<YWAnnoCircle>();
  ellipse->type = 5;
  ellipse->rect = QRectF(0, 0, 100, 50);
  auto line = std::make_shared<YWAnnoLine>();
  line->type = 7;
  line->startPoint = QPointF(0, 0);
  line->endPoint = QPointF(100, 0);
  auto pointer = std::make_shared<YWAnnoPointEx>();
  pointer->type = 9;
  pointer->point = QPointF(10, 10);
  auto pen = std::make_shared<YWAnnoFreePenEx>();
  pen->type = 16;
  pen->lineSize = 4;
  pen->points = {QPointF(0, 0), QPointF(100, 100)};
  auto wholePen = std::make_shared<YWAnnoFreePen>();
  wholePen->type = 2;
  wholePen->points = pen->points;
  struct Case {
    YWAnnoBasePtr anno;
    QPointF at;
    bool hit;
  };
  // Text is hit anywhere in its rectangle, an ellipse only near its ring. The pointer at (10, 10)
  // reaches 32 units along each axis: (42, 42) hits, 43 is one too far.
  const Case cases[] = {
      {text, {50, 30}, true},     {text, {4, 30}, false},       {ellipse, {100, 25}, true}, {ellipse, {50, 25}, false},
      {line, {50, 2}, true},      {line, {50, 20}, false},      {pointer, {42, 42}, true},  {pointer, {43, 10}, false},
      {pen, {98, 2}, true},       {pen, {105, 50}, false},      {wholePen, {50, 50}, false},  // whole pens: the layer's test
  };
  for (const Case& c : cases) {
    EXPECT_EQ(R::hitTestAnno(c.anno.get(), &c.at), c.hit) << c.anno->type << " at " << c.at.x() << "," << c.at.y();
  }
  const QPointF at(0, 0);
  EXPECT_FALSE(R::hitTestAnno(nullptr, &at));
  EXPECT_FALSE(R::hitTestAnno(text.get(), nullptr));
  auto onePoint = std::make_shared<YWAnnoFreePenEx>();
  onePoint->type = 16;
  onePoint->points = {QPointF(0, 0)};
  // One point makes no segment, so even a click exactly on it misses.
  EXPECT_FALSE(R::hitTestAnno(onePoint.get(), &at));
}
