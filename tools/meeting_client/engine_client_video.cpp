// The video family of corvane_engine_client: the camera (a synthetic one, drawing frame counters,
// at the rate each capture asks for), display, active video, synchronised display, forced
// parameters, the gateway push and hardware decoding.
//   camera <open|close>                 VideoOpenCamera / VideoCloseCamera: the result
//   camerafile <path> [fps]             the camera sends the Annex B H.264 file (looped, as pixel
//                                       formats 2000 to 2002) at fps (15) instead of drawing: 1, or
//                                       0 with the reason on standard error (a bad file, or the
//                                       camera open: it changes only between captures)
//   display <user>   undisplay <user>   VideoDisplayVideo / VideoUndisplayVideo
//   active <user> <0|1>                 VideoActive        sync <0|1>   VideoSetSyncDisplay
//   param <user> <w> <h> <fps> <qp>     VideoSetParam      push <user> <0|1>   VideoPush2Pexip
//   getparam <user>                     VideoGetParam: "<result> <w>x<h>@<fps> q<qp>"
//   hwdecode <0|1>                      set_video_hardware_decode: 1
//   units <path>                        start-code H.264 frames received from now on are appended
//                                       to path (hardware decoding): 1
//   frames <user>                       the YUYV frames received of user: "<count> <first>
//                                       <last> <in order 0|1> <w>x<h>" (counters as drawn)
//   latency <user> [reset]              capture to render of the user's YUYV frames so far (reset:
//                                       from now on), from the
//                                       stamps the camera drew (the engines' clocks are aligned with
//                                       the server's): "<count> <p50 ms> <p95 ms>"
//   clock                               "<engine ms> <monotonic ms>": the engine's clock beside the
//                                       system's, for comparing stamps across processes
//   closevideo <user>                   RoomCloseUserVideo: the room's camera command
// Events: "video <event> <fields>" (join, leave, display, undisplay, active, sync, pexip,
// layers, joinconfirm, cameraavailable, cameraopened, cameraclosed, capturestart, capturestop).
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/include/corvane.h"
#include "engine/media/audio/av_util.h"
#include "engine/modules/video/module_video.h"
#include "engine/sdk/singleton.h"
#include "tests/support/video/pre_encoded_source.h"
#include "tools/meeting_client/command_loop.h"
#include "tools/meeting_client/engine_client_commands.h"
#include "tools/meeting_client/video_event_text.h"

namespace {

using corvane_test::EngineCommandContext;
using corvane_test::Out;

std::string N(long long v) {
  return std::to_string(v);
}

// The event lines in the family's words: "videojoin 7" is "video join 7".
void Line(const std::string& line) {
  Out("video " + (line.rfind("video", 0) == 0 ? line.substr(5) : line));
}

struct FrameStats {
  long long count = 0, first = -1, last = -1;
  bool inOrder = true;
  int width = 0, height = 0;
  std::vector<long long> latencies;  // milliseconds
};

// The application's video side: the synthetic camera, and what the decode threads hand over.
class Application : public corvane_test::VideoEventText {
 public:
  Application() : VideoEventText(Line, &m_rig) {
    corvane_test::CameraSpec spec;
    spec.name = "Synthetic camera";
    spec.uniqueId = kCamera;
    m_rig.AddCamera(spec);
  }
  // The camera becomes the file's stream; an error text, or "" once it is.
  std::string UseFile(const std::string& path, int fps) {
    if (fps < 1 || fps > 60) return "bad frame rate " + std::to_string(fps);
    // A running capture reads its source on its own thread: the source changes only between
    // captures.
    if (m_rig.Running(kCamera)) return "the camera is open; close it first";
    auto source = std::make_unique<corvane_test::PreEncodedSource>(path);
    if (!source->Ok()) return source->Error();
    corvane_test::CameraSpec spec;
    spec.name = "Synthetic camera";
    spec.uniqueId = kCamera;
    spec.format = corvane_test::CameraFormat::kPreEncoded;
    spec.fps = fps;
    spec.preEncoded = source.get();
    m_rig.UpdateCamera(spec);
    // Kept for the process's life: a capture started before may still read it.
    m_sources.push_back(std::move(source));
    return "";
  }
  void OnVideoData4Render(long long userId, int width, int height, unsigned int format, float, void* data,
                          int len) override {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto* bytes = static_cast<const uint8_t*>(data);
    if ((format == UCPIXFMT_H264_KEY || format == UCPIXFMT_H264_FRAME) && m_units && bytes && len > 0) {
      std::fwrite(bytes, 1, static_cast<size_t>(len), m_units);
      std::fflush(m_units);
      return;
    }
    corvane_test::FrameMarks marks;
    if (format != UCPIXFMT_YUYV || !bytes || len < width * height * 2 ||
        !corvane_test::ReadMarksYuyv(bytes, width, height, marks))
      return;
    FrameStats& s = m_frames[userId];
    const long long counter = marks.counter;
    if (s.count > 0 && counter <= s.last) s.inOrder = false;
    if (s.count == 0) s.first = counter;
    s.last = counter;
    ++s.count;
    s.width = width;
    s.height = height;
    // The stamp holds 20 bits; a picture drawn by a clock a little ahead of this one comes out
    // negative, not a million milliseconds late.
    long long ms = (CUtilFunction::GetRelativeTimeStamp() - marks.stamp) & 0xFFFFF;
    if (ms >= 0x80000) ms -= 0x100000;
    s.latencies.push_back(ms);
  }
  std::string Frames(long long userId) {
    std::lock_guard<std::mutex> guard(m_lock);
    const FrameStats s = m_frames[userId];
    return ::N(s.count) + " " + ::N(s.first) + " " + ::N(s.last) + " " + ::N(s.inOrder ? 1 : 0) + " " +
           ::N(s.width) + "x" + ::N(s.height);
  }
  std::string Latency(long long userId, bool reset) {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<long long> ms = m_frames[userId].latencies;
    if (reset) m_frames[userId].latencies.clear();
    if (ms.empty()) return "0 0 0";
    std::sort(ms.begin(), ms.end());
    auto at = [&](double p) { return ms[std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())))]; };
    return ::N(static_cast<long long>(ms.size())) + " " + ::N(at(0.5)) + " " + ::N(at(0.95));
  }
  bool Units(const std::string& path) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_units) std::fclose(m_units);
    m_units = std::fopen(path.c_str(), "ab");
    return m_units != nullptr;
  }

 private:
  static constexpr const char* kCamera = "synthetic-0";
  corvane_test::SyntheticCameraRig m_rig{true};
  std::vector<std::unique_ptr<corvane_test::PreEncodedSource>> m_sources;
  std::mutex m_lock;
  std::map<long long, FrameStats> m_frames;
  FILE* m_units = nullptr;
};

