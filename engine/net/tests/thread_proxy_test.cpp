#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/bind_thread_opt_param.h"
#include "engine/net/connector_wrapper.h"
#include "engine/net/net_result_codes.h"
#include "engine/net/tcp_transport.h"
#include "engine/net/tests/net_test_util.h"
#include "engine/net/thread_proxy_connector.h"
#include "engine/net/thread_proxy_transport.h"
#include "engine/net/transport_options.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_peer.h"

using namespace corvane_test;

namespace {

// A thread-proxy connector over a TCP connector wrapper, used from the calling thread.
class ProxiedConnect {
 public:
  ProxiedConnect() {
    CConnectorWrapper* wrapper = new CConnectorWrapper();
    wrapper->AddReference();
    wrapper->Initialize(CT_TCP);
    m_proxy = new CThreadProxyConnector(CT_TCP, TS_USER_THREAD, wrapper);
    m_proxy->AddReference();
    wrapper->ReleaseReference();
  }
  ~ProxiedConnect() {
    m_sink.Clear();
    m_proxy->CancelConnect();
    m_proxy->ReleaseReference();
    // Deletions wait for the next timer pass of the releasing thread, then the network thread's.
    if (CThreadManager::Instance()->GetCurrentThread() == CThreadManager::Instance()->GetMainThread()) {
      for (int i = 0; i < 3; ++i) {
        HeartBeat();
        Drain(NetworkThread());
      }
    }
  }
  void Start(uint16_t port, CTimeValueWrapper* timeout = nullptr) {
    m_proxy->AsyncConnect(&m_sink, Loopback(port), timeout, std::string(), nullptr);
  }
  // Starts and pumps the main thread until the result came.
  int Connect(uint16_t port) {
    Start(port);
    if (!PumpUntil([&] { return m_sink.Count() > 0; })) return -1;
    return m_sink.At(0).result;
  }
  ITransport* Transport() { return m_sink.Count() ? m_sink.At(0).transport : nullptr; }
  CThreadProxyConnector* m_proxy;
  RecordingConnectorSink m_sink;
};

int SendFromMain(ITransport* transport, const std::string& text) {
  CDataPackage package(static_cast<unsigned>(text.size()), text.data(), CDataPackage::DONT_DELETE,
                       static_cast<unsigned>(text.size()));
  int rv = transport->SendData(package);
  EXPECT_EQ(text.size(), package.GetPackageLength());  // the caller's package is never changed
  return rv;
}

TEST(ThreadProxy, MainThreadUserGetsAProxyTransportAndOrderedEvents) {
  REQUIRE_PEER("python3");
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kTcpEchoScript));
  CThreadManager::Instance();
  LogCapture log;
  ProxiedConnect connect;
  ASSERT_EQ(0, connect.Connect(peer.Port()));
  Indication indication = connect.m_sink.At(0);
  EXPECT_TRUE(IsEqualCurrentThread(indication.thread));
  EXPECT_EQ(connect.m_proxy, indication.id);
  ITransport* transport = indication.transport;
  ASSERT_NE(nullptr, dynamic_cast<CThreadProxyTransport*>(transport));
  EXPECT_EQ(1u, log.Count("bind thread,inTransport="));

  ITransport* lower = nullptr;
  EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_LOWER, &lower));
  ASSERT_NE(nullptr, dynamic_cast<CTcpTransport*>(lower));
  OS_THREAD_ID bound{};
  EXPECT_EQ(0, transport->GetOption(TP_OPT_BIND_THREAD, &bound));
  EXPECT_TRUE(IsThreadEqual(NetworkThread()->GetId(), bound));
  RunOn(NetworkThread(), [&] {
    OS_THREAD_ID lowerBound{};
    lower->GetOption(TP_OPT_BIND_THREAD, &lowerBound);
    EXPECT_TRUE(IsThreadEqual(NetworkThread()->GetId(), lowerBound));
  });
  int type = 0;
  EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_TRAN_TYPE, &type));  // passed down
  EXPECT_EQ(1, type);
  CNetAddress remote;
  EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_PEER_ADDR, &remote));
  EXPECT_EQ(peer.Port(), remote.GetPort());
  CBindThreadOptParam param(NetworkThread(), LB_CURRENT_THREAD, "");
  EXPECT_EQ(10008, transport->SetOption(TP_OPT_BIND_THREAD, &param));
  int value = 0;
  EXPECT_EQ(10008, transport->SetOption(1002, &value));
  EXPECT_EQ(1u, log.Count("unknown command=1002"));

  // Many sends from the main thread arrive in order; every event comes on the main thread.
  RecordingTransportSink sink;
  EXPECT_EQ(0, transport->OpenWithSink(&sink));
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    std::string record = "<" + std::to_string(i) + ">";
    expected += record;
    ASSERT_EQ(0, SendFromMain(transport, record));
  }
  ASSERT_TRUE(PumpUntil([&] { return sink.ReceivedSize() >= expected.size(); }));
  EXPECT_EQ(expected, sink.Received());
  for (OS_THREAD_ID thread : sink.ReceiveThreads()) EXPECT_TRUE(IsEqualCurrentThread(thread));
  transport->Disconnect(0);
}

