#include "app/annotation/tools/drawing_pen_tools.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

#include "app/platform/drawing/graphics_context.h"

using platform::BezierPath;
using platform::BezierPathElement;
using platform::Point;

namespace {

// Whether the curve from `from` is its chord run once: both control points on the chord, in
// order. Such a curve paints as the straight line it is, which Qt strokes several times faster
// than a curve (it offsets and flattens curves first).
bool isChord(const Point& from, const BezierPath::Element& curve) {
  const Point& to = curve.points[2];
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length2 = dx * dx + dy * dy;
  if (length2 <= 0) return false;  // a dot: left to the curve's own caps
  double last = 0;
  for (int i = 0; i < 2; ++i) {
    const double cx = curve.points[i].x - from.x, cy = curve.points[i].y - from.y;
    if (std::abs(cx * dy - cy * dx) > 1e-9 * length2) return false;
    const double along = (cx * dx + cy * dy) / length2;
    if (along < last || along > 1) return false;
    last = along;
  }
  return true;
}

}  // namespace

DrawingPenTools::DrawingPenTools() { path_.setLineCapStyle(platform::LineCapStyle::kRound); }

void DrawingPenTools::setInitialPoint(const Point& p) { path_.moveToPoint(p); }

void DrawingPenTools::moveFromPoint(const Point& from, const Point& to) {
  const Point mid((from.x + to.x) * 0.5, (from.y + to.y) * 0.5);
  path_.curveToPoint(to, from, mid);
}

void DrawingPenTools::draw() {
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr || path_.isEmpty()) return;
  QPainter& painter = context->painter();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(painter.opacity() * lineAlpha());
  painter.strokePath(inkPath(), QPen(inkColor(), lineWidth(), Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
  painter.restore();
}

QPainterPath DrawingPenTools::inkPath() const {
  QPainterPath path;
  Point current;
  for (const BezierPath::Element& e : path_.elements()) {
    switch (e.type) {
      case BezierPathElement::kMoveTo:
        path.moveTo(e.points[0].x, e.points[0].y);
        current = e.points[0];
        break;
      case BezierPathElement::kLineTo:
        path.lineTo(e.points[0].x, e.points[0].y);
        current = e.points[0];
        break;
      case BezierPathElement::kCurveTo:
        if (isChord(current, e)) {
          path.lineTo(e.points[2].x, e.points[2].y);
        } else {
          path.cubicTo(e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
        }
        current = e.points[2];
        break;
      case BezierPathElement::kClosePath:
        return path_.qtPath();  // the pen's paths never close; anything else as it was made
    }
  }
  return path;
}

std::optional<QPainterPath> DrawingPenTools::createPathRef() const {
  if (path_.isEmpty()) return std::nullopt;
  platform::BezierPath wide = path_;
  wide.setLineWidth(std::max(path_.lineWidth(), kMinimumHitWidth));
  return wide.strokedPath();
}

bool DrawingPenTools::pathContainsPoint(const Point& p) const {
  const std::optional<QPainterPath> outline = createPathRef();
  if (!outline || viewSize().width <= 1.0 || viewSize().height <= 1.0) return false;
  return platform::pathContainsPoint(*outline, p, platform::PathDrawingMode::kFill);
}
