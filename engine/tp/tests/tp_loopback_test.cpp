// TP over TCP end to end on loopback, through the connection factory: a server on one network
// thread, a client on another, real TCP transports and thread proxies between them. Long timers
// are driven by the fake clock; a peer is made silent by blocking its thread.
#include <arpa/inet.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/net/net_address.h"
#include "engine/net/transport.h"
#include "engine/net/transport_options.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/tp/tp_base.h"
#include "engine/tp/tp_mgr.h"
#include "engine/tp/tp_options.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/spin_until.h"

namespace corvane_test {
namespace {

// Message i of a test stream: its size cycles through the table, its bytes follow from i.
const unsigned kSizes[] = {1, 7, 64, 255, 256, 1000, 1460, 4096, 16384, 65536, 262144, 1048576};
unsigned SizeOf(unsigned i) {
  return kSizes[(i * 7) % (sizeof(kSizes) / sizeof(kSizes[0]))];
}
char ByteOf(unsigned i, unsigned j) {
  return static_cast<char>(i * 131 + j * 7 + (j >> 8));
}

CDataPackage* MakeMessage(unsigned i) {
  const unsigned size = SizeOf(i);
  CDataPackage* p = new CDataPackage(size, nullptr, CDataPackage::DUPLICATED);
  std::string bytes(size, '\0');
  for (unsigned j = 0; j < size; ++j) bytes[j] = ByteOf(i, j);
  p->Write(bytes.data(), size);
  return p;
}

// A user of one end of the link, living on that end's thread: it keeps the transport, checks
// every received block against the stream, and sends its own stream when asked.
class User : public ITransportSink, public IAcceptorConnectorSink {
 public:
  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) override {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_results.push_back(result);
    if (transport) {
      m_transport = transport;
      m_all.push_back(transport);
      transport->OpenWithSink(this);
    }
  }
  void OnReceive(CDataPackage& data, ITransport*) override {
    const std::string block = data.FlattenPackage();
    bool ok = block.size() == SizeOf(m_received);
    for (unsigned j = 0; ok && j < block.size(); ++j) ok = block[j] == ByteOf(m_received, j);
    if (!ok) m_corrupt = true;
    if (m_onReceive) m_onReceive(block);
    ++m_received;
    m_receivedBytes += block.size();
  }
  void OnSend(ITransport*) override {
    ++m_sends;
    SendMore();
  }
  void OnDisconnect(int reason, ITransport*) override {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_disconnects.push_back(reason);
  }

  // Sends the stream up to limit bytes, as far as the link takes it now.
  void SendMore() {
    while (m_sentBytes < m_sendLimit && m_transport) {
      if (!m_pending) m_pending = MakeMessage(m_sent);
      const unsigned size = m_pending->GetPackageLength();
      int rv = m_transport->SendData(*m_pending);
      if (rv == RV_ERROR_WOULD_BLOCK) {
        ++m_wouldBlock;
        return;
      }
      if (rv != 0) {
        m_sendError = rv;
        return;
      }
      m_pending->DestroyPackage();
      m_pending = nullptr;
      ++m_sent;
      m_sentBytes += size;
    }
  }
  // On the user's thread.
  void Drop() {
    if (m_pending) m_pending->DestroyPackage();
    m_pending = nullptr;
    m_transport = nullptr;
    m_all.clear();
  }
  std::vector<int> Results() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_results;
  }
  std::vector<int> Disconnects() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_disconnects;
  }

  CSmartPointer<ITransport> m_transport;  // the last one connected
  std::vector<CSmartPointer<ITransport>> m_all;
  std::atomic<unsigned> m_received{0};
  std::atomic<uint64_t> m_receivedBytes{0};
  std::atomic<bool> m_corrupt{false};
  std::function<void(const std::string&)> m_onReceive;
  uint64_t m_sendLimit = 0;
  std::atomic<uint64_t> m_sentBytes{0};
  unsigned m_sent = 0;
  int m_wouldBlock = 0;
  int m_sendError = 0;
  std::atomic<int> m_sends{0};

 private:
  CDataPackage* m_pending = nullptr;
  std::mutex m_mutex;
  std::vector<int> m_results;
  std::vector<int> m_disconnects;
};

// Waits in real time (spinUntil) until pred holds.
template <class P>
bool WaitFor(P pred) {
  return spinUntil(kSpinDeadline, pred);
}

// The same for a user on the main thread, which runs its messages through the heartbeat.
template <class P>
bool PumpUntilTrue(P pred) {
  return PumpMainUntil(pred);
}

