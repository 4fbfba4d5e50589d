/*
 * Keeps a path as a list of move, line, curve and close elements and turns it into a QPainterPath
 * when it is measured, hit-tested, clipped or painted. The shape builders all end in moveToPoint,
 * lineToPoint, curveToPoint and closePath, which insert a move where a segment would otherwise
 * have no starting point. Painting takes its colours from the current GraphicsContext and does
 * nothing without one. Arcs and ovals are stored as cubic curves, so the element list has no arc
 * type.
 */
#include "app/platform/drawing/bezier_path.h"

#include <QtGui/QPainterPathStroker>

#include <algorithm>
#include <cmath>

#include "app/platform/drawing/graphics_context.h"

namespace platform {
namespace {

constexpr double kPi = 3.14159265358979323846;
// The control-point distance of a quarter circle of radius 1 drawn as one cubic curve.
constexpr double kQuarter = 0.55228474983079339840;

QPointF qt(const Point& p) { return QPointF(p.x, p.y); }

// SvgMiterJoin turns a corner beyond the miter limit into a bevel, while Qt::MiterJoin would cut
// the spike off at the limit.
Qt::PenJoinStyle qtJoin(LineJoinStyle join) {
  switch (join) {
    case LineJoinStyle::kRound: return Qt::RoundJoin;
    case LineJoinStyle::kBevel: return Qt::BevelJoin;
    case LineJoinStyle::kMiter: break;
  }
  return Qt::SvgMiterJoin;
}

Qt::PenCapStyle qtCap(LineCapStyle cap) {
  switch (cap) {
    case LineCapStyle::kRound: return Qt::RoundCap;
    case LineCapStyle::kSquare: return Qt::SquareCap;
    case LineCapStyle::kButt: break;
  }
  return Qt::FlatCap;
}

// Returns the outline of the stroked area, to be filled or hit-tested. A width of 0 or less counts
// as 1, so the outline keeps an area.
QPainterPath strokeOutline(const QPainterPath& path, double width, LineJoinStyle join, LineCapStyle cap, double miter) {
  QPainterPathStroker stroker;
  stroker.setWidth(width > 0 ? width : 1.0);
  stroker.setJoinStyle(qtJoin(join));
  stroker.setCapStyle(qtCap(cap));
  // A limit of 10 becomes 5 here.
  stroker.setMiterLimit(miter / 2);  // Qt counts the miter from the join point
  return stroker.createStroke(path);
}

}  // namespace

BezierPath BezierPath::bezierPathWithRect(const Rect& r) {
  BezierPath path;
  path.appendBezierPathWithRect(r);
  return path;
}

BezierPath BezierPath::bezierPathWithOvalInRect(const Rect& r) {
  BezierPath path;
  path.appendBezierPathWithOvalInRect(r);
  return path;
}

BezierPath BezierPath::bezierPathWithRoundedRect(const Rect& r, double xRadius, double yRadius) {
  BezierPath path;
  path.appendBezierPathWithRoundedRect(r, xRadius, yRadius);
  return path;
}

// Searches backwards for the latest move, which began the current subpath. Without one it gives
// the origin.
Point BezierPath::subpathStart() const {
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    if (it->type == BezierPathElement::kMoveTo) {
      return it->points[0];
    }
  }
  return Point{};
}

bool BezierPath::hasCurrentPoint() const { return !elements_.empty(); }

// After a close the current point is back at the subpath's start. An empty path also answers with
// the origin, so hasCurrentPoint is needed to tell the two apart.
Point BezierPath::currentPoint() const {
  if (elements_.empty()) {
    return Point{};
  }
  const Element& last = elements_.back();
  switch (last.type) {
    case BezierPathElement::kMoveTo:
    case BezierPathElement::kLineTo: return last.points[0];
    case BezierPathElement::kCurveTo: return last.points[2];
    case BezierPathElement::kClosePath: return subpathStart();
  }
  return Point{};
}

