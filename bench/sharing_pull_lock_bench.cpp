// How long a desktop-sharing pull holds the capture engine's lock, beside a memcpy of its frame.
//  - Ours: IAsEventOSX::OnAsCaptureData, the bridge's answer to the engine's encode thread,
//    pulls a 1440 x 896 frame (3.9 MB, what a 1440 x 900 screen gives) 300 times, each into a
//    fresh string as the encoder does, while a second thread watches the lock's owner field
//    (glibc's, read without taking the lock, so the watcher never delays the pull) and times
//    each span in which the lock is held: the capture worker waits that long to swap in a frame.
//    The figure is the 95th percentile of the spans of one run.
//  - Peer: a memcpy of the same frame into a kept buffer, the median of one run.
// Each figure is the median of five runs; the goal is ours <= 0.1 x the peer's.
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/bridge/event_adapters.h"
#include "app/bridge/meeting_collaborators.h"
#include "app/bridge/qv_meeting_manager.h"
#include "bench/run_medians.h"

namespace {

constexpr int kW = 1440, kH = 896;
constexpr int kRuns = 5;
constexpr int kPulls = 300;

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double p95(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() * 95 / 100];
}

class Desktop : public QVDesktopEngineBase {
 public:
  void OnAsBegin(int64_t) override {}
  void OnAsEnd() override {}
  int OnAsQueryFps() override { return 10; }
  void OnAsCaptureDataPerformFromThreadMode() override {}
};

void printMicroseconds(const char* what, const std::vector<double>& runsMs) {
  std::printf("  %-44s median %10.3f us  (min %.3f, max %.3f, %zu runs)\n", what, run_medians::median(runsMs) * 1e3,
              *std::min_element(runsMs.begin(), runsMs.end()) * 1e3,
              *std::max_element(runsMs.begin(), runsMs.end()) * 1e3, runsMs.size());
}

void BM_PullLock_Ours(benchmark::State& state) {
  Desktop desktop;
  desktop.cacheSize = platform::Size(kW, kH);
  desktop.cacheBuffer = QByteArray(qsizetype{kW} * kH * 3, '\x7f');
  meetingCollaborators().desktopEngine = &desktop;
  QVMeetingManager manager;
  IAsEventOSX adapter(&manager);
  // The owner's thread id, 0 while the lock is free.
  const int* owner = &desktop.lock().native_handle()->__data.__owner;
  std::vector<double> perRun;
  size_t spansSeen = 0;
  for (int run = 0; run < kRuns; ++run) {
    std::atomic<bool> done{false};
    std::vector<double> spans;
    spans.reserve(kPulls * 2);
    std::thread watcher([&] {
      while (!done.load(std::memory_order_relaxed)) {
        if (__atomic_load_n(owner, __ATOMIC_RELAXED) == 0) continue;
        const Clock::time_point from = Clock::now();
        while (__atomic_load_n(owner, __ATOMIC_RELAXED) != 0) {
        }
        spans.push_back(ms(Clock::now() - from));
      }
    });
    bool pulled = true;
    for (int i = 0; i < kPulls && pulled; ++i) {
      std::string picture;
      int w = 0, h = 0;
      pulled = adapter.OnAsCaptureData(picture, w, h) == 1 && picture.size() == size_t(kW) * kH * 3;
      benchmark::DoNotOptimize(picture.data());
      // Pulls come 100 ms apart in a share; a pause keeps two holds from reading as one span.
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    done = true;
    watcher.join();
    if (!pulled) return state.SkipWithError("the pull gave no frame");
    spansSeen += spans.size();
    // A run that saw no span had every hold shorter than a look at the owner field.
    if (!spans.empty()) perRun.push_back(p95(spans));
  }
  if (perRun.empty()) perRun.push_back(0);
  meetingCollaborators().desktopEngine = nullptr;
  std::printf("  %zu spans seen in %d pulls (the others too short to see)\n", spansSeen, kRuns * kPulls);
  printMicroseconds("pull, lock held, p95", perRun);
  run_medians::report(state, perRun);
}

void BM_PullLock_Peer(benchmark::State& state) {
  const QByteArray frame(qsizetype{kW} * kH * 3, '\x7f');
  std::vector<char> kept(static_cast<size_t>(frame.size()));
  std::vector<double> perRun;
  for (int run = 0; run < kRuns; ++run) {
    std::vector<double> samples;
    for (int i = 0; i < kPulls; ++i) {
      const Clock::time_point from = Clock::now();
      std::memcpy(kept.data(), frame.constData(), kept.size());
      benchmark::ClobberMemory();
      samples.push_back(ms(Clock::now() - from));
    }
    perRun.push_back(run_medians::median(samples));
  }
  printMicroseconds("memcpy of the frame, median", perRun);
  run_medians::report(state, perRun);
}

BENCHMARK(BM_PullLock_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PullLock_Peer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
