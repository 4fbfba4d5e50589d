/*
 * Converts and blends with integer arithmetic alone, using colour weights scaled by 256, where
 * adding 128 before the shift by 8 rounds to nearest. The packed side is walked from its first row
 * and the RGB side from its last, so both converters flip in the same way and a round trip keeps
 * the picture upright. Blending stays in the packed form and needs no flip.
 */
#include "app/camera/colour/qv_yuv2rgb_test.h"

#include <algorithm>
#include <cstddef>

namespace {

unsigned char clip(int v) { return static_cast<unsigned char>(std::clamp(v, 0, 255)); }

// A width or height of zero passes this test; the loops then do nothing and the caller gets 0.
bool usable(const void* a, const void* b, int width) { return a != nullptr && b != nullptr && width % 2 == 0; }

}  // namespace

int QVYUV2RGBTest::YUV2RGB(const unsigned char* yuv, unsigned char* rgb, int width, int height, bool alphaYUV,
                           bool alphaRGB) {
  if (!usable(yuv, rgb, width)) return -1;
  const int pair = alphaYUV ? 6 : 4;
  const int px = alphaRGB ? 4 : 3;
  for (int i = 0; i < height; ++i) {
    const unsigned char* in = yuv + ptrdiff_t(i) * (width / 2) * pair;
    unsigned char* out = rgb + ptrdiff_t(height - 1 - i) * width * px;
    for (int p = 0; p < width / 2; ++p, in += pair) {
      const int d = in[1] - 128, e = in[3] - 128;
      for (int k = 0; k < 2; ++k, out += px) {
        // 4768 is 298 * 16, which takes off the black level: Y 16 gives 0, and Y 235 with neutral
        // chroma gives 255.
        const int c = 298 * in[2 * k] - 4768;
        out[0] = clip((c + 516 * d + 128) >> 8);
        out[1] = clip((c - 100 * d - 208 * e + 128) >> 8);
        out[2] = clip((c + 409 * e + 128) >> 8);
        if (alphaRGB) out[3] = alphaYUV ? in[4 + k] : 255;
      }
    }
  }
  return 0;
}

int QVYUV2RGBTest::RGB2YUV(const unsigned char* rgb, unsigned char* yuv, int width, int height, bool alphaYUV,
                           bool alphaRGB) {
  if (!usable(rgb, yuv, width)) return -1;
  const int pair = alphaYUV ? 6 : 4;
  const int px = alphaRGB ? 4 : 3;
  for (int i = 0; i < height; ++i) {
    const unsigned char* in = rgb + ptrdiff_t(height - 1 - i) * width * px;
    unsigned char* out = yuv + ptrdiff_t(i) * (width / 2) * pair;
    for (int p = 0; p < width / 2; ++p, out += pair) {
      int cb = 0, cr = 0;
      for (int k = 0; k < 2; ++k, in += px) {
        const int b = in[0], g = in[1], r = in[2];
        out[2 * k] = clip(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
        // Both pixels of a pair add to one chroma sum, which is halved after the loop because the
        // pair stores a single Cb and Cr.
        cb += (112 * b - 38 * r - 74 * g + 128) >> 8;
        cr += (112 * r - 94 * g - 18 * b + 128) >> 8;
        if (alphaYUV) out[4 + k] = alphaRGB ? in[3] : 255;
      }
      out[1] = clip(cb / 2 + 128);
      out[3] = clip(cr / 2 + 128);
    }
  }
  return 0;
}

// Works in place on bg and writes only luma and chroma, so a background's own alpha bytes keep
// their values on either path.
int QVYUV2RGBTest::YUVBlending(unsigned char* bg, const unsigned char* fg, int width, int height, bool alphaBG,
                               bool alphaFG) {
  if (!usable(bg, fg, width)) return -1;
  const int bg_pair = alphaBG ? 6 : 4;
  const ptrdiff_t pairs = ptrdiff_t(width / 2) * height;
  for (ptrdiff_t p = 0; p < pairs; ++p) {
    unsigned char* b = bg + p * bg_pair;
    if (!alphaFG) {
      // Nothing to blend by: the foreground's pairs replace the background's.
      std::copy_n(fg + p * 4, 4, b);
      continue;
    }
    const unsigned char* f = fg + p * 6;
    const int a[2] = {f[4], f[5]};
    // Luma is weighted as its distance from black, 16: alpha 128 with foreground 235 over
    // background 16 gives 109 + 0 + 16 = 125.
    for (int k = 0; k < 2; ++k)
      b[2 * k] = clip(a[k] * (f[2 * k] - 16) / 255 + (b[2 * k] - 16) * (255 - a[k]) / 255 + 16);
    for (int c = 1; c <= 3; c += 2) {
      int sum = 0;
      // The shared chroma is blended once with each pixel's alpha and then averaged: alphas 255
      // and 0 with foreground 188 over 128 sum to 60, giving 158. b[c] must stay unwritten until
      // both passes have read it.
      for (int k = 0; k < 2; ++k) sum += a[k] * (f[c] - 128) / 255 + (255 - a[k]) * (b[c] - 128) / 255;
      b[c] = clip(sum / 2 + 128);
    }
  }
  return 0;
}
