// File transfer through whole engines beside the raw TP link. Ours: 64 MiB of random bytes that
// A's file-transfer module uploads to the meeting server program's file-block store, from the
// upload command to A's 100 % (all blocks confirmed), and that B's downloads from there, from its
// download command to its 100 %; two corvane_engine_client processes on loopback. Each block
// crosses a TP link twice (up, then down), so ours counts 128 MiB over the two times. Peer: the
// raw TP link of this process carrying the same 128 MiB as 16 KiB messages, in the same run.
// The goal is a rate ratio of at least 0.5. The upload keeps the file-block cache's own pace: a
// block in flight until its confirm, three of its four pieces at once and the fourth on the
// cache's next 200 ms tick; up_s and down_s give the two halves.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "bench/module_meeting.h"
#include "bench/raw_tp_link.h"
#include "engine/thread/thread_manager.h"

namespace {

using corvane_test::ClientProcess;

constexpr uint64_t kFileBytes = 64ull << 20;
constexpr long long kA = 5000000001, kB = 5000000002;

double Since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The ID in the last line of c that starts with head and ends with tail; "" when none does.
std::string IdOf(const ClientProcess& c, const std::string& head, const std::string& tail) {
  const std::string line = c.Last(head);
  if (line.size() <= head.size() + tail.size() || line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
    return "";
  return line.substr(head.size(), line.size() - head.size() - tail.size());
}

void BM_FileTransfer_Ours(benchmark::State& state) {
  bench_support::ModuleMeeting m("sessions 8\n",
                                 "<conf><ft enable=\"true\" maxcount=\"20\" maxsize=\"104857600\"/></conf>");
  if (!m.Up()) return state.SkipWithError("the meeting server did not start");
  ClientProcess* a = m.Join(kA, "A", 1, "ft joinconfirm 1");
  ClientProcess* b = m.Join(kB, "B", 8, "ft joinconfirm 1");
  if (!a || !b) return state.SkipWithError("no join");
  const std::string source = m.File("f.bin");
  {
    std::string bytes(kFileBytes, '\0');
    std::mt19937_64 random(7);
    for (size_t at = 0; at < bytes.size(); at += 8) {
      const uint64_t v = random();
      bytes.replace(at, 8, reinterpret_cast<const char*>(&v), 8);
    }
    std::ofstream(source, std::ios::binary) << bytes;
  }
  double up = 0, down = 0;
  int round = 0;
  for (auto _ : state) {
    const size_t before = a->CountWith("ft up ");
    auto t0 = std::chrono::steady_clock::now();
    if (m.Do(*a, "upload " + source) != "1") return state.SkipWithError("the upload was refused");
    std::string id;
    if (!m.Until([&] { return a->CountWith("ft up ") > before && !(id = IdOf(*a, "ft up ", " 100")).empty(); }, 600000))
      return state.SkipWithError("the upload did not finish");
    up = Since(t0);
    const std::string target = m.File("down" + std::to_string(++round));
    if (!m.Until([&] { return b->CountWith("ft new " + id + " ") > 0; }))
      return state.SkipWithError("B was not told of it");
    t0 = std::chrono::steady_clock::now();
    if (m.Do(*b, "download " + id + " " + target) != "1") return state.SkipWithError("the download was refused");
    if (!m.Until([&] { return b->Has("ft down " + id + " 100"); }, 600000))
      return state.SkipWithError("the download did not finish");
    down = Since(t0);
    state.SetIterationTime(up + down);
    if (Contents(target) != Contents(source)) return state.SkipWithError("the download differs from its source");
    std::remove(target.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * kFileBytes));
  state.counters["up_s"] = up;
  state.counters["down_s"] = down;
}

void BM_FileTransfer_Peer(benchmark::State& state) {
  bench_support::RawTpLink link;
  if (!link.Up()) return state.SkipWithError("no link");
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!link.Carry(2 * kFileBytes)) return state.SkipWithError("the bytes did not arrive");
    state.SetIterationTime(Since(t0));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * kFileBytes));
}

}  // namespace

BENCHMARK(BM_FileTransfer_Ours)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileTransfer_Peer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  CThreadManager::Instance();  // this thread becomes the engine main thread, for the raw link
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
