// platform::Gradient: NSGradient, linear, over colour stops with locations 0 to 1. A gradient
// drawn at an angle spans the bounds of its rectangle or path as AppKit does: along the
// direction (cos angle, sin angle) in the view's own space (0 runs left to right, 90 bottom to
// top in an unflipped view), from the line that touches the first corner to the line that
// touches the opposite one. Colours interpolate in straight components. Drawing goes to the
// current GraphicsContext, clipped to the path, with its shadow. Value type; any thread.
#pragma once

#include <QtGui/QLinearGradient>

#include <utility>
#include <vector>

#include "app/platform/drawing/bezier_path.h"
#include "app/platform/drawing/color.h"
#include "app/platform/foundation/geometry.h"

namespace platform {

class Gradient {
 public:
  // Drawing options of drawFromPoint: extend the end colours before the start and after the end.
  enum Options : unsigned { kDrawsBeforeStartingLocation = 1, kDrawsAfterEndingLocation = 2 };

  Gradient() = default;  // no stops: draws nothing
  Gradient(const Color& starting, const Color& ending);
  // Colours at locations (0 to 1, ascending); nil colours count as transparent.
  Gradient(std::vector<std::pair<Color, double>> stops);

  bool isValid() const { return !stops_.empty(); }
  int numberOfColorStops() const { return static_cast<int>(stops_.size()); }
  const std::vector<std::pair<Color, double>>& stops() const { return stops_; }

  // The start and end points of the gradient across `r` at `angle` degrees.
  static std::pair<Point, Point> endPointsInRect(const Rect& r, double angle);
  // A Qt gradient between two points with these stops (pad spread).
  QLinearGradient qtGradient(const Point& from, const Point& to) const;

  void drawInRect(const Rect& r, double angle) const;
  void drawInBezierPath(const BezierPath& path, double angle) const;
  // Between two points, filling the current clip; beyond the ends only with the options.
  void drawFromPoint(const Point& from, const Point& to, unsigned options) const;

 private:
  void fillPath(const QPainterPath& path, const Rect& bounds, double angle) const;
  std::vector<std::pair<Color, double>> stops_;
};

}  // namespace platform
