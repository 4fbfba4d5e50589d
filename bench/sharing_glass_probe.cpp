// sharing_glass_probe: the glass-to-glass times of a desktop share between two screens of one X
// server, read back from the screens themselves on one connection, so that every time is on one
// clock. It maps a plain patch on the sharer's screen and turns it from one colour to the other
// every so often; each change is timed from the moment the sharer's screen shows it (read back
// at the patch) until the viewer's screen shows it at the patch's place in the received picture,
// and, beside it, until the sharer's own preview shows it (the capture's share of the time).
//
//   sharing_glass_probe <display> <viewer x y w h> <preview x y w h> <changes> <out file>
//
// The two rectangles (root coordinates of screens 1 and 0) are where to look for the patch's
// copies: the viewer's meeting window and the sharer's preview window. The patch stands at
// (480, 300), 480 x 320, on screen 0. One line per change goes to the out file:
//   <shown on the sharer, us> <preview, us or -1> <viewer, us or -1>
// on CLOCK_MONOTONIC. Exit status 1 when the copies were never found.
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kPatchX = 480, kPatchY = 300, kPatchW = 480, kPatchH = 320;
// Two colours far apart in every channel pair, kept through 4:2:2 and H.264 on a flat patch.
constexpr uint32_t kColours[2] = {0xFF00FF, 0x00FF00};
// Each change waits for its copies at most this long (a change never seen counts as -1).
constexpr int64_t kTimeoutUs = 3000000;

int64_t nowUs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000 + t.tv_nsec / 1000;
}

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Which of the two colours the pixel is near (sum of the channels' differences under 150), or -1.
int classify(uint32_t pixel) {
  for (int k = 0; k < 2; ++k) {
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8)
      d += std::abs(int((pixel >> shift) & 0xFF) - int((kColours[k] >> shift) & 0xFF));
    if (d < 150) return k;
  }
  return -1;
}

