/*
 * Converts points, rectangles and colours between the records' floating-point form and 32-bit
 * integers, and answers whether a point touches a shape. The hit tests that take floating-point
 * arguments first bring point and shape through toInt32 and then call an integer test, so both are
 * compared on the same whole-number grid. hitTestAnno chooses among these integer tests by the
 * record's type.
 */
#include "app/docmodel/yw_anno_converter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using R = YWAnnoConverterRecords;

// Squares of coordinate differences pass even 64 bits at the limits: taken in double, then
// single precision, as the peers' 32-bit squares were wherever those did not overflow.
double square(int64_t v) { return static_cast<double>(v) * static_cast<double>(v); }

// Distance truncated to an integer, through single precision as the peers compute it.
int64_t distance(YWIntPoint a, YWIntPoint b) {
  // The fraction is dropped: from (0,0) to (1,1) the answer is 1, not 1.41.
  const float d = std::sqrt(static_cast<float>(square(int64_t{a.x} - b.x) + square(int64_t{a.y} - b.y)));
  return static_cast<int64_t>(d);
}

}  // namespace

int32_t R::toInt32(double v) {
  // NaN and the limits are handled before the cast, because casting a double that does not fit
  // into int32_t is undefined behaviour.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

QRectF R::convertFromRect(YWIntRect r) {
  return QRectF(r.left, r.top, static_cast<double>(int64_t{r.right} - r.left), static_cast<double>(int64_t{r.bottom} - r.top));
}

YWIntRect R::convertFromNSRect(const QRectF& r) {
  // Right and bottom are truncated after the addition, not built from a truncated width: x 0.6
  // with width 0.6 gives left 0 and right 1.
  return {toInt32(r.x()), toInt32(r.y()), toInt32(r.x() + r.width()), toInt32(r.y() + r.height())};
}

QColor R::convertFromColor(uint32_t packed) {
  // 0x0080FF reads as red 255, green 128, blue 0; the top byte is ignored.
  return QColor::fromRgbF(static_cast<float>((packed & 0xFF) / 255.0), static_cast<float>(((packed >> 8) & 0xFF) / 255.0),
                          static_cast<float>(((packed >> 16) & 0xFF) / 255.0), 1.0f);
}

uint32_t R::convertFromNSColor(const QColor& colour) {
  // An invalid colour therefore packs the same as black.
  if (!colour.isValid()) return 0;
  const QRgba64 rgb = colour.toRgb().rgba64();
  // Truncated, as the peers pack; the small lift keeps a byte value's own 16-bit form from
  // landing a hair under it.
  auto byte = [](quint16 component) {
    return static_cast<uint32_t>(static_cast<int64_t>(component / 65535.0 * 255.0 + 1e-6) & 0xFF);
  };
  return byte(rgb.red()) | byte(rgb.green()) << 8 | byte(rgb.blue()) << 16;
}

bool R::ptInRect(const YWIntRect& r, YWIntPoint p) {
  return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

// The tolerance is wider beside the middle than past the ends. For (0,0) to (100,0), the point
// (50,15) has distances 52 + 52 = 104, below 105, and hits, while (50,20) gives 106 and misses;
// beyond the end, (-2,0) gives 104 and hits but (-3,0) already misses.
bool R::lineTest(YWIntPoint p, YWIntPoint start, YWIntPoint end) {
  const int64_t sum = distance(p, start) + distance(p, end);
  const int64_t length = distance(start, end);
  return length - 5 < sum && sum < length + 5;
}

bool R::segmentBoxTest(YWIntPoint p, YWIntPoint start, YWIntPoint end, int32_t width) {
  // Width 5 gives a margin of 4. The whole box counts, so a long diagonal segment is also hit far
  // from its line.
  const int64_t m = width / 2 + 2;
  const int64_t left = std::min(start.x, end.x) - m, right = int64_t{std::max(start.x, end.x)} + m;
  const int64_t top = std::min(start.y, end.y) - m, bottom = int64_t{std::max(start.y, end.y)} + m;
  return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
}

bool R::ellipseRingTest(YWIntPoint p, const YWIntRect& r) {
  const int64_t a = std::abs(int64_t{r.right} - r.left) / 2, b = std::abs(int64_t{r.bottom} - r.top) / 2;
  // A rectangle less than 2 units wide or high has a zero half-axis, which would divide by zero
  // below; it is never hit.
  if (a == 0 || b == 0) return false;
  const int64_t cx = (int64_t{r.left} + r.right) / 2, cy = (int64_t{r.top} + r.bottom) / 2;
  // v is 1 on the ellipse itself and grows with the square of the distance from the centre, so a
  // circle of radius 100 is hit from about 71 to 122 units out.
  const float v = static_cast<float>(square(p.x - cx)) / static_cast<float>(square(a)) +
                  static_cast<float>(square(p.y - cy)) / static_cast<float>(square(b));
  return 0.5f < v && v < 1.5f;
}

bool R::rectOutlineTest(YWIntPoint p, const YWIntRect& r) {
  const YWIntPoint tl{r.left, r.top}, tr{r.right, r.top}, bl{r.left, r.bottom}, br{r.right, r.bottom};
  return lineTest(p, tl, tr) || lineTest(p, tl, bl) || lineTest(p, bl, br) || lineTest(p, tr, br);
}

bool R::hitTestLine(QPointF p, const QRectF& frame) {
  // A frame stores no direction, so the line is taken from its origin to the corner at x + width,
  // y + height.
  const YWIntRect r = convertFromNSRect(frame);
  return lineTest(convertFromNSPoint(p), {r.left, r.top}, {r.right, r.bottom});
}

bool R::hitTestLine(QPointF p, QPointF start, QPointF end, int32_t width) {
  return segmentBoxTest(convertFromNSPoint(p), convertFromNSPoint(start), convertFromNSPoint(end), width);
}

bool R::hitTestRect(QPointF p, const QRectF& frame) { return rectOutlineTest(convertFromNSPoint(p), convertFromNSRect(frame)); }
bool R::hitTestCircle(QPointF p, const QRectF& frame) { return ellipseRingTest(convertFromNSPoint(p), convertFromNSRect(frame)); }

// The type selects the test and the cast only confirms the class; a record whose class does not
// fit its type is a miss.
bool R::hitTestAnno(const YWAnnoBase* anno, const QPointF* pagePoint) {
  if (anno == nullptr || pagePoint == nullptr) return false;
  const YWIntPoint p = convertFromNSPoint(*pagePoint);
  switch (anno->type) {
    case 4:
      if (const auto* text = dynamic_cast<const YWAnnoText*>(anno)) return ptInRect(convertFromNSRect(text->rect), p);
      return false;
    case 5:
    case 6:
      if (const auto* box = dynamic_cast<const YWAnnoRect*>(anno)) {
        const YWIntRect r = convertFromNSRect(box->rect);
        return anno->type == 5 ? ellipseRingTest(p, r) : rectOutlineTest(p, r);
      }
      return false;
    case 7:
    case 8:
      if (const auto* line = dynamic_cast<const YWAnnoLine*>(anno)) {
        return lineTest(p, convertFromNSPoint(line->startPoint), convertFromNSPoint(line->endPoint));
      }
      return false;
    case 9:
      if (const auto* pointer = dynamic_cast<const YWAnnoPointEx*>(anno)) {
        const YWIntPoint at = convertFromNSPoint(pointer->point);
        // The box runs right and down from the point, edges included: (100,200) covers 100 to 132
        // by 200 to 232. Adding in double lets toInt32 saturate near the 32-bit limit.
        const auto grow = [](int32_t v) { return toInt32(static_cast<double>(v) + 32); };
        return ptInRect({at.x, at.y, grow(at.x), grow(at.y)}, p);
      }
      return false;
    case 16:
      if (const auto* pen = dynamic_cast<const YWAnnoFreePenEx*>(anno)) {
        // Starting at 1 pairs each point with the one before; a stroke of a single point has no
        // segment and cannot be hit.
        for (qsizetype i = 1; i < pen->points.size(); ++i) {
          if (segmentBoxTest(p, convertFromNSPoint(pen->points[i - 1]), convertFromNSPoint(pen->points[i]), pen->lineSize)) {
            return true;
          }
        }
      }
      return false;
    default:
      return false;
  }
}
