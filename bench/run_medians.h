// Benchmarks whose figure is the median of a few whole runs (a process start, a meeting join):
// the runs' median and spread printed, and the median handed to Google Benchmark once, so that
// ./bench.sh's ratios pair an _Ours case with its _Peer.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace run_medians {

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline void print(const char* what, const std::vector<double>& ms) {
  std::printf("  %-40s median %8.2f ms  (min %.2f, max %.2f, %zu runs)\n", what, median(ms),
              *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()), ms.size());
}

// For a case registered with ->UseManualTime()->Iterations(1).
inline void report(benchmark::State& state, const std::vector<double>& ms) {
  for (auto _ : state) state.SetIterationTime(median(ms) / 1e3);
  state.counters["min_ms"] = *std::min_element(ms.begin(), ms.end());
  state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
}

}  // namespace run_medians
