// corvane: own unit (its file-local names are also those of another unit in its library)
#include "app/platform/drawing/gradient.h"

#include <algorithm>
#include <cmath>

#include "app/platform/drawing/graphics_context.h"

namespace platform {
namespace {
constexpr double kPi = 3.14159265358979323846;
}

Gradient::Gradient(const Color& starting, const Color& ending) : stops_{{starting, 0.0}, {ending, 1.0}} {}

Gradient::Gradient(std::vector<std::pair<Color, double>> stops) : stops_(std::move(stops)) {}

// The line runs through the centre of the rectangle. For 100 by 50 at the origin and 45 degrees,
// half is about 53, so it runs from (12.5, -12.5) to (87.5, 62.5), and the perpendicular at its
// start passes through the corner (0, 0). The absolute values in half keep the two extents from
// cancelling at angles such as 135.
std::pair<Point, Point> Gradient::endPointsInRect(const Rect& r, double angle) {
  const Rect s = standardizeRect(r);
  const double a = angle * kPi / 180;
  const double dx = std::cos(a);
  const double dy = std::sin(a);
  // Half the extent of the rectangle along the direction.
  const double half = (std::fabs(s.size.width * dx) + std::fabs(s.size.height * dy)) / 2;
  const Point c{midX(s), midY(s)};
  return {Point{c.x - dx * half, c.y - dy * half}, Point{c.x + dx * half, c.y + dy * half}};
}

QLinearGradient Gradient::qtGradient(const Point& from, const Point& to) const {
  QLinearGradient g(QPointF(from.x, from.y), QPointF(to.x, to.y));
  g.setInterpolationMode(QGradient::ComponentInterpolation);
  for (const auto& [color, location] : stops_) {
    // QGradient ignores a stop outside 0 to 1, so clamping keeps it: a location of 1.2 lands on
    // 1.0. A later stop at the same location replaces the earlier one.
    g.setColorAt(std::clamp(location, 0.0, 1.0), color.toQColor());
  }
  g.setSpread(QGradient::PadSpread);
  return g;
}

// The bounds set where the colours run, and the path only limits where they are painted.
void Gradient::fillPath(const QPainterPath& path, const Rect& bounds, double angle) const {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr || stops_.empty() || path.isEmpty()) {
    return;
  }
  const auto [from, to] = endPointsInRect(bounds, angle);
  const QLinearGradient g = qtGradient(from, to);
  context->drawWithShadow([&](QPainter& painter) {
    // The painter may be the context's own, so the antialiasing hint must not outlast this fill.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path, QBrush(g));
    painter.restore();
  });
}

void Gradient::drawInRect(const Rect& r, double angle) const {
  QPainterPath path;
  const Rect s = standardizeRect(r);
  path.addRect(QRectF(s.origin.x, s.origin.y, s.size.width, s.size.height));
  fillPath(path, s, angle);
}

void Gradient::drawInBezierPath(const BezierPath& path, double angle) const {
  fillPath(path.qtPath(), path.bounds(), angle);
}

void Gradient::drawFromPoint(const Point& from, const Point& to, unsigned options) const {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr || stops_.empty()) {
    return;
  }
  QPainter& painter = context->painter();
  // The band between the two perpendiculars, widened by the options, over the visible area.
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double length = std::hypot(dx, dy);
  // Equal points give no direction, and the divisions below would be by zero.
  if (length == 0) {
    return;
  }
  // Both branches give the area in the painter's logical coordinates, the same space as the two
  // points.
  const QRectF area = painter.hasClipping() ? painter.clipBoundingRect()
                                            : painter.transform().inverted().mapRect(QRectF(painter.viewport()));
  // Large enough to pass the edge of the area from either point. With a 30 by 40 area centred on
  // the start and a length of 10, it is 50 + 0 + 10 = 60.
  const double far = std::hypot(area.width(), area.height()) + std::hypot(area.center().x() - from.x,
                                                                          area.center().y() - from.y) + length;
  const double ux = dx / length, uy = dy / length;
  const double before = (options & kDrawsBeforeStartingLocation) ? far : 0;
  const double after = (options & kDrawsAfterEndingLocation) ? far : 0;
  const QPointF a(from.x - ux * before, from.y - uy * before);
  const QPointF b(to.x + ux * after, to.y + uy * after);
  // Perpendicular to the direction and far long, so the band crosses the whole area sideways.
  const QPointF n(-uy * far, ux * far);
  QPainterPath band;
  band.moveTo(a + n);
  band.lineTo(b + n);
  band.lineTo(b - n);
  band.lineTo(a - n);
  band.closeSubpath();
  // Built from the original points, not a and b, so widening the band does not stretch the
  // colours; the pad spread fills the extra part with the end colours.
  const QLinearGradient g = qtGradient(from, to);
  context->drawWithShadow([&](QPainter& p) { p.fillPath(band, QBrush(g)); });
}

}  // namespace platform
