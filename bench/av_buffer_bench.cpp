// The jitter buffer under the recorded arrival trace of its tests (60 s of 20 ms audio and 66 ms
// video; bursts, 2 % loss, reordering, a 3 s gap), on the fake clock, beside a textbook
// fixed-delay playout buffer (a min-heap on the timestamp, each entry played 500 ms after it was
// sent, later arrivals lost). Each reports the release latency of what it held (mean and 95th
// percentile, ms on the conference clock), the share of arrivals it lost, order inversions in
// what it released, and CPU time per released entry (the time per item); net_delay_ms is the
// trace's own mean transit time, the physical floor of any latency.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <queue>
#include <vector>

#include "engine/base/tick_count.h"
#include "engine/conference/av_buffer.h"
#include "engine/conference/tests/av_arrival_trace.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"

namespace {

using corvane_test::AvArrival;
using corvane_test::AvTrace;

constexpr uint32 kConfBase = 1000000;

const AvTrace& Trace() {
  static const AvTrace trace = corvane_test::MakeAvTrace();
  return trace;
}

struct Figures {
  std::vector<uint32> latencies;
  uint32 released = 0;
  uint32 inversions = 0;
  uint32 lastTs = 0;
  void Release(uint32 ts, uint32 confTime) {
    latencies.push_back(confTime - ts);
    if (released++ && ts < lastTs) ++inversions;
    lastTs = ts;
  }
};

void Report(benchmark::State& state, Figures& f, uint64_t releasedTotal) {
  const AvTrace& trace = Trace();
  std::sort(f.latencies.begin(), f.latencies.end());
  double sum = 0;
  for (uint32 l : f.latencies) sum += l;
  double net = 0;
  for (const AvArrival& a : trace.arrivals) net += a.arrivalMs - a.sendMs;
  state.SetItemsProcessed(static_cast<int64_t>(releasedTotal));
  state.counters["delay_mean_ms"] = f.latencies.empty() ? 0 : sum / static_cast<double>(f.latencies.size());
  state.counters["delay_p95_ms"] = f.latencies.empty() ? 0 : f.latencies[f.latencies.size() * 95 / 100];
  state.counters["loss_pct"] =
      100.0 * (1.0 - static_cast<double>(f.released) / static_cast<double>(trace.arrivals.size()));
  state.counters["inversions"] = f.inversions;
  state.counters["net_delay_ms"] = net / static_cast<double>(trace.arrivals.size());
}

class Owner : public IAVBufferOwner {
 public:
  explicit Owner(uint32 base) : m_base(base) {}
  int HandleRoomData(CUcPduBase& pdu, uint8) override {
    auto& data = static_cast<CUcSvrSessAppData&>(pdu);
    uint32 ts = 0;
    CAVBuffer::ReadTimeStamp(*data.GetData(), static_cast<uint8>(data.GetDataFlag()), ts);
    // What passes straight through in the first 10 s is no buffering; the figures are the rest.
    if (!m_passing) figures.Release(ts, GetConfTime());
    ++released;
    return 0;
  }
  uint32 GetConfTime() override { return kConfBase + (get_tick_count() - m_base); }
  uint8 IsASChannel(uint32) override { return 0; }
  Figures figures;
  uint64_t released = 0;
  bool m_passing = true;

 private:
  uint32 m_base;
};

void BM_AvBufferTrace_Ours(benchmark::State& state) {
  CThreadManager::Instance();
  corvane_test::FakeClock clock;
  const AvTrace& trace = Trace();
  // The messages are made once; the buffer holds references, nothing is copied.
  std::vector<CSmartPointer<CUcSvrSessAppData>> msgs;
  for (const AvArrival& a : trace.arrivals) msgs.push_back(corvane_test::AvMessage(a.kind, kConfBase + a.sendMs));
  const uint32 end = trace.arrivals.back().arrivalMs + 6000;
  Figures last;
  uint64_t total = 0;
  for (auto _ : state) {
    Owner owner(get_tick_count());
    CAVBuffer buffer(&owner);
    size_t next = 0;
    for (uint32 t = 0; t <= end; t += 10) {
      owner.m_passing = t < CAVBuffer::kPassThroughMs;
      while (next < trace.arrivals.size() && trace.arrivals[next].arrivalMs <= t) buffer.Recv(*msgs[next++]);
      if (t % CAVBuffer::kTickMs == 0) buffer.OnTimer(nullptr);
      clock.AdvanceMs(10);
    }
    total += owner.released;
    last = owner.figures;
    last.released = static_cast<uint32>(owner.released);
  }
  Report(state, last, total);
}
BENCHMARK(BM_AvBufferTrace_Ours)->Unit(benchmark::kMillisecond);

void BM_AvBufferTrace_Peer(benchmark::State& state) {
  const AvTrace& trace = Trace();
  constexpr uint32 kPlayoutMs = 500;
  struct Held {
    uint32 ts;
    const AvArrival* a;
    bool operator>(const Held& o) const { return ts > o.ts; }
  };
  const uint32 end = trace.arrivals.back().arrivalMs + 6000;
  Figures last;
  uint64_t total = 0;
  for (auto _ : state) {
    Figures f;
    std::priority_queue<Held, std::vector<Held>, std::greater<>> heap;
    size_t next = 0;
    uint32 played = 0;
    for (uint32 t = 0; t <= end; t += 10) {
      while (next < trace.arrivals.size() && trace.arrivals[next].arrivalMs <= t) {
        const AvArrival& a = trace.arrivals[next++];
        if (a.sendMs + kPlayoutMs < t) continue;  // its playout time has passed: lost
        heap.push({a.sendMs, &a});
      }
      while (!heap.empty() && heap.top().ts + kPlayoutMs <= t) {
        if (t >= CAVBuffer::kPassThroughMs) f.Release(heap.top().ts, t);
        else ++f.released;
        heap.pop();
        ++played;
      }
    }
    benchmark::DoNotOptimize(played);
    total += played;
    last = f;
  }
  Report(state, last, total);
}
BENCHMARK(BM_AvBufferTrace_Peer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
