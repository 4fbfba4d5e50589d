/*
 * Converts packed pixel pairs to 32-bit pixels with table lookups and additions instead of a
 * multiplication per sample. The tables are filled on the first conversion and shared by later
 * ones; each channel is then a luma term plus the pair's chroma terms, clamped to a byte.
 */
#include "app/sharing/yw_as_colour_converter.h"

#include <array>
#include <cstdint>

namespace {

// The terms of each sample in 16-bit fixed point, the rounding half in the luma term:
// R = 1.164 (Y − 16) + 1.596 (Cr − 128), G = 1.164 (Y − 16) − 0.392 (Cb − 128) − 0.813 (Cr − 128),
// B = 1.164 (Y − 16) + 2.017 (Cb − 128).
struct Tables {
  std::array<int32_t, 256> luma{}, redCr{}, greenCb{}, greenCr{}, blueCb{};
  Tables() {
    for (int i = 0; i < 256; ++i) {
      // Y = 235 gives 219 × 76309 + 32768 = 16744439, which shifted right by 16 is 255; Y = 16
      // leaves just the half, which shifts to 0.
      luma[i] = (i - 16) * 76309 + 32768;
      redCr[i] = (i - 128) * 104597;
      greenCb[i] = -(i - 128) * 25675;
      greenCr[i] = -(i - 128) * 53279;
      blueCb[i] = (i - 128) * 132201;
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

inline uchar clamped(int32_t fixed) {
  // Sums can leave the byte range on either side, so the clamp must come before the narrowing
  // cast, which would wrap.
  const int32_t v = fixed >> 16;
  return static_cast<uchar>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

bool YWASColourConverter::yuyvToRGBX(const uchar* yuyv, int width, int height, uchar* out, qsizetype outStride) {
  if (yuyv == nullptr || out == nullptr || width < 2 || height < 1 || width % 2 != 0 || outStride < qsizetype{width} * 4)
    return false;
  const Tables& t = tables();
  const qsizetype inStride = qsizetype{width} * 2;
  for (int row = 0; row < height; ++row) {
    const uchar* in = yuyv + inStride * row;
    uchar* o = out + outStride * row;
    for (int pair = 0; pair < width / 2; ++pair, in += 4, o += 8) {
      const int32_t red = t.redCr[in[3]], green = t.greenCb[in[1]] + t.greenCr[in[3]], blue = t.blueCb[in[1]];
      const int32_t y0 = t.luma[in[0]], y1 = t.luma[in[2]];
      o[0] = clamped(y0 + red);
      o[1] = clamped(y0 + green);
      o[2] = clamped(y0 + blue);
      o[3] = 255;
      o[4] = clamped(y1 + red);
      o[5] = clamped(y1 + green);
      o[6] = clamped(y1 + blue);
      o[7] = 255;
    }
  }
  return true;
}
