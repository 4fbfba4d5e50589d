#include "app/camera/colour/qv_yuyv_to_rgb32.h"

#include <libyuv/convert_argb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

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
  const std::vector<int> rows = nearest(src_height, dst_height);
  const bool same_width = dst_width == src_width;  // then every column is its own
  std::vector<int> columns = same_width ? std::vector<int>() : nearest(src_width, dst_width);
  // Each pair of pixels converts on its own (both share the pair's chroma, nothing is filtered
  // across pairs), so only the pairs some column picks need converting: scaled down, those are
  // gathered into one packed row first, and the columns index that row (a tile of 91 columns out
  // of 320 converts 182 pixels, not 320). The pixels are the same.
  std::vector<int> pairs;  // the source pairs picked, in order, when fewer than all
  if (!same_width) {
    for (int c : columns)
      if (pairs.empty() || pairs.back() != c / 2) pairs.push_back(c / 2);
    if (pairs.size() * 2 < size_t(src_width)) {
      size_t k = 0;
      for (int& c : columns) {
        while (pairs[k] != c / 2) ++k;
        c = int(k) * 2 + (c & 1);
      }
    } else {
      pairs.clear();
    }
  }
  const int converted = pairs.empty() ? src_width : int(pairs.size()) * 2;
  // A picked source row is converted whole by the SIMD row converter (its B, G, R, A bytes are
  // the little-endian 0xAARRGGBB words of Format_RGB32), then its columns are picked; a row
  // picked again (scaling up) is the row above copied.
  std::vector<uint32_t> line(same_width ? 0 : size_t(converted));
  std::vector<uint32_t> gathered(pairs.size());  // the picked pairs' packed bytes
  const size_t src_span = size_t(src_width) * 2;
  const size_t dst_span = size_t(dst_span_pixels);
  for (int y = 0; y < dst_height; ++y) {
    uint32_t* out = dst + size_t(y) * dst_span;
    if (y > 0 && rows[size_t(y)] == rows[size_t(y) - 1]) {
      std::memcpy(out, out - dst_span, size_t(dst_width) * 4);
      continue;
    }
    const uint8_t* row = yuyv + size_t(rows[size_t(y)]) * src_span;
    if (same_width) {
      libyuv::YUY2ToARGB(row, int(src_span), reinterpret_cast<uint8_t*>(out), dst_width * 4, src_width, 1);
      continue;
    }
    if (!pairs.empty()) {
      for (size_t i = 0; i < pairs.size(); ++i) std::memcpy(&gathered[i], row + size_t(pairs[i]) * 4, 4);
      row = reinterpret_cast<const uint8_t*>(gathered.data());
    }
    libyuv::YUY2ToARGB(row, converted * 2, reinterpret_cast<uint8_t*>(line.data()), converted * 4, converted, 1);
    for (int x = 0; x < dst_width; ++x) out[x] = line[size_t(columns[size_t(x)])];
  }
  return 0;
}
