/*
 * Builds colour values and hands them to the drawing code. Each factory tags its components with a
 * space. The named accessors go through namedColor, which scans one constant table. A colour
 * leaves as a QColor through toQColor, and the set methods pass that to the GraphicsContext
 * current on the calling thread. The only shared data is the constant table, and no method changes
 * a colour once it is made.
 */
#include "app/platform/drawing/color.h"

#include "app/platform/drawing/graphics_context.h"

namespace platform {
namespace {

// Components are fractions of 1, with alpha kept apart from the others. The table writes bytes as
// quotients, so 0xEC / 255.0 is 236 / 255, about 0.925.
struct NamedColor {
  const char* name;
  double red, green, blue, alpha;
};

// The light theme every control and every reference image is drawn with. Chosen once; changing
// a value changes the reference images.
constexpr NamedColor kNamedColors[] = {
    {"controlColor", 0xEC / 255.0, 0xEC / 255.0, 0xEC / 255.0, 1.0},
    {"disabledControlTextColor", 0.0, 0.0, 0.0, 0.25},
    {"keyboardFocusIndicatorColor", 0x3B / 255.0, 0x99 / 255.0, 0xFC / 255.0, 1.0},
    {"controlLightHighlightColor", 1.0, 1.0, 1.0, 1.0},
    {"selectedControlColor", 0xB3 / 255.0, 0xD7 / 255.0, 0xFF / 255.0, 1.0},
    {"controlBackgroundColor", 1.0, 1.0, 1.0, 1.0},
    {"controlHighlightColor", 0xD4 / 255.0, 0xD4 / 255.0, 0xD4 / 255.0, 1.0},
    {"lightGrayColor", 2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 1.0},
    {"grayColor", 0.5, 0.5, 0.5, 1.0},
    {"clearColor", 0.0, 0.0, 0.0, 0.0},
    {"blackColor", 0.0, 0.0, 0.0, 1.0},
    {"whiteColor", 1.0, 1.0, 1.0, 1.0},
    {"blueColor", 0.0, 0.0, 1.0, 1.0},
};

}  // namespace

Color Color::colorWithDeviceRed(double red, double green, double blue, double alpha) {
  return Color(Space::kDeviceRGB, red, green, blue, alpha);
}
Color Color::colorWithCalibratedRed(double red, double green, double blue, double alpha) {
  return Color(Space::kCalibratedRGB, red, green, blue, alpha);
}
// The white level fills all three components, so toQColor, operator== and colorUsingDeviceRGB need
// no case for white. Only getRed looks at the space tag and refuses it.
Color Color::colorWithDeviceWhite(double white, double alpha) {
  return Color(Space::kDeviceWhite, white, white, white, alpha);
}
Color Color::colorWithCalibratedWhite(double white, double alpha) {
  return Color(Space::kCalibratedWhite, white, white, white, alpha);
}
Color Color::fromQColor(const QColor& color) {
  // Converting first lets a colour held in another model, such as HSV, be read as red, green and
  // blue.
  const QColor rgb = color.toRgb();
  return colorWithDeviceRed(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}

// The match is exact and case-sensitive. The result is tagged calibrated RGB even for greys, so
// getRed works on grayColor but not on a colour made with colorWithDeviceWhite.
Color Color::namedColor(const QString& name) {
  for (const NamedColor& named : kNamedColors) {
    if (name == QLatin1String(named.name)) {
      return Color(Space::kCalibratedRGB, named.red, named.green, named.blue, named.alpha);
    }
  }
  return Color();
}
// The string in each of these accessors must match a table entry letter for letter, because a
// mismatch compiles and gives a null colour.
Color Color::controlColor() { return namedColor(QStringLiteral("controlColor")); }
Color Color::disabledControlTextColor() { return namedColor(QStringLiteral("disabledControlTextColor")); }
Color Color::keyboardFocusIndicatorColor() { return namedColor(QStringLiteral("keyboardFocusIndicatorColor")); }
Color Color::controlLightHighlightColor() { return namedColor(QStringLiteral("controlLightHighlightColor")); }
Color Color::selectedControlColor() { return namedColor(QStringLiteral("selectedControlColor")); }
Color Color::controlBackgroundColor() { return namedColor(QStringLiteral("controlBackgroundColor")); }
Color Color::controlHighlightColor() { return namedColor(QStringLiteral("controlHighlightColor")); }
Color Color::lightGrayColor() { return namedColor(QStringLiteral("lightGrayColor")); }
Color Color::grayColor() { return namedColor(QStringLiteral("grayColor")); }
Color Color::clearColor() { return namedColor(QStringLiteral("clearColor")); }
Color Color::blackColor() { return namedColor(QStringLiteral("blackColor")); }
Color Color::whiteColor() { return namedColor(QStringLiteral("whiteColor")); }
Color Color::blueColor() { return namedColor(QStringLiteral("blueColor")); }

Color Color::colorUsingDeviceRGB() const {
  if (isNull()) {
    return Color();
  }
  // Only the tag changes, not the numbers: device white 0.5 becomes 0.5, 0.5, 0.5, and getRed then
  // accepts it.
  return Color(Space::kDeviceRGB, red_, green_, blue_, alpha_);
}

bool Color::getRed(double* red, double* green, double* blue, double* alpha) const {
  if (space_ != Space::kDeviceRGB && space_ != Space::kCalibratedRGB) {
    return false;
  }
  // A caller may pass null for a component it does not need.
  if (red != nullptr) *red = red_;
  if (green != nullptr) *green = green_;
  if (blue != nullptr) *blue = blue_;
  if (alpha != nullptr) *alpha = alpha_;
  return true;
}

void Color::set() const {
  setFill();
  setStroke();
}

void Color::setFill() const {
  if (GraphicsContext* context = GraphicsContext::current()) context->setFillColor(toQColor());
}

void Color::setStroke() const {
  if (GraphicsContext* context = GraphicsContext::current()) context->setStrokeColor(toQColor());
}

QColor Color::toQColor() const {
  if (isNull()) {
    return QColor(0, 0, 0, 0);
  }
  // Components are stored as given and limited only here, so 1.5 paints like 1.0 though the two
  // colours compare unequal.
  auto unit = [](double v) { return v < 0 ? 0.0 : (v > 1 ? 1.0 : v); };
  return QColor::fromRgbF(static_cast<float>(unit(red_)), static_cast<float>(unit(green_)),
                          static_cast<float>(unit(blue_)), static_cast<float>(unit(alpha_)));
}

bool operator==(const Color& a, const Color& b) {
  // A null colour holds four zeros, just as clearColor does, so without this test the two would be
  // equal.
  if (a.isNull() || b.isNull()) {
    return a.isNull() && b.isNull();
  }
  // The comparison is exact: grayColor holds 0.5 and differs from a grey made from byte 128, which
  // is about 0.502.
  return a.red_ == b.red_ && a.green_ == b.green_ && a.blue_ == b.blue_ && a.alpha_ == b.alpha_;
}

}  // namespace platform