TEST(ThreadProxy, SilentPeerRunsOutOfTimeOnTheUsersThread) {
  REQUIRE_PEER("python3");
  FakeClock clock;
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kTcpBacklogScript));
  CThreadManager::Instance();
  // The one place in the backlog is taken; the next connects wait for ever.
  int filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address;
  memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_port = htons(peer.Port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address)));

  ProxiedConnect limited, unlimited;
  CTimeValueWrapper five(5, 0), zero(0, 0);
  limited.Start(peer.Port(), &five);
  unlimited.Start(peer.Port(), &zero);
  Drain(NetworkThread());
  clock.AdvanceMs(4999);
  Wake(NetworkThread());
  Drain();
  EXPECT_EQ(0u, limited.m_sink.Count());
  clock.AdvanceMs(1);
  Wake(NetworkThread());
  ASSERT_TRUE(PumpUntil([&] { return limited.m_sink.Count() == 1; }));
  EXPECT_EQ(20005, limited.m_sink.At(0).result);
  EXPECT_EQ(nullptr, limited.m_sink.At(0).transport);
  EXPECT_TRUE(IsEqualCurrentThread(limited.m_sink.At(0).thread));
  clock.AdvanceMs(600000);  // no time limit at all for a zero time-out
  Wake(NetworkThread());
  Drain();
  EXPECT_EQ(0u, unlimited.m_sink.Count());
  close(filler);
}

TEST(ThreadProxy, AUserOnTheNetworkThreadGetsTheRealTransportDirectly) {
  REQUIRE_PEER("python3");
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kTcpEchoScript));
  CThreadManager::Instance();
  LogCapture log;
  ProxiedConnect* connect = nullptr;
  RunOn(NetworkThread(), [&] {
    connect = new ProxiedConnect();
    connect->Start(peer.Port());
  });
  ASSERT_TRUE(SpinUntil([&] { return connect->m_sink.Count() == 1; }));
  Indication indication = connect->m_sink.At(0);
  EXPECT_EQ(0, indication.result);
  EXPECT_TRUE(IsThreadEqual(NetworkThread()->GetId(), indication.thread));
  EXPECT_NE(nullptr, dynamic_cast<CTcpTransport*>(indication.transport));
  EXPECT_EQ(1u, log.Count("bind thread, thread="));
  RunOn(NetworkThread(), [&] {
    indication.transport->Disconnect(0);
    delete connect;
  });
}