class Probe {
 public:
  explicit Probe(const char* display) {
    conn_ = xcb_connect(display, nullptr);
    if (xcb_connection_has_error(conn_)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn_));
    for (; it.rem; xcb_screen_next(&it)) screens_.push_back(it.data);
  }
  ~Probe() {
    if (conn_) xcb_disconnect(conn_);
  }
  bool ok() const { return conn_ && !xcb_connection_has_error(conn_) && screens_.size() >= 2; }

  // The pixels of a rectangle of a screen's root, 0xRRGGBB, row after row; empty on an error.
  std::vector<uint32_t> read(int screen, const Rect& r) {
    xcb_get_image_cookie_t c = xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, screens_[screen]->root, int16_t(r.x),
                                             int16_t(r.y), uint16_t(r.w), uint16_t(r.h), ~0u);
    std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> reply(xcb_get_image_reply(conn_, c, nullptr), &free);
    std::vector<uint32_t> out;
    // Depth 24 at 32 bits a pixel, as Xvfb's screens are made here.
    if (!reply || xcb_get_image_data_length(reply.get()) < r.w * r.h * 4) return out;
    const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply.get()));
    out.reserve(size_t(r.w) * r.h);
    for (int i = 0; i < r.w * r.h; ++i) out.push_back(data[i] & 0xFFFFFF);
    return out;
  }
  // The colour (0, 1 or -1) of the 3 x 3 pixels around a point, when all nine agree.
  int colourAt(int screen, int x, int y) {
    const std::vector<uint32_t> px = read(screen, {x - 1, y - 1, 3, 3});
    if (px.size() != 9) return -1;
    const int k = classify(px[0]);
    for (uint32_t p : px)
      if (classify(p) != k) return -1;
    return k;
  }
  // The middle of the largest run of pixels in the colour within the rectangle: the patch's copy.
  bool find(int screen, const Rect& r, int colour, int* x, int* y) {
    const std::vector<uint32_t> px = read(screen, r);
    if (px.empty()) return false;
    long count = 0, sx = 0, sy = 0;
    for (int j = 0; j < r.h; ++j)
      for (int i = 0; i < r.w; ++i)
        if (classify(px[size_t(j) * r.w + i]) == colour) ++count, sx += i, sy += j;
    if (count < 64) return false;
    *x = r.x + int(sx / count);
    *y = r.y + int(sy / count);
    return colourAt(screen, *x, *y) == colour;
  }

  // The patch on screen 0: an override-redirect window the window manager leaves where it is.
  void makePatch() {
    xcb_screen_t* s = screens_[0];
    patch_ = xcb_generate_id(conn_);
    const uint32_t values[] = {1, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(conn_, XCB_COPY_FROM_PARENT, patch_, s->root, kPatchX, kPatchY, kPatchW, kPatchH, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    gc_ = xcb_generate_id(conn_);
    xcb_create_gc(conn_, gc_, patch_, 0, nullptr);
    xcb_map_window(conn_, patch_);
    xcb_flush(conn_);
  }
  // Paints the patch and answers once the sharer's screen shows it.
  void paint(int colour) {
    colour_ = colour;
    const uint32_t fg[] = {kColours[colour]};
    xcb_change_gc(conn_, gc_, XCB_GC_FOREGROUND, fg);
    const uint32_t above[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(conn_, patch_, XCB_CONFIG_WINDOW_STACK_MODE, above);
    const xcb_rectangle_t all = {0, 0, kPatchW, kPatchH};
    xcb_poly_fill_rectangle(conn_, patch_, gc_, 1, &all);
    xcb_flush(conn_);
  }
  // Repaints on an exposure (a window the manager maps above and takes away again).
  void drainEvents() {
    bool exposed = false;
    while (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) {
      if ((e->response_type & 0x7F) == XCB_EXPOSE) exposed = true;
      free(e);
    }
    if (exposed) paint(colour_);
  }

 private:
  xcb_connection_t* conn_ = nullptr;
  std::vector<xcb_screen_t*> screens_;
  xcb_window_t patch_ = 0;
  xcb_gcontext_t gc_ = 0;
  int colour_ = 0;
};

void sleepUs(int64_t us) {
  timespec t{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
  nanosleep(&t, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 12) {
    std::fprintf(stderr, "usage: %s <display> <viewer x y w h> <preview x y w h> <changes> <out file>\n", argv[0]);
    return 2;
  }
  Probe probe(argv[1]);
  if (!probe.ok()) {
    std::fprintf(stderr, "sharing_glass_probe: no X server with two screens at %s\n", argv[1]);
    return 2;
  }
  const Rect viewer{atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5])};
  const Rect preview{atoi(argv[6]), atoi(argv[7]), atoi(argv[8]), atoi(argv[9])};
  const int changes = atoi(argv[10]);
  FILE* out = std::fopen(argv[11], "w");
  if (!out) return 2;
  const int centreX = kPatchX + kPatchW / 2, centreY = kPatchY + kPatchH / 2;

  // The copies are found once, in the first colour, each within its deadline.
  probe.makePatch();
  probe.paint(0);
  int vx = 0, vy = 0, px = 0, py = 0;
  bool seenViewer = false, seenPreview = false;
  for (const int64_t end = nowUs() + 60000000; nowUs() < end && !(seenViewer && seenPreview);) {
    probe.drainEvents();
    if (!seenViewer) seenViewer = probe.find(1, viewer, 0, &vx, &vy);
    if (!seenPreview) seenPreview = probe.find(0, preview, 0, &px, &py);
    sleepUs(100000);
  }
  if (!seenViewer) {
    std::fprintf(stderr, "sharing_glass_probe: the viewer never showed the patch\n");
    return 1;
  }
  std::fprintf(stderr, "sharing_glass_probe: the patch's copies at viewer (%d, %d), preview (%d, %d)%s\n", vx, vy, px,
               py, seenPreview ? "" : " (no preview copy)");

  // The gaps between changes are random, so a change falls anywhere in the capture's period.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> gapMs(300, 700);
  int colour = 0;
  for (int n = 0; n < changes; ++n) {
    sleepUs(int64_t{gapMs(random)} * 1000);
    colour ^= 1;
    probe.paint(colour);
    int64_t shown = -1, atPreview = -1, atViewer = -1;
    const int64_t from = nowUs();
    // The viewer's and the preview's screens are read in turn, a look every half millisecond.
    while (nowUs() - from < kTimeoutUs && (shown < 0 || atViewer < 0 || (seenPreview && atPreview < 0))) {
      probe.drainEvents();
      if (shown < 0 && probe.colourAt(0, centreX, centreY) == colour) shown = nowUs();
      if (shown >= 0 && seenPreview && atPreview < 0 && probe.colourAt(0, px, py) == colour) atPreview = nowUs();
      if (shown >= 0 && atViewer < 0 && probe.colourAt(1, vx, vy) == colour) atViewer = nowUs();
      sleepUs(500);
    }
    std::fprintf(out, "%lld %lld %lld\n", static_cast<long long>(shown), static_cast<long long>(atPreview),
                 static_cast<long long>(atViewer));
    std::fflush(out);
    // The viewer still showing the old colour at the deadline: wait for it, so the next change
    // starts from a settled picture.
    for (const int64_t end = nowUs() + 10000000; atViewer < 0 && nowUs() < end && probe.colourAt(1, vx, vy) != colour;)
      sleepUs(10000);
  }
  std::fclose(out);
  return 0;
}