void BezierPath::moveToPoint(const Point& p) {
  Element e;
  e.type = BezierPathElement::kMoveTo;
  e.points[0] = p;
  elements_.push_back(e);
}

// On an empty path this adds a move to the same point and then a line of no length. After a close
// it adds two elements as well: a rectangle's 5 become 7.
void BezierPath::lineToPoint(const Point& p) {
  if (elements_.empty()) {
    moveToPoint(p);
  } else if (elements_.back().type == BezierPathElement::kClosePath) {
    // A closed subpath's successor starts where it started, as AppKit does.
    moveToPoint(subpathStart());
  }
  Element e;
  e.type = BezierPathElement::kLineTo;
  e.points[0] = p;
  elements_.push_back(e);
}

// The end point comes first in the arguments but last in the element: the two control points are
// stored at 0 and 1, the end at 2. currentPoint, elementAtIndex and qtPath rely on that order. An
// empty path starts at control1.
void BezierPath::curveToPoint(const Point& end, const Point& control1, const Point& control2) {
  if (elements_.empty()) {
    moveToPoint(control1);
  } else if (elements_.back().type == BezierPathElement::kClosePath) {
    moveToPoint(subpathStart());
  }
  Element e;
  e.type = BezierPathElement::kCurveTo;
  e.points = {control1, control2, end};
  elements_.push_back(e);
}

// Closing an empty path or closing twice adds nothing.
void BezierPath::closePath() {
  if (elements_.empty() || elements_.back().type == BezierPathElement::kClosePath) {
    return;
  }
  Element e;
  e.type = BezierPathElement::kClosePath;
  elements_.push_back(e);
}

// Just the elements are copied; this path keeps its own winding rule, line width, joins and caps.
void BezierPath::appendBezierPath(const BezierPath& other) {
  elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
}

// The corners run along x first and then along y. Ovals and rounded rectangles turn the same way,
// so under the non-zero winding rule one of these shapes inside another does not cut a hole.
void BezierPath::appendBezierPathWithRect(const Rect& r) {
  const Rect s = standardizeRect(r);
  moveToPoint({minX(s), minY(s)});
  lineToPoint({maxX(s), minY(s)});
  lineToPoint({maxX(s), maxY(s)});
  lineToPoint({minX(s), maxY(s)});
  closePath();
}