TEST(ThreadProxy, CancelWhileTheResultIsOnItsWayDisconnectsIt) {
  REQUIRE_PEER("python3");
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kTcpEchoScript));
  CThreadManager::Instance();
  LogCapture log;
  ProxiedConnect connect;
  connect.Start(peer.Port());
  IMsgQueue* mainQueue = CThreadManager::Instance()->GetMainThread()->GetMsgQueue();
  ASSERT_TRUE(SpinUntil([&] { return mainQueue->GetPendingCount() > 0; }));
  connect.m_proxy->CancelConnect();
  connect.m_proxy->CancelConnect();
  PumpUntil([&] { return log.Count("stopped. m_threadProxy=") > 0; });
  EXPECT_EQ(1u, log.Count("stopped. m_threadProxy="));
  EXPECT_EQ(1u, log.Count("CThreadProxyTransport::Disconnect, reason=10002"));
  EXPECT_EQ(1u, log.Count("m_stoppedflag=1"));
  EXPECT_EQ(0u, connect.m_sink.Count());
}

// An inner connector that fails at once and tells on which thread it ends.
class FailingConnector : public IConnector, public CReferenceControlT<CMutexWrapper> {
 public:
  explicit FailingConnector(std::atomic<OS_THREAD_ID>* deletedOn) : m_deletedOn(deletedOn) {}
  ~FailingConnector() override { m_deletedOn->store(GetCurrentThreadId()); }
  DWORD AddReference() override { return CReferenceControlT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT<CMutexWrapper>::ReleaseReference(); }
  int IsConnector() const override { return 1; }
  void AsyncConnect(IAcceptorConnectorSink* sink, const CNetAddress&, CTimeValueWrapper*, const std::string&,
                    CNetAddress*) override {
    sink->OnConnectIndication(20001, nullptr, this);
  }
  void CancelConnect() override {}

 private:
  std::atomic<OS_THREAD_ID>* m_deletedOn;
};

TEST(ThreadProxy, ReleasedOnTheMainThreadItIsDeletedOnTheNetworkThread) {
  CThreadManager::Instance();
  std::atomic<OS_THREAD_ID> deletedOn{};
  FailingConnector* inner = new FailingConnector(&deletedOn);
  CThreadProxyConnector* proxy = new CThreadProxyConnector(CT_TCP, TS_USER_THREAD, inner);
  proxy->AddReference();
  RecordingConnectorSink sink;
  proxy->AsyncConnect(&sink, Loopback(1), nullptr, "", nullptr);
  ASSERT_TRUE(PumpUntil([&] { return sink.Count() == 1; }));
  EXPECT_EQ(20001, sink.At(0).result);
  proxy->ReleaseReference();
  ASSERT_TRUE(SpinUntil([&] { return deletedOn.load() != OS_THREAD_ID(); }));
  EXPECT_TRUE(IsThreadEqual(NetworkThread()->GetId(), deletedOn.load()));
}

// A proxied connection from the main thread to a python peer that has accepted it.
struct HeldConnection {
  bool Open(const char* script, const std::vector<std::string>& args = {}) {
    if (!peer.StartPython(script, args) || connect.Connect(peer.Port()) != 0) return false;
    if (peer.ReadLine() != "accepted") return false;
    transport = connect.Transport();
    transport->OpenWithSink(&sink);
    return true;
  }
  // Sends until the proxy owes an OnSend, which it does only once data waits behind the full
  // socket; the bytes it accepted.
  size_t FillUntilBlocked() {
    const std::string chunk(65536, 'z');
    size_t queued = 0;
    int rv = 0;
    for (int i = 0; i < 20000 && rv != 10013; ++i) {
      rv = SendFromMain(transport, chunk);
      if (rv == 0) queued += chunk.size();
      if (i % 16 == 15) Drain(NetworkThread());  // the network thread meets the full socket
    }
    EXPECT_EQ(10013, rv);
    return queued;
  }
  LoopbackPeer peer;
  CThreadManager* manager = CThreadManager::Instance();  // before the connector
  ProxiedConnect connect;
  RecordingTransportSink sink;
  ITransport* transport = nullptr;
};

