/*
 * Draws a view with an optional thin border, and turns Bezier paths into Core Graphics paths for
 * point tests. The two halves share no state: the view strokes its own bounds, while the point
 * test converts its path afresh on each call. That conversion walks the elements once and
 * remembers whether the last subpath still needs closing.
 */
#include "app/viewkit/views/base_custom_view.h"

#include "app/platform/drawing/color.h"
#include "app/platform/drawing/graphics_context.h"

using platform::BezierPath;
using platform::BezierPathElement;
using platform::Point;
using platform::Rect;

void QVBaseCustomView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  setWantsLayer(true);
}

void QVBaseCustomView::drawRect(const Rect& dirty) {
  QVView::drawRect(dirty);
  if (platform::isEmptyRect(bounds()) || !is_draw_stroke_) return;
  BezierPath path = BezierPath::bezierPathWithRoundedRect(bounds(), 1, 1);
  path.closePath();
  path.setLineWidth(1);
  platform::Color::colorWithCalibratedWhite(0.666, 1.0).set();
  path.stroke();
}

std::optional<platform::CGPath> NSBezierPathQuartzUtilities::quartzPath(const BezierPath& path) {
  if (path.elementCount() <= 0) return std::nullopt;
  QPainterPath mutable_path;
  bool closed = true;
  // Three slots, because a curve element fills them all: two control points, then the end point.
  Point points[3];
  for (qint64 i = 0; i < path.elementCount(); ++i) {
    switch (path.elementAtIndex(i, points)) {
      case BezierPathElement::kMoveTo:
        mutable_path.moveTo(points[0].x, points[0].y);
        break;
      case BezierPathElement::kLineTo:
        mutable_path.lineTo(points[0].x, points[0].y);
        // Only lines and curves mark the subpath as open, so a path made of moves alone gets no
        // closing step.
        closed = false;
        break;
      case BezierPathElement::kCurveTo:
        mutable_path.cubicTo(points[0].x, points[0].y, points[1].x, points[1].y, points[2].x, points[2].y);
        closed = false;
        break;
      case BezierPathElement::kClosePath:
        mutable_path.closeSubpath();
        closed = true;
        break;
    }
  }
  if (!closed) mutable_path.closeSubpath();
  return platform::CGPath(mutable_path);
}

bool NSBezierPathQuartzUtilities::pathContainsPoint(const BezierPath& path, const Point& p,
                                                     platform::PathDrawingMode mode) {
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  const std::optional<platform::CGPath> converted = quartzPath(path);
  // Both failures give false: no current context, or a path without elements. The test comes
  // before the state is saved, so save and restore stay paired.
  if (context == nullptr || !converted) return false;
  context->saveGraphicsState();
  const bool inside = platform::pathContainsPoint(*converted, p, mode, 1.0);
  context->restoreGraphicsState();
  return inside;
}
