// The meeting server with fifty engines, one per process (meeting_client), on TP over TCP on
// loopback, the server pumped on this process's main thread:
// - the join of 50 clients: the time from starting them until every client's roster holds 50,
//   beside the time the same 50 processes take to start without a meeting;
// - relay: one client sends room data to the room's channel, which the server passes to the 49
//   others; the figure is messages delivered per second (to all 49 together), beside the raw TP
//   link carrying messages of the same size one to one (the peer's figure).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/connector.h"
#include "engine/net/net_address.h"
#include "engine/net/transport.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "engine/tp/tp_mgr.h"
#include "tools/meeting_client/client_process.h"
#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using corvane_test::ClientProcess;

constexpr int kClients = 50;
constexpr int kMessages = 200;  // sent by the one client per run

class Meeting {
 public:
  explicit Meeting(int clients) {
    host.Install(server);
    ok = server.Start("127.0.0.2") == 0;
    for (int i = 0; ok && i < clients; ++i) {
      members.push_back(std::make_unique<ClientProcess>());
      ok = members.back()->Start(MEETING_CLIENT_PATH);
      members.back()->Send("quiet");
      members.back()->Send("join " + server.Address() + " 1 " + std::to_string(1000 + i) + " u " +
                           (i ? "8" : "1"));
    }
  }
  ~Meeting() {
    members.clear();
    server.DropAll();
    server.Stop();
    for (int i = 0; i < 50; ++i) HeartBeat();
  }
  template <class P>
  bool Pump(P pred, int seconds = 120) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (!pred()) {
      if (Clock::now() > end) return false;
      for (auto& m : members) m->Read();
      HeartBeat();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
  }
  bool AllJoined() {
    return Pump([&] {
      for (auto& m : members) {
        const std::string last = m->Last("members ");
        if (static_cast<int>(std::count(last.begin(), last.end(), ',')) != kClients - 1) return false;
      }
      return true;
    });
  }
  // Room data every client but the first has received, from its "count" answer.
  // False when they have not within a minute (data lost on the way).
  bool AllReceived(uint64_t n) {
    const auto end = Clock::now() + std::chrono::seconds(60);
    for (size_t i = 1; i < members.size(); ++i) {
      bool done = false;
      while (!done) {
        if (Clock::now() > end) return false;
        members[i]->lines.clear();
        members[i]->Send("count");
        if (!Pump([&] { return !members[i]->Last("count ").empty(); })) return false;
        done = std::stoull(members[i]->Last("count ").substr(6)) >= n;
      }
    }
    return true;
  }

  corvane_test::CTestConferenceServer server;
  corvane_test::MeetingHost host;
  std::vector<std::unique_ptr<ClientProcess>> members;
  bool ok = false;
};

// Manual time: the clients' ending is not part of the join.
void BM_Join50_Ours(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    Meeting meeting(kClients);
    if (!meeting.ok || !meeting.AllJoined()) {
      state.SkipWithError("the 50 did not all join");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

// The floor under the join: the same 50 processes started until each has said it is ready,
// with no meeting.
void BM_Join50_Peer(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    std::vector<std::unique_ptr<ClientProcess>> started;
    for (int i = 0; i < kClients; ++i) {
      started.push_back(std::make_unique<ClientProcess>());
      started.back()->Start(MEETING_CLIENT_PATH);
    }
    const auto end = start + std::chrono::seconds(60);
    bool all = false;
    while (!all && Clock::now() < end) {
      all = true;
      for (auto& c : started) {
        c->Read();
        all = all && c->Has("ready");
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (!all) {
      state.SkipWithError("the 50 did not start");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

void BM_Relay_Ours(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  Meeting meeting(kClients);
  if (!meeting.ok || !meeting.AllJoined()) return state.SkipWithError("the 50 did not all join");
  uint64_t sent = 0;
  for (auto _ : state) {
    meeting.members[0]->lines.clear();
    meeting.members[0]->Send("burst " + std::to_string(kMessages) + " " + std::to_string(meeting.host.m_channelAll) +
                             " " + std::to_string(size));
    sent += kMessages;
    if (!meeting.Pump([&] { return !meeting.members[0]->Last("ok burst").empty(); }, 60) ||
        !meeting.members[0]->Has("ok burst 0") || !meeting.AllReceived(sent)) {
      state.SkipWithError("the messages did not all arrive");
      break;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMessages * (kClients - 1));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMessages * (kClients - 1) *
                          static_cast<int64_t>(size));
}

// One end of the raw link: counts what arrives, or sends messages of a size up to a limit.
class RawEnd : public IAcceptorConnectorSink, public ITransportSink {
 public:
  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) override {
    if (result == 0) {
      m_transport = transport;
      transport->OpenWithSink(this);
    }
    m_connected = true;
  }
  void OnReceive(CDataPackage&, ITransport*) override { ++m_received; }
  void OnSend(ITransport*) override { SendMore(); }
  void OnDisconnect(int, ITransport*) override {}
  void Start(uint64_t count, size_t size) {
    m_bytes.assign(size, 'm');
    m_limit += count;
    SendMore();
  }
  void SendMore() {
    while (m_sent < m_limit && m_transport) {
      CDataPackage pkg(static_cast<unsigned>(m_bytes.size()), m_bytes.data(), CDataPackage::DONT_DELETE,
                       static_cast<unsigned>(m_bytes.size()));
      if (m_transport->SendData(pkg) != 0) return;  // again after OnSend
      ++m_sent;
    }
  }
  void Drop() {
    if (m_transport) m_transport->Disconnect(0);
    m_transport = nullptr;
  }
  CSmartPointer<ITransport> m_transport;
  bool m_connected = false;
  uint64_t m_received = 0;

 private:
  std::string m_bytes;
  uint64_t m_limit = 0;
  uint64_t m_sent = 0;
};

void BM_Relay_Peer(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  constexpr uint64_t kRun = kMessages * (kClients - 1);  // as many deliveries as ours
  RawEnd server, client;
  IAcceptor* acceptor = nullptr;
  IConnector* connector = nullptr;
  CNetAddress address;
  address.SetIpAddrByString("127.0.0.2");
  int rv = CTPMgr::Instance()->Listen(0x10001, acceptor, TS_USER_THREAD, LB_CURRENT_THREAD);
  for (uint16 port = 47100; rv == 0 && port < 47200; ++port) {
    address.SetPort(port);
    if (acceptor->StartListen(&server, address) == 0) break;
  }
  CTPMgr::Instance()->Connect(0x10001, connector, TS_USER_THREAD);
  connector->AsyncConnect(&client, address, nullptr, "bench", nullptr);
  auto pump = [](auto pred) {
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (!pred()) {
      if (Clock::now() > end) return false;
      HeartBeat();
    }
    return true;
  };
  if (!pump([&] { return server.m_connected && client.m_connected && client.m_transport; })) {
    state.SkipWithError("no link");
  } else {
    for (auto _ : state) {
      const uint64_t target = server.m_received + kRun;
      client.Start(kRun, size);
      if (!pump([&] { return server.m_received >= target; })) {
        state.SkipWithError("the messages did not arrive");
        break;
      }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRun));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRun * size));
  }
  client.Drop();
  server.Drop();
  connector->ReleaseReference();
  acceptor->StopListen(0);
  acceptor->ReleaseReference();
  for (int i = 0; i < 20; ++i) HeartBeat();
}

BENCHMARK(BM_Join50_Ours)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Join50_Peer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relay_Ours)->Arg(256)->Arg(16384)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relay_Peer)->Arg(256)->Arg(16384)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  CThreadManager::Instance();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