TEST(ThreadProxyTransport, BuffersBehindABlockedSocketAndOwesOneOnSend) {
  REQUIRE_PEER("python3");
  HeldConnection held;
  ASSERT_TRUE(held.Open(kTcpHoldScript, {"100000000"}));
  LoopbackPeer& peer = held.peer;
  ITransport* transport = held.transport;
  RecordingTransportSink& sink = held.sink;
  const size_t queued = held.FillUntilBlocked();
  EXPECT_EQ(10013, SendFromMain(transport, "again"));  // owed an OnSend: refused at once
  LogCapture log;
  int dummy = 0;
  peer.WriteLine("read");
  ASSERT_TRUE(PumpUntil([&] { return sink.m_sends.load() == 1; }));
  Drain();
  EXPECT_EQ(1, sink.m_sends.load());
  EXPECT_EQ(1u, log.Count("can send now"));
  EXPECT_EQ(0, transport->SetOption(TP_OPT_TRANSPORT_FORCE_SEND, &dummy));
  EXPECT_EQ(0u, log.Count("force send"));  // nothing owed: nothing to force
  transport->Disconnect(0);
  // Every queued byte went out, in one piece, before the close.
  EXPECT_EQ(std::to_string(queued), peer.ReadLine());
  EXPECT_EQ(0u, log.Count("m_threadProxy->m_needOnSend"));
}

// A graceful close sends what waits behind the full socket first, even with the user's last
// reference gone at once; an abort closes at once and says that data was dropped.
TEST(ThreadProxyTransport, AGracefulDisconnectSendsWhatWaitsAndAnAbortReportsItsLoss) {
  REQUIRE_PEER("python3");
  for (const int reason : {0, RV_ERROR_NETWORK_CONNECT_ERROR}) {
    HeldConnection held;
    ASSERT_TRUE(held.Open(kTcpHoldScript, {"100000000"}));
    const size_t queued = held.FillUntilBlocked();
    if (reason == 0) {
      EXPECT_EQ(0, held.transport->Disconnect(reason));
    } else {
      EXPECT_EQ(RV_ERROR_NETWORK_DATA_UNSENT, held.transport->Disconnect(reason));
    }
    held.connect.m_sink.Clear();
    Drain();
    held.peer.WriteLine("read");
    const std::string received = held.peer.ReadLine();  // printed at the end of the stream
    if (reason == 0) {
      EXPECT_EQ(std::to_string(queued), received);
    } else {
      EXPECT_LT(std::stoull(received), queued);
    }
  }
}

TEST(ThreadProxyTransport, AnAbortWithNothingWaitingSendsWhatCameBeforeIt) {
  REQUIRE_PEER("python3");
  HeldConnection held;
  ASSERT_TRUE(held.Open(kTcpHoldScript, {"5"}));
  ASSERT_EQ(0, SendFromMain(held.transport, "12345"));
  EXPECT_EQ(0, held.transport->Disconnect(RV_ERROR_NETWORK_CONNECT_ERROR));
  held.peer.WriteLine("read");
  EXPECT_EQ("5", held.peer.ReadLine());
}

// A peer that never reads holds a graceful close for the proxy's time-out, not for ever.
TEST(ThreadProxyTransport, AGracefulDisconnectGivesUpOnAPeerThatDoesNotRead) {
  REQUIRE_PEER("python3");
  FakeClock clock;
  LogCapture log;
  HeldConnection held;
  ASSERT_TRUE(held.Open(kTcpHoldScript, {"100000000"}));
  const size_t queued = held.FillUntilBlocked();
  EXPECT_EQ(0, held.transport->Disconnect(0));
  held.connect.m_sink.Clear();
  Drain();
  clock.AdvanceMs(CThreadProxyTransport::kCloseDrainSeconds * 1000 - 1);
  Drain();
  EXPECT_EQ(0u, log.Count("the graceful close ran out of time"));
  clock.AdvanceMs(1);
  Drain();
  EXPECT_EQ(1u, log.Count("the graceful close ran out of time"));
  EXPECT_EQ(1u, log.Count("accepted bytes unsent"));
  held.peer.WriteLine("read");
  const std::string received = held.peer.ReadLine();  // the stream ended: the socket is closed
  ASSERT_FALSE(received.empty());
  EXPECT_LT(std::stoull(received), queued);
}

