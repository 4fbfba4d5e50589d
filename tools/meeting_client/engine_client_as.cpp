// The desktop-sharing family of corvane_engine_client: a synthetic desktop behind the capture
// questions (24-bit bottom-up pictures with the frame marks), sharing commands, push mode and
// hardware decoding, and what the watching side received.
//   share begin|end|key                 AsBegin(0) / AsEnd / AsForceKey: the result (key: 1)
//   desktop <w> <h> | off               the size of the pictures the desktop gives, or none
//   sharefps <n>                        OnAsQueryFps's answer (0: the engine's own rate)
//   shared                              the YUYV pictures received: "<count> <first> <last>
//                                       <in order 0|1> <w>x<h>" (counters as drawn)
//   sharelatency [reset]                pull to OnAsData of the YUYV pictures received so far
//                                       (reset: from now on), from the monotonic stamps the
//                                       desktop drew when it was pulled, for processes of one
//                                       machine: "<count> <p50 ms> <p95 ms>"
//   ashwdecode <0|1>                    set_as_hardware_decode: 1
//   asunits <path>                      start-code H.264 received from now on (hardware decoding)
//                                       is appended to path: 1
//   pushmode <0|1>                      AsPushModeEnable: 1
//   pushraw <12|2> <w> <h> <fps> <n>    pushes n pictures with marks (I420 or BGRA): how many
//                                       AsPushModeData took
// Events: "as joinconfirm <ok>", "as begin <owner>", "as end", "as pushbegin", "as pushend",
// "as pushkey".
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "engine/include/corvane.h"
#include "engine/modules/as/module_as.h"
#include "tools/meeting_client/command_loop.h"
#include "tools/meeting_client/engine_client_commands.h"
#include "tests/support/video/synthetic_camera.h"

namespace {

using corvane_test::EngineCommandContext;
using corvane_test::Out;

std::string N(long long v) {
  return std::to_string(v);
}

std::vector<uint8_t> Bgra(int w, int h, uint32_t n, uint32_t stamp) {
  std::vector<uint8_t> bgra(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  corvane_test::DrawBgra(bgra.data(), w, h, 0, {n, stamp});
  return bgra;
}

// CLOCK_MONOTONIC in milliseconds, within the marks' 20 bits.
uint32_t NowStamp() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_sec * 1000LL + now.tv_nsec / 1000000) & 0xFFFFF;
}

class Sharing : public IAsEvent {
 public:
  void OnAsJoinConfirm(unsigned char ok) override { Out("as joinconfirm " + N(ok)); }
  void OnAsBegin(long long owner) override { Out("as begin " + N(owner)); }
  void OnAsEnd() override { Out("as end"); }
  void OnAsData(unsigned char* data, unsigned int len, int width, int height) override {
    std::lock_guard<std::mutex> hold(m_lock);
    if (width == 0 || height == 0 || isAsHardwareDecode.load()) {
      if (m_units && data && len && width == 0) {
        std::fwrite(data, 1, len, m_units);
        std::fflush(m_units);
      }
      return;
    }
    corvane_test::FrameMarks marks;
    if (len < static_cast<unsigned>(width * height * 2) || !corvane_test::ReadMarksYuyv(data, width, height, marks))
      return;
    if (m_count > 0 && marks.counter <= m_last) m_inOrder = false;
    if (m_count == 0) m_first = marks.counter;
    m_last = marks.counter;
    ++m_count;
    m_latencies.push_back(static_cast<long long>((NowStamp() - marks.stamp) & 0xFFFFF));
    m_width = width;
    m_height = height;
  }
  int OnAsCaptureData(std::string& data, int& width, int& height) override {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_desktopWidth <= 0) return 0;
    width = m_desktopWidth;
    height = m_desktopHeight;
    ++m_drawn;
    const std::vector<uint8_t> bgra = Bgra(width, height, m_drawn, NowStamp());
    data.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, '\0');
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
          data[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3 +
               static_cast<size_t>(c)] =
              static_cast<char>(bgra[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4 +
                                     static_cast<size_t>(c)]);
    return 1;
  }
  int OnAsQueryFps() override {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_fps;
  }
  int OnAsPushModeBegin(void*) override { return Push("as pushbegin"); }
  int OnAsPushModeEnd(void*) override { return Push("as pushend"); }
  int OnAsPushModeForceKey(void*) override { return Push("as pushkey"); }

  void Desktop(int w, int h) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_desktopWidth = w;
    m_desktopHeight = h;
  }
  void Fps(int fps) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_fps = fps;
  }
  std::string Received() {
    std::lock_guard<std::mutex> hold(m_lock);
    return N(m_count) + " " + N(m_first) + " " + N(m_last) + " " + N(m_inOrder ? 1 : 0) + " " + N(m_width) + "x" +
           N(m_height);
  }
  std::string Latency(bool reset) {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<long long> ms = m_latencies;
    if (reset) m_latencies.clear();
    if (ms.empty()) return "0 0 0";
    std::sort(ms.begin(), ms.end());
    auto at = [&](double p) { return ms[std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())))]; };
    return N(static_cast<long long>(ms.size())) + " " + N(at(0.5)) + " " + N(at(0.95));
  }
  bool Units(const std::string& path) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_units) std::fclose(m_units);
    m_units = std::fopen(path.c_str(), "ab");
    return m_units != nullptr;
  }
  uint32_t NextPushed() { return ++m_pushed; }

 private:
  int Push(const std::string& line) {
    Out(line);
    return 1;
  }
  std::mutex m_lock;
  int m_desktopWidth = 640, m_desktopHeight = 480, m_fps = 0;
  uint32_t m_drawn = 0, m_pushed = 0;
  long long m_count = 0, m_first = -1, m_last = -1;
  bool m_inOrder = true;
  int m_width = 0, m_height = 0;
  std::vector<long long> m_latencies;
  FILE* m_units = nullptr;
} g_sharing;

