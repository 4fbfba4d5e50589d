/*
 * Stands between callers and the geometry setters of views and layers, so that a rectangle with a
 * NaN or infinite edge never reaches them. installVersionGuards hands the platform four hooks; a
 * hook calls the matching real_ function, which passes through guard, and guard either logs or
 * calls the add_ setter it was given.
 */
#include "app/util/version_guards.h"

#include <cmath>

#include "app/platform/appkit/view.h"
#include "app/platform/foundation/log.h"

bool QVCheckFloat::isNan(double value) { return std::isnan(value); }
bool QVCheckFloat::isFinite(double value) { return !std::isfinite(value); }
bool QVCheckFloat::errorFloat(double value) { return isNan(value) || isFinite(value); }
bool QVCheckFloat::errorPoint(const platform::Point& p) { return errorFloat(p.x) || errorFloat(p.y); }
bool QVCheckFloat::errorSize(const platform::Size& s) { return errorFloat(s.width) || errorFloat(s.height); }
// Judges the computed edges, not the stored fields: a finite origin and a finite size are still
// refused when their sum is not finite.
bool QVCheckFloat::errorRect(const platform::Rect& r) {
  return errorFloat(platform::minX(r)) || errorFloat(platform::minY(r)) || errorFloat(platform::maxX(r)) ||
         errorFloat(platform::maxY(r));
}

namespace {
// One body serves views and layers: Target and the setter are deduced from the arguments. A
// refused rectangle leaves the target with the geometry it had. The log line must hold one %1, the
// place of the rectangle.
template <class Target>
void guard(Target& target, const platform::Rect& r, const char* line, void (Target::*own)(const platform::Rect&)) {
  if (QVCheckFloat::errorRect(r)) {
    platform::log(QString::fromLatin1(line).arg(platform::stringFromRect(r)));
    return;
  }
  (target.*own)(r);
}
}  // namespace

void real_setFrame(platform::View& view, const platform::Rect& r) {
  guard(view, r, "the real test frame is error: %1", &platform::View::add_setFrame);
}
void real_setBounds(platform::View& view, const platform::Rect& r) {
  guard(view, r, "the real test bounds is error: %1", &platform::View::add_setBounds);
}
void real_setFrame(platform::Layer& layer, const platform::Rect& r) {
  guard(layer, r, "the real test frame is error: %1", &platform::Layer::add_setFrame);
}
void real_setBounds(platform::Layer& layer, const platform::Rect& r) {
  guard(layer, r, "the real test bounds is error: %1", &platform::Layer::add_setBounds);
}

void installVersionGuards() {
  platform::log(QStringLiteral("test NSView version"));
  platform::log(QStringLiteral("test CALayer version"));
  platform::GeometryHooks hooks;
  // real_setFrame is overloaded for views and layers; the lambda's parameter type picks the right
  // one.
  hooks.viewSetFrame = [](platform::View& v, const platform::Rect& r) { real_setFrame(v, r); };
  hooks.viewSetBounds = [](platform::View& v, const platform::Rect& r) { real_setBounds(v, r); };
  hooks.layerSetFrame = [](platform::Layer& l, const platform::Rect& r) { real_setFrame(l, r); };
  hooks.layerSetBounds = [](platform::Layer& l, const platform::Rect& r) { real_setBounds(l, r); };
  platform::installGeometryHooks(std::move(hooks));
}
