#include "app/camera/colour/qv_yuyv_to_rgb32.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// 16.16 fixed-point terms of each channel, by byte value.
struct Terms {
  std::array<int32_t, 256> y{}, rv{}, gu{}, gv{}, bu{};
};

const Terms& terms() {
  static const Terms t = [] {
    Terms m;
    for (int i = 0; i < 256; ++i) {
      const double c = i - 128;
      m.y[size_t(i)] = int32_t(std::lround(255.0 / 219.0 * (i - 16) * 65536.0)) + 32768;  // with the rounding half
      m.rv[size_t(i)] = int32_t(std::lround(1.402 * 255.0 / 224.0 * c * 65536.0));
      m.gu[size_t(i)] = int32_t(std::lround(-0.344136 * 255.0 / 224.0 * c * 65536.0));
      m.gv[size_t(i)] = int32_t(std::lround(-0.714136 * 255.0 / 224.0 * c * 65536.0));
      m.bu[size_t(i)] = int32_t(std::lround(1.772 * 255.0 / 224.0 * c * 65536.0));
    }
    return m;
  }();
  return t;
}

inline uint32_t channel(int32_t v) { return uint32_t(std::clamp(v >> 16, 0, 255)); }

// The source index under each destination index's centre, in QPainter's 16.16 steps: its step
// truncated, and its start rounded up less one, so a halving picks the left one of each pair.
std::vector<int> nearest(int src, int dst) {
  std::vector<int> map(static_cast<size_t>(dst));
  const double scale = double(src) / dst;
  const int64_t step = int64_t(65536.0 * scale);
  const int64_t start = int64_t(std::ceil(0.5 * scale * 65536.0)) - 1;
  for (int i = 0; i < dst; ++i) map[size_t(i)] = int(std::min<int64_t>((start + i * step) >> 16, src - 1));
  return map;
}

}  // namespace

int QVYUYVToRGB32Scaled(const uint8_t* yuyv, int src_width, int src_height, uint32_t* dst, int dst_span_pixels,
                        int dst_width, int dst_height) {
  if (yuyv == nullptr || dst == nullptr || src_width < 1 || src_height < 1 || src_width % 2 != 0 || dst_width < 1 ||
      dst_height < 1 || dst_span_pixels < dst_width)
    return -1;
  const Terms& t = terms();
  const std::vector<int> rows = nearest(src_height, dst_height);
  // Byte offsets in a row: the pixel's luma, and its pair's Cb (Cr follows two bytes on).
  std::vector<int> luma(static_cast<size_t>(dst_width)), pair(static_cast<size_t>(dst_width));
  const std::vector<int> columns = nearest(src_width, dst_width);
  for (int x = 0; x < dst_width; ++x) {
    luma[size_t(x)] = 2 * columns[size_t(x)];
    pair[size_t(x)] = 4 * (columns[size_t(x)] / 2) + 1;
  }
  const size_t src_span = size_t(src_width) * 2;
  for (int y = 0; y < dst_height; ++y) {
    const uint8_t* row = yuyv + size_t(rows[size_t(y)]) * src_span;
    uint32_t* out = dst + size_t(y) * size_t(dst_span_pixels);
    for (int x = 0; x < dst_width; ++x) {
      const int32_t l = t.y[row[luma[size_t(x)]]];
      const uint8_t cb = row[pair[size_t(x)]], cr = row[pair[size_t(x)] + 2];
      out[x] = 0xff000000u | channel(l + t.rv[cr]) << 16 | channel(l + t.gu[cb] + t.gv[cr]) << 8 | channel(l + t.bu[cb]);
    }
  }
  return 0;
}