CNetAddress ResolvedLoopback(uint16_t port) {
  CNetAddress address(nullptr, port);
  address.SetIpAddr(htonl(INADDR_LOOPBACK));
  return address;
}

unsigned FirstOfSize(unsigned size) {
  unsigned i = 0;
  while (SizeOf(i) != size) ++i;
  return i;
}

// Reads a link's protected state without an accessor of its own in the engine.
struct PeekTP : CTPBase {
  static constexpr DWORD CTPBase::*kLastPeerRecv = &PeekTP::m_dwLastPeerRecv;
};

class TPLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::SetNetThreadNum(2);
    std::vector<CThreadWrapper*> threads;
    CThreadManager::Instance()->GetNetworkThreadList(threads);
    ASSERT_EQ(2u, threads.size());
    m_serverThread = CThreadManager::Instance()->GetDefaultNetworkThread();
    m_clientThread = threads[0] == m_serverThread ? threads[1] : threads[0];
    m_port = FreeLoopbackPort(SOCK_STREAM);
  }

  void TearDown() override {
    RunOn(m_clientThread, [this] {
      if (m_connector) m_connector->ReleaseReference();
      m_client.Drop();
    });
    RunOn(m_serverThread, [this] {
      if (m_acceptor) {
        m_acceptor->StopListen(0);
        m_acceptor->ReleaseReference();
      }
      m_server.Drop();
    });
    // Deletions started from inside a timer pass run at a later one: the clock has to move.
    for (int i = 0; i < 4; ++i) {
      m_clock.AdvanceMs(1);
      Turn();
    }
  }

  void Listen() {
    RunOn(m_serverThread, [this] {
      ASSERT_EQ(0, CTPMgr::Instance()->Listen(0x10001, m_acceptor, TS_USER_THREAD, LB_CURRENT_THREAD));
      ASSERT_EQ(0, m_acceptor->StartListen(&m_server, ResolvedLoopback(m_port)));
    });
  }

  // Starts a connect from the client thread; timeoutSeconds 0 means none.
  void StartConnect(User& user, const std::string& group, uint16_t port, long timeoutSeconds = 0,
                    unsigned type = 0x10001) {
    RunOn(m_clientThread, [&] {
      if (m_connector) m_connector->ReleaseReference();
      m_connector = nullptr;
      ASSERT_EQ(0, CTPMgr::Instance()->Connect(type, m_connector, TS_USER_THREAD));
      CTimeValueWrapper timeout(timeoutSeconds, 0);
      m_connector->AsyncConnect(&user, ResolvedLoopback(port), timeoutSeconds ? &timeout : nullptr, group,
                                nullptr);
    });
  }

  void Open(const std::string& group = "room-1") {
    Listen();
    StartConnect(m_client, group, m_port);
    ASSERT_TRUE(WaitFor([this] { return !m_client.Results().empty() && !m_server.Results().empty(); }));
    ASSERT_EQ(std::vector<int>{0}, m_client.Results());
    ASSERT_EQ(std::vector<int>{0}, m_server.Results());
  }

  // One full turn of both threads (due timers fired, posted work run).
  void Turn() {
    Drain(m_serverThread);
    Drain(m_clientThread);
  }
  static void Drain(CThreadWrapper* thread) {
    RunOn(thread, [] {});
    RunOn(thread, [] {});
  }
  // Moves the fake clock in steps, letting the given threads see each step.
  void Advance(int64_t ms, int steps, std::vector<CThreadWrapper*> threads) {
    for (int i = 0; i < steps; ++i) {
      m_clock.AdvanceMs(ms);
      for (CThreadWrapper* t : threads) Drain(t);
    }
  }

  // Keeps a thread busy (its peer hears nothing from it) until the returned guard goes.
  struct Blocked {
    explicit Blocked(CThreadWrapper* thread) : m_msg(new BlockingMsg) {
      PostTo(thread, [this] {
        m_msg->OnMsgHandled();
        m_done = true;
      });
      m_msg->WaitStarted();
    }
    ~Blocked() {
      m_msg->Release();
      WaitFor([this] { return m_done.load(); });
    }
    std::unique_ptr<BlockingMsg> m_msg;
    std::atomic<bool> m_done{false};
  };

  void SendFromClient(uint64_t bytes) {
    RunOn(m_clientThread, [&] {
      m_client.m_sendLimit += bytes;
      m_client.SendMore();
    });
  }
  // One block of the stream of the given size, sent on the thread the client now belongs to.
  void SendOneBlock(unsigned size, CThreadWrapper* on) {
    const unsigned index = FirstOfSize(size);
    m_server.m_received = index;
    RunOn(on, [&] {
      m_client.m_sent = index;
      m_client.m_sendLimit = size;
      m_client.SendMore();
    });
  }
  // The byte total the client last heard from its peer (in the answer to a loss probe).
  DWORD ClientHeardPeerTotal() {
    DWORD total = 0;
    RunOn(m_clientThread, [&] {
      if (auto* tp = dynamic_cast<CTPBase*>(m_client.m_transport.Get())) total = tp->*PeekTP::kLastPeerRecv;
    });
    return total;
  }
  template <class T>
  T ClientOption(unsigned id, CThreadWrapper* on = nullptr) {
    T value{};
    RunOn(on ? on : m_clientThread, [&] { m_client.m_transport->GetOption(id, &value); });
    return value;
  }

  FakeClock m_clock;
  CThreadWrapper* m_serverThread = nullptr;
  CThreadWrapper* m_clientThread = nullptr;
  uint16_t m_port = 0;
  IAcceptor* m_acceptor = nullptr;
  IConnector* m_connector = nullptr;
  User m_server;
  User m_client;
};

