// platform::BezierPath: NSBezierPath over QPainterPath. The path keeps AppKit's own element list
// (move, line, curve, close) so that enumeration answers what was appended; the QPainterPath
// (which stands for an immutable CGPath) is derived from it. Coordinates are the view's own
// (Cocoa) space: arcs turn counter-clockwise as the angle grows there, whichever way the view
// is flipped. Drawing goes to the current GraphicsContext (its fill or stroke colour, shadow
// and clip). Value type; one thread at a time (the drawing thread).
#pragma once

#include <QtGui/QPainterPath>
#include <QtGui/QTransform>

#include <array>
#include <vector>

#include "app/platform/foundation/geometry.h"

namespace platform {

// CGPath: a QPainterPath, never changed once made.
using CGPath = QPainterPath;

enum class BezierPathElement : int { kMoveTo = 0, kLineTo = 1, kCurveTo = 2, kClosePath = 3 };
enum class LineJoinStyle : int { kMiter = 0, kRound = 1, kBevel = 2 };
enum class LineCapStyle : int { kButt = 0, kRound = 1, kSquare = 2 };
enum class WindingRule : int { kNonZero = 0, kEvenOdd = 1 };
// CGPathDrawingMode.
enum class PathDrawingMode : int { kFill = 0, kEOFill = 1, kStroke = 2, kFillStroke = 3, kEOFillStroke = 4 };

class BezierPath {
 public:
  struct Element {
    BezierPathElement type = BezierPathElement::kMoveTo;
    // move and line: points[0]; curve: control 1, control 2, end point.
    std::array<Point, 3> points{};
  };

  BezierPath() = default;
  static BezierPath bezierPath() { return BezierPath(); }
  static BezierPath bezierPathWithRect(const Rect& r);
  static BezierPath bezierPathWithOvalInRect(const Rect& r);
  static BezierPath bezierPathWithRoundedRect(const Rect& r, double xRadius, double yRadius);

  void moveToPoint(const Point& p);
  // Without a current point a line or curve starts its subpath at its own start (AppKit raises).
  void lineToPoint(const Point& p);
  void curveToPoint(const Point& end, const Point& control1, const Point& control2);
  // Closes the current subpath; the current point goes back to its start. A second close in a
  // row adds nothing.
  void closePath();
  void removeAllPoints() { elements_.clear(); }

  void appendBezierPath(const BezierPath& other);
  void appendBezierPathWithRect(const Rect& r);
  void appendBezierPathWithOvalInRect(const Rect& r);
  // The arc of `radius` about `center` from `startAngle` to `endAngle` (degrees), counter-clockwise
  // unless `clockwise`; a full turn at most. Joined to the current point with a line, or started
  // with a move when the path is empty. Curves of at most 90 degrees each.
  void appendBezierPathWithArcWithCenter(const Point& center, double radius, double startAngle, double endAngle,
                                         bool clockwise = false);
  // The tangent arc: a line from the current point towards `point1`, then the arc of `radius`
  // that touches both the line (current point, point1) and the line (point1, point2). Collinear
  // points or radius 0 give a line to `point1`.
  void appendBezierPathWithArcFromPoint(const Point& point1, const Point& point2, double radius);
  // A rounded rectangle; each radius is clamped to half the side it runs along, and radii of 0
  // give the plain rectangle.
  void appendBezierPathWithRoundedRect(const Rect& r, double xRadius, double yRadius);

  double lineWidth() const { return line_width_; }
  void setLineWidth(double width) { line_width_ = width; }
  LineJoinStyle lineJoinStyle() const { return join_; }
  void setLineJoinStyle(LineJoinStyle join) { join_ = join; }
  LineCapStyle lineCapStyle() const { return cap_; }
  void setLineCapStyle(LineCapStyle cap) { cap_ = cap; }
  double miterLimit() const { return miter_limit_; }
  void setMiterLimit(double limit) { miter_limit_ = limit; }
  WindingRule windingRule() const { return winding_; }
  void setWindingRule(WindingRule rule) { winding_ = rule; }

  bool isEmpty() const { return elements_.empty(); }
  qint64 elementCount() const { return static_cast<qint64>(elements_.size()); }
  // The element's type; its points (up to three) go to `points` when given. Out of range answers
  // a move to (0, 0).
  BezierPathElement elementAtIndex(qint64 index, Point* points = nullptr) const;
  const std::vector<Element>& elements() const { return elements_; }
  bool hasCurrentPoint() const;
  Point currentPoint() const;  // (0, 0) without one
  Rect bounds() const;         // of the curve itself; the zero rectangle when empty
  Rect controlPointBounds() const;

  // Whether the point lies inside by the path's winding rule (closing every subpath).
  bool containsPoint(const Point& p) const;
  void transformUsingAffineTransform(const QTransform& transform);

  // The path as Qt draws it, with the winding rule as its fill rule.
  QPainterPath qtPath() const;
  // The outline a stroke paints, with the path's width, join, cap and miter limit.
  QPainterPath strokedPath() const;

  // Drawing in the current graphics context; nothing outside drawing.
  void fill() const;    // the context's fill colour
  void stroke() const;  // the context's stroke colour and this path's line attributes
  void addClip() const;
  void setClip() const;  // replaces the clip
  static void fillRect(const Rect& r);
  static void strokeRect(const Rect& r, double lineWidth = 1.0);
  static void strokeLineFromPoint(const Point& from, const Point& to, double lineWidth = 1.0);

 private:
  Point subpathStart() const;
  std::vector<Element> elements_;
  double line_width_ = 1.0;
  LineJoinStyle join_ = LineJoinStyle::kMiter;
  LineCapStyle cap_ = LineCapStyle::kButt;
  double miter_limit_ = 10.0;
  WindingRule winding_ = WindingRule::kNonZero;
};

// CGPathContainsPoint by drawing mode: fill uses the non-zero rule, even-odd its own, stroke
// the outline a pen of `lineWidth` (with `join` and `cap`) paints. A combined mode answers YES
// when either part does.
bool pathContainsPoint(const CGPath& path, const Point& p, PathDrawingMode mode, double lineWidth = 1.0,
                       LineJoinStyle join = LineJoinStyle::kMiter, LineCapStyle cap = LineCapStyle::kButt,
                       double miterLimit = 10.0);

}  // namespace platform
