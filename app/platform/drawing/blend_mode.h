// Core Graphics blend modes (CGBlendMode numbers). Those Qt has are QPainter composition modes;
// saturation has none and is computed here per pixel, on premultiplied ARGB32 pixels, by the
// non-separable blend: B(cb, cs) = SetLum(SetSat(cb, Sat(cs)), Lum(cb)), composited as
// cs·(1 − ab) + cb·(1 − as) + as·ab·B with straight channels. No state: any thread.
#pragma once

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <optional>

namespace platform {

enum class BlendMode : int {
  kNormal = 0,
  kMultiply = 1,
  kScreen = 2,
  kOverlay = 3,
  kDarken = 4,
  kLighten = 5,
  kColorDodge = 6,
  kColorBurn = 7,
  kSoftLight = 8,
  kHardLight = 9,
  kDifference = 10,
  kExclusion = 11,
  kHue = 12,
  kSaturation = 13,
  kColor = 14,
  kLuminosity = 15,
  kClear = 16,
  kCopy = 17,
  kSourceIn = 18,
  kSourceOut = 19,
  kSourceAtop = 20,
  kDestinationOver = 21,
  kDestinationIn = 22,
  kDestinationOut = 23,
  kDestinationAtop = 24,
  kXOR = 25,
  kPlusDarker = 26,
  kPlusLighter = 27,
};

// The QPainter mode of a blend mode; nullopt for those Qt lacks (hue, saturation, colour,
// luminosity, plus-darker).
std::optional<QPainter::CompositionMode> compositionModeForBlend(BlendMode mode);

// One premultiplied source pixel blended onto one premultiplied destination pixel with the
// saturation mode; the result is premultiplied, each channel rounded to the nearest value.
QRgb saturationBlendPixel(QRgb source, QRgb destination);

// Draws `image` scaled into `rect` (pixels of `target`, rows counted from the top) with `mode`.
// The target keeps its memory and format. Modes Qt lacks other than saturation fall back to source-over.
void drawImageBlended(QImage* target, const QRectF& rect, const QImage& image, BlendMode mode);

}  // namespace platform
