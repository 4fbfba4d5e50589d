#include "app/camera/colour/qv_yuyv_to_rgb32.h"

#include <libyuv/convert_argb.h>

#include <algorithm>
#include <array>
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

// Which source rows, columns and pairs one pair of sizes picks, with the rows' scratch space: made
// once per thread and pair of sizes (a decode thread asks the same ones frame after frame).
struct Plan {
  int src_width = 0, src_height = 0, dst_width = 0, dst_height = 0;
  std::vector<int> rows;
  std::vector<int> columns;
  std::vector<int> pairs;  // the source pairs picked, in order, when fewer than all
  bool same_width = false;  // then every column is its own
  int converted = 0;        // pixels converted per picked row
  std::vector<uint32_t> line;
  std::vector<uint32_t> gathered;  // the picked pairs' packed bytes

  void make(int sw, int sh, int dw, int dh) {
    src_width = sw, src_height = sh, dst_width = dw, dst_height = dh;
    rows = nearest(sh, dh);
    same_width = dw == sw;
    columns = same_width ? std::vector<int>() : nearest(sw, dw);
    // Each pair of pixels converts on its own (both share the pair's chroma, nothing is filtered
    // across pairs), so only the pairs some column picks need converting: scaled down, those are
    // gathered into one packed row first, and the columns index that row (a tile of 91 columns
    // out of 320 converts 182 pixels, not 320). The pixels are the same.
    pairs.clear();
    if (!same_width) {
      for (int c : columns)
        if (pairs.empty() || pairs.back() != c / 2) pairs.push_back(c / 2);
      if (pairs.size() * 2 < size_t(sw)) {
        size_t k = 0;
        for (int& c : columns) {
          while (pairs[k] != c / 2) ++k;
          c = int(k) * 2 + (c & 1);
        }
      } else {
        pairs.clear();
      }
    }
    converted = pairs.empty() ? sw : int(pairs.size()) * 2;
    line.assign(same_width ? 0 : size_t(converted), 0);
    gathered.assign(pairs.size(), 0);
  }
  bool fits(int sw, int sh, int dw, int dh) const {
    return sw == src_width && sh == src_height && dw == dst_width && dh == dst_height;
  }
};

}  // namespace

int QVYUYVToRGB32Scaled(const uint8_t* yuyv, int src_width, int src_height, uint32_t* dst, int dst_span_pixels,
                        int dst_width, int dst_height) {
  if (yuyv == nullptr || dst == nullptr || src_width < 1 || src_height < 1 || src_width % 2 != 0 || dst_width < 1 ||
      dst_height < 1 || dst_span_pixels < dst_width)
    return -1;
  // A few plans per thread: one thread decodes several users, whose tiles can differ by a pixel.
  thread_local std::array<Plan, 4> plans;
  thread_local size_t next_plan = 0;
  Plan* found = nullptr;
  for (Plan& p : plans)
    if (p.fits(src_width, src_height, dst_width, dst_height)) found = &p;
  if (found == nullptr) {
    found = &plans[next_plan++ % plans.size()];
    found->make(src_width, src_height, dst_width, dst_height);
  }
  Plan& plan = *found;
  const std::vector<int>& rows = plan.rows;
  const std::vector<int>& columns = plan.columns;
  const std::vector<int>& pairs = plan.pairs;
  const bool same_width = plan.same_width;
  const int converted = plan.converted;
  std::vector<uint32_t>& line = plan.line;
  std::vector<uint32_t>& gathered = plan.gathered;
  // A picked source row is converted whole by the SIMD row converter (its B, G, R, A bytes are
  // the little-endian 0xAARRGGBB words of Format_RGB32), then its columns are picked; a row
  // picked again (scaling up) is the row above copied.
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
