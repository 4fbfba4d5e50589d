/*
 * Converts planar YCbCr by adding three table words per pixel, so that one 32-bit sum carries all
 * three colours. makeTable lays out the fields, and both clamped and the shifts in convert depend
 * on that layout, so they must change together. The exported converters only fix the chroma layout
 * and pixel format and pass the caller's table on.
 */
#include "app/camera/colour/qv_yuv2rgb_table.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The nearest integer, halves toward plus infinity, as a 32-bit word (negatives wrap).
uint32_t n(double v) { return static_cast<uint32_t>(static_cast<int32_t>(std::floor(v + 0.5))); }

// In a sum, blue lies in bits 0 to 7, red in 11 to 18 and green in 22 to 29, with a half unit of
// green in bit 21. The constants 512, 1 << 20 and 1 << 31 bias each channel by 512, so negative
// chroma terms do not borrow from the next field.
std::array<uint32_t, 768> makeTable() {
  std::array<uint32_t, 768> t{};
  for (int i = 0; i < 256; ++i) {
    // At 239 luma gives 260 and the largest blue chroma term is 251, together 511; one more would
    // carry past the two bits above the blue field that clamped reads.
    const int clipped = std::min(i, 239);
    const double y = 1.164 * (clipped - 16);
    t[i] = clipped >= 16 ? n(y) + 2048u * n(y) + (1u << 21) * n(2 * y) + (1u << 31) : n(y) + (1u << 31);
    const int c = i - 128;
    t[256 + i] = n(1.976 * c) + (1u << 21) * n(-0.766 * c) + 512u;
    t[512 + i] = 2048u * n(1.596 * c) + (1u << 21) * n(-1.626 * c) + (1u << 20);
  }
  return t;
}

constexpr uint32_t kGuards = 0x40080100;

// A set guard bit marks its channel as out of range, and the bit above it tells which way. Blue
// 300 is held as 812, with both bits set, and becomes 255. Blue -20 is held as 492, with the upper
// bit clear: the field is filled with ones, then the added 1 rolls it over to 0.
uint32_t clamped(uint32_t sum) {
  const uint32_t g = sum & kGuards;
  if (g != 0) {
    sum |= g - (g >> 8);
    sum += (~(sum >> 1) & kGuards) >> 8;
  }
  return sum;
}

enum class Chroma { k420, k422, k444 };
enum class Out { k32, k24, k565 };

// The offsets of the 16-bit members: [dither & 3][row parity][column parity].
constexpr int kDither420[4][2][2] = {{{0, 6}, {4, 2}}, {{2, 4}, {6, 0}}, {{4, 2}, {0, 6}}, {{6, 0}, {2, 4}}};
constexpr int kDither422[4][2][2] = {{{0, 4}, {6, 2}}, {{2, 6}, {4, 0}}, {{4, 0}, {2, 6}}, {{6, 2}, {0, 4}}};

void convert(Chroma chroma, Out out, uint8_t* dst, const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int width,
             int height, int y_span, int chroma_span, int dst_span, const uint32_t* table, int dither) {
  if (dst == nullptr || y == nullptr || cb == nullptr || cr == nullptr || table == nullptr) return;
  const auto& offsets = chroma == Chroma::k420 ? kDither420 : kDither422;
  for (int row = 0; row < height; ++row) {
    const int crow = chroma == Chroma::k420 ? row / 2 : row;
    const uint8_t* yr = y + ptrdiff_t(row) * y_span;
    const uint8_t* cbr = cb + ptrdiff_t(crow) * chroma_span;
    const uint8_t* crr = cr + ptrdiff_t(crow) * chroma_span;
    uint8_t* d = dst + ptrdiff_t(row) * dst_span;
    for (int x = 0; x < width; ++x) {
      const int cx = chroma == Chroma::k444 ? x : x / 2;
      uint32_t sum = table[yr[x]] + table[256 + cbr[cx]] + table[512 + crr[cx]];
      // The multiplier is one unit in each channel; adding the offset before the clamp lets a
      // channel pushed just past 255 saturate.
      if (out == Out::k565) sum += uint32_t(offsets[dither & 3][row & 1][x & 1]) * 0x00400801u;
      sum = clamped(sum);
      const uint32_t blue = sum & 0xFF, red = (sum >> 11) & 0xFF, green = (sum >> 22) & 0xFF;
      if (out == Out::k32) {
        const uint32_t word = blue | green << 8 | red << 16;
        d[4 * x] = uint8_t(word);
        d[4 * x + 1] = uint8_t(word >> 8);
        d[4 * x + 2] = uint8_t(word >> 16);
        d[4 * x + 3] = 0;
      } else if (out == Out::k24) {
        d[3 * x] = uint8_t(blue);
        d[3 * x + 1] = uint8_t(green);
        d[3 * x + 2] = uint8_t(red);
      } else {
        // The mask keeps the top five bits of blue and red and the top six of green; folding the
        // upper half down puts green between them.
        const uint32_t v = (sum >> 3) & 0x07E0F81F;
        const uint16_t px = uint16_t(v | (v >> 16));
        d[2 * x] = uint8_t(px);
        d[2 * x + 1] = uint8_t(px >> 8);
      }
    }
  }
}

}  // namespace

const uint32_t* QVYUV2RGBTable() {
  static const std::array<uint32_t, 768> table = makeTable();
  return table.data();
}

#define QV_DEFINE(name, chroma, out)                                                                             \
  void name(uint8_t* dst, const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int width, int height,        \
            int y_span, int chroma_span, int dst_span, const uint32_t* table, int dither) {                      \
    convert(Chroma::chroma, Out::out, dst, y, cb, cr, width, height, y_span, chroma_span, dst_span, table, dither); \
  }
QV_DEFINE(QVI420ToRGB32WithTable, k420, k32)
QV_DEFINE(QVI420ToRGB24WithTable, k420, k24)
QV_DEFINE(QVI420ToRGB565WithTable, k420, k565)
QV_DEFINE(QVI422ToRGB32WithTable, k422, k32)
QV_DEFINE(QVI422ToRGB24WithTable, k422, k24)
QV_DEFINE(QVI422ToRGB565WithTable, k422, k565)
QV_DEFINE(QVI444ToRGB32WithTable, k444, k32)
QV_DEFINE(QVI444ToRGB24WithTable, k444, k24)
QV_DEFINE(QVI444ToRGB565WithTable, k444, k565)
#undef QV_DEFINE
