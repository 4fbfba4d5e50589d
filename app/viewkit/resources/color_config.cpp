/*
 * Does colour arithmetic on 32-bit values packed as 0xAARRGGBB, and offers the same operations on
 * platform colours. QVColorConfig splits a value into channels, works on each and repacks them
 * through bgraColorWithRed, which keeps only the low 8 bits. An operation that should saturate
 * must therefore clamp first, as scaling, blending and the transform do; sums, differences and
 * replacements wrap. MyColorConfig converts to packed form, calls the QVColorConfig operation and
 * converts back, so its results have 8-bit steps and are in device RGB.
 */
#include "app/viewkit/resources/color_config.h"

#include <algorithm>
#include <cmath>

namespace {

// Takes a signed 64-bit value so that a negative result becomes 0 instead of a huge unsigned
// number.
quint32 clampChannel(qint64 value) { return static_cast<quint32>(std::clamp<qint64>(value, 0, 255)); }

// Truncates toward zero, then clamps; NaN counts as above the range.
quint32 clampFloat(float value) {
  // Written as a negation so that NaN is caught as well. With value > 255.0f, NaN would pass both
  // tests and reach a cast whose result is undefined.
  if (!(value <= 255.0f)) {
    value = 255.0f;
  }
  if (value < 0.0f) {
    value = 0.0f;
  }
  return static_cast<quint32>(value);
}

float clampUnit(float value) { return std::clamp(value, 0.0f, 1.0f); }

// The product is truncated here and cut to 8 bits when packed: 1.5 gives 382, which is 0x17E, and
// so 126. A value of -1 gives -255, whose low byte is 1.
quint32 replaceFactor(float value) {
  // Out-of-range values are not clamped: only the low 8 bits of the product count.
  const float product = value * 255.0f;
  // Infinity and NaN have no integer value to take low bits from.
  if (!std::isfinite(product)) {
    return 0;
  }
  return static_cast<quint32>(static_cast<qint64>(product));
}

}  // namespace

// Bits above the low eight are dropped before dividing, so 256 reads as 0 and not as 1.0.
float QVColorConfig::colorToFloat(quint32 channel) {
  return clampUnit(static_cast<float>(static_cast<double>(channel & 0xFF) / 255.0));
}

// Truncates instead of rounding: 0.5 gives 127.5 and so 127. Values outside 0 to 1 saturate, so
// 1.2 gives 255 and -0.2 gives 0.
quint32 QVColorConfig::colorFromFloat(float value) {
  return clampFloat(static_cast<float>(static_cast<double>(value) * 255.0));
}

platform::Color QVColorConfig::colorToNSColor(Color color) {
  return platform::Color::colorWithDeviceRed(redFloat(color), greenFloat(color), blueFloat(color), alphaFloat(color));
}

QVColorConfig::Color QVColorConfig::colorFromNSColor(const platform::Color& color) {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
  double alpha = 0.0;
  const platform::Color rgb = color.colorUsingDeviceRGB();
  // A colour that has no device RGB form keeps the four zeros and packs to 0, which is transparent
  // black.
  if (!rgb.isNull()) {
    rgb.getRed(&red, &green, &blue, &alpha);
  }
  return bgraMakeWithRed(red, green, blue, alpha);
}

QVColorConfig::Color QVColorConfig::bgraMakeWithRed(double red, double green, double blue, double alpha) {
  return bgraColorWithRed(colorFromFloat(static_cast<float>(red)), colorFromFloat(static_cast<float>(green)),
                          colorFromFloat(static_cast<float>(blue)), colorFromFloat(static_cast<float>(alpha)));
}

// Every packed result built from channels passes through here. Red 0x12, green 0x34, blue 0x56 and
// alpha 0xFF give 0xFF123456. The masks stop an oversized channel from spilling into its
// neighbour, at the price of wrapping: 300 is stored as 44.
QVColorConfig::Color QVColorConfig::bgraColorWithRed(quint32 red, quint32 green, quint32 blue, quint32 alpha) {
  return (alpha & 0xFF) << 24 | (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF);
}

// Alpha and green stay in place while red and blue trade positions: 0xFF112233 becomes 0xFF332211.
quint32 QVColorConfig::colorToRgba(Color color) {
  return (color & 0xFF00FF00u) | (color & 0xFF) << 16 | ((color >> 16) & 0xFF);
}

// The exchange is its own inverse, so the same function serves both directions.
QVColorConfig::Color QVColorConfig::colorFromRgba(quint32 rgba) { return colorToRgba(rgba); }

// The list order is blue, green, red, alpha. Missing entries count as 0, so a list of three gives
// a fully transparent colour and an empty list gives 0; entries after the fourth are ignored.
QVColorConfig::Color QVColorConfig::bgraListToColor(const QList<quint32>& list) {
  auto entry = [&](qsizetype i) -> quint32 { return list.size() > i ? list.at(i) : 0; };
  return bgraColorWithRed(entry(2), entry(1), entry(0), entry(3));
}