TEST_F(TPLoopbackTest, HandshakeGivesTheGroupTextToTheServer) {
  Open("room-1");
  std::string group;
  RunOn(m_serverThread, [&] { m_server.m_transport->GetOption(TP_OPT_MULTICAST_ID, &group); });
  EXPECT_EQ("room-1", group);
  EXPECT_EQ(0x10001u, ClientOption<DWORD>(TP_OPT_TRANSPORT_TYPE));
  OS_THREAD_ID bound{};
  RunOn(m_clientThread, [&] { CTPMgr::Instance()->GetBindThreadId(*m_client.m_transport, bound); });
  EXPECT_TRUE(IsThreadEqual(m_clientThread->GetId(), bound));
}

TEST_F(TPLoopbackTest, SixtyFourMiBArriveIntactAndInOrderThroughWouldBlock) {
  Open();
  int small = 4096;
  RunOn(m_clientThread, [&] { m_client.m_transport->SetOption(TP_OPT_TRANSPORT_SND_BUF_LEN, &small); });
  const uint64_t total = 64ull << 20;
  SendFromClient(total);
  ASSERT_TRUE(WaitFor(
      [&] { return m_client.m_sentBytes >= total && m_server.m_receivedBytes >= m_client.m_sentBytes; }));
  EXPECT_FALSE(m_server.m_corrupt);
  // The sender's counts belong to its thread.
  RunOn(m_clientThread, [&] {
    EXPECT_EQ(m_client.m_sent, m_server.m_received);
    EXPECT_GT(m_client.m_wouldBlock, 0);
    EXPECT_EQ(0, m_client.m_sendError);
  });
  EXPECT_TRUE(m_client.Disconnects().empty());
  EXPECT_TRUE(m_server.Disconnects().empty());
}

TEST_F(TPLoopbackTest, KeepAlivesHoldAnIdleLinkOpen) {
  Open();
  Advance(10000, 40, {m_serverThread, m_clientThread});  // 400 s of silence from the users
  EXPECT_TRUE(m_client.Disconnects().empty());
  EXPECT_TRUE(m_server.Disconnects().empty());
  SendFromClient(1000);
  EXPECT_TRUE(WaitFor([&] { return m_server.m_receivedBytes > 0; }));
}

TEST_F(TPLoopbackTest, RoundTripProbeMeasuresTheDelay) {
  Open();
  uint8 on = 1;
  RunOn(m_clientThread, [&] { m_client.m_transport->SetOption(TP_OPT_RTT2_ENABLE, &on); });
  // Bytes went out since the last loss probe: the next expiry asks for the peer's totals.
  SendFromClient(100);
  Advance(10000, 1, {m_clientThread, m_serverThread});
  // The answer crosses the loopback: the client has it once it knows what its peer received.
  EXPECT_TRUE(WaitFor([&] { return ClientHeardPeerTotal() != 0; }));
  Turn();
  EXPECT_EQ(0u, ClientOption<DWORD>(TP_OPT_LOSS_RATE));
  // Idle now: the next expiry sends a round-trip request, answered 200 ms later.
  {
    Blocked server(m_serverThread);
    Advance(10000, 1, {m_clientThread});
    m_clock.AdvanceMs(200);
  }
  Turn();
  EXPECT_TRUE(WaitFor([&] { return ClientOption<DWORD>(TP_OPT_RTT) == 200; }));
}

