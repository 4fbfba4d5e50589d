/*
 * Paints the line, the line with ends, the rectangle and the ellipse as outlines, and tells
 * whether a point hits the ellipse. Each draw() sets its tool's alpha to 1, builds a path and
 * hands it to strokeShape(), which paints it into the current graphics context and leaves the
 * painter as it found it. The ellipse's hit test goes through createPathRef() and needs the view
 * size set first.
 */
#include "app/annotation/tools/drawing_shape_tools.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPathStroker>

#include <algorithm>
#include <cmath>

#include "app/platform/drawing/bezier_path.h"
#include "app/platform/drawing/graphics_context.h"

using platform::Point;

namespace {

QPointF qt(const Point& p) { return QPointF(p.x, p.y); }
QRectF qt(const platform::Rect& r) { return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height); }

// Strokes `path` opaque-by-default shapes share: Core Graphics' butt caps and miter joins.
void strokeShape(const QPainterPath& path, const QColor& color, double width, double alpha, bool dashed) {
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (context == nullptr) return;
  QPainter& painter = context->painter();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Multiplied, so an opacity already set on the painter still counts.
  painter.setOpacity(painter.opacity() * alpha);
  QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10.0 / 2);  // Qt counts the limit in half widths
  if (dashed) {
    // A width of 0 would divide by zero.
    const double unit = width > 0 ? width : 1.0;  // Qt's pattern is in pen widths
    pen.setDashPattern({3.0 / unit, 3.0 / unit});
  }
  painter.strokePath(path, pen);
  painter.restore();
}

}  // namespace

void DrawingLineTool::draw() {
  // This changes the tool itself: an alpha set earlier is gone after the first draw.
  setLineAlpha(1.0);
  QPainterPath path(qt(startPoint));
  path.lineTo(qt(endPoint));
  strokeShape(path, inkColor(), lineWidth(), lineAlpha(), false);
}

QPainterPath DrawingLineExTool::strokePath() const {
  QPainterPath path;
  if (lineType == 2) {
    // Truncated to whole points, so a small scale gives 0 and both barbs vanish into the tip.
    const double length = std::trunc(kArrowLength * scale());
    // The direction from the tip back to the start. With both points equal atan2 gives 0, and the
    // head points right.
    const double theta = std::atan2(endPoint.y - startPoint.y, endPoint.x - startPoint.x) + M_PI;
    const float baseX = static_cast<float>(endPoint.x + std::cos(theta) * length);
    const float baseY = static_cast<float>(endPoint.y + std::sin(theta) * length);
    // The barbs start as far to the side as they lie back, so each stands at 45 degrees to the
    // line.
    const double phi = theta + M_PI / 2;
    const float dx = static_cast<float>(std::cos(phi) * length);
    const float dy = static_cast<float>(std::sin(phi) * length);
    path.moveTo(baseX + dx, baseY + dy);
    path.lineTo(qt(endPoint));
    path.moveTo(baseX - dx, baseY - dy);
    path.lineTo(qt(endPoint));
  }
  // The line comes after the barbs, and the tests read the barbs by element index.
  path.moveTo(qt(startPoint));
  path.lineTo(qt(endPoint));
  return path;
}

void DrawingLineExTool::draw() {
  setLineAlpha(1.0);
  strokeShape(strokePath(), inkColor(), lineWidth(), lineAlpha(), lineType == 1);
}

void DrawingRectangleTool::draw() {
  setLineAlpha(1.0);
  QPainterPath path;
  path.addRect(qt(rectangle));  // the clear fill leaves the picture as it is
  strokeShape(path, inkColor(), lineWidth(), lineAlpha(), false);
}

void DrawingCircleTool::draw() {
  setLineAlpha(1.0);
  QPainterPath path;
  path.addEllipse(qt(rectangle));
  strokeShape(path, inkColor(), lineWidth(), lineAlpha(), false);
}

std::optional<QPainterPath> DrawingCircleTool::createPathRef() const {
  if (viewSize().width < 1.0 || viewSize().height < 1.0) return std::nullopt;
  QPainterPath ellipse;
  ellipse.addEllipse(qt(rectangle));
  QPainterPathStroker stroker;
  // Widened so that a thin ellipse can still be hit. The outline is a band around the ring, so the
  // middle of a large ellipse is no hit.
  stroker.setWidth(std::max(lineWidth(), kMinimumHitWidth));
  stroker.setCapStyle(Qt::FlatCap);
  stroker.setJoinStyle(Qt::MiterJoin);
  stroker.setMiterLimit(10.0);
  return stroker.createStroke(ellipse);
}

bool DrawingCircleTool::pathContainsPoint(const Point& p) const {
  if (viewSize().width <= 1.0 || viewSize().height <= 1.0) return false;
  const std::optional<QPainterPath> outline = createPathRef();
  return outline && platform::pathContainsPoint(*outline, p, platform::PathDrawingMode::kFill);
}
