// Data-centre choice among 8 endpoints of the selection tests' python3 stub, each answering
// after its own set delay (shuffled every run). Ours: real time from starting the probe to its
// report, with the share of runs in which the fastest endpoint was chosen (must be 1). Peer:
// libcurl fetching the fastest endpoint alone, the time the choice cannot beat; the fastest
// endpoint's delay is printed beside both.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "corvane_source_dir.h"
#include "engine/base/log_wrapper.h"
#include "engine/http/tests/http_peers.h"
#include "engine/selection/check_idc.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"

namespace {

// This value must stand exactly once in kDelaysMs and be its lowest, because the runs find the
// expected endpoint by comparing each delay with it.
constexpr int kFastestMs = 40;
// The second fastest answers 60 ms after the first, which is the margin a right choice has.
const std::vector<int> kDelaysMs = {kFastestMs, 100, 130, 160, 190, 220, 250, 280};

struct Stub {
  corvane_test::LoopbackPeer process;
  uint16_t port = 0;
  bool Start() {
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/engine/selection/tests/peers/selection_stub.py");
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    port = corvane_test::StartPythonPeer(process, script);
    return port != 0;
  }
  // The delay is part of the path, so one stub process plays all eight endpoints: Url(130, "dc3")
  // ends in /delay/130/dc3.
  std::string Url(int delayMs, const std::string& name) const {
    return "http://127.0.0.1:" + std::to_string(port) + "/delay/" + std::to_string(delayMs) + "/" + name;
  }
};

// Both cases share one stub, started on first use. After a failed start the pointer is null again,
// so the next call makes a new attempt.
Stub* TheStub() {
  static Stub* stub = nullptr;
  if (!stub) {
    stub = new Stub();
    if (!stub->Start()) {
      delete stub;
      stub = nullptr;
    }
  }
  return stub;
}

// A chosen name that is not empty is the signal that ends the wait loop. Each run makes a new
// object, so no answer carries over from the run before.
class Choice : public IIDCCheckResult {
 public:
  void OnIDCResult(const std::string& idc, IPOwner, DWORD) override { chosen = idc; }
  std::string chosen;
};

void BM_IdcChoiceOf8_Ours(benchmark::State& state) {
  Stub* stub = TheStub();
  if (!stub) return state.SkipWithError("python3 stub did not start");
  CLogWrapper::Instance()->SetLogLevel(0);
  CThreadManager::Instance();
  // The fixed seed repeats the same series of orders each time the program runs. The generator
  // stays outside the loop, so the series moves on from run to run.
  std::mt19937 shuffle(7);
  int fastestChosen = 0, runs = 0;
  for (auto _ : state) {
    std::vector<int> delays = kDelaysMs;
    std::shuffle(delays.begin(), delays.end(), shuffle);
    std::list<CIDCPingInfo> candidates;
    std::string fastest;
    std::vector<std::string> names;
    for (size_t i = 0; i < delays.size(); ++i) {
      // Names follow the position after the shuffle, not the delay. If 40 lands at index 5, the
      // right answer for this run is "dc5".
      const std::string name = "dc" + std::to_string(i);
      candidates.emplace_back(stub->Url(delays[i], name), name, 1);
      if (delays[i] == kFastestMs) fastest = name;
      names.push_back(name);
    }
    Choice choice;
    // The clock starts before the checker is constructed, because the construction itself sets off
    // the probe; no separate start call follows. The checker gets pointers to candidates and
    // choice, so both are declared before it and outlive it.
    const auto start = std::chrono::steady_clock::now();
    CCheckIDC check(&candidates, "", &choice, 15000, 1);
    // Gives up after 200000 turns, at least 10 seconds. The 50 us sleep is also the grain of the
    // measurement, about 0.1 % of the fastest delay.
    for (int i = 0; i < 200000 && choice.chosen.empty(); ++i) {
      YwHeartBeat();
      usleep(50);
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    ++runs;
    fastestChosen += choice.chosen == fastest;
    // A wrong choice is printed and lowers the share, but does not end the case: 19 right out of
    // 20 gives 0.95. names and delays share their index, so the chosen name leads back to its
    // delay.
    if (choice.chosen != fastest) {
      for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == choice.chosen) fprintf(stderr, "run %d chose delay %d\n", runs, delays[i]);
      if (choice.chosen.empty()) fprintf(stderr, "chose nothing\n");
    }
  }
  state.counters["fastest_chosen"] = runs ? static_cast<double>(fastestChosen) / runs : 0;
  state.counters["fastest_delay_ms"] = kFastestMs;
  // Let the cut-off connections be freed before the next benchmark.
  for (int i = 0; i < 100; ++i) {
    YwHeartBeat();
    usleep(1000);
  }
}
BENCHMARK(BM_IdcChoiceOf8_Ours)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Without a write function libcurl would print the body to standard output. The full count must be
// returned, or the transfer fails.
size_t Discard(char*, size_t size, size_t count, void*) {
  return size * count;
}

void BM_IdcChoiceOf8_Peer(benchmark::State& state) {
  Stub* stub = TheStub();
  if (!stub) return state.SkipWithError("python3 stub did not start");
  CURL* curl = curl_easy_init();
  const std::string url = stub->Url(kFastestMs, "alone");
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
  // Closes the connection after each fetch, so that every run pays for a new connect instead of
  // only the first.
  curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (curl_easy_perform(curl) != CURLE_OK) return state.SkipWithError("curl GET failed");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["fastest_delay_ms"] = kFastestMs;
  curl_easy_cleanup(curl);
}
BENCHMARK(BM_IdcChoiceOf8_Peer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
