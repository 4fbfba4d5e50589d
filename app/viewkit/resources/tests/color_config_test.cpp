/*
 * Pins the packed colour operations to exact values, then checks that platform colours give the
 * same results when they pass through the packed form. A packed colour holds alpha in its top
 * byte, followed by red, green and blue. Because the expected values are exact, they also fix how
 * each operation rounds, wraps or clamps, and a change in any of these shows up as a failed row.
 */
#include "app/viewkit/resources/color_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using C = QVColorConfig;

// One row of the table: a label for the failure message, the value computed while the table is
// built, and the value it must equal.
struct Case {
  const char* what;
  quint32 got;
  quint32 expected;
};

// Sums and differences wrap within each channel and keep the first colour's alpha: 200 + 100 = 300
// leaves 44 (0x2C), and 100 - 200 leaves 156 (0x9C). Scaling and transforming clamp instead: 128 +
// 200 gives 255, and 10 - 20 gives 0.
TEST(PackedColours, OperationsGiveTheExactPackedValues) {
  // Fractions are cut off, not rounded: 128 x 0.85 = 108.8 gives 108 (0x6C), and scaling treats
  // alpha the same way, 216.75 giving 216 (0xD8). The 200 x 0.9 row depends on single precision,
  // where the product rounds to exactly 180; the same float factor multiplied in double precision
  // stays just below and would give 179. Lists run blue, green, red, alpha, with absent entries
  // read as 0 and those past the fourth ignored.
  const Case cases[] = {
      {"pack", C::bgraColorWithRed(0x12, 0x34, 0x56, 0xFF), 0xFF123456},
      {"pack keeps low 8 bits", C::bgraColorWithRed(0x1FF, 0, 0, 0), 0x00FF0000},
      {"to rgba", C::colorToRgba(0xFF123456), 0xFF563412},
      {"from rgba", C::colorFromRgba(0xFF563412), 0xFF123456},
      {"list of three", C::bgraListToColor({10, 20, 30}), 0x001E140A},
      {"empty list", C::bgraListToColor({}), 0},
      {"list past four", C::bgraListToColor({1, 2, 3, 4, 5}), 0x04030201},
      {"xor", C::getXorColor(0xFF000000), 0x00FFFFFF},
      {"sum wraps, first alpha", C::getSumColor(0xFFC86400, 0x00646464), 0xFF2CC864},
      {"sub wraps", C::getSubColor(0xFF6464C8, 0x80C83264), 0xFF9C3264},
      {"blend", C::getBlendColor(0xFFC8C8C8, 0xFF646464), 0xFF969696},
      {"blend exchanged", C::getBlendColor(0xFF646464, 0xFFC8C8C8), 0xFF969696},
      {"blend 0 and 255", C::getBlendColor(0x00000000, 0xFFFFFFFF), 0x7F7F7F7F},
      {"blend 255 and 0", C::getBlendColor(0xFFFFFFFF, 0x00000000), 0x7F7F7F7F},
      {"blend weight 0", C::getBlendColor(0x11223344, 0xFFFFFFFF, 0.0f), 0x11223344},
      {"blend weight 1", C::getBlendColor(0x11223344, 0xFFFFFFFF, 1.0f), 0xFFFFFFFF},
      {"scale 0.85", C::getScaleColor(0xFF808080, 0.85f), 0xD86C6C6C},
      {"scale 1.1", C::getScaleColor(0xFF808080, 1.1f), 0xFF8C8C8C},
      {"scale 200 x 0.9 in single precision", C::getScaleColor(0xC8C8C8C8, 0.9f), 0xB4B4B4B4},
      {"scale 1.0", C::getScaleColor(0x80123456, 1.0f), 0x80123456},
      {"scale NaN", C::getScaleColor(0x80123456, std::numeric_limits<float>::quiet_NaN()), 0xFFFFFFFF},
      {"transform", C::getColorTransform(0xFF808080, 1.0, 1.0, 0.5, 1.0, -20, 200, 0, 0), 0xFF6CFF40},
      {"transform offset as 0xFFFFFFEC", C::getColorTransform(0xFF0A0A0A, 1, 1, 1, 1, qint32(0xFFFFFFEC), 0, 0, 0),
       0xFF000A0A},
      {"transform identity", C::getColorTransform(0x80123456, 1, 1, 1, 1, 0, 0, 0, 0), 0x80123456},
      {"min", C::getMinColor(0x10FF2030, 0x2000FF10), 0x10002010},
      {"max", C::getMaxColor(0x10FF2030, 0x2000FF10), 0x20FFFF30},
      {"replace red", C::getReplaceColorRed(0xFF123456, 0x1AB), 0xFFAB3456},
      {"replace alpha", C::getReplaceColorAlpha(0xFF123456, 0x10), 0x10123456},
      {"make from doubles", C::bgraMakeWithRed(0.5, 0.25, 1.0, 1.0), 0xFF7F3FFF},
      {"from float 0.5", C::colorFromFloat(0.5f), 127},
      {"from float 0.25", C::colorFromFloat(0.25f), 63},
      {"from float 0.999", C::colorFromFloat(0.999f), 254},
      {"from float 1.2", C::colorFromFloat(1.2f), 255},
      {"from float -0.3", C::colorFromFloat(-0.3f), 0},
      {"from float NaN", C::colorFromFloat(std::numeric_limits<float>::quiet_NaN()), 255},
      {"channels", C::redColor(0x80123456) << 24 | C::greenColor(0x80123456) << 16 | C::blueColor(0x80123456) << 8 |
                       C::alphaColor(0x80123456),
       0x12345680},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got, c.expected) << c.what << ": got 0x" << std::hex << c.got;
  }
  // The reverse of the list rows above, in the same order with blue first and alpha last.
  EXPECT_EQ(C::bgraListFromColor(0x80FF0000), (QList<quint32>{0, 0, 255, 128}));
  // Just the low 8 bits count, so 0x1FF is read as 255 and gives 1.0.
  EXPECT_EQ(C::colorToFloat(0x1FF), 1.0f);
  EXPECT_EQ(C::redFloat(0x00FF0000), 1.0f);
  EXPECT_FLOAT_EQ(C::greenFloat(0x00008000), static_cast<float>(128.0 / 255.0));
}