std::string Share(EngineCommandContext& c) {
  std::string what;
  c.args >> what;
  if (what == "begin") return N(c.routine.AsBegin(0));
  if (what == "end") return N(c.routine.AsEnd());
  if (what == "key") {
    c.routine.AsForceKey();
    return "1";
  }
  return "bad";
}

std::string Desktop(EngineCommandContext& c) {
  std::string first;
  int h = 0;
  c.args >> first >> h;
  if (first == "off") g_sharing.Desktop(0, 0);
  else g_sharing.Desktop(std::stoi(first), h);
  return "1";
}

std::string PushRaw(EngineCommandContext& c) {
  int kind = 0, w = 0, h = 0, fps = 0, n = 0;
  c.args >> kind >> w >> h >> fps >> n;
  int taken = 0;
  for (int i = 0; i < n; ++i) {
    const uint32_t mark = g_sharing.NextPushed();
    std::vector<uint8_t> bgra = Bgra(w, h, mark, mark);
    std::vector<uint8_t> picture = kind == UCPIXFMT_I420 ? corvane_test::BgraToI420(bgra.data(), w, h) : bgra;
    taken += c.routine.AsPushModeData(picture.data(), static_cast<int>(picture.size()), kind, w, h, fps, nullptr);
  }
  return N(taken);
}

const corvane_test::EngineCommandFamily g_family(
    {
        {"share", Share},
        {"desktop", Desktop},
        {"sharefps",
         [](EngineCommandContext& c) {
           int fps = 0;
           c.args >> fps;
           g_sharing.Fps(fps);
           return std::string("1");
         }},
        {"shared", [](EngineCommandContext&) { return g_sharing.Received(); }},
        {"sharelatency",
         [](EngineCommandContext& c) {
           std::string reset;
           c.args >> reset;
           return g_sharing.Latency(reset == "reset");
         }},
        {"ashwdecode",
         [](EngineCommandContext& c) {
           int on = 0;
           c.args >> on;
           set_as_hardware_decode(static_cast<unsigned char>(on));
           return std::string("1");
         }},
        {"asunits",
         [](EngineCommandContext& c) {
           std::string path;
           c.args >> path;
           return N(g_sharing.Units(path));
         }},
        {"pushmode",
         [](EngineCommandContext& c) {
           int on = 0;
           c.args >> on;
           c.routine.AsPushModeEnable(on != 0);
           return std::string("1");
         }},
        {"pushraw", PushRaw},
    },
    [](IRoutine& routine, bool on) { routine.SetAsEvent(on ? &g_sharing : nullptr); });

}  // namespace
