// The file-block cache storing 8 MiB as 32 blocks of 256 KiB (16 KiB pieces, one block in
// flight until its confirm) on the scripted conference peer's file-block store, beside the raw
// TP link sending the same bytes as 16 KiB messages, both over TP on TCP on loopback with both
// ends pumped on the engine main thread. The cache's own pacing (three pieces per 200 ms tick,
// the 30 s hold after a refused send) and the command link's pace are set wide, so the figure is
// what the cache and the conference add to the link (the peer's figure is the raw link).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <string>

#include "engine/conference/arm_conf.h"
#include "engine/conference/tests/gcc_sink_recorder.h"
#include "engine/net/connector.h"
#include "engine/net/net_address.h"
#include "engine/net/transport.h"
#include "engine/pdu/session_cache_pdu.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "engine/tp/tp_mgr.h"
#include "tests/support/loopback_peer.h"
#include "tools/test_conference_server/file_block_store.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32 kBlock = 256 * 1024;
constexpr uint32 kBlocks = 32;
constexpr uint64_t kRunBytes = static_cast<uint64_t>(kBlock) * kBlocks;
constexpr unsigned kPiece = 16384;
constexpr uint32 kUser = 0x400115;

// Pumps the main thread until pred holds or 60 s pass; false on the time-out.
template <class P>
bool Pump(P pred) {
  const auto end = Clock::now() + std::chrono::seconds(60);
  while (!pred()) {
    if (Clock::now() > end) return false;
    HeartBeat();
  }
  return true;
}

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
  if (!Pump([&] { return conf->GetStatus() == CONF_OPEN; })) {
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
    if (!Pump([&] { return relay.confirms >= target; })) {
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

// One end of the raw link: counts what arrives, or sends 16 KiB messages up to a limit.
class RawEnd : public IAcceptorConnectorSink, public ITransportSink {
 public:
  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) override {
    if (result == 0) {
      m_transport = transport;
      transport->OpenWithSink(this);
    }
    m_connected = true;
  }
  void OnReceive(CDataPackage& data, ITransport*) override { m_received += data.GetPackageLength(); }
  void OnSend(ITransport*) override { SendMore(); }
  void OnDisconnect(int, ITransport*) override {}
  void Start(uint64_t limit) {
    if (!m_message) {
      m_message = new CDataPackage(kPiece, nullptr, CDataPackage::DUPLICATED);
      const std::string bytes(kPiece, 'm');
      m_message->Write(bytes.data(), kPiece);
    }
    m_limit += limit;
    SendMore();
  }
  void SendMore() {
    while (m_sent < m_limit && m_transport) {
      if (!m_pending) m_pending = m_message->DuplicatePackage();
      if (m_transport->SendData(*m_pending) != 0) return;  // again after OnSend
      m_pending->DestroyPackage();
      m_pending = nullptr;
      m_sent += kPiece;
    }
  }
  void Drop() {
    if (m_pending) m_pending->DestroyPackage();
    if (m_message) m_message->DestroyPackage();
    m_pending = m_message = nullptr;
    if (m_transport) m_transport->Disconnect(0);
    m_transport = nullptr;
  }
  CSmartPointer<ITransport> m_transport;
  bool m_connected = false;
  uint64_t m_received = 0;

 private:
  CDataPackage* m_message = nullptr;
  CDataPackage* m_pending = nullptr;
  uint64_t m_limit = 0;
  uint64_t m_sent = 0;
};

void BM_FileBlocks_Peer(benchmark::State& state) {
  RawEnd server, client;
  IAcceptor* acceptor = nullptr;
  IConnector* connector = nullptr;
  CNetAddress address(nullptr, corvane_test::FreeLoopbackPort(SOCK_STREAM));
  address.SetIpAddr(htonl(INADDR_LOOPBACK));
  CTPMgr::Instance()->Listen(0x10001, acceptor, TS_USER_THREAD, LB_CURRENT_THREAD);
  acceptor->StartListen(&server, address);
  CTPMgr::Instance()->Connect(0x10001, connector, TS_USER_THREAD);
  connector->AsyncConnect(&client, address, nullptr, "bench", nullptr);
  if (!Pump([&] { return server.m_connected && client.m_connected && client.m_transport; })) {
    state.SkipWithError("no link");
  } else {
    for (auto _ : state) {
      const uint64_t target = server.m_received + kRunBytes;
      client.Start(kRunBytes);
      if (!Pump([&] { return server.m_received >= target; })) {
        state.SkipWithError("the bytes did not arrive");
        break;
      }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRunBytes));
  }
  client.Drop();
  server.Drop();
  connector->ReleaseReference();
  acceptor->StopListen(0);
  acceptor->ReleaseReference();
  for (int i = 0; i < 20; ++i) HeartBeat();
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