TEST(PackedColours, PlatformColoursConvertThroughThePackedForm) {
  EXPECT_EQ(C::colorFromNSColor(platform::Color::colorWithDeviceRed(0.5, 0.25, 1.0, 1.0)), 0xFF7F3FFFu);
  // Calibrated and white colours are sRGB too.
  EXPECT_EQ(C::colorFromNSColor(platform::Color::colorWithCalibratedRed(0.5, 0.25, 1.0, 1.0)), 0xFF7F3FFFu);
  // White fills all three colour channels, and the alpha of 0.5 becomes 127 (0x7F).
  EXPECT_EQ(C::colorFromNSColor(platform::Color::colorWithDeviceWhite(1.0, 0.5)), 0x7FFFFFFFu);
  // A default-constructed colour stands for nil and packs to 0, which the nil cases further down
  // rely on.
  EXPECT_EQ(C::colorFromNSColor(platform::Color()), 0u);
  EXPECT_EQ(C::colorFromNSColor(platform::Color::blueColor()), 0xFF0000FFu);

  // The way back does not restore the original 0.5: red was cut to 127 when packed, so it returns
  // as 127 / 255, about 0.498.
  const platform::Color back = C::colorToNSColor(0xFF7F3FFF);
  EXPECT_EQ(back.colorSpace(), platform::Color::Space::kDeviceRGB);
  EXPECT_FLOAT_EQ(static_cast<float>(back.redComponent()), static_cast<float>(127.0 / 255.0));

  // Factor 1.0 quantises each component down to a multiple of 1/255.
  const platform::Color scaled = MyColorConfig::getScaleColor(platform::Color::colorWithDeviceRed(0.5, 0.3, 1.0, 1.0), 1.0f);
  EXPECT_EQ(scaled.colorSpace(), platform::Color::Space::kDeviceRGB);
  EXPECT_FLOAT_EQ(static_cast<float>(scaled.redComponent()), static_cast<float>(127.0 / 255.0));
  // 0.3 x 255 = 76.5 is cut to 76, so even a factor of 1.0 changes the component slightly.
  EXPECT_FLOAT_EQ(static_cast<float>(scaled.greenComponent()), static_cast<float>(76.0 / 255.0));
  EXPECT_FLOAT_EQ(static_cast<float>(scaled.blueComponent()), 1.0f);
  // Nil becomes transparent black.
  EXPECT_EQ(C::colorFromNSColor(MyColorConfig::getXorColor(platform::Color())), 0xFFFFFFFFu);
  // Nil takes part as 0 in every channel, alpha included, so halfway to white is 127 throughout.
  EXPECT_EQ(C::colorFromNSColor(MyColorConfig::getBlendColor(platform::Color(), platform::Color::whiteColor())),
            0x7F7F7F7Fu);
  // The replace forms: 0.5 gives 127; 1.5 gives 382, whose low 8 bits are 126.
  const platform::Color red = platform::Color::colorWithDeviceRed(1, 0, 0, 1);
  EXPECT_EQ(C::colorFromNSColor(MyColorConfig::getReplaceColorGreen(red, 0.5f)), 0xFFFF7F00u);
  // This wraps, unlike colorFromFloat, which turns 1.2 into 255.
  EXPECT_EQ(C::colorFromNSColor(MyColorConfig::getReplaceColorBlue(red, 1.5f)), 0xFFFF007Eu);
}

}  // namespace
