// Desktop sharing between two engines through the meeting server, on loopback: Ann's
// corvane_engine_client shares its synthetic desktop (1440 x 896, the frame of a 1440 x 900
// screen) at 10 pulls a second, as the application asks; each pull draws the picture with a
// monotonic stamp, and Ben's client reads the stamps back from the YUYV pictures OnAsData gives.
// The figure is the engine's own time from the pull (OnAsCaptureData) to the watcher's OnAsData,
// p50 and p95 in milliseconds over 8 s of pictures, per run; the median of five runs. The
// synthetic desktop's drawing of the picture inside the pull counts in it (printed beside it).
// It has no peer: it is the allowance of the glass-to-glass goal (<= 100 ms + this p95).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bench/module_meeting.h"
#include "bench/run_medians.h"
#include "tests/support/video/synthetic_camera.h"

namespace {

using corvane_test::ClientGroup;
using corvane_test::ClientProcess;

constexpr long long kAnn = 5000000001;
constexpr long long kBen = 5000000002;

struct Figures {
  long long count = 0, p50 = 0, p95 = 0;
};

// One meeting: Ben's view of Ann's desktop; count 0 when it did not get going.
Figures Measure() {
  Figures figures;
  bench_support::ModuleMeeting m("sessions 7\n", "<conf><as enable=\"true\" maxfps=\"10\" autoscale=\"true\"/></conf>");
  if (!m.Up()) return figures;
  ClientProcess* ann = m.Join(kAnn, "Ann", 1, "as joinconfirm 1");
  ClientProcess* ben = ann ? m.Join(kBen, "Ben", 8, "as joinconfirm 1") : nullptr;
  if (ben && m.Do(*ann, "desktop 1440 896") == "1" && m.Do(*ann, "sharefps 10") == "1" &&
      m.Do(*ann, "share begin") == "1" && m.Until([&] { return ben->Has("as begin " + std::to_string(kAnn)); })) {
    m.Until([] { return false; }, 2000);  // the first key frame settles
    m.Do(*ben, "sharelatency reset");
    m.Until([] { return false; }, 8000);
    std::istringstream(m.Do(*ben, "sharelatency")) >> figures.count >> figures.p50 >> figures.p95;
    if (figures.count == 0) std::printf("  received: %s\n", m.Do(*ben, "shared").c_str());
    m.Do(*ann, "share end");
  } else {
    std::printf("  the share did not start:%s\n", ann ? ClientGroup::Tail(*ann).c_str() : " Ann did not join");
  }
  return figures;
}

// What the synthetic desktop's pull costs by itself: its picture drawn as the client draws it.
double drawingMs() {
  constexpr int w = 1440, h = 896;
  std::vector<uint8_t> bgra(size_t(w) * h * 4);
  std::string bgr;
  std::vector<double> samples;
  for (uint32_t i = 1; i <= 20; ++i) {
    const auto from = std::chrono::steady_clock::now();
    corvane_test::DrawBgra(bgra.data(), w, h, 0, {i, i});
    bgr.assign(size_t(w) * h * 3, '\0');
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c)
          bgr[(size_t(h - 1 - y) * w + x) * 3 + c] = static_cast<char>(bgra[(size_t(y) * w + x) * 4 + c]);
    benchmark::DoNotOptimize(bgr.data());
    samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count());
  }
  return run_medians::median(samples);
}

void BM_SharingPullToOnAsData(benchmark::State& state) {
  // SHARING_MEETING_RUNS meetings (default five); sharing_glass_measure.sh takes one at a time,
  // between its own meetings.
  const char* asked = std::getenv("SHARING_MEETING_RUNS");
  const int runs = asked && std::atoi(asked) > 0 ? std::atoi(asked) : 5;
  std::vector<double> p50s, p95s, counts;
  for (int run = 0; run < runs; ++run) {
    const Figures f = Measure();
    if (f.count == 0) return state.SkipWithError("no pictures arrived");
    std::printf("  run %d: %lld pictures, p50 %lld ms, p95 %lld ms\n", run + 1, f.count, f.p50, f.p95);
    counts.push_back(static_cast<double>(f.count));
    p50s.push_back(static_cast<double>(f.p50));
    p95s.push_back(static_cast<double>(f.p95));
  }
  std::printf("  pull to OnAsData p95: median %.0f ms (min %.0f, max %.0f); a drawing of the picture alone %.1f ms\n",
              run_medians::median(p95s), *std::min_element(p95s.begin(), p95s.end()),
              *std::max_element(p95s.begin(), p95s.end()), drawingMs());
  for (auto _ : state) state.SetIterationTime(run_medians::median(p95s) / 1e3);
  state.counters["pictures"] = run_medians::median(counts);
  state.counters["p50_ms"] = run_medians::median(p50s);
  state.counters["p95_ms"] = run_medians::median(p95s);
}

BENCHMARK(BM_SharingPullToOnAsData)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