QList<quint32> QVColorConfig::bgraListFromColor(Color color) {
  return {blueColor(color), greenColor(color), redColor(color), alphaColor(color)};
}

// Subtracting from 255 flips all bits of a channel. Alpha is flipped too, so opaque black,
// 0xFF000000, becomes transparent white, 0x00FFFFFF.
QVColorConfig::Color QVColorConfig::getXorColor(Color color) {
  return bgraColorWithRed(255 - redColor(color), 255 - greenColor(color), 255 - blueColor(color),
                          255 - alphaColor(color));
}

// The new channel is masked, not clamped: 256 stores 0. The same holds for the three replacements
// that follow.
QVColorConfig::Color QVColorConfig::getReplaceColorRed(Color color, quint32 red) {
  return bgraColorWithRed(red, greenColor(color), blueColor(color), alphaColor(color));
}
QVColorConfig::Color QVColorConfig::getReplaceColorGreen(Color color, quint32 green) {
  return bgraColorWithRed(redColor(color), green, blueColor(color), alphaColor(color));
}
QVColorConfig::Color QVColorConfig::getReplaceColorBlue(Color color, quint32 blue) {
  return bgraColorWithRed(redColor(color), greenColor(color), blue, alphaColor(color));
}
QVColorConfig::Color QVColorConfig::getReplaceColorAlpha(Color color, quint32 alpha) {
  return bgraColorWithRed(redColor(color), greenColor(color), blueColor(color), alpha);
}

// Works channel by channel, alpha included, so the result can differ from both inputs: 0xFF10FF20
// and 0x80FF1040 give 0x80101020.
QVColorConfig::Color QVColorConfig::getMinColor(Color color, Color other) {
  return bgraColorWithRed(std::min(redColor(color), redColor(other)), std::min(greenColor(color), greenColor(other)),
                          std::min(blueColor(color), blueColor(other)), std::min(alphaColor(color), alphaColor(other)));
}

QVColorConfig::Color QVColorConfig::getMaxColor(Color color, Color other) {
  return bgraColorWithRed(std::max(redColor(color), redColor(other)), std::max(greenColor(color), greenColor(other)),
                          std::max(blueColor(color), blueColor(other)), std::max(alphaColor(color), alphaColor(other)));
}

// Channels wrap at 256 instead of saturating: 200 + 100 is stored as 44. Alpha comes from the
// first colour and the second one's is ignored.
QVColorConfig::Color QVColorConfig::getSumColor(Color color, Color other) {
  return bgraColorWithRed(redColor(color) + redColor(other), greenColor(color) + greenColor(other),
                          blueColor(color) + blueColor(other), alphaColor(color));
}

// The unsigned difference wraps as well: 10 - 20 is stored as 246. Alpha again comes from the
// first colour.
QVColorConfig::Color QVColorConfig::getSubColor(Color color, Color other) {
  return bgraColorWithRed(redColor(color) - redColor(other), greenColor(color) - greenColor(other),
                          blueColor(color) - blueColor(other), alphaColor(color));
}

// The argument is a plain multiplier, where 1.0 changes nothing. Alpha is scaled along with the
// colour, and results saturate: 200 at 1.5 gives 255, and a negative multiplier gives 0.
QVColorConfig::Color QVColorConfig::getScaleColor(Color color, float percent) {
  auto scale = [&](quint32 channel) { return clampFloat(static_cast<float>(channel) * percent); };
  return bgraColorWithRed(scale(redColor(color)), scale(greenColor(color)), scale(blueColor(color)),
                          scale(alphaColor(color)));
}

QVColorConfig::Color QVColorConfig::getBlendColor(Color color, Color other) { return getBlendColor(color, other, 0.5f); }

// A percent of 0 gives the first colour and 1 the second. Values outside that range extrapolate,
// and clampFloat limits the result.
QVColorConfig::Color QVColorConfig::getBlendColor(Color color, Color other, float percent) {
  auto blend = [&](quint32 a, quint32 b) {
    // Signed, because the second channel may be smaller: from 100 to 50 at 0.5 the step is -25 and
    // the result 75.
    const int difference = static_cast<int>(b) - static_cast<int>(a);
    return clampFloat(static_cast<float>(a) + static_cast<float>(difference) * percent);
  };
  return bgraColorWithRed(blend(redColor(color), redColor(other)), blend(greenColor(color), greenColor(other)),
                          blend(blueColor(color), blueColor(other)), blend(alphaColor(color), alphaColor(other)));
}

