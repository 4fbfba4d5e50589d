// The meeting server with fifty engines, one per process (meeting_client), on TP over TCP on
// loopback, the server pumped on this process's main thread:
// - the join of 50 clients: the time from starting them until every client's roster holds 50,
//   beside the time the same 50 processes take to start without a meeting;
// - relay: one client sends room data to the room's channel, which the server passes to the 49
//   others; the figure is messages delivered per second (to all 49 together), beside the raw TP
//   link carrying messages of the same size one to one (the peer's figure).
// And on each transport, TP over TCP and TP over reliable UDP: the same relay among 20 members
// held in this process (engine conference connections, ConferenceMember) with the server, all
// on the main thread, beside 19 raw TP links of that transport carrying as many messages.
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
#include "tools/meeting_client/conference_member.h"
#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using corvane_test::ClientProcess;
using corvane_test::ConferenceMember;

constexpr int kClients = 50;
constexpr int kLocalClients = 20;  // members held in this process
constexpr int kMessages = 200;     // sent by the one client per run

// Runs the engine until pred holds; false after the given time.
template <class P>
bool PumpEngine(P pred, int seconds = 60) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  while (!pred()) {
    if (Clock::now() > end) return false;
    HeartBeat();
  }
  return true;
}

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

// A meeting of members held in this process, all on one transport.
class LocalMeeting {
 public:
  LocalMeeting(int clients, unsigned int type) {
    host.m_meetingId = "1";
    host.Install(server);
    ok = server.Start("127.0.0.2") == 0;
    for (int i = 0; ok && i < clients; ++i) {
      members.push_back(std::make_unique<ConferenceMember>(type));
      members.back()->m_printLimit = 0;
      ok = members.back()->Join(server.Address(), "1", 1000 + i, i ? 8 : uint32{ROLE_HOST}) == 0;
    }
    ok = ok && PumpEngine([&] {
           for (auto& m : members)
             if (std::count(m->Members().begin(), m->Members().end(), ',') != clients - 1) return false;
           return true;
         });
  }
  ~LocalMeeting() {
    for (auto& m : members) m->Close();
    for (int i = 0; i < 200; ++i) HeartBeat();
    server.DropAll();
    server.Stop();
    for (int i = 0; i < 50; ++i) HeartBeat();
  }
  // The first member sends n messages to the room's channel; a full link refuses, and the
  // engine runs until it takes the message.
  bool Send(int n, const std::string& text) {
    for (int i = 0; i < n; ++i) {
      const auto end = Clock::now() + std::chrono::seconds(10);
      while (members[0]->SendRoom(host.m_channelAll, 4, text) != 0) {
        if (Clock::now() > end) return false;
        HeartBeat();
      }
    }
    return true;
  }
  bool AllReceived(uint64_t n) {
    return PumpEngine([&] {
      for (size_t i = 1; i < members.size(); ++i)
        if (members[i]->roomData < n) return false;
      return true;
    });
  }

  corvane_test::CTestConferenceServer server;
  corvane_test::MeetingHost host;
  std::vector<std::unique_ptr<ConferenceMember>> members;
  bool ok = false;
};

void BM_RelayLocal_Ours(benchmark::State& state, unsigned int type) {
  const auto size = static_cast<size_t>(state.range(0));
  LocalMeeting meeting(kLocalClients, type);
  if (!meeting.ok) return state.SkipWithError("the members did not all join");
  const std::string text(size, 'b');
  uint64_t sent = 0;
  for (auto _ : state) {
    sent += kMessages;
    if (!meeting.Send(kMessages, text) || !meeting.AllReceived(sent)) {
      state.SkipWithError("the messages did not all arrive");
      break;
    }
  }
  const int64_t deliveries = static_cast<int64_t>(state.iterations()) * kMessages * (kLocalClients - 1);
  state.SetItemsProcessed(deliveries);
  state.SetBytesProcessed(deliveries * static_cast<int64_t>(size));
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
      // On reliable UDP the reliable stream, as the conference sends; plain data there is one
      // unreliable datagram.
      const int rv = m_udp ? m_transport->SendDataByUDP(pkg, DF_RELIABLE, -1, 0) : m_transport->SendData(pkg);
      if (rv != 0) return;  // again after OnSend
      ++m_sent;
    }
  }
  void Drop() {
    if (m_transport) m_transport->Disconnect(0);
    m_transport = nullptr;
  }
  CSmartPointer<ITransport> m_transport;
  bool m_udp = false;
  bool m_connected = false;
  uint64_t m_received = 0;

 private:
  std::string m_bytes;
  uint64_t m_limit = 0;
  uint64_t m_sent = 0;
};

