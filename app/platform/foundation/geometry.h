// Cocoa geometry: points, sizes and rectangles in doubles, origin at the bottom left unless a
// view says it is flipped. Distinct from Qt's types on purpose: conversion to Qt happens in one
// place (platform::View). Value types; any thread.
#pragma once

#include <QtCore/QString>

#include <cmath>

namespace platform {

struct Point {
  double x = 0;
  double y = 0;
  constexpr Point() = default;
  constexpr Point(double px, double py) : x(px), y(py) {}
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  constexpr Size() = default;
  constexpr Size(double w, double h) : width(w), height(h) {}
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  Point origin;
  Size size;
  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The Core Graphics readings work on the standardised rectangle (negative sizes flipped).
Rect standardizeRect(const Rect& r);
inline double minX(const Rect& r) { return standardizeRect(r).origin.x; }
inline double minY(const Rect& r) { return standardizeRect(r).origin.y; }
inline double maxX(const Rect& r) { Rect s = standardizeRect(r); return s.origin.x + s.size.width; }
inline double maxY(const Rect& r) { Rect s = standardizeRect(r); return s.origin.y + s.size.height; }
inline double midX(const Rect& r) { return r.origin.x + r.size.width * 0.5; }
inline double midY(const Rect& r) { return r.origin.y + r.size.height * 0.5; }

// Minimum edges belong to the rectangle, maximum edges do not (NSPointInRect, unflipped).
bool pointInRect(const Point& p, const Rect& r);
bool isEmptyRect(const Rect& r);  // a width or height of 0 or less
Rect unionRect(const Rect& a, const Rect& b);  // an empty one gives the other
Rect intersectionRect(const Rect& a, const Rect& b);  // the zero rectangle when apart
Rect insetRect(const Rect& r, double dx, double dy);
bool rectContainsRect(const Rect& outer, const Rect& inner);

// "{x, y}", "{w, h}" and "{{x, y}, {w, h}}", numbers as %g writes them ("nan", "inf").
QString stringFromPoint(const Point& p);
QString stringFromSize(const Size& s);
QString stringFromRect(const Rect& r);

}  // namespace platform
