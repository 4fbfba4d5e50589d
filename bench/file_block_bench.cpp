// The file-block cache storing 8 MiB as 32 blocks of 256 KiB (16 KiB pieces, one block in
// flight until its confirm) on the scripted conference peer's file-block store, beside the raw
// TP link sending the same bytes as 16 KiB messages, both over TP on TCP on loopback with both
// ends pumped on the engine main thread. The cache's own pacing (three pieces per 200 ms tick,
// the 30 s hold after a refused send) and the command link's pace are set wide, so the figure is
// what the cache and the conference add to the link (the peer's figure is the raw link).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/raw_tp_link.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/tests/gcc_sink_recorder.h"
#include "engine/pdu/session_cache_pdu.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tools/test_conference_server/file_block_store.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace {

constexpr uint32 kBlock = 256 * 1024;
constexpr uint32 kBlocks = 32;
constexpr uint64_t kRunBytes = static_cast<uint64_t>(kBlock) * kBlocks;
constexpr uint32 kUser = 0x400115;

// Takes the store's confirms as a module session would.
class ConfirmRelay : public IChannelCallback {
 public:
  void OnChannelData(CUcPduBase& pdu) override {
    if (pdu.GetType() != 1027 || !mgr) return;
    auto& answer = static_cast<CUcSvrSessSendCacheDataRspn&>(pdu);
    mgr->HandleCacheDataSendConfirm(answer.GetFileHandle(), answer.GetBlockId());
    ++confirms;
  }
  CArmCacheMgr* mgr = nullptr;
  uint32 confirms = 0;
};

void BM_FileBlocks_Ours(benchmark::State& state) {
  corvane_test::CTestConferenceServer server;
  corvane_test::FileBlockStore store;
  store.Install(server);
  if (server.Start("127.0.0.2") != 0) {
    state.SkipWithError("the scripted server did not start");
    return;
  }
  corvane_test::GccSinkRecorder sink;
  CSmartPointer<CArmConf> conf(new CArmConf());
  CConfInitParam param;
  param.m_strConfID = "8830021";
  param.m_strAlbAddr = "http://" + server.Address();
  conf->Init(&sink, param, nullptr);
  uint8 on = 1;
  conf->SetOpt(0, &on);
  conf->SetOpt(2, &on);  // no pace on the command link
  conf->Join(0, nullptr, 0, nullptr, nullptr);
  if (!bench_support::PumpUntil([&] { return conf->GetStatus() == CONF_OPEN; })) {
    state.SkipWithError("no join");
    return;
  }
  ConfirmRelay relay;
  relay.mgr = conf->GetCacheMgr();
  conf->JoinChannel(kUser, kUser, std::string(), 0, &relay, 0);
  relay.mgr->SetSendPace(0xFFFFFFFF, 1);
  const std::string block(kBlock, 'b');
  CDataPackage pkg(kBlock, block.data(), CDataPackage::DONT_DELETE, kBlock);
  uint32 file = 1;
  for (auto _ : state) {
    const uint32 target = relay.confirms + kBlocks;
    for (uint32 b = 0; b < kBlocks; ++b) relay.mgr->SendCacheData(kUser, file, b, pkg, 3, 0);
    if (!bench_support::PumpUntil([&] { return relay.confirms >= target; })) {
      state.SkipWithError("the blocks were not confirmed");
      break;
    }
    // The store and the cache forget the file, so every round starts alike.
    relay.mgr->CancelCacheData(file);
    ++file;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRunBytes));
  conf->Leave(0, 1);
  conf = nullptr;
  server.DropAll();
  server.Stop();
  for (int i = 0; i < 20; ++i) HeartBeat();
}

void BM_FileBlocks_Peer(benchmark::State& state) {
  bench_support::RawTpLink link;
  if (!link.Up()) return state.SkipWithError("no link");
  for (auto _ : state) {
    if (!link.Carry(kRunBytes)) {
      state.SkipWithError("the bytes did not arrive");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRunBytes));
}

BENCHMARK(BM_FileBlocks_Ours)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileBlocks_Peer)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  CThreadManager::Instance();  // this thread becomes the engine main thread
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
