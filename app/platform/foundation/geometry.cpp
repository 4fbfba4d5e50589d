/*
 * Rectangle arithmetic and text forms as pure functions over value types. Apart from
 * standardizeRect, the functions take sizes as given and do not flip negative ones first.
 */
#include "app/platform/foundation/geometry.h"

#include <algorithm>

namespace platform {

// Moves the origin to the minimum corner: x 10 with width -4 becomes x 6 with width 4.
Rect standardizeRect(const Rect& r) {
  Rect s = r;
  if (s.size.width < 0) {
    s.origin.x += s.size.width;
    s.size.width = -s.size.width;
  }
  if (s.size.height < 0) {
    s.origin.y += s.size.height;
    s.size.height = -s.size.height;
  }
  return s;
}

// A negative width or height contains no point, as the rectangle is not standardised here.
bool pointInRect(const Point& p, const Rect& r) {
  return p.x >= r.origin.x && p.y >= r.origin.y && p.x < r.origin.x + r.size.width &&
         p.y < r.origin.y + r.size.height;
}

// Written as a negated test so that a NaN size counts as empty too.
bool isEmptyRect(const Rect& r) { return !(r.size.width > 0 && r.size.height > 0); }

Rect unionRect(const Rect& a, const Rect& b) {
  // With both empty, b comes back unchanged, not a zero rectangle.
  if (isEmptyRect(a)) return b;
  if (isEmptyRect(b)) return a;
  const double x0 = std::min(a.origin.x, b.origin.x);
  const double y0 = std::min(a.origin.y, b.origin.y);
  const double x1 = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
  const double y1 = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect intersectionRect(const Rect& a, const Rect& b) {
  const double x0 = std::max(a.origin.x, b.origin.x);
  const double y0 = std::max(a.origin.y, b.origin.y);
  const double x1 = std::min(a.origin.x + a.size.width, b.origin.x + b.size.width);
  const double y1 = std::min(a.origin.y + a.size.height, b.origin.y + b.size.height);
  // Rectangles that only touch, such as x 0 to 10 and 10 to 20, count as apart.
  if (x1 <= x0 || y1 <= y0) return Rect();
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect insetRect(const Rect& r, double dx, double dy) {
  // The size is not clamped: width 10 with dx 6 gives -2, which isEmptyRect calls empty.
  return Rect(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}

bool rectContainsRect(const Rect& outer, const Rect& inner) {
  // Shared edges count as inside, so a non-empty rectangle contains itself; an empty inner one is
  // never contained.
  return !isEmptyRect(inner) && inner.origin.x >= outer.origin.x && inner.origin.y >= outer.origin.y &&
         inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width &&
         inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height;
}

namespace {
// %g keeps six significant digits: 1234567 is written "1.23457e+06".
QString number(double v) { return QString::asprintf("%g", v); }
}  // namespace

QString stringFromPoint(const Point& p) { return QStringLiteral("{%1, %2}").arg(number(p.x), number(p.y)); }
QString stringFromSize(const Size& s) { return QStringLiteral("{%1, %2}").arg(number(s.width), number(s.height)); }
QString stringFromRect(const Rect& r) {
  return QStringLiteral("{%1, %2}").arg(stringFromPoint(r.origin), stringFromSize(r.size));
}

}  // namespace platform