// The connection ends while the user's graceful close is still on its way to the network
// thread, with data waiting: the close finds the connection gone and holds the proxy for no
// drain (which no peer could end: a process that stopped then kept it, and leaked it at exit).
TEST(ThreadProxyTransport, AGracefulCloseBehindTheConnectionsEndWaitsForNoDrain) {
  REQUIRE_PEER("python3");
  FakeClock clock;
  LogCapture log;
  HeldConnection held;
  ASSERT_TRUE(held.Open(kTcpHoldScript, {"100000000"}));
  held.FillUntilBlocked();
  ITransport* lower = nullptr;
  ASSERT_EQ(0, held.transport->GetOption(TP_OPT_TRANSPORT_LOWER, &lower));
  ASSERT_NE(nullptr, lower);
  auto* proxy = static_cast<CThreadProxyTransport*>(held.transport);
  // The network thread is held while the user closes; then the lower transport's end comes
  // ahead of the close.
  std::atomic<bool> holding{false}, closed{false};
  PostTo(NetworkThread(), [&] {
    holding = true;
    while (!closed) std::this_thread::yield();
    lower->Disconnect(0);  // ended: it reports nothing more
    proxy->OnDisconnect(0, lower);
  });
  ASSERT_TRUE(PumpUntil([&] { return holding.load(); }));
  EXPECT_EQ(0, held.transport->Disconnect(0));
  closed = true;
  held.connect.m_sink.Clear();
  Drain();
  clock.AdvanceMs(CThreadProxyTransport::kCloseDrainSeconds * 1000);
  Drain();
  EXPECT_EQ(0u, log.Count("the graceful close ran out of time"));
}

// Holds its client until "read", then checks that byte n of the stream is n % 251 and prints
// the byte count and the first offset that broke the pattern (-1 for none) at the end.
const char* const kPatternCheckScript = R"(
import socket
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(1)
print(s.getsockname()[1], flush=True)
c, _ = s.accept()
print('accepted', flush=True)
while 'read' not in COMMANDS: EVENT.wait(); EVENT.clear()
pat = bytes(range(251)) * (65536 // 251 + 2)
total = 0; bad = -1
while True:
    d = c.recv(65536)
    if not d: break
    o = total % 251
    if bad < 0 and d != pat[o:o + len(d)]:
        bad = total + next(i for i in range(len(d)) if d[i] != pat[o + i])
    total += len(d)
print(total, bad, flush=True)
while True: EVENT.wait(); EVENT.clear()
)";

