#include "app/annotation/tools/drawing_pen_tools.h"

#include <QtGui/QPainter>

#include <algorithm>

#include "app/platform/drawing/graphics_context.h"

using platform::Point;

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
  painter.strokePath(path_.qtPath(), QPen(inkColor(), lineWidth(), Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
  painter.restore();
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
