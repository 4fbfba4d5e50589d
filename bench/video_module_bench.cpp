// Camera capture to render through the video module, beside the video engine alone, in one run:
// the synthetic camera (real clock, at the capture's rate) draws its time stamp into each frame;
// the module multicasts the encoded packets on its camera channel, a loopback session hands them
// back as another member's video, the module gives them to the engine, which decodes them for
// the member's render; the stamp read back from the YUYV picture gives the latency. The peer is
// the engine with the same camera, its packets handed straight back to its receive side. At
// 320x240 15 fps and 640x480 30 fps, p50 and p95 in milliseconds (goal p95 <= 150 ms); the 50 ms
// send timer is in both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "engine/base/data_package.h"
#include "engine/media/audio/av_util.h"
#include "engine/media/video/multimedia_manager.h"
#include "engine/modules/video/module_video.h"
#include "engine/modules/video/video_resources.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/tests/room_event_text.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/heart_beat.h"
#include "tools/meeting_client/video_event_text.h"

namespace {

constexpr long long kMe = 5000000000;
constexpr long long kPeer = 7;
constexpr DWORD kDefaultChannel = 0x303;
constexpr DWORD kMyChannel = 0x901;
constexpr DWORD kPeerChannel = 0x902;
constexpr int kSeconds = 4;

struct Case {
  int width, height, fps;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// The latencies of the pictures rendered for kPeer, from the stamps drawn in at capture.
class Latencies {
 public:
  void Frame(long long userId, int width, int height, unsigned int format, const void* data, int len) {
    corvane_test::FrameMarks marks;
    if (userId != kPeer || format != UCPIXFMT_YUYV || len < width * height * 2 ||
        !corvane_test::ReadMarksYuyv(static_cast<const uint8_t*>(data), width, height, marks))
      return;
    const uint32_t now = CUtilFunction::GetRelativeTimeStamp() & 0xFFFFF;
    std::lock_guard<std::mutex> guard(m_lock);
    m_ms.push_back(static_cast<double>((now - marks.stamp) & 0xFFFFF));
  }
  std::vector<double> Take() {
    std::lock_guard<std::mutex> guard(m_lock);
    return std::move(m_ms);
  }

 private:
  std::mutex m_lock;
  std::vector<double> m_ms;
};

// Packets waiting to come back, handed over on the main thread between heartbeats.
struct Loop {
  std::deque<std::pair<unsigned short, std::string>> packets;
  void Push(unsigned short flag, std::string bytes) { packets.emplace_back(flag, std::move(bytes)); }
};

// The module's session: the camera channel's packets go round the loop; resource requests are
// taken, and the camera channel's add is answered with its number.
class LoopbackSession : public corvane_test::RecordingSession {
 public:
  explicit LoopbackSession(Loop& loop) : m_loop(loop) {}
  int Multicast(DWORD channel, DATAFLAG flag, const BYTE* data, DWORD len, BOOL) override {
    if (channel == kMyChannel && data) m_loop.Push(flag, std::string(reinterpret_cast<const char*>(data), len));
    return 0;
  }
  int UpdateResource(DWORD count, CUpdateResource* list) override {
    for (DWORD i = 0; i < count; ++i)
      if (list[i].m_dwUpdateType == UT_ADD && list[i].m_resource.m_strDesc == VideoResources::ChannelName(kMe))
        cameraRequested = true;
    return 0;
  }
  bool cameraRequested = false;

 private:
  Loop& m_loop;
};

// The application: the synthetic camera and the settings of the capture size.
class Application : public corvane_test::VideoEventText {
 public:
  Application(corvane_test::SyntheticCameraRig* rig, Latencies* latencies)
      : VideoEventText(nullptr, rig), m_pLatencies(latencies) {}
  void OnVideoData4Render(long long userId, int width, int height, unsigned int format, float, void* data,
                          int len) override {
    m_pLatencies->Frame(userId, width, height, format, data, len);
  }

 private:
  Latencies* m_pLatencies;
};

class Settings : public corvane_test::RoomEventText {
 public:
  explicit Settings(const Case& c) : RoomEventText(nullptr), m_case(c) {}
  int OnSettingQuery(const std::string& key, int& value) override {
    if (key == "save.video.width") value = m_case.width;
    else if (key == "save.video.height") value = m_case.height;
    else if (key == "save.video.fps") value = m_case.fps;
    else return 0;
    return 1;
  }
  void OnSettingSet(const std::string&, int) override {}
  void OnSettingSet(const std::string&, const std::string&) override {}