// Short sends travel as bytes beside the proxy, long ones as copies: mixed in one stream, held
// behind a blocked socket and cut anywhere by partial writes, they still arrive whole and in order.
TEST(ThreadProxyTransport, ShortAndLongSendsKeepTheirBytesAndOrderBehindABlockedSocket) {
  REQUIRE_PEER("python3");
  HeldConnection held;
  ASSERT_TRUE(held.Open(kPatternCheckScript));
  LogCapture log;
  LoopbackPeer& peer = held.peer;
  ITransport* transport = held.transport;
  RecordingTransportSink& sink = held.sink;
  const size_t sizes[] = {64, 1, 2048, 2049, 0, 700, 65536, 64, 64, 9000};
  size_t offset = 0;
  int rv = 0;
  auto sendNext = [&](size_t i) {
    std::string message(sizes[i % std::size(sizes)], '\0');
    for (size_t k = 0; k < message.size(); ++k) message[k] = static_cast<char>((offset + k) % 251);
    rv = SendFromMain(transport, message);
    if (rv == 0) offset += message.size();
  };
  for (size_t i = 0; i < 400000 && rv != 10013; ++i) {
    sendNext(i);
    if (i % 64 == 63) Drain(NetworkThread());
  }
  ASSERT_EQ(10013, rv);
  // Forced past the wait, a send queues behind what waits. A burst still on its way to the
  // network thread would join the wait and owe the user an OnSend again: it lands first.
  Drain(NetworkThread());
  int dummy = 0;
  ASSERT_EQ(0, transport->SetOption(TP_OPT_TRANSPORT_FORCE_SEND, &dummy));
  sendNext(0);
  ASSERT_EQ(0, rv);
  Drain(NetworkThread());
  peer.WriteLine("read");
  ASSERT_TRUE(PumpUntil([&] { return sink.m_sends.load() == 1; }));
  // Once told, the stream goes on where it stopped; whatever of it still waits in the proxy
  // goes out before the graceful close.
  rv = 0;
  for (size_t i = 0; i < 20 && rv != 10013; ++i) sendNext(i);
  EXPECT_EQ(0, transport->Disconnect(0));
  EXPECT_EQ(std::to_string(offset) + " -1", peer.ReadLine());
  EXPECT_EQ(0u, log.Count("m_threadProxy->m_needOnSend"));  // the forced send explains the wait
}

TEST(ThreadProxyTransport, PeerCloseIsToldOnceOnTheUsersThread) {
  REQUIRE_PEER("python3");
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kTcpHoldScript, {"0"}));
  CThreadManager::Instance();
  ProxiedConnect connect;
  ASSERT_EQ(0, connect.Connect(peer.Port()));
  ITransport* transport = connect.Transport();
  RecordingTransportSink sink;
  transport->OpenWithSink(&sink);
  peer.WriteLine("read");
  ASSERT_TRUE(PumpUntil([&] { return !sink.Disconnects().empty(); }));
  Drain();
  EXPECT_EQ(std::vector<int>{20001}, sink.Disconnects());
  EXPECT_TRUE(IsEqualCurrentThread(sink.m_disconnectThread));
  EXPECT_EQ(10009, SendFromMain(transport, "late"));
  int type = 0;
  EXPECT_EQ(10009, transport->GetOption(TP_OPT_TRANSPORT_TRAN_TYPE, &type));
}

TEST(ThreadProxyTransport, LocalDisconnectIsSilentAndStopsDelivery) {
  REQUIRE_PEER("python3");
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kTcpEchoScript));
  CThreadManager::Instance();
  ProxiedConnect connect;
  ASSERT_EQ(0, connect.Connect(peer.Port()));
  ITransport* transport = connect.Transport();
  RecordingTransportSink sink;
  transport->OpenWithSink(&sink);
  SendFromMain(transport, "echo me");
  EXPECT_EQ(0, transport->Disconnect(0));
  EXPECT_EQ(0, transport->Disconnect(0));
  Drain();
  EXPECT_EQ("", sink.Received());
  EXPECT_TRUE(sink.Disconnects().empty());
}

TEST(ThreadProxyTransport, LastReleaseOnTheUsersThreadClosesTheConnection) {
  REQUIRE_PEER("python3");
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kTcpHoldScript, {"100000000"}));
  CThreadManager::Instance();
  {
    ProxiedConnect connect;
    ASSERT_EQ(0, connect.Connect(peer.Port()));
    ASSERT_EQ("accepted", peer.ReadLine());
    RecordingTransportSink sink;
    connect.Transport()->OpenWithSink(&sink);
    SendFromMain(connect.Transport(), "12345");
    connect.m_sink.Clear();  // the last reference goes, on the main thread
  }
  Drain();
  peer.WriteLine("read");
  EXPECT_EQ("5", peer.ReadLine());  // the peer saw the end of the stream
}

}  // namespace