// Raw TP links of the transport type, each carrying run messages of the benchmark's size one to
// one, all at once.
void RawRelay(benchmark::State& state, unsigned int type, uint64_t run, int links = 1) {
  const auto size = static_cast<size_t>(state.range(0));
  struct Pair {
    RawEnd server, client;
    IAcceptor* acceptor = nullptr;
    IConnector* connector = nullptr;
  };
  std::vector<std::unique_ptr<Pair>> pairs;
  uint16 port = 47100;
  for (int i = 0; i < links; ++i) {
    auto& p = *pairs.emplace_back(std::make_unique<Pair>());
    p.client.m_udp = type == ConferenceMember::kRudp;
    CNetAddress address;
    address.SetIpAddrByString("127.0.0.2");
    int rv = CTPMgr::Instance()->Listen(type, p.acceptor, TS_USER_THREAD, LB_CURRENT_THREAD);
    for (; rv == 0 && port < 47300; ++port) {
      address.SetPort(port);
      if (p.acceptor->StartListen(&p.server, address) == 0) break;
    }
    ++port;
    CTPMgr::Instance()->Connect(type, p.connector, TS_USER_THREAD);
    p.connector->AsyncConnect(&p.client, address, nullptr, "bench", nullptr);
  }
  auto all = [&](auto pred) {
    for (auto& p : pairs)
      if (!pred(*p)) return false;
    return true;
  };
  if (!PumpEngine([&] {
        return all([](Pair& p) { return p.server.m_connected && p.client.m_connected && p.client.m_transport; });
      })) {
    state.SkipWithError("no link");
  } else {
    for (auto _ : state) {
      const uint64_t target = pairs[0]->server.m_received + run;
      for (auto& p : pairs) p->client.Start(run, size);
      if (!PumpEngine([&] { return all([&](Pair& p) { return p.server.m_received >= target; }); })) {
        state.SkipWithError("the messages did not arrive");
        break;
      }
    }
    const auto items = static_cast<int64_t>(state.iterations() * run * static_cast<uint64_t>(links));
    state.SetItemsProcessed(items);
    state.SetBytesProcessed(items * static_cast<int64_t>(size));
  }
  for (auto& p : pairs) {
    p->client.Drop();
    p->server.Drop();
    p->connector->ReleaseReference();
    p->acceptor->StopListen(0);
    p->acceptor->ReleaseReference();
  }
  for (int i = 0; i < 20; ++i) HeartBeat();
}

// As many deliveries as ours.
void BM_Relay_Peer(benchmark::State& state) { RawRelay(state, ConferenceMember::kTcp, kMessages * (kClients - 1)); }
// As many links as the server relays to, each carrying what one member receives. (One link with
// all of it would, on reliable UDP, lose datagrams past the socket's buffer, which come again
// only at the resend timer's pace.)
void BM_RelayLocal_Peer(benchmark::State& state, unsigned int type) {
  RawRelay(state, type, kMessages, kLocalClients - 1);
}

BENCHMARK(BM_Join50_Ours)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Join50_Peer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relay_Ours)->Arg(256)->Arg(16384)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relay_Peer)->Arg(256)->Arg(16384)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RelayLocal_Ours, tcp, ConferenceMember::kTcp)
    ->Arg(256)->Arg(16384)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RelayLocal_Peer, tcp, ConferenceMember::kTcp)
    ->Arg(256)->Arg(16384)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RelayLocal_Ours, rudp, ConferenceMember::kRudp)
    ->Arg(256)->Arg(16384)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RelayLocal_Peer, rudp, ConferenceMember::kRudp)
    ->Arg(256)->Arg(16384)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  CThreadManager::Instance();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