 private:
  Case m_case;
};

void AddCamera(corvane_test::SyntheticCameraRig& rig) {
  corvane_test::CameraSpec spec;
  spec.name = "Synthetic camera";
  spec.uniqueId = "synthetic-0";
  rig.AddCamera(spec);
}

void Pump(Loop& loop, const std::function<void(unsigned short, std::string&)>& deliver, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    HeartBeat();
    while (!loop.packets.empty()) {
      auto packet = std::move(loop.packets.front());
      loop.packets.pop_front();
      deliver(packet.first, packet.second);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::vector<double> RunModule(const Case& c) {
  Latencies latencies;
  corvane_test::SyntheticCameraRig rig(true);
  AddCamera(rig);
  Loop loop;
  LoopbackSession session(loop);
  Application app(&rig, &latencies);
  Settings settings(c);
  const RoomMaker* maker = GetRoomMaker();
  SetRoomMaker(nullptr);
  CorvaneImpl* facade = Singleton<CorvaneImpl>::instance();
  SetRoomMaker(maker);
  facade->SetRoomEvent(&settings);
  facade->SetVideoEvent(&app);
  UserMgr* users = Singleton<UserMgr>::instance();
  users->m_myInfo.llUserID = kMe;
  for (long long id : {kMe, kPeer}) {
    CUCRosterInfo info;
    info.m_llUserId = static_cast<uint64>(id);
    users->AddUser(info);
  }
  ModuleVideo* video = Singleton<ModuleVideo>::instance();
  VideoFeature feature;
  feature.maxFps = 30;
  feature.maxWidth = 640;
  feature.maxHeight = 480;
  video->SetFeature(&feature);
  video->Init(&session, nullptr, nullptr);
  CSimpleResource table[2];
  table[0].m_wType = table[1].m_wType = 0;
  table[0].m_strDesc = "GEN_SESS_DEF_CHANN_A";
  table[0].m_dwValue = kDefaultChannel;
  table[1].m_strDesc = VideoResources::ChannelName(kPeer);
  table[1].m_dwValue = kPeerChannel;
  table[1].m_llId = kPeer;
  video->OnRegisterConfirm(0, table, 2, nullptr);
  video->DisplayVideo(kPeer);
  video->OpenCamera();
  CUpdateResource mine;
  mine.m_resource.m_wType = 0;
  mine.m_resource.m_strDesc = VideoResources::ChannelName(kMe);
  mine.m_resource.m_llId = kMe;
  mine.m_resource.m_dwValue = kMyChannel;
  if (session.cameraRequested) video->OnUpdateResource(1, &mine);
  Pump(loop, [&](unsigned short flag, std::string& bytes) {
    video->OnBroadcast(flag, kPeer, kPeerChannel, reinterpret_cast<const BYTE*>(bytes.data()),
                       static_cast<DWORD>(bytes.size()));
  }, kSeconds);
  video->CloseCamera();
  Singleton<ModuleVideo>::release();
  facade->SetVideoEvent(nullptr);
  facade->SetRoomEvent(nullptr);
  Singleton<CorvaneImpl>::release();
  Singleton<UserMgr>::release();
  return latencies.Take();
}

// The renderer of the engine-alone run.
class Renderer : public IRenderer {
 public:
  explicit Renderer(Latencies* latencies) : m_pLatencies(latencies) {}
  int OnVideoData(const VideoDisPlayParam& p, void* data, int len) override {
    m_pLatencies->Frame(kPeer, p.Width, p.Height, p.PixFmt, data, len);
    return 0;
  }

 private:
  Latencies* m_pLatencies;
};

std::vector<double> RunEngine(const Case& c) {
  Latencies latencies;
  Renderer renderer(&latencies);
  corvane_test::SyntheticCameraRig rig(true);
  AddCamera(rig);
  Loop loop;
  corvane_test::TestVideoEngineSink sink(&rig);
  sink.onPacket = [&](unsigned short flag, const CDataPackage& p) { loop.Push(flag, p.FlattenPackage()); };
  IVideoEngine* engine = CreateVideoEngine();
  engine->Init(&sink, kMe);
  engine->BindRender(kPeer, &renderer, 0);
  VideoCaptureParam request;
  request.Width = c.width;
  request.Height = c.height;
  request.Fps = c.fps;
  engine->StartCapture(request);
  Pump(loop, [&](unsigned short flag, std::string& bytes) {
    CDataPackage package(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                         static_cast<unsigned>(bytes.size()));
    engine->VideoData(flag, kPeer, package);
  }, kSeconds);
  engine->StopCapture();
  engine->UnbindRender(kPeer);
  DeleteVideoEngine(engine);
  return latencies.Take();
}

void Report(benchmark::State& state, const std::vector<double>& ms) {
  state.counters["frames"] = static_cast<double>(ms.size());
  state.counters["p50_us"] = Percentile(ms, 0.5) * 1000;
  state.counters["p95_ms"] = Percentile(ms, 0.95);
  state.counters["p99_us"] = Percentile(ms, 0.99) * 1000;
}

const Case kCases[] = {{320, 240, 15}, {640, 480, 30}};

void BM_CaptureToRender_Ours(benchmark::State& state) {
  bench_support::QuietEngine();
  const Case& c = kCases[state.range(0)];
  std::vector<double> ms;
  for (auto _ : state) ms = RunModule(c);
  Report(state, ms);
}

void BM_CaptureToRender_Peer(benchmark::State& state) {
  bench_support::QuietEngine();
  const Case& c = kCases[state.range(0)];
  std::vector<double> ms;
  for (auto _ : state) ms = RunEngine(c);
  Report(state, ms);
}

BENCHMARK(BM_CaptureToRender_Ours)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureToRender_Peer)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
