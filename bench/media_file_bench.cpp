// Sharing a local media file beside the ffmpeg program doing the same work, in CPU seconds: the
// whole share (our media-file player library, the local file player's H.264 and AAC encoding, the
// kernel) at real time for 640x368 and 1280x720, and the library alone (demux, decode, scale to
// BGRA, resample) as fast as it goes. The ffmpeg runs use the player's encoder settings.
// The module in a meeting beside the kernel alone (Module640): A, a corvane_engine_client process
// on the meeting server program, shares the 640x368 clip with the kernel's record of the share
// above (30 fps, wide rate, AAC); its process's CPU seconds and share of a core from the start
// command to the clip's stop, beside the kernel share above. The goal: the module, the room and
// the link to the server add no more than 5 % of a core.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "bench/bench_support.h"
#include "bench/module_meeting.h"
#include "engine/outside/mediaplayer/file_player.h"
#include "engine/thread/heart_beat.h"
#include "engine/media/mediafile/live_on_demand.h"
#include "tests/support/local_file_share.h"
#include "tests/support/quiet_livedemand_sink.h"
#include "tools/media_interop/run_program.h"

namespace {

constexpr int kSeconds = 10;

const media_interop::TempDir& Dir() {
  static media_interop::TempDir dir;
  return dir;
}

// A 10 s H.264/AAC file of the given size at 30 fps; "" when ffmpeg failed.
std::string Clip(int w, int h) {
  std::string path = Dir().File("clip" + std::to_string(w) + ".mp4");
  static std::string made640, made1280;
  std::string& made = w <= 640 ? made640 : made1280;
  if (!made.empty()) return made;
  media_interop::ProgramResult r = media_interop::RunProgram(
      {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
       "testsrc2=size=" + std::to_string(w) + "x" + std::to_string(h) + ":rate=30:duration=" + std::to_string(kSeconds),
       "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(kSeconds), "-ac", "2",
       "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", path});
  if (r.status == 0) made = path;
  return made;
}

class CountingSink : public corvane_test::QuietLivedemandSink {
 public:
  int OnSendLiveData(CDataPackage& message, WORD) override {
    bytes += message.GetPackageLength();
    std::string head = message.FlattenPackage().substr(0, 4);
    if (head.size() == 4 && head[0] == '\xe6' && head[1] == '\x07' && head[2] == 2) stopped = true;  // 2022 stop
    return 0;
  }
  std::atomic<unsigned long long> bytes{0};
  std::atomic<bool> stopped{false};
};

// One whole share at real speed; the CPU seconds it took and its share of one core.
void ShareOurs(benchmark::State& state, int w, int h) {
  bench_support::QuietEngine();
  std::string path = Clip(w, h);
  if (path.empty()) return state.SkipWithError("ffmpeg could not make the clip");
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    CountingSink sink;
    CUcLiveOnDemand kernel;
    kernel.Init(&sink);
    std::string id = corvane_test::OfferLocalFile(kernel, 1, path, w, h);
    double cpu0 = bench_support::ProcessCpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    kernel.StartLiveOnDemand(id, 0, 1, 1);
    // The server's go-ahead.
    std::string ok = corvane_test::ServerGoAhead(id);
    CDataPackage answer(static_cast<unsigned>(ok.size()), ok.data(), CDataPackage::DONT_DELETE,
                        static_cast<unsigned>(ok.size()));
    kernel.ReceivedData(answer);
    while (!sink.stopped && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(3 * kSeconds)) {
      HeartBeat();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    cpu = bench_support::ProcessCpuSeconds() - cpu0;
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(cpu);
    state.counters["bytes_sent"] = static_cast<double>(sink.bytes.load());
  }
  state.counters["core_share"] = cpu / wall;
  state.counters["media_s_per_cpu_s"] = kSeconds / cpu;
}

void SharePeer(benchmark::State& state, int w, int h) {
  std::string path = Clip(w, h);
  if (path.empty()) return state.SkipWithError("ffmpeg could not make the clip");
  int oh = (9 * w / 16 + 15) / 16 * 16;
  for (auto _ : state) {
    double cpu0 = bench_support::ChildCpuSeconds();
    media_interop::ProgramResult r = media_interop::RunProgram(
        {"ffmpeg", "-hide_banner", "-loglevel", "error", "-i", path, "-vf",
         "scale=" + std::to_string(w) + ":" + std::to_string(oh) + ",fps=15", "-c:v", "libx264", "-profile:v",
         "baseline", "-qp", "31", "-g", "300", "-keyint_min", "150", "-refs", "1", "-me_method", "dia", "-me_range",
         "15", "-bf", "0", "-threads", "1", "-x264-params", "rc-lookahead=0:sync-lookahead=0", "-c:a", "aac", "-b:a",
         "48k", "-ar", "44100", "-ac", "2", "-f", "null", "-"});
    if (r.status != 0) return state.SkipWithError(r.err.c_str());
    double cpu = bench_support::ChildCpuSeconds() - cpu0;
    state.SetIterationTime(cpu);
    state.counters["media_s_per_cpu_s"] = kSeconds / cpu;
  }
}

// A's whole engine process sharing the clip in a meeting.
void ShareInMeeting(benchmark::State& state, int w, int h) {
  std::string path = Clip(w, h);
  if (path.empty()) return state.SkipWithError("ffmpeg could not make the clip");
  constexpr long long kA = 5000000001;
  bench_support::ModuleMeeting m("sessions 20 2 1\n",
                                 "<conf><lod enable=\"true\"/><video enable=\"true\" maxfps=\"30\" maxsize=\"60\"/>"
                                 "<audio codec=\"106\"/></conf>");
  if (!m.Up()) return state.SkipWithError("the meeting server did not start");
  corvane_test::ClientProcess* a = m.Join(kA, "A", 1, "lod joinconfirm 1");
  if (!a) return state.SkipWithError("no join");
  const std::string param = "lodparam " + std::to_string(w) + " " + std::to_string(h) + " 30 1";
  if (m.Do(*a, param) != "1" || m.Do(*a, "lodadd clip " + path) != "1")
    return state.SkipWithError("the clip was not added");
  const std::string id = "local*" + std::to_string(kA) + "*clip*" + path;
  if (!m.Until([&] { return a->Has("lod add " + id); })) return state.SkipWithError("the clip was not listed");
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const size_t stops = a->CountWith("lod stop " + id);
    const double cpu0 = bench_support::ModuleMeeting::CpuSeconds(*a);
    const auto t0 = std::chrono::steady_clock::now();
    if (m.Do(*a, "lodstart " + id + " 0 1") != "1") return state.SkipWithError("the share did not start");
    m.Until([&] { return a->CountWith("lod stop " + id) > stops; }, 3000 * kSeconds);
    cpu = bench_support::ModuleMeeting::CpuSeconds(*a) - cpu0;
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (a->CountWith("lod playing " + id + " ") == 0) {
      fprintf(stderr, "A's client:%s\n", corvane_test::ClientGroup::Tail(*a).c_str());
      return state.SkipWithError("the clip did not play");
    }
    state.SetIterationTime(cpu);
  }
  state.counters["core_share"] = cpu / wall;
  state.counters["cpu_pct"] = 100 * cpu / wall;
}

