// peltrix-pipewire-marks [--width W] [--height H] [--fps N] [--base N] [--changes MIN MAX] [--screen]
// A PipeWire video source (Video/Source, BGRx in shared memory) of find_marks' layout: the top
// quarter holds three rows of 20 cells (the frame's counter from base, its complement, and the
// stamp: CLOCK_MONOTONIC milliseconds when the frame was drawn, low 20 bits), white for a 1 bit,
// the rest magenta. With --changes the counter advances only after a random MIN to MAX
// milliseconds, and the stamp is when its value was first drawn: a screen changing now and then,
// each change timed where it appears. With --screen each frame is instead the X screen of
// $DISPLAY as it is at that moment (its root window, the size given), windows and all, as a
// compositor's stream of a monitor shows them. Prints "node <id>" once the node is there, then
// runs until killed. It stands in for a compositor's screen stream where none can be had. Talks
// to the PipeWire of $XDG_RUNTIME_DIR.
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <set>
#include <string>

namespace {

constexpr int kBits = 20;
constexpr uint32_t kMask = (1u << kBits) - 1;

struct Source {
  pw_main_loop* loop = nullptr;
  pw_stream* stream = nullptr;
  spa_hook listener{};
  spa_source* timer = nullptr;
  int width = 1280;
  int height = 720;
  int fps = 30;
  uint32_t counter = 0;
  int changeMin = 0;  // ms; 0: a change every frame
  int changeMax = 0;
  int64_t nextChange = 0;
  uint32_t stamp = 0;
  std::mt19937 random{12345};
  bool announced = false;
  std::set<void*> painted;  // buffers whose still part is drawn
  xcb_connection_t* x = nullptr;  // --screen: the X server whose root is each frame
  xcb_window_t root = 0;
};

// The root's pixels into the frame, row by row (depth 24 is 32 bits a pixel, as BGRx); what the
// server does not give stays as it was.
void paintScreen(Source* s, uint8_t* data, int stride) {
  xcb_get_image_reply_t* r = xcb_get_image_reply(
      s->x, xcb_get_image(s->x, XCB_IMAGE_FORMAT_Z_PIXMAP, s->root, 0, 0, static_cast<uint16_t>(s->width),
                          static_cast<uint16_t>(s->height), ~0u),
      nullptr);
  if (r == nullptr) return;
  const size_t row = static_cast<size_t>(s->width) * 4;
  if (static_cast<size_t>(xcb_get_image_data_length(r)) >= row * static_cast<size_t>(s->height)) {
    const uint8_t* pixels = xcb_get_image_data(r);
    for (int y = 0; y < s->height; ++y) memcpy(data + static_cast<size_t>(y) * stride, pixels + row * y, row);
  }
  free(r);
}

int64_t nowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// Before a frame is drawn: whether the counter moves on, and when its value appeared.
void advance(Source* s) {
  const int64_t now = nowMs();
  if (s->changeMax <= 0) {
    s->stamp = static_cast<uint32_t>(now);
    return;
  }
  if (now < s->nextChange) return;
  if (s->nextChange != 0) ++s->counter;
  s->stamp = static_cast<uint32_t>(now);
  s->nextChange = now + std::uniform_int_distribution<int>(s->changeMin, s->changeMax)(s->random);
}

void paint(Source* s, uint8_t* data, int stride, bool whole) {
  const uint32_t words[3] = {s->counter & kMask, ~s->counter & kMask, s->stamp & kMask};
  for (int y = 0; y < s->height; ++y) {
    const int row = y * 12 / s->height;
    if (row >= 3 && !whole) break;
    auto* px = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < s->width; ++x) {
      if (row >= 3) {
        px[x] = 0xFFFF00FFu;  // magenta, BGRx
      } else {
        px[x] = ((words[row] >> (kBits - 1 - x * kBits / s->width)) & 1) != 0 ? 0xFFFFFFFFu : 0xFF000000u;
      }
    }
  }
}

