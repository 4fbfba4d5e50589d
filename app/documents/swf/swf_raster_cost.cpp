#include "app/documents/swf/swf_raster_cost.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace swf {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The raster engine clips a path to about 32768 pixels either side of the device before
// converting it, so no edge walks farther than this in either direction.
constexpr double kReach = 65536;
// About the cells a band of the converter holds before it is halved.
constexpr double kBandCells = 100;
// What blending one pixel of a solid colour costs, in units.
constexpr double kUnitsPerPixel = 0.35;
// A step of the walk through a row's cells, which are sorted by a list, costs less than a unit.
constexpr double kSortStepUnits = 0.5;
// The converter hands its spans over in batches of up to 256, and a batch of 96 or more is
// blended on the thread pool, whose hand-over costs about this many units.
constexpr double kSpanBatch = 256;
constexpr double kPooledSpans = 96;
constexpr double kPoolHandOver = 7000;

double walked(double d) {
  return std::isfinite(d) ? std::min(std::abs(d), kReach) : kReach;
}

int64_t toUnits(double units) {
  constexpr double kMost = static_cast<double>(std::numeric_limits<int64_t>::max() / 4);
  return std::isfinite(units) ? static_cast<int64_t>(std::clamp(units, 0.0, kMost))
                              : static_cast<int64_t>(kMost);
}

// The edges of a path's outline, each walked as the converter walks it.
class EdgeWalk {
 public:
  explicit EdgeWalk(const QRect& view) : width_(view.width()), height_(view.height()) {}

  void edge(const QPointF& a, const QPointF& b) {
    ++edges_;
    const double top = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
    if (!(bottom >= 0 && top <= height_)) return;  // above or below the view (or not a number)
    const double dx = walked(b.x() - a.x()), dy = walked(bottom - top);
    const double rows = std::min(bottom, height_) - std::max(top, 0.0);
    const double length = dx + dy + 1;
    length_ += length;
    lengthRows_ += length * rows;
    cells_ += rows + std::min(dx, width_ + 2) + 1;
    crossings_ += rows;
    top_ = std::min(top_, std::max(top, 0.0));
    bottom_ = std::max(bottom_, std::min(bottom, height_));
  }

  double cellsPerRow() const { return perRow(cells_); }
  double crossingsPerRow() const { return perRow(crossings_); }

  // Each edge once, again for each band it reaches, and each cell sorted into its row.
  double units() const {
    const double perRow = cellsPerRow();
    return edges_ + length_ + lengthRows_ * std::min(1.0, perRow / kBandCells) +
           cells_ * perRow / 2 * kSortStepUnits;
  }
  // A one-pixel line steps along what of each edge is in the view, a cell at a time.
  double hairline() const { return edges_ + cells_; }

 private:
  double perRow(double n) const {
    return bottom_ < top_ ? 0 : std::min(width_ + 2, n / std::max(1.0, bottom_ - top_));
  }

  double width_, height_;
  double edges_ = 0, length_ = 0, lengthRows_ = 0, cells_ = 0, crossings_ = 0;
  double top_ = kInfinity, bottom_ = -kInfinity;
};

}  // namespace

PathCost pathCost(const QPainterPath& path, const QTransform& toDevice, const QRect& view) {
  EdgeWalk walk(view);
  double left = kInfinity, top = kInfinity, right = -kInfinity, bottom = -kInfinity;
  QPointF start, last;
  const int count = path.elementCount();
  for (int i = 0; i < count; ++i) {
    const QPainterPath::Element& e = path.elementAt(i);
    const QPointF p = toDevice.map(QPointF(e.x, e.y));
    left = std::min(left, p.x());
    right = std::max(right, p.x());
    top = std::min(top, p.y());
    bottom = std::max(bottom, p.y());
    if (e.type == QPainterPath::MoveToElement) {
      if (i > 0) walk.edge(last, start);  // a fill closes every subpath
      start = p;
    } else {
      walk.edge(last, p);
    }
    last = p;
  }
  if (count > 0) walk.edge(last, start);
  PathCost cost;
  cost.edges = toUnits(walk.units());
  cost.hairline = toUnits(walk.hairline());
  cost.cellsPerRow = walk.cellsPerRow();
  cost.crossingsPerRow = walk.crossingsPerRow();
  if (left <= right && top <= bottom)
    cost.bounds = QRectF(QPointF(left, top), QPointF(right, bottom)) & QRectF(view);
  return cost;
}

int64_t pixelCost(const PathCost& path, double clipCellsPerRow, double weight) {
  const QRectF& b = path.bounds;
  if (b.isEmpty()) return 0;
  // Where an edge crosses a row a span of partly covered pixels starts, and a run after it.
  const double spans = b.height() * std::min(b.width() + 1, 1 + 2 * path.crossingsPerRow);
  const double pooled = spans >= kPooledSpans ? std::ceil(spans / kSpanBatch) * kPoolHandOver : 0;
  return toUnits(b.width() * b.height() * kUnitsPerPixel * weight + b.height() * clipCellsPerRow + pooled);
}

double thinnestScale(const QTransform& t) {
  const double a = t.m11(), b = t.m12(), c = t.m21(), d = t.m22();
  const double sum = a * a + b * b + c * c + d * d, det = a * d - b * c;
  const double largest = std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
  return largest > 0 && std::isfinite(largest) ? std::abs(det) / largest : 0;
}

double viewReach(const QPainterPath& path, const QTransform& toDevice, const QRect& view) {
  const QRectF v(view);
  double reach = kInfinity;
  int controls = 0;  // of the current curve, still to come
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element& e = path.elementAt(i);
    if (e.type == QPainterPath::CurveToElement) {
      controls = 1;
      continue;
    }
    if (e.type == QPainterPath::CurveToDataElement && controls-- > 0) continue;
    const QPointF p = toDevice.map(QPointF(e.x, e.y));
    const double dx = std::max(std::abs(p.x() - v.left()), std::abs(p.x() - v.right()));
    const double dy = std::max(std::abs(p.y() - v.top()), std::abs(p.y() - v.bottom()));
    const double farthest = std::hypot(dx, dy);
    if (farthest < reach) reach = farthest;  // false for a coordinate that is not a number
  }
  return reach;
}

}  // namespace swf
