// The questions-and-answers history replay: 10,000 questions with two answers each (ids of a
// UUID's 36 characters, as the clients make them), compressed
// as the server sends them, inflated and applied to the module's records on the calling thread,
// beside zlib's uncompress of the same bytes alone (bytes of inflated history a second).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/modules/qa/module_qa.h"
#include "engine/modules/qa/qa_pdu.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/thread_manager.h"

namespace {

constexpr int kQuestions = 10000;

template <class Pdu>
std::string Bytes(Pdu& pdu) {
  CDataPackage* pkg = EncodeQaPdu(pdu);
  std::string bytes = pkg->FlattenPackage();
  pkg->DestroyPackage();
  return bytes;
}

// A 36-character id shaped as a UUID's text: question i is (i, 0), its answers (i, 1) and (i, 2).
std::string Id(int i, int k) {
  char text[40];
  std::snprintf(text, sizeof(text), "%08x-0000-4000-8000-%012x", static_cast<unsigned>(i), static_cast<unsigned>(k));
  return text;
}

struct History {
  std::string raw;
  std::string zipped;
};

const History& TheHistory() {
  static const History history = [] {
    History h;
    for (int i = 0; i < kQuestions; ++i) {
      pdu_qa_question q(Id(i, 0), "What about item " + std::to_string(i) + "?", 1000 + i,
                        0x400000 + i, "Asker " + std::to_string(i), 1700000000 + i);
      q.q.serial = static_cast<DWORD>(i + 1);
      h.raw += Bytes(q);
      for (int k = 0; k < 2; ++k) {
        pdu_qa_answer a;
        a.q = q.q;
        a.a.id = Id(i, k + 1);
        a.a.ownerId = 9;
        a.a.ownerName = "Host";
        a.a.content = "The answer to item " + std::to_string(i) + ", part " + std::to_string(k) + ".";
        a.a.time = 1700000100 + i;
        h.raw += Bytes(a);
      }
    }
    uLongf size = compressBound(static_cast<uLong>(h.raw.size()));
    h.zipped.resize(size);
    compress(reinterpret_cast<Bytef*>(h.zipped.data()), &size, reinterpret_cast<const Bytef*>(h.raw.data()),
             static_cast<uLong>(h.raw.size()));
    h.zipped.resize(size);
    return h;
  }();
  return history;
}

void BM_HistoryReplay_Ours(benchmark::State& state) {
  CThreadManager::Instance();
  const History& h = TheHistory();
  for (auto _ : state) {
    state.PauseTiming();
    Singleton<ModuleQa>::release();
    ModuleQa* qa = Singleton<ModuleQa>::instance();
    state.ResumeTiming();
    qa->ProcessHistory(h.zipped, static_cast<DWORD>(h.raw.size()));
    benchmark::DoNotOptimize(qa->Questions().size());
  }
  if (Singleton<ModuleQa>::existing()->Questions().size() != kQuestions) state.SkipWithError("not replayed");
  Singleton<ModuleQa>::release();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(h.raw.size()));
}
BENCHMARK(BM_HistoryReplay_Ours)->Unit(benchmark::kMillisecond);

void BM_HistoryReplay_Peer(benchmark::State& state) {
  const History& h = TheHistory();
  std::vector<Bytef> out(h.raw.size());
  for (auto _ : state) {
    uLongf size = static_cast<uLongf>(out.size());
    uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(h.zipped.data()), static_cast<uLong>(h.zipped.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(h.raw.size()));
}
BENCHMARK(BM_HistoryReplay_Peer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