Application* App() {
  static Application* app = new Application;  // lives with the process: decode threads may still call
  return app;
}

long long User(EngineCommandContext& c) {
  long long user = 0;
  c.args >> user;
  return user;
}

int Flag(EngineCommandContext& c) {
  int flag = -1;
  c.args >> flag;
  return flag;
}

std::string Camera(EngineCommandContext& c) {
  std::string what;
  c.args >> what;
  if (what == "open") return N(c.routine.VideoOpenCamera());
  if (what == "close") return N(c.routine.VideoCloseCamera());
  return "-1";
}

std::string CameraFile(EngineCommandContext& c) {
  std::string path;
  int fps = 15;
  c.args >> path;
  if (!(c.args >> fps)) fps = 15;
  const std::string why = path.empty() ? std::string("no file named") : App()->UseFile(path, fps);
  if (!why.empty()) std::fprintf(stderr, "corvane_engine_client: camerafile: %s\n", why.c_str());
  return N(why.empty() ? 1 : 0);
}

std::string Param(EngineCommandContext& c) {
  long long user = 0;
  int width = 0, height = 0, fps = 0, qp = 0;
  c.args >> user >> width >> height >> fps >> qp;
  return N(c.routine.VideoSetParam(user, width, height, fps, qp));
}

std::string GetParam(EngineCommandContext& c) {
  int width = 0, height = 0, fps = 0, qp = 0;
  const BOOL ok = c.routine.VideoGetParam(User(c), width, height, fps, qp);
  return N(ok) + " " + N(width) + "x" + N(height) + "@" + N(fps) + " q" + N(qp);
}

const corvane_test::EngineCommandFamily g_video(
    {
        {"camera", Camera},
        {"camerafile", CameraFile},
        {"display", [](EngineCommandContext& c) { return N(c.routine.VideoDisplayVideo(User(c))); }},
        {"undisplay", [](EngineCommandContext& c) { return N(c.routine.VideoUndisplayVideo(User(c))); }},
        {"active",
         [](EngineCommandContext& c) {
           const long long user = User(c);
           return N(c.routine.VideoActive(user, static_cast<BOOL>(Flag(c))));
         }},
        {"sync", [](EngineCommandContext& c) { return N(c.routine.VideoSetSyncDisplay(static_cast<BOOL>(Flag(c)))); }},
        {"param", Param},
        {"getparam", GetParam},
        {"push",
         [](EngineCommandContext& c) {
           const long long user = User(c);
           return N(c.routine.VideoPush2Pexip(user, static_cast<BOOL>(Flag(c))));
         }},
        {"hwdecode",
         [](EngineCommandContext& c) {
           set_video_hardware_decode(static_cast<unsigned char>(Flag(c)));
           return std::string("1");
         }},
        {"units",
         [](EngineCommandContext& c) {
           std::string path;
           c.args >> path;
           return N(!path.empty() && App()->Units(path) ? 1 : 0);
         }},
        {"frames", [](EngineCommandContext& c) { return App()->Frames(User(c)); }},
        {"latency",
         [](EngineCommandContext& c) {
           const long long user = User(c);
           std::string reset;
           c.args >> reset;
           return App()->Latency(user, reset == "reset");
         }},
        {"clock",
         [](EngineCommandContext&) {
           timespec now{};
           clock_gettime(CLOCK_MONOTONIC, &now);
           const long long engine = CUtilFunction::GetRelativeTimeStamp() & 0xFFFFF;
           return N(engine) + " " + N(now.tv_sec * 1000LL + now.tv_nsec / 1000000);
         }},
        {"closevideo", [](EngineCommandContext& c) { return N(c.routine.RoomCloseUserVideo(User(c))); }},
    },
    [](IRoutine& routine, bool on) {
      // The camera stops through the video events: closed before they go, it no longer pushes
      // into a capture the engine's release frees.
      if (!on) routine.VideoCloseCamera();
      routine.SetVideoEvent(on ? App() : nullptr);
    });

const corvane_test::EngineModule g_module(2, [] { return static_cast<ModuleBase*>(Singleton<ModuleVideo>::existing()); });

}  // namespace
