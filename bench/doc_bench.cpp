// The document module's pen and page work: a received floating-point add piece of 255 points
// redrawn as its 101-point curve, and a 255-point floating-point batch thinned before it is sent,
// each beside a plain copy of the points (points a second); a page of 10,000 annotations, hit
// lookups and removals (with the annotation put back) by ID in the page's list, beside
// std::unordered_map.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/modules/doc/module_doc.h"

namespace {

constexpr int kBatch = 255;
constexpr int kAnnos = 10000;

std::vector<POINT_F> Wave() {
  std::vector<POINT_F> points;
  for (int i = 0; i < kBatch; ++i)
    points.push_back({static_cast<float>(i) * 1.5f, std::sin(static_cast<float>(i) * 0.2f) * 40.0f});
  return points;
}

// Runs step over the 255-point wave every round; points a second.
template <class Step>
void OverBatch(benchmark::State& state, Step step) {
  const std::vector<POINT_F> points = Wave();
  for (auto _ : state) benchmark::DoNotOptimize(step(points));
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_SmoothFloatBatch_Ours(benchmark::State& state) {
  std::vector<POINT_F> stroke;
  stroke.reserve(1024);
  OverBatch(state, [&](const std::vector<POINT_F>& piece) {
    stroke.clear();
    ModuleDoc::AppendSmoothedCurve(piece, stroke);
    return stroke.data();
  });
}
BENCHMARK(BM_SmoothFloatBatch_Ours);

void BM_SmoothFloatBatch_Peer(benchmark::State& state) {
  std::vector<POINT_F> stroke;
  stroke.reserve(1024);
  OverBatch(state, [&](const std::vector<POINT_F>& piece) {
    stroke.assign(piece.begin(), piece.end());
    return stroke.data();
  });
}
BENCHMARK(BM_SmoothFloatBatch_Peer);

void BM_ThinFloatBatch_Ours(benchmark::State& state) {
  RtAnnoFreepenF batch;
  batch.points.reserve(kBatch);
  OverBatch(state, [&](const std::vector<POINT_F>& points) {
    batch.points.assign(points.begin(), points.end());
    ModuleDoc::Freepen_Rebuild(&batch, 40);
    return batch.points.data();
  });
}
BENCHMARK(BM_ThinFloatBatch_Ours);

void BM_ThinFloatBatch_Peer(benchmark::State& state) {
  RtAnnoFreepenF batch;
  batch.points.reserve(kBatch);
  OverBatch(state, [&](const std::vector<POINT_F>& points) {
    batch.points.assign(points.begin(), points.end());
    return batch.points.data();
  });
}
BENCHMARK(BM_ThinFloatBatch_Peer);

RtAnnoBase* Rect(long long id) {
  auto* a = new RtAnnoRect;
  a->m_id = id;
  a->rect = {1, 2, 3, 4};
  return a;
}

long long IdOf(int i) {
  return (7LL << 32) | (1000 + i);
}

// Runs step for IDs on the page, in an order of their own; operations a second.
template <class Step>
void OverIds(benchmark::State& state, Step step) {
  std::vector<long long> ids;
  std::mt19937 rng(38);
  for (int i = 0; i < 4096; ++i) ids.push_back(IdOf(static_cast<int>(rng() % kAnnos)));
  size_t next = 0;
  for (auto _ : state) step(ids[next++ & 4095]);
  state.SetItemsProcessed(state.iterations());
}

// The page as the model keeps it, and the map beside it; both own their annotations.
struct ListPage {
  RtPage page;
  ListPage() {
    for (int i = 0; i < kAnnos; ++i) page.annos.push_back(Rect(IdOf(i)));
  }
};
struct MapPage {
  std::unordered_map<long long, RtAnnoBase*> page;
  MapPage() {
    for (int i = 0; i < kAnnos; ++i) page[IdOf(i)] = Rect(IdOf(i));
  }
  ~MapPage() {
    for (auto& [id, a] : page) delete a;
  }
};

void BM_PageLookupById_Ours(benchmark::State& state) {
  ListPage list;
  OverIds(state, [&](long long id) {
    // The page's own lookup: the first annotation of the ID, from the oldest.
    benchmark::DoNotOptimize(list.page.annos.First(id));
  });
}
BENCHMARK(BM_PageLookupById_Ours);

void BM_PageLookupById_Peer(benchmark::State& state) {
  MapPage map;
  OverIds(state, [&](long long id) { benchmark::DoNotOptimize(map.page.find(id)->second); });
}
BENCHMARK(BM_PageLookupById_Peer);

// Removal, with the annotation put back (newest).
void BM_PageRemoveById_Ours(benchmark::State& state) {
  ListPage list;
  OverIds(state, [&](long long id) {
    benchmark::DoNotOptimize(list.page.removeAnno(id));
    list.page.annos.push_back(Rect(id));
  });
}
BENCHMARK(BM_PageRemoveById_Ours);

void BM_PageRemoveById_Peer(benchmark::State& state) {
  MapPage map;
  OverIds(state, [&](long long id) {
    auto it = map.page.find(id);
    delete it->second;
    map.page.erase(it);
    map.page[id] = Rect(id);
  });
}
BENCHMARK(BM_PageRemoveById_Peer);

}  // namespace

BENCHMARK_MAIN();
