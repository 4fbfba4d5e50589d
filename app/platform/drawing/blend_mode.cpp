/*
 * Paints an image onto a target with a chosen blend mode. Modes with a QPainter counterpart go
 * straight through a painter; saturation first renders the scaled source into a transparent layer,
 * then combines layer and target pixel by pixel. The colour helpers work on straight channels from
 * 0 to 1, while the pixels going in and out are premultiplied.
 */
#include "app/platform/drawing/blend_mode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

struct Rgb {
  double r, g, b;
};

double lum(const Rgb& c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }

// Pulls channels back into 0 to 1 by shrinking their distance from the luminosity, which stays the
// same. For (1.5, 0.5, 0.5) the luminosity is 0.8, the factor 0.2 / 0.7, and the result about (1,
// 0.714, 0.714). With a luminosity within 0 to 1, neither divisor can be zero.
Rgb clipColor(Rgb c) {
  const double l = lum(c);
  const double n = std::min({c.r, c.g, c.b});
  const double x = std::max({c.r, c.g, c.b});
  if (n < 0) {
    c = {l + (c.r - l) * l / (l - n), l + (c.g - l) * l / (l - n), l + (c.b - l) * l / (l - n)};
  }
  if (x > 1) {
    c = {l + (c.r - l) * (1 - l) / (x - l), l + (c.g - l) * (1 - l) / (x - l), l + (c.b - l) * (1 - l) / (x - l)};
  }
  return c;
}

Rgb setLum(const Rgb& c, double l) {
  // The weights in lum add up to 1, so adding d to each channel moves the luminosity by exactly d.
  const double d = l - lum(c);
  return clipColor({c.r + d, c.g + d, c.b + d});
}

double sat(const Rgb& c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

Rgb setSat(Rgb c, double s) {
  double* v[3] = {&c.r, &c.g, &c.b};
  // Sorts pointers, not values, so the writes below land in the right channels of c.
  std::sort(v, v + 3, [](const double* a, const double* b) { return *a < *b; });
  double& mn = *v[0];
  double& mid = *v[1];
  double& mx = *v[2];
  if (mx > mn) {
    // The middle channel is computed while the old extremes are still there. With s 0.3, (0.2,
    // 0.5, 0.8) becomes (0, 0.15, 0.3).
    mid = (mid - mn) * s / (mx - mn);
    mx = s;
  } else {
    // A gray has no spread to scale and would divide by zero; it becomes black, and setLum then
    // restores its brightness.
    mid = 0;
    mx = 0;
  }
  mn = 0;
  return c;
}

int unit255(double v) { return std::clamp(static_cast<int>(std::lround(v * 255.0)), 0, 255); }

}  // namespace

std::optional<QPainter::CompositionMode> compositionModeForBlend(BlendMode mode) {
  using M = QPainter::CompositionMode;
  // Without a default case, a number outside the enum also ends in nullopt.
  switch (mode) {
    case BlendMode::kNormal: return M::CompositionMode_SourceOver;
    case BlendMode::kMultiply: return M::CompositionMode_Multiply;
    case BlendMode::kScreen: return M::CompositionMode_Screen;
    case BlendMode::kOverlay: return M::CompositionMode_Overlay;
    case BlendMode::kDarken: return M::CompositionMode_Darken;
    case BlendMode::kLighten: return M::CompositionMode_Lighten;
    case BlendMode::kColorDodge: return M::CompositionMode_ColorDodge;
    case BlendMode::kColorBurn: return M::CompositionMode_ColorBurn;
    case BlendMode::kSoftLight: return M::CompositionMode_SoftLight;
    case BlendMode::kHardLight: return M::CompositionMode_HardLight;
    case BlendMode::kDifference: return M::CompositionMode_Difference;
    case BlendMode::kExclusion: return M::CompositionMode_Exclusion;
    case BlendMode::kClear: return M::CompositionMode_Clear;
    case BlendMode::kCopy: return M::CompositionMode_Source;
    case BlendMode::kSourceIn: return M::CompositionMode_SourceIn;
    case BlendMode::kSourceOut: return M::CompositionMode_SourceOut;
    case BlendMode::kSourceAtop: return M::CompositionMode_SourceAtop;
    case BlendMode::kDestinationOver: return M::CompositionMode_DestinationOver;
    case BlendMode::kDestinationIn: return M::CompositionMode_DestinationIn;
    case BlendMode::kDestinationOut: return M::CompositionMode_DestinationOut;
    case BlendMode::kDestinationAtop: return M::CompositionMode_DestinationAtop;
    case BlendMode::kXOR: return M::CompositionMode_Xor;
    case BlendMode::kPlusLighter: return M::CompositionMode_Plus;
    case BlendMode::kHue:
    case BlendMode::kSaturation:
    case BlendMode::kColor:
    case BlendMode::kLuminosity:
    case BlendMode::kPlusDarker:
      break;
  }
  return std::nullopt;
}

