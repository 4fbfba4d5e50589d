/*
 * Converts each 2x2 block of pixels with one U and one V sample: lookup tables give the chroma
 * terms, and pack tables clamp each sum and place it in its colour field. Convert calls InitTab
 * itself, so callers need no set-up.
 */
#include "engine/media/kernel/yuv_rgb565.h"

#include <algorithm>
#include <mutex>

namespace {
int colortab[4 * 256];
int rgb_2_pix[3 * 768];
std::once_flag sa;
}  // namespace

int* u_b_tab = colortab;
int* u_g_tab = colortab + 256;
int* v_g_tab = colortab + 512;
int* v_r_tab = colortab + 768;
// The offset of 256 allows indexes -256 to 511. Blue needs the widest range, from 0 - 226 up to
// 255 + 225 = 480.
int* r_2_pix = rgb_2_pix + 256;
int* g_2_pix = rgb_2_pix + 768 + 256;
int* b_2_pix = rgb_2_pix + 2 * 768 + 256;

void InitTab() {
  std::call_once(sa, [] {
    for (int c = 0; c < 256; ++c) {
      int x = c - 128;
      u_b_tab[c] = static_cast<int>(1.772 * x);
      u_g_tab[c] = static_cast<int>(0.34414 * x);
      v_g_tab[c] = static_cast<int>(0.71414 * x);
      v_r_tab[c] = static_cast<int>(1.402 * x);
    }
    for (int v = -256; v < 512; ++v) {
      // 200 packs as 0xC800 in red, 0x640 in green and 25 in blue; the fields share no bits, so
      // adding them works like OR.
      r_2_pix[v] = v < 0 ? 0 : v > 255 ? 0xF800 : (v & 0xF8) << 8;
      g_2_pix[v] = v < 0 ? 0 : v > 255 ? 0x07E0 : (v & 0xFC) << 3;
      b_2_pix[v] = v < 0 ? 0 : v > 255 ? 0x001F : v >> 3;
    }
  });
}

void Convert(unsigned int* dst, int dstWidth, int rowPairs, int dstPitch, unsigned char* y, unsigned char* u,
             unsigned char* v, int srcWidth, int srcHeight, int yPitch, int uvPitch) {
  InitTab();
  if (!dst || !y || !u || !v) return;
  int pairs = srcWidth / 2;
  int skip = 0;
  if (srcWidth / 2 > dstWidth / 2) {
    // Counted in chroma samples: 640 wide into 320 gives 80, so 160 luma columns are dropped on
    // each side.
    skip = (srcWidth - dstWidth) / 4;
    pairs = dstWidth / 2;
  }
  const int rows = std::min(rowPairs, srcHeight / 2);
  for (int i = 0; i < rows; ++i) {
    const unsigned char* y0 = y + static_cast<long>(2 * i) * yPitch + 2 * skip;
    const unsigned char* y1 = y0 + yPitch;
    const unsigned char* ur = u + static_cast<long>(i) * uvPitch + skip;
    const unsigned char* vr = v + static_cast<long>(i) * uvPitch + skip;
    unsigned int* top = dst + static_cast<long>(i) * dstPitch;
    // dstPitch is the words for two rows: at 320, row pair 1 starts at word 320 and its lower row
    // at 480.
    unsigned int* bottom = dst + (static_cast<long>(dstPitch) * (2 * i + 1)) / 2;
    for (int j = 0; j < pairs; ++j) {
      int ub = u_b_tab[ur[j]];
      int ug = u_g_tab[ur[j]];
      int vg = v_g_tab[vr[j]];
      int vred = v_r_tab[vr[j]];
      auto pixel = [&](int luma) {
        return static_cast<unsigned int>(g_2_pix[luma - ug - vg] + r_2_pix[luma + vred] + b_2_pix[luma + ub]);
      };
      top[j] = pixel(y0[2 * j]) | (pixel(y0[2 * j + 1]) << 16);
      bottom[j] = pixel(y1[2 * j]) | (pixel(y1[2 * j + 1]) << 16);
    }
  }
}