TEST_F(TPLoopbackTest, SilenceOf120SecondsEndsTheLink) {
  Open();
  {
    Blocked server(m_serverThread);
    LogCapture log;
    Advance(10000, 11, {m_clientThread});
    EXPECT_TRUE(m_client.Disconnects().empty());
    Advance(10000, 1, {m_clientThread});
    EXPECT_EQ(std::vector<int>{20004}, m_client.Disconnects());
    EXPECT_EQ(1u, log.Count("dwCurrent - m_dwLastRecvTime = "));
  }
  // The server hears of it once, however it learns.
  EXPECT_TRUE(WaitFor([&] { return !m_server.Disconnects().empty(); }));
  Turn();
  EXPECT_EQ(1u, m_server.Disconnects().size());
}

TEST_F(TPLoopbackTest, ByteBudgetPacesTheSender) {
  Open();
  DWORD budget = 50000;
  RunOn(m_clientThread, [&] { m_client.m_transport->SetOption(TP_OPT_BANDWIDTH, &budget); });
  // One block of 262144 bytes, 262149 on the wire: the budget at once and at four refills, the
  // last 12149 bytes at the fifth.
  SendOneBlock(262144, m_clientThread);
  for (int second = 1; second <= 4; ++second) {
    Advance(1000, 1, {m_clientThread});
    Drain(m_serverThread);
    EXPECT_EQ(0u, m_server.m_receivedBytes) << second;
  }
  Advance(1000, 1, {m_clientThread});
  EXPECT_TRUE(WaitFor([&] { return m_server.m_receivedBytes == 262144; }));
  EXPECT_FALSE(m_server.m_corrupt);
}

TEST_F(TPLoopbackTest, MovedToAnotherNetworkThread) {
  Open();
  DWORD budget = 50000;
  RunOn(m_clientThread, [&] {
    m_client.m_transport->SetOption(TP_OPT_BANDWIDTH, &budget);
    EXPECT_EQ(0, CTPMgr::Instance()->Rebind(*m_client.m_transport, m_serverThread->GetId(), nullptr));
  });
  Turn();
  OS_THREAD_ID bound{};
  RunOn(m_serverThread, [&] { CTPMgr::Instance()->GetBindThreadId(*m_client.m_transport, bound); });
  EXPECT_TRUE(IsThreadEqual(m_serverThread->GetId(), bound));

  // From now on the old thread plays no part: keep-alives, budget refills and data all run on the
  // new one.
  Blocked old(m_clientThread);
  SendOneBlock(262144, m_serverThread);
  Advance(1000, 6, {m_serverThread});
  EXPECT_TRUE(WaitFor([&] { return m_server.m_receivedBytes == 262144; }));
  Advance(10000, 15, {m_serverThread});
  EXPECT_TRUE(m_client.Disconnects().empty());
  EXPECT_TRUE(m_server.Disconnects().empty());
  EXPECT_FALSE(m_server.m_corrupt);
  // The link belongs to the new thread: it is let go there.
  RunOn(m_serverThread, [&] { m_client.Drop(); });
}

// 0x10021: TP over the proxy, then direct TCP, tried in turn. Without a configured proxy the first
// attempt fails and the direct one carries the handshake.
TEST_F(TPLoopbackTest, ProxyThenDirectReachesTheServer) {
  Listen();
  StartConnect(m_client, "room-9", m_port, 30, 0x10021);
  ASSERT_TRUE(WaitFor([this] { return !m_client.Results().empty() && !m_server.Results().empty(); }));
  EXPECT_EQ(std::vector<int>{0}, m_client.Results());
  std::string group;
  RunOn(m_serverThread, [&] { m_server.m_transport->GetOption(TP_OPT_MULTICAST_ID, &group); });
  EXPECT_EQ("room-9", group);
  EXPECT_EQ(0x10001u, ClientOption<DWORD>(TP_OPT_TRANSPORT_TYPE));
  SendFromClient(1 << 20);
  EXPECT_TRUE(WaitFor([&] { return m_server.m_receivedBytes >= m_client.m_sentBytes; }));
  EXPECT_FALSE(m_server.m_corrupt);
}

