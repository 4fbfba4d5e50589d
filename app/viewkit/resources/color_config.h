// Packed 0xAARRGGBB colours and the arithmetic the controls derive their state shades from
// (QVColorConfig), and the same operations on platform colours (MyColorConfig), which convert to
// the packed form, apply the packed operation and convert back. Results truncate toward zero.
// Stateless; any thread.
#pragma once

#include <QtCore/QList>

#include "app/platform/drawing/color.h"

// Splits a packed colour into channels with shifts and masks, and declares the operations that
// build, replace and combine such values. Blue fills bits 0 to 7, green 8 to 15, red 16 to 23 and
// alpha 24 to 31, so 0x80FF4020 reads as alpha 0x80, red 0xFF, green 0x40 and blue 0x20. The float
// accessors take the integer channel first and hand it to colorToFloat. Color is a bare quint32
// here, so the compiler cannot tell a colour from a channel and callers must keep the argument
// order.
class QVColorConfig {
 public:
  using Color = quint32;

  static quint32 redColor(Color color) { return (color >> 16) & 0xFF; }
  static quint32 greenColor(Color color) { return (color >> 8) & 0xFF; }
  static quint32 blueColor(Color color) { return color & 0xFF; }
  // Needs no mask: shifting an unsigned 32-bit value right by 24 leaves just the top eight bits.
  static quint32 alphaColor(Color color) { return color >> 24; }
  static float redFloat(Color color) { return colorToFloat(redColor(color)); }
  static float greenFloat(Color color) { return colorToFloat(greenColor(color)); }
  static float blueFloat(Color color) { return colorToFloat(blueColor(color)); }
  static float alphaFloat(Color color) { return colorToFloat(alphaColor(color)); }
  static float colorToFloat(quint32 channel);
  static quint32 colorFromFloat(float value);

  static platform::Color colorToNSColor(Color color);
  static Color colorFromNSColor(const platform::Color& color);  // nil gives 0

  static Color bgraMakeWithRed(double red, double green, double blue, double alpha);
  static Color bgraColorWithRed(quint32 red, quint32 green, quint32 blue, quint32 alpha);
  static quint32 colorToRgba(Color color);
  static Color colorFromRgba(quint32 rgba);
  static Color bgraListToColor(const QList<quint32>& list);  // blue, green, red, alpha
  static QList<quint32> bgraListFromColor(Color color);

  static Color getXorColor(Color color);
  static Color getReplaceColorRed(Color color, quint32 red);
  static Color getReplaceColorGreen(Color color, quint32 green);
  static Color getReplaceColorBlue(Color color, quint32 blue);
  static Color getReplaceColorAlpha(Color color, quint32 alpha);
  static Color getMinColor(Color color, Color other);
  static Color getMaxColor(Color color, Color other);
  static Color getSumColor(Color color, Color other);
  static Color getSubColor(Color color, Color other);
  static Color getScaleColor(Color color, float percent);
  static Color getBlendColor(Color color, Color other);
  static Color getBlendColor(Color color, Color other, float percent);
  // Both groups run red, green, blue, alpha. Integers convert silently to double, so an offset
  // passed in a multiplier's place still compiles.
  static Color getColorTransform(Color color, double red_multiplier, double green_multiplier, double blue_multiplier,
                                 double alpha_multiplier, qint32 red_offset, qint32 green_offset, qint32 blue_offset,
                                 qint32 alpha_offset);
};

// Color means platform::Color here but quint32 in QVColorConfig, so the same method names take
// different types. The packed form has eight bits per channel, so a finer component value does not
// survive the trip.
class MyColorConfig {
 public:
  using Color = platform::Color;
  static Color getXorColor(const Color& color);
  static Color getMinColor(const Color& color, const Color& other);
  static Color getMaxColor(const Color& color, const Color& other);
  static Color getSumColor(const Color& color, const Color& other);
  static Color getSubColor(const Color& color, const Color& other);
  static Color getBlendColor(const Color& color, const Color& other);
  static Color getBlendColor(const Color& color, const Color& other, float percent);
  static Color getScaleColor(const Color& color, float percent);
  // The float channel x 255 in single precision, truncated; only its low 8 bits count.
  static Color getReplaceColorRed(const Color& color, float red);
  // By the rule above, 0.5 gives 127.5 and so 127. A value above 1 wraps instead of clamping: 1.5
  // gives 382.5, then 382 or 0x17E, of which 0x7E stays.
  static Color getReplaceColorGreen(const Color& color, float green);
  static Color getReplaceColorBlue(const Color& color, float blue);
  static Color getReplaceColorAlpha(const Color& color, float alpha);
};