// Each channel is multiplied, then offset, and clamped only at the end, so an offset can bring a
// product back into range: 200 * 1.5 - 100 gives 200.
QVColorConfig::Color QVColorConfig::getColorTransform(Color color, double red_multiplier, double green_multiplier,
                                                      double blue_multiplier, double alpha_multiplier,
                                                      qint32 red_offset, qint32 green_offset, qint32 blue_offset,
                                                      qint32 alpha_offset) {
  auto transform = [](quint32 channel, double multiplier, qint32 offset) {
    const double product = static_cast<double>(channel) * multiplier;
    // Truncated toward zero; out of 32-bit range (or NaN) saturates before the offset.
    qint64 whole = 0;
    // The limits are tested before the cast, which would be undefined for a product out of range.
    // Infinities are caught by the first two tests; NaN, such as 0 times infinity, fails all three
    // and leaves 0.
    if (product >= 2147483647.0) {
      whole = 2147483647;
    } else if (product <= -2147483648.0) {
      whole = -2147483648LL;
    } else if (std::isfinite(product)) {
      whole = static_cast<qint64>(product);
    }
    // 32-bit two's-complement sum, read as signed.
    const auto sum = static_cast<qint32>(static_cast<quint32>(whole) + static_cast<quint32>(offset));
    // The sum may have wrapped: a product saturated at 2147483647 with an offset of 1 turns
    // negative and clamps to 0, while with an offset of 0 it gives 255.
    return clampChannel(sum);
  };
  return bgraColorWithRed(transform(redColor(color), red_multiplier, red_offset),
                          transform(greenColor(color), green_multiplier, green_offset),
                          transform(blueColor(color), blue_multiplier, blue_offset),
                          transform(alphaColor(color), alpha_multiplier, alpha_offset));
}

namespace {

using Packed = QVColorConfig::Color;
// Rounding to packed form happens even where the operation leaves a channel alone, so channels
// come back as multiples of 1/255.
platform::Color through(const platform::Color& color, Packed (*operation)(Packed)) {
  return QVColorConfig::colorToNSColor(operation(QVColorConfig::colorFromNSColor(color)));
}
platform::Color through(const platform::Color& color, const platform::Color& other, Packed (*operation)(Packed, Packed)) {
  return QVColorConfig::colorToNSColor(
      operation(QVColorConfig::colorFromNSColor(color), QVColorConfig::colorFromNSColor(other)));
}

}  // namespace

// Alpha is inverted with the rest, so an opaque colour comes back fully transparent.
platform::Color MyColorConfig::getXorColor(const Color& color) { return through(color, &QVColorConfig::getXorColor); }
platform::Color MyColorConfig::getMinColor(const Color& color, const Color& other) {
  return through(color, other, &QVColorConfig::getMinColor);
}
platform::Color MyColorConfig::getMaxColor(const Color& color, const Color& other) {
  return through(color, other, &QVColorConfig::getMaxColor);
}
platform::Color MyColorConfig::getSumColor(const Color& color, const Color& other) {
  return through(color, other, &QVColorConfig::getSumColor);
}
platform::Color MyColorConfig::getSubColor(const Color& color, const Color& other) {
  return through(color, other, &QVColorConfig::getSubColor);
}
platform::Color MyColorConfig::getBlendColor(const Color& color, const Color& other) {
  // The cast selects the overload without a percent, which blends halfway.
  return through(color, other, static_cast<Packed (*)(Packed, Packed)>(&QVColorConfig::getBlendColor));
}
platform::Color MyColorConfig::getBlendColor(const Color& color, const Color& other, float percent) {
  // Calls the packed version directly, since the helper's function pointers have no room for the
  // extra argument.
  return QVColorConfig::colorToNSColor(QVColorConfig::getBlendColor(
      QVColorConfig::colorFromNSColor(color), QVColorConfig::colorFromNSColor(other), percent));
}
platform::Color MyColorConfig::getScaleColor(const Color& color, float percent) {
  return QVColorConfig::colorToNSColor(QVColorConfig::getScaleColor(QVColorConfig::colorFromNSColor(color), percent));
}
// Here the channel is a fraction, with 1.0 as full, unlike the 0 to 255 value of the packed
// version. Fractions above 1 wrap through replaceFactor and do not saturate.
platform::Color MyColorConfig::getReplaceColorRed(const Color& color, float red) {
  return QVColorConfig::colorToNSColor(
      QVColorConfig::getReplaceColorRed(QVColorConfig::colorFromNSColor(color), replaceFactor(red)));
}
platform::Color MyColorConfig::getReplaceColorGreen(const Color& color, float green) {
  return QVColorConfig::colorToNSColor(
      QVColorConfig::getReplaceColorGreen(QVColorConfig::colorFromNSColor(color), replaceFactor(green)));
}
platform::Color MyColorConfig::getReplaceColorBlue(const Color& color, float blue) {
  return QVColorConfig::colorToNSColor(
      QVColorConfig::getReplaceColorBlue(QVColorConfig::colorFromNSColor(color), replaceFactor(blue)));
}
// Only alpha is replaced, but the other three channels still go through the 8-bit conversion.
platform::Color MyColorConfig::getReplaceColorAlpha(const Color& color, float alpha) {
  return QVColorConfig::colorToNSColor(
      QVColorConfig::getReplaceColorAlpha(QVColorConfig::colorFromNSColor(color), replaceFactor(alpha)));
}
