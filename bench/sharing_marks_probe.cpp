// sharing_marks_probe: the change-to-shown times of a share whose source draws find_marks' marks
// with a stamp (peltrix-pipewire-marks --changes): it finds the marks' picture within a
// rectangle of an X screen (the viewer's meeting window), then reads their three rows over and
// over; each time the counter shows a new value, the time since the stamp (CLOCK_MONOTONIC
// milliseconds when the source first drew that value) is that change's time. Source and viewer
// run on one machine, so both ends are on one clock.
//
//   sharing_marks_probe <display> <screen> <x y w h> <changes> <out file>
//
// One line per change goes to the out file: <counter> <ms from drawn to shown>. The value shown
// when the probe starts is not counted. Exit status 1 when the marks were never found, or no
// change came for ten seconds before all were seen.
#include <time.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kBits = 20;
constexpr uint32_t kMask = (1u << kBits) - 1;

int64_t nowUs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000 + t.tv_nsec / 1000;
}

void sleepUs(int64_t us) {
  timespec t{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
  nanosleep(&t, nullptr);
}

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct Marks {
  uint32_t counter = 0;
  uint32_t stamp = 0;
};

bool magenta(uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  return r > 190 && g < 70 && b > 190;
}

int luma(uint32_t p) { return (int((p >> 16) & 0xFF) * 299 + int((p >> 8) & 0xFF) * 587 + int(p & 0xFF) * 114) / 1000; }

class Screen {
 public:
  Screen(const char* display, int screen) {
    conn_ = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(conn_)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn_));
    for (int i = 0; it.rem; xcb_screen_next(&it), ++i)
      if (i == screen) root_ = it.data->root;
  }
  ~Screen() {
    if (conn_) xcb_disconnect(conn_);
  }
  bool ok() const { return conn_ && !xcb_connection_has_error(conn_) && root_ != 0; }

  // The pixels of a rectangle of the root, 0xRRGGBB, row after row; empty on an error.
  std::vector<uint32_t> read(const Rect& r) {
    xcb_get_image_cookie_t c = xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, int16_t(r.x), int16_t(r.y),
                                             uint16_t(r.w), uint16_t(r.h), ~0u);
    std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> reply(xcb_get_image_reply(conn_, c, nullptr), &free);
    std::vector<uint32_t> out;
    // Depth 24 at 32 bits a pixel, as Xvfb's screens are made here.
    if (!reply || xcb_get_image_data_length(reply.get()) < r.w * r.h * 4) return out;
    const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply.get()));
    out.assign(data, data + size_t(r.w) * r.h);
    return out;
  }

 private:
  xcb_connection_t* conn_ = nullptr;
  xcb_window_t root_ = 0;
};

// The rows band of the marks in the rectangle: the magenta part's box, the marks in the quarter
// above it (find_marks' way).
std::optional<Rect> locate(Screen& screen, const Rect& area) {
  const std::vector<uint32_t> px = screen.read(area);
  if (px.empty()) return std::nullopt;
  int x0 = area.w, x1 = 0, y1 = area.h, y2 = 0, count = 0;
  for (int y = 0; y < area.h; y += 2)
    for (int x = 0; x < area.w; x += 2)
      if (magenta(px[size_t(y) * area.w + x])) {
        x0 = std::min(x0, x), x1 = std::max(x1, x + 2), y1 = std::min(y1, y), y2 = std::max(y2, y + 2);
        ++count;
      }
  if (count < 100) return std::nullopt;
  const int top = y1 - (y2 - y1) / 3;
  if (top < 0 || x1 - x0 < kBits * 2) return std::nullopt;
  return Rect{area.x + x0, area.y + top, x1 - x0, y1 - top};
}

// The three rows of the band: nullopt unless the counter and its complement agree.
std::optional<Marks> decode(const std::vector<uint32_t>& px, const Rect& band) {
  if (px.empty()) return std::nullopt;
  uint32_t words[3] = {0, 0, 0};
  const double cellW = double(band.w) / kBits, cellH = double(band.h) / 3;
  for (int row = 0; row < 3; ++row) {
    // The middle half of each cell: its edges blur in scaling and coding.
    const int sy0 = int(row * cellH + cellH / 4), sy1 = int((row + 1) * cellH - cellH / 4);
    for (int bit = 0; bit < kBits; ++bit) {
      const int sx0 = int(bit * cellW + cellW / 4), sx1 = int((bit + 1) * cellW - cellW / 4);
      long total = 0, n = 0;
      for (int y = sy0; y < sy1; ++y)
        for (int x = sx0; x < sx1; ++x, ++n) total += luma(px[size_t(y) * band.w + x]);
      words[row] = (words[row] << 1) | (n > 0 && total / n > 128 ? 1 : 0);
    }
  }
  if ((words[0] ^ words[1]) != kMask) return std::nullopt;
  return Marks{words[0], words[2]};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 9) {
    std::fprintf(stderr, "usage: %s <display> <screen> <x y w h> <changes> <out file>\n", argv[0]);
    return 2;
  }
  Screen screen(argv[1], atoi(argv[2]));
  if (!screen.ok()) {
    std::fprintf(stderr, "sharing_marks_probe: no screen %s at %s\n", argv[2], argv[1]);
    return 2;
  }
  const Rect area{atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6])};
  const int changes = atoi(argv[7]);
  FILE* out = std::fopen(argv[8], "w");
  if (!out) return 2;

  std::optional<Rect> band;
  std::optional<Marks> last;
  for (const int64_t end = nowUs() + 60000000; nowUs() < end && !last; sleepUs(100000)) {
    band = locate(screen, area);
    if (band) last = decode(screen.read(*band), *band);
  }
  if (!last) {
    std::fprintf(stderr, "sharing_marks_probe: no marks in the rectangle\n");
    return 1;
  }
  std::fprintf(stderr, "sharing_marks_probe: the marks at (%d, %d) %d x %d, counter %u\n", band->x, band->y, band->w,
               band->h, last->counter);
  int seen = 0;
  for (int64_t lastChange = nowUs(); seen < changes; sleepUs(500)) {
    const std::optional<Marks> now = decode(screen.read(*band), *band);
    const int64_t at = nowUs();
    if (!now || now->counter == last->counter) {
      if (at - lastChange > 10000000) {
        std::fprintf(stderr, "sharing_marks_probe: no change for ten seconds after %d\n", seen);
        return 1;
      }
      continue;
    }
    last = now;
    lastChange = at;
    const uint32_t ms = (static_cast<uint32_t>(at / 1000) - now->stamp) & kMask;
    std::fprintf(out, "%u %u\n", now->counter, ms);
    std::fflush(out);
    ++seen;
  }
  std::fclose(out);
  return 0;
}