void onProcess(void* data) {
  auto* s = static_cast<Source*>(data);
  pw_buffer* b = pw_stream_dequeue_buffer(s->stream);
  if (b == nullptr) return;
  spa_data& d = b->buffer->datas[0];
  if (d.data != nullptr) {
    const int stride = s->width * 4;
    const bool whole = s->painted.insert(d.data).second;
    advance(s);
    if (s->x != nullptr) paintScreen(s, static_cast<uint8_t*>(d.data), stride);
    else paint(s, static_cast<uint8_t*>(d.data), stride, whole);
    d.chunk->offset = 0;
    d.chunk->stride = stride;
    d.chunk->size = static_cast<uint32_t>(stride * s->height);
    if (s->changeMax <= 0) ++s->counter;
  }
  pw_stream_queue_buffer(s->stream, b);
}

void onParamChanged(void* data, uint32_t id, const spa_pod* param) {
  auto* s = static_cast<Source*>(data);
  if (param == nullptr || id != SPA_PARAM_Format) return;
  uint8_t buffer[256];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
  const int size = s->width * 4 * s->height;
  const spa_pod* params[1];
  params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers, SPA_POD_CHOICE_RANGE_Int(4, 2, 8),
      SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size, SPA_POD_Int(size), SPA_PARAM_BUFFERS_stride,
      SPA_POD_Int(s->width * 4), SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
  pw_stream_update_params(s->stream, params, 1);
}

void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error) {
  auto* s = static_cast<Source*>(data);
  if (state == PW_STREAM_STATE_ERROR) {
    std::fprintf(stderr, "stream error: %s\n", error != nullptr ? error : "?");
    pw_main_loop_quit(s->loop);
  }
  if (!s->announced && (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING)) {
    s->announced = true;
    std::printf("node %u\n", pw_stream_get_node_id(s->stream));
    std::fflush(stdout);
  }
}

void onTimer(void* data, uint64_t) {
  auto* s = static_cast<Source*>(data);
  pw_stream_trigger_process(s->stream);
}

}  // namespace

int main(int argc, char** argv) {
  pw_init(&argc, &argv);
  Source s;
  bool screen = false;
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    if (key == "--screen") {
      screen = true;
      continue;
    }
    if (i + 1 >= argc) break;
    const int value = std::atoi(argv[++i]);
    if (key == "--changes" && i + 1 < argc) {
      s.changeMin = value;
      s.changeMax = std::max(value, std::atoi(argv[++i]));
    }
    if (key == "--width") s.width = value;
    if (key == "--height") s.height = value;
    if (key == "--fps") s.fps = value;
    if (key == "--base") s.counter = static_cast<uint32_t>(value);
  }
  if (screen) {
    s.x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(s.x) != 0) {
      std::fprintf(stderr, "no X server for --screen\n");
      return 1;
    }
    s.root = xcb_setup_roots_iterator(xcb_get_setup(s.x)).data->root;
  }
  s.loop = pw_main_loop_new(nullptr);
  static const pw_stream_events events = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.process = &onProcess;
    e.param_changed = &onParamChanged;
    e.state_changed = &onStateChanged;
    return e;
  }();
  s.stream = pw_stream_new_simple(pw_main_loop_get_loop(s.loop), "marks",
                                  pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_MEDIA_TYPE, "Video",
                                                    PW_KEY_MEDIA_CATEGORY, "Source", nullptr),
                                  &events, &s);
  uint8_t buffer[512];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
  const spa_rectangle size = SPA_RECTANGLE(static_cast<uint32_t>(s.width), static_cast<uint32_t>(s.height));
  const spa_fraction rate = SPA_FRACTION(static_cast<uint32_t>(s.fps), 1);
  const spa_pod* params[1];
  params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
      SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format, SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx),
      SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)));
  if (pw_stream_connect(s.stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                        static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), params, 1) < 0) {
    std::fprintf(stderr, "cannot connect\n");
    return 1;
  }
  s.timer = pw_loop_add_timer(pw_main_loop_get_loop(s.loop), &onTimer, &s);
  timespec interval{0, 1000000000L / s.fps};
  pw_loop_update_timer(pw_main_loop_get_loop(s.loop), s.timer, &interval, &interval, false);
  pw_main_loop_run(s.loop);
  pw_stream_destroy(s.stream);
  pw_main_loop_destroy(s.loop);
  if (s.x != nullptr) xcb_disconnect(s.x);
  return 0;
}