// Every accepted connection gets a TP server of its own.
TEST_F(TPLoopbackTest, EachAcceptedConnectionHasItsOwnServer) {
  Listen();
  User second;
  IConnector* connector = nullptr;
  StartConnect(m_client, "a", m_port);
  RunOn(m_clientThread, [&] {
    ASSERT_EQ(0, CTPMgr::Instance()->Connect(0x10001, connector, TS_USER_THREAD));
    connector->AsyncConnect(&second, ResolvedLoopback(m_port), nullptr, "b", nullptr);
  });
  ASSERT_TRUE(WaitFor([&] { return m_client.Results().size() == 1 && second.Results().size() == 1; }));
  ASSERT_TRUE(WaitFor([&] { return m_server.Results().size() == 2; }));
  EXPECT_EQ((std::vector<int>{0, 0}), m_server.Results());
  RunOn(m_clientThread, [&] {
    second.Drop();
    connector->ReleaseReference();
  });
}

// A peer that accepts TCP and never answers the request: the connect's time limit ends it.
TEST_F(TPLoopbackTest, SilentServerEndsByTheConnectTimeLimit) {
  REQUIRE_PEER("python3");
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kTcpHoldScript, {"0"}));
  StartConnect(m_client, "g", peer.Port(), 5);
  ASSERT_EQ("accepted", peer.ReadLine());
  Advance(1000, 4, {m_clientThread});
  EXPECT_TRUE(m_client.Results().empty());
  Advance(1000, 1, {m_clientThread});
  EXPECT_TRUE(WaitFor([&] { return !m_client.Results().empty(); }));
  EXPECT_EQ(std::vector<int>{20005}, m_client.Results());
}

// Peers that end the TCP link, or ask to disconnect, before answering the request.
TEST_F(TPLoopbackTest, PeerLeavingDuringTheHandshakeGives20004) {
  REQUIRE_PEER("python3");
  const char* const scripts[] = {
      R"(
import socket
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1)
print(s.getsockname()[1], flush=True)
c, _ = s.accept(); c.recv(64); c.close()
while True: EVENT.wait(); EVENT.clear()
)",
      R"(
import socket
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1)
print(s.getsockname()[1], flush=True)
c, _ = s.accept(); c.recv(64); c.sendall(b'\x02\x24\x4e\x00\x00')
while True: EVENT.wait(); EVENT.clear()
)",
  };
  for (const char* script : scripts) {
    LoopbackPeer peer;
    ASSERT_TRUE(peer.StartPython(script));
    User user;
    StartConnect(user, "g", peer.Port());
    EXPECT_TRUE(WaitFor([&] { return !user.Results().empty(); }));
    EXPECT_EQ(std::vector<int>{20004}, user.Results());
    RunOn(m_clientThread, [&] { user.Drop(); });
  }
}

// The conference layer's way: a user on the main thread, behind thread-proxy transports. Neither
// the group text nor the data ever reach the log.
TEST_F(TPLoopbackTest, MainThreadUserAndNothingSecretInTheLog) {
  LogCapture log;
  Listen();
  const std::string secret = "pw=Secr3tPass";
  IConnector* connector = nullptr;
  User user;
  ASSERT_EQ(0, CTPMgr::Instance()->Connect(0x10001, connector, TS_USER_THREAD));
  connector->AsyncConnect(&user, ResolvedLoopback(m_port), nullptr, secret, nullptr);
  ASSERT_TRUE(PumpUntilTrue([&] { return !user.Results().empty(); }));
  ASSERT_EQ(std::vector<int>{0}, user.Results());
  std::string group;
  RunOn(m_serverThread, [&] { m_server.m_transport->GetOption(TP_OPT_MULTICAST_ID, &group); });
  EXPECT_EQ(secret, group);

  m_server.m_onReceive = [](const std::string&) {};
  user.m_sendLimit = 3 << 20;
  user.SendMore();
  ASSERT_TRUE(PumpUntilTrue(
      [&] { return m_server.m_receivedBytes >= user.m_sentBytes && user.m_sentBytes >= (3u << 20); }));
  EXPECT_FALSE(m_server.m_corrupt);
  // Data carrying the secret, both ways, then the end of the link.
  CDataPackage* block = new CDataPackage(64, nullptr, CDataPackage::DUPLICATED);
  block->Write(secret.data(), static_cast<unsigned>(secret.size()));
  EXPECT_EQ(0, user.m_transport->SendData(*block));
  block->DestroyPackage();
  user.m_transport->Disconnect(0);
  EXPECT_TRUE(WaitFor([&] { return !m_server.Disconnects().empty(); }));
  user.Drop();
  connector->ReleaseReference();
  for (int round = 0; round < 3; ++round) {
    HeartBeat();
    Turn();
  }
  EXPECT_EQ(std::string::npos, log.Text().find("Secr3t"));
  EXPECT_NE(0u, log.Lines().size());
}

}  // namespace
}  // namespace corvane_test