// The kernel alone, as BM_Share640_Ours, with the same counters.
void ShareKernel(benchmark::State& state, int w, int h) {
  ShareOurs(state, w, h);
  state.counters["cpu_pct"] = 100 * state.counters["core_share"];
}

void BM_Module640_Ours(benchmark::State& state) { ShareInMeeting(state, 640, 360); }
void BM_Module640_Peer(benchmark::State& state) { ShareKernel(state, 640, 360); }
void BM_Share640_Ours(benchmark::State& state) { ShareOurs(state, 640, 360); }
void BM_Share640_Peer(benchmark::State& state) { SharePeer(state, 640, 360); }
void BM_Share1280_Ours(benchmark::State& state) { ShareOurs(state, 1280, 720); }
void BM_Share1280_Peer(benchmark::State& state) { SharePeer(state, 1280, 720); }

class NullSink : public UcFilePlayerSink {
 public:
  void OnFilePlayPostion(long long, bool atEnd, const std::string&) override {
    if (atEnd) ended = true;
  }
  void OnDataIndation(unsigned char* data, unsigned int len, bool, unsigned int) override {
    benchmark::DoNotOptimize(data[len / 2]);
  }
  std::atomic<bool> ended{false};
};

// The library alone, unpaced, at 640x368 BGRA.
void BM_Layer_Ours(benchmark::State& state) {
  std::string path = Clip(640, 360);
  if (path.empty()) return state.SkipWithError("ffmpeg could not make the clip");
  SetFilePlayerSpeed(0);
  for (auto _ : state) {
    NullSink sink;
    IFilePlayer* player = CreatePlayer(&sink);
    double cpu0 = bench_support::ProcessCpuSeconds();
    player->Open(path);
    int32_t record[8] = {640, 368, -1, 0, 0, 3, 0, 0};
    player->Start(3, record);
    while (!sink.ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    player->Stop();
    state.SetIterationTime(bench_support::ProcessCpuSeconds() - cpu0);
    DestoryPlayer(player);
  }
  SetFilePlayerSpeed(1);
}

void BM_Layer_Peer(benchmark::State& state) {
  std::string path = Clip(640, 360);
  if (path.empty()) return state.SkipWithError("ffmpeg could not make the clip");
  for (auto _ : state) {
    double cpu0 = bench_support::ChildCpuSeconds();
    media_interop::ProgramResult r = media_interop::RunProgram({"ffmpeg", "-hide_banner", "-loglevel", "error", "-i",
                                                                path, "-vf", "scale=640:368,format=bgra", "-f", "null",
                                                                "-"});
    if (r.status != 0) return state.SkipWithError(r.err.c_str());
    state.SetIterationTime(bench_support::ChildCpuSeconds() - cpu0);
  }
}

}  // namespace

BENCHMARK(BM_Share640_Ours)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Share640_Peer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Share1280_Ours)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Share1280_Peer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Layer_Ours)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Layer_Peer)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Module640_Ours)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Module640_Peer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