QRgb saturationBlendPixel(QRgb source, QRgb destination) {
  const double as = qAlpha(source) / 255.0;
  const double ab = qAlpha(destination) / 255.0;
  const Rgb sp{qRed(source) / 255.0, qGreen(source) / 255.0, qBlue(source) / 255.0};
  const Rgb dp{qRed(destination) / 255.0, qGreen(destination) / 255.0, qBlue(destination) / 255.0};
  // Undoes the premultiplication, since saturation and luminosity need straight colours; alpha 0
  // has no colour to recover and counts as black.
  const Rgb cs = as > 0 ? Rgb{sp.r / as, sp.g / as, sp.b / as} : Rgb{0, 0, 0};
  const Rgb cb = ab > 0 ? Rgb{dp.r / ab, dp.g / ab, dp.b / ab} : Rgb{0, 0, 0};
  const Rgb blend = setLum(setSat(cb, sat(cs)), lum(cb));
  const double ao = as + ab - as * ab;
  // The first two terms take premultiplied channels, so their alpha factor is already in them.
  // Over a transparent destination only the source remains; with both opaque only b does, so an
  // opaque gray over pure red gives a gray of 0.3.
  auto channel = [&](double s_pre, double d_pre, double b) { return s_pre * (1 - ab) + d_pre * (1 - as) + as * ab * b; };
  return qRgba(unit255(channel(sp.r, dp.r, blend.r)), unit255(channel(sp.g, dp.g, blend.g)),
               unit255(channel(sp.b, dp.b, blend.b)), unit255(ao));
}

void drawImageBlended(QImage* target, const QRectF& rect, const QImage& image, BlendMode mode) {
  if (target == nullptr || target->isNull() || image.isNull()) {
    return;
  }
  if (mode != BlendMode::kSaturation) {
    QPainter painter(target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setCompositionMode(compositionModeForBlend(mode).value_or(QPainter::CompositionMode_SourceOver));
    painter.drawImage(rect, image);
    return;
  }
  // The source as it lands on the target's pixels, then blended pixel by pixel where it lands.
  QImage layer(target->size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage is uninitialised; clearing it keeps stray pixels out of the blend.
  layer.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the layer's pixels are read.
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect, image);
  }
  const bool native = target->format() == QImage::Format_ARGB32_Premultiplied;
  // The loop reads pixels as QRgb, so a target in another format is blended in a converted copy.
  QImage work = native ? QImage() : target->convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage* pixels = native ? target : &work;
  // Rounds outwards so that partly covered edge pixels are included, then cuts to the target so
  // that no row or column is out of range.
  const QRect area = rect.toAlignedRect().intersected(target->rect());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
    auto* dst = reinterpret_cast<QRgb*>(pixels->scanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      // A fully transparent source pixel would leave the destination as it is.
      if (qAlpha(src[x]) != 0) {
        dst[x] = saturationBlendPixel(src[x], dst[x]);
      }
    }
  }
  if (!native) {
    // Written back row by row: the target may stand over memory it does not own.
    const QImage back = work.convertToFormat(target->format());
    // Row padding may differ between the two images, so the shorter row length bounds the copy.
    const auto bytes = static_cast<size_t>(std::min(back.bytesPerLine(), target->bytesPerLine()));
    for (int y = 0; y < target->height(); ++y) {
      std::memcpy(target->scanLine(y), back.constScanLine(y), bytes);
    }
  }
}

}  // namespace platform