// Four quarter curves starting at the largest x. In a 100 x 60 rectangle the radii are 50 and 30,
// and the control points lie about 27.6 and 16.6 from the quarter points, which makes the tangents
// meet smoothly.
void BezierPath::appendBezierPathWithOvalInRect(const Rect& r) {
  const Rect s = standardizeRect(r);
  const double rx = s.size.width / 2;
  const double ry = s.size.height / 2;
  const double cx = midX(s);
  const double cy = midY(s);
  const double kx = rx * kQuarter;
  const double ky = ry * kQuarter;
  moveToPoint({cx + rx, cy});
  curveToPoint({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
  curveToPoint({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
  curveToPoint({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
  curveToPoint({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
  closePath();
}

void BezierPath::appendBezierPathWithArcWithCenter(const Point& center, double radius, double startAngle,
                                                   double endAngle, bool clockwise) {
  // An infinite angle would keep the loops below from ending, and a NaN would spread into the
  // points. The path is left as it was.
  if (!std::isfinite(startAngle) || !std::isfinite(endAngle) || !std::isfinite(radius)) {
    return;
  }
  radius = std::fabs(radius);
  // Angles are in degrees. From 350 to 10 counterclockwise the end becomes 370, a sweep of 20;
  // from 10 to 350 clockwise it becomes -10, a sweep of -20. From 0 to 720 is cut to one turn.
  double start = startAngle;
  double end = endAngle;
  // At most one full turn, in the asked direction.
  if (!clockwise) {
    while (end < start) end += 360;
    while (end - start > 360) end -= 360;
  } else {
    while (end > start) end -= 360;
    while (start - end > 360) end += 360;
  }
  auto at = [&](double degrees) {
    const double a = degrees * kPi / 180;
    return Point{center.x + radius * std::cos(a), center.y + radius * std::sin(a)};
  };
  const Point first = at(start);
  // An existing path is joined to the arc by a straight line; an empty one begins at the arc.
  if (elements_.empty()) {
    moveToPoint(first);
  } else {
    lineToPoint(first);
  }
  const double sweep = end - start;
  // A cubic follows an arc closely up to a quarter turn, so a sweep of 100 becomes two pieces of
  // 50. The small subtraction keeps a quarter turn that rounding made slightly larger than 90 from
  // being split in two.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / 90.0 - 1e-9)));
  // Equal angles leave just the line or move to the first point.
  if (sweep == 0) {
    return;
  }
  const double step = sweep / pieces;
  // The length of the control handles. For a step of 90 degrees it is 4/3 * tan(22.5 degrees) =
  // 0.5523 times the radius, the same as kQuarter. It takes the step's sign, so a clockwise arc
  // gets its handles the other way round without a separate case.
  const double k = 4.0 / 3.0 * std::tan(step * kPi / 180 / 4) * radius;
  for (int i = 0; i < pieces; ++i) {
    const double a0 = (start + step * i) * kPi / 180;
    const double a1 = (start + step * (i + 1)) * kPi / 180;
    const Point p0 = at(start + step * i);
    // The last piece ends at the end angle itself and not at a sum of steps, so rounding does not
    // shift the arc's end.
    const Point p1 = i + 1 == pieces ? at(end) : at(start + step * (i + 1));
    // (-sin, cos) is the circle's tangent at an angle: the first handle goes forward from p0, the
    // second back from p1.
    const Point c1{p0.x - k * std::sin(a0), p0.y + k * std::cos(a0)};
    const Point c2{p1.x + k * std::sin(a1), p1.y - k * std::cos(a1)};
    curveToPoint(p1, c1, c2);
  }
}

// Rounds the corner at point1 between the line from the current point and the line to point2. From
// (0, 0) with point1 (10, 0), point2 (10, 10) and radius 2, the tangent length is 2, so the line
// stops at (8, 0) and the arc turns about (8, 2) to (10, 2). An empty path just moves to point1.
void BezierPath::appendBezierPathWithArcFromPoint(const Point& point1, const Point& point2, double radius) {
  if (elements_.empty()) {
    moveToPoint(point1);
    return;
  }
  const Point p0 = currentPoint();
  const double ax = p0.x - point1.x;
  const double ay = p0.y - point1.y;
  const double bx = point2.x - point1.x;
  const double by = point2.y - point1.y;
  const double la = std::hypot(ax, ay);
  const double lb = std::hypot(bx, by);
  // The cross product is la * lb * sin of the corner's angle. Comparing it with la * lb makes the
  // test for a straight line independent of the path's scale. With no real corner or no radius
  // there is no circle to fit, and a plain line to point1 is added.
  const double cross = ax * by - ay * bx;
  if (radius <= 0 || la == 0 || lb == 0 || std::fabs(cross) < 1e-12 * la * lb) {
    lineToPoint(point1);
    return;
  }
  const double ux = ax / la, uy = ay / la;  // towards the current point
  const double vx = bx / lb, vy = by / lb;  // towards point2
  // Rounding can push the product just past 1, where acos would give NaN.
  const double cosine = std::clamp(ux * vx + uy * vy, -1.0, 1.0);
  const double theta = std::acos(cosine);  // the corner's angle
  // Distance from the corner to the points where the circle touches the two lines.
  const double tangent = radius / std::tan(theta / 2);
  const Point t1{point1.x + ux * tangent, point1.y + uy * tangent};
  const Point t2{point1.x + vx * tangent, point1.y + vy * tangent};
  // The centre lies on the bisector, radius / sin(theta / 2) from the corner.
  double bxs = ux + vx, bys = uy + vy;
  const double lbs = std::hypot(bxs, bys);
  bxs /= lbs;
  bys /= lbs;
  const double d = radius / std::sin(theta / 2);
  const Point c{point1.x + bxs * d, point1.y + bys * d};
  const double a1 = std::atan2(t1.y - c.y, t1.x - c.x) * 180 / kPi;
  const double a2 = std::atan2(t2.y - c.y, t2.x - c.x) * 180 / kPi;
  // The turn from the incoming to the outgoing line decides the arc's direction.
  const bool clockwise = cross > 0;
  // Ends the incoming line at the first touching point; the arc's own joining line then has
  // practically no length.
  lineToPoint(t1);
  appendBezierPathWithArcWithCenter(c, radius, a1, a2, clockwise);
}

// Unlike the plain rectangle and the oval, an empty rectangle adds nothing here.
void BezierPath::appendBezierPathWithRoundedRect(const Rect& r, double xRadius, double yRadius) {
  const Rect s = standardizeRect(r);
  if (isEmptyRect(s)) {
    return;
  }
  // Radii stop at half a side: 30 in a 100 x 40 rectangle gives 30 across and 20 down, and the
  // straight parts of the short sides shrink to no length.
  const double rx = std::clamp(xRadius, 0.0, s.size.width / 2);
  const double ry = std::clamp(yRadius, 0.0, s.size.height / 2);
  // Element counts differ by case: a plain rectangle has 5, a rounded one 10 (a move, four lines,
  // four curves and a close).
  if (rx <= 0 || ry <= 0) {
    appendBezierPathWithRect(s);
    return;
  }
  const double x0 = minX(s), x1 = maxX(s), y0 = minY(s), y1 = maxY(s);
  const double kx = rx * kQuarter, ky = ry * kQuarter;
  moveToPoint({x0 + rx, y0});
  lineToPoint({x1 - rx, y0});
  curveToPoint({x1, y0 + ry}, {x1 - rx + kx, y0}, {x1, y0 + ry - ky});
  lineToPoint({x1, y1 - ry});
  curveToPoint({x1 - rx, y1}, {x1, y1 - ry + ky}, {x1 - rx + kx, y1});
  lineToPoint({x0 + rx, y1});
  curveToPoint({x0, y1 - ry}, {x0 + rx - kx, y1}, {x0, y1 - ry + ky});
  lineToPoint({x0, y0 + ry});
  curveToPoint({x0 + rx, y0}, {x0, y0 + ry - ky}, {x0 + rx - kx, y0});
  closePath();
}

// `points` needs room for three entries, as a curve fills them all. A close writes none and leaves
// the caller's values. An index out of range reports a move to the origin.
BezierPathElement BezierPath::elementAtIndex(qint64 index, Point* points) const {
  if (index < 0 || index >= elementCount()) {
    if (points != nullptr) points[0] = Point{};
    return BezierPathElement::kMoveTo;
  }
  const Element& e = elements_[static_cast<size_t>(index)];
  if (points != nullptr) {
    const int n = e.type == BezierPathElement::kCurveTo ? 3 : (e.type == BezierPathElement::kClosePath ? 0 : 1);
    for (int i = 0; i < n; ++i) points[i] = e.points[static_cast<size_t>(i)];
  }
  return e.type;
}

// Built anew at each call, so changes to the elements or the winding rule show up in the next
// query or drawing.
QPainterPath BezierPath::qtPath() const {
  QPainterPath path;
  path.setFillRule(winding_ == WindingRule::kEvenOdd ? Qt::OddEvenFill : Qt::WindingFill);
  for (const Element& e : elements_) {
    switch (e.type) {
      case BezierPathElement::kMoveTo: path.moveTo(qt(e.points[0])); break;
      case BezierPathElement::kLineTo: path.lineTo(qt(e.points[0])); break;
      case BezierPathElement::kCurveTo: path.cubicTo(qt(e.points[0]), qt(e.points[1]), qt(e.points[2])); break;
      case BezierPathElement::kClosePath: path.closeSubpath(); break;
    }
  }
  return path;
}

QPainterPath BezierPath::strokedPath() const { return strokeOutline(qtPath(), line_width_, join_, cap_, miter_limit_); }

// The tight box around the curves themselves, without the line width. controlPointBounds also
// encloses the control points and can be larger.
Rect BezierPath::bounds() const {
  if (elements_.empty()) return Rect{};
  const QRectF r = qtPath().boundingRect();
  return Rect(r.x(), r.y(), r.width(), r.height());
}

Rect BezierPath::controlPointBounds() const {
  if (elements_.empty()) return Rect{};
  const QRectF r = qtPath().controlPointRect();
  return Rect(r.x(), r.y(), r.width(), r.height());
}

bool BezierPath::containsPoint(const Point& p) const { return qtPath().contains(qt(p)); }

// The unused points of moves, lines and closes are mapped too; this is harmless, because they are
// not read. The line width does not scale along.
void BezierPath::transformUsingAffineTransform(const QTransform& transform) {
  for (Element& e : elements_) {
    for (Point& p : e.points) {
      const QPointF q = transform.map(qt(p));
      p = Point{q.x(), q.y()};
    }
  }
}

void BezierPath::fill() const {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr || elements_.empty()) return;
  const QPainterPath path = qtPath();
  const QColor color = context->fillColor();
  context->drawWithShadow([&](QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path, color);
    painter.restore();
  });
}

// With a width of 0 the pen is cosmetic in Qt and draws one device pixel, whereas strokedPath uses
// a width of 1 in the path's own units.
void BezierPath::stroke() const {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr || elements_.empty()) return;
  const QPainterPath path = qtPath();
  QPen pen(context->strokeColor(), line_width_);
  pen.setJoinStyle(qtJoin(join_));
  pen.setCapStyle(qtCap(cap_));
  pen.setMiterLimit(miter_limit_ / 2);  // Qt's limit counts half widths
  context->drawWithShadow([&](QPainter& painter) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.strokePath(path, pen);
    painter.restore();
  });
}

void BezierPath::addClip() const {
  if (GraphicsContext* context = GraphicsContext::current()) context->addClip(qtPath());
}

void BezierPath::setClip() const {
  if (GraphicsContext* context = GraphicsContext::current()) context->setClip(qtPath());
}

void BezierPath::fillRect(const Rect& r) { bezierPathWithRect(r).fill(); }

// The stroke is centred on the edge: a line width of 2 reaches 1 outside the rectangle.
void BezierPath::strokeRect(const Rect& r, double lineWidth) {
  BezierPath path = bezierPathWithRect(r);
  path.setLineWidth(lineWidth);
  path.stroke();
}

void BezierPath::strokeLineFromPoint(const Point& from, const Point& to, double lineWidth) {
  BezierPath path;
  path.moveToPoint(from);
  path.lineToPoint(to);
  path.setLineWidth(lineWidth);
  path.stroke();
}

bool pathContainsPoint(const CGPath& path, const Point& p, PathDrawingMode mode, double lineWidth, LineJoinStyle join,
                       LineCapStyle cap, double miterLimit) {
  const QPointF q = qt(p);
  auto filled = [&](Qt::FillRule rule) {
    // The mode decides the fill rule, not the path, so the rule is set on a copy and the caller's
    // path stays unchanged.
    QPainterPath copy = path;
    copy.setFillRule(rule);
    return copy.contains(q);
  };
  auto stroked = [&] { return strokeOutline(path, lineWidth, join, cap, miterLimit).contains(q); };
  switch (mode) {
    case PathDrawingMode::kFill: return filled(Qt::WindingFill);
    case PathDrawingMode::kEOFill: return filled(Qt::OddEvenFill);
    case PathDrawingMode::kStroke: return stroked();
    // The fill is tested first, so the stroke outline is built just for points outside it.
    case PathDrawingMode::kFillStroke: return filled(Qt::WindingFill) || stroked();
    case PathDrawingMode::kEOFillStroke: return filled(Qt::OddEvenFill) || stroked();
  }
  return false;
}

}  // namespace platform
