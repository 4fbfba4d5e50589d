// Camera capture to render between two engines through the meeting server, on loopback: one
// corvane_engine_client opens its synthetic camera, the other displays it, and the receiver reads
// each picture's capture stamp (the engines' clocks are aligned with the server's at the join).
// At 320x240 15 fps and 640x480 30 fps (the second set by the host's forced parameters), p50 and
// p95 in milliseconds over 6 s of video; goal p95 <= 150 ms. Needs the tests' tools (a build with
// CORVANE_TESTS and CORVANE_BENCH); the figure beside it is the video engine's own capture to
// packet (video_engine_bench) and the in-process capture to render (video_module_bench).
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "bench/module_meeting.h"

namespace {

using corvane_test::ClientProcess;

constexpr long long kAnn = 5000000001;
constexpr long long kBen = 5000000002;

struct Case {
  int width, height, fps;
};
const Case kCases[] = {{320, 240, 15}, {640, 480, 30}};

// The system's monotonic clock minus the engine's (milliseconds, within its 20 bits).
long long Offset(bench_support::ModuleMeeting& m, ClientProcess& c) {
  long long engine = 0, system = 0;
  std::istringstream(m.Do(c, "clock")) >> engine >> system;
  return (system - engine) & 0xFFFFF;
}

// "<count> <p50> <p95>" of Ben's view of Ann's camera, or empty when the meeting did not start.
std::string Measure(const Case& c) {
  bench_support::ModuleMeeting m("sessions 2\n", "<conf><video enable=\"true\" maxfps=\"30\" maxsize=\"40\"/></conf>");
  if (!m.Up()) return "";
  ClientProcess* ann = m.Join(kAnn, "Ann", 1, "video joinconfirm 1");
  ClientProcess* ben = ann ? m.Join(kBen, "Ben", 8, "video joinconfirm 1") : nullptr;
  if (!ben || m.Do(*ann, "camera open") != "1" ||
      !m.Until([&] { return ben->Has("video join " + std::to_string(kAnn)); }))
    return "";
  if (c.width != 320)
    m.Do(*ann, "param " + std::to_string(kAnn) + " " + std::to_string(c.width) + " " + std::to_string(c.height) + " " +
                   std::to_string(c.fps) + " 3");
  m.Do(*ben, "display " + std::to_string(kAnn));
  m.Until([] { return false; }, 2000);  // the first key frame and the new size settle
  m.Do(*ben, "latency " + std::to_string(kAnn) + " reset");
  m.Until([] { return false; }, 6000);
  const std::string result = m.Do(*ben, "latency " + std::to_string(kAnn));
  // The two engines' clocks against the system's: Ben's stamps read minus Ann's drawn are off
  // by the difference of the two offsets.
  long long offset = (Offset(m, *ben) - Offset(m, *ann)) & 0xFFFFF;
  if (offset >= 0x80000) offset -= 0x100000;
  long long count = 0, p50 = 0, p95 = 0;
  std::istringstream(result) >> count >> p50 >> p95;
  return std::to_string(count) + " " + std::to_string(p50 + offset) + " " + std::to_string(p95 + offset);
}

void BM_MeetingCaptureToRender(benchmark::State& state) {
  const Case& c = kCases[state.range(0)];
  double count = 0, p50 = 0, p95 = 0;
  for (auto _ : state) std::istringstream(Measure(c)) >> count >> p50 >> p95;
  if (count == 0) state.SkipWithError("no frames arrived");
  state.counters["frames"] = count;
  state.counters["p50_ms"] = p50;
  state.counters["p95_ms"] = p95;
}

BENCHMARK(BM_MeetingCaptureToRender)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
