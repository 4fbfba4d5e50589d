#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "engine/net/tcp_acceptor.h"
#include "engine/net/tcp_transport.h"
#include "engine/net/tests/net_test_util.h"
#include "engine/net/thread_proxy_acceptor.h"
#include "engine/net/thread_proxy_transport.h"
#include "engine/net/transport_options.h"
#include "engine/net/udp_acceptor.h"
#include "engine/net/udp_port.h"
#include "engine/thread/timer_wrapper.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_peer.h"

using namespace corvane_test;

namespace {

CNetAddress ResolvedLoopback(uint16_t port) {
  CNetAddress address(nullptr, port);
  address.SetIpAddr(inet_addr("127.0.0.1"));
  return address;
}

bool NonBlockingAndCloseOnExec(int fd) {
  return (fcntl(fd, F_GETFL) & O_NONBLOCK) && (fcntl(fd, F_GETFD) & FD_CLOEXEC);
}

TEST(TcpAcceptor, ListensOnceAndReportsEachConnection) {
  REQUIRE_PEER("python3");
  CThreadManager::Instance();
  uint16_t port = FreeLoopbackPort(SOCK_STREAM);
  CTcpAcceptor* acceptor = new CTcpAcceptor();
  CTcpAcceptor* rival = new CTcpAcceptor();
  acceptor->AddReference();
  rival->AddReference();
  RecordingConnectorSink accepted;
  RecordingTransportSink sink;
  accepted.m_onIndication = [&](int, ITransport* transport) { transport->OpenWithSink(&sink); };
  LogCapture log;
  RunOn(NetworkThread(), [&] {
    EXPECT_EQ(0, rival->StopListen(0));  // idle: nothing to do
    ASSERT_EQ(0, acceptor->StartListen(&accepted, ResolvedLoopback(port)));
    EXPECT_TRUE(NonBlockingAndCloseOnExec(acceptor->GetHandle()));
    EXPECT_EQ(10003, acceptor->StartListen(&accepted, ResolvedLoopback(port)));
    EXPECT_EQ(20001, rival->StartListen(&accepted, ResolvedLoopback(port)));
    EXPECT_EQ(OS_INVALID_HANDLE, rival->GetHandle());
    EXPECT_EQ(0, rival->StartListen(&accepted, ResolvedLoopback(FreeLoopbackPort(SOCK_STREAM))));
    rival->StopListen(0);
  });
  EXPECT_EQ(1u, log.Count("m_socket.GetHandle() == OS_INVALID_HANDLE"));
  EXPECT_EQ(1u, log.Count("bind() failed!, ip=127.0.0.1, port=" + std::to_string(port)));

  LoopbackPeer client;
  ASSERT_TRUE(client.StartPython(kTcpClientScript, {std::to_string(port), "hello"}));
  ASSERT_TRUE(SpinUntil([&] { return sink.Received() == "hello"; }));
  Indication indication = accepted.At(0);
  EXPECT_EQ(0, indication.result);
  EXPECT_EQ(acceptor, indication.id);
  EXPECT_EQ(0, indication.id->IsConnector());
  EXPECT_TRUE(IsThreadEqual(NetworkThread()->GetId(), indication.thread));
  RunOn(NetworkThread(), [&] {
    int fd = -1;
    indication.transport->GetOption(TP_OPT_TRANSPORT_SOCK_HANDLE, &fd);
    EXPECT_TRUE(NonBlockingAndCloseOnExec(fd));
    indication.transport->Disconnect(0);
    acceptor->StopListen(0);
    acceptor->ReleaseReference();
    rival->ReleaseReference();
    accepted.Clear();
  });
  EXPECT_EQ("-", client.ReadLine());  // the client saw the close
}

class TimerProbe : public CTimerWrapperSink {
 public:
  void OnTimer(CTimerWrapper*) override { ++fired; }
  std::atomic<int> fired{0};
};

TEST(TcpAcceptor, OutOfDescriptorsBacksOffInsteadOfSpinning) {
  FakeClock clock;  // the back-off ends only when the test moves time
  CThreadManager::Instance();
  uint16_t port = FreeLoopbackPort(SOCK_STREAM);
  CTcpAcceptor* acceptor = new CTcpAcceptor();
  acceptor->AddReference();
  RecordingConnectorSink accepted;
  sockaddr_in address;
  memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Every code path of the test runs once first: with no descriptor left, a sanitizer that
  // meets a new path cannot check it (it needs a pipe to).
  CTimerWrapper warmTimer;
  TimerProbe probe;
  RunOn(NetworkThread(), [&] {
    ASSERT_EQ(0, acceptor->StartListen(&accepted, ResolvedLoopback(port)));
    warmTimer.Schedule(&probe, CTimeValueWrapper::s_zero, 1);
    static_cast<CTimerWrapperSink*>(acceptor)->OnTimer(nullptr);
  });
  int warm = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(0, connect(warm, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
  ASSERT_TRUE(SpinUntil([&] { return accepted.Count() == 1 && probe.fired == 1; }));
  int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  LogCapture log;  // its file is open before the descriptors run out
  const char* const failure = "accept() failed! err=24";
  // So are the paths of the waits below.
  EXPECT_EQ(0u, log.Count(failure));
  EXPECT_TRUE(SpinUntil([] { return true; }));
  clock.AdvanceMs(0);
  Wake(NetworkThread());
  Drain(NetworkThread());

  rlimit saved;
  getrlimit(RLIMIT_NOFILE, &saved);
  std::vector<int> fillers;
  rlimit low = saved;
  low.rlim_cur = 256;
  ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &low));
  for (int fd; (fd = dup(client)) >= 0;) fillers.push_back(fd);
  int error = errno;
  connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  // One attempt, then none while the clock stands, however often the network thread turns.
  ASSERT_TRUE(SpinUntil([&] { return log.Count(failure) >= 1; }));
  Drain(NetworkThread());
  EXPECT_EQ(1u, log.Count(failure));
  // Each back-off period brings one attempt more.
  clock.AdvanceMs(100);
  Wake(NetworkThread());
  ASSERT_TRUE(SpinUntil([&] { return log.Count(failure) >= 2; }));
  Drain(NetworkThread());
  EXPECT_EQ(2u, log.Count(failure));
  for (int fd : fillers) close(fd);
  setrlimit(RLIMIT_NOFILE, &saved);
  ASSERT_EQ(EMFILE, error);
  // With descriptors back, the waiting connection is taken after the next back-off.
  EXPECT_EQ(1u, accepted.Count());
  clock.AdvanceMs(100);
  Wake(NetworkThread());
  ASSERT_TRUE(SpinUntil([&] { return accepted.Count() == 2; }));
  RunOn(NetworkThread(), [&] {
    accepted.At(0).transport->Disconnect(0);
    accepted.At(1).transport->Disconnect(0);
    acceptor->StopListen(0);
    acceptor->ReleaseReference();
    accepted.Clear();
  });
  close(client);
  close(warm);
}

TEST(UdpAcceptor, AFailedStartCanBeRepeated) {
  CThreadManager::Instance();
  int holder = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address;
  memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  ASSERT_EQ(0, bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
  getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
  uint16_t port = ntohs(address.sin_port);
  CUdpAcceptor* acceptor = new CUdpAcceptor();
  acceptor->AddReference();
  RecordingConnectorSink sink;
  RunOn(NetworkThread(), [&] {
    EXPECT_EQ(20001, acceptor->StartListen(&sink, ResolvedLoopback(port)));
    close(holder);
    EXPECT_EQ(0, acceptor->StartListen(&sink, ResolvedLoopback(port)));
    EXPECT_EQ(0, acceptor->StopListen(0));
    EXPECT_EQ(0, acceptor->StopListen(0));
    acceptor->ReleaseReference();
  });
  Drain(NetworkThread());
  EXPECT_EQ(0u, CUdpPortManager::Instance()->GetPortCount());
}

// A thread-proxy acceptor over a TCP acceptor, as the factory builds it.
CThreadProxyAcceptor* NewProxyAcceptor(ThreadStrategy strategy) {
  CTcpAcceptor* inner = new CTcpAcceptor();
  inner->AddReference();
  CThreadProxyAcceptor* proxy = new CThreadProxyAcceptor(CT_TCP, strategy, LB_CURRENT_THREAD, inner);
  proxy->AddReference();
  inner->ReleaseReference();
  return proxy;
}

void ReleaseFromMain(CThreadProxyAcceptor* proxy) {
  proxy->ReleaseReference();
  for (int i = 0; i < 3; ++i) {
    HeartBeat();
    Drain(NetworkThread());
  }
}

TEST(ThreadProxyAcceptor, AMainThreadListenerGetsProxiesAndEventsInOrder) {
  REQUIRE_PEER("python3");
  CThreadManager::Instance();
  CThreadProxyAcceptor* proxy = NewProxyAcceptor(TS_USER_THREAD);
  EXPECT_EQ(0, proxy->IsConnector());
  RecordingConnectorSink accepted;
  RecordingTransportSink sink;
  std::atomic<size_t> receivedAtIndication{99};
  accepted.m_onIndication = [&](int, ITransport* transport) {
    receivedAtIndication = sink.ReceivedSize();
    transport->OpenWithSink(&sink);
  };
  uint16_t port = FreeLoopbackPort(SOCK_STREAM);
  ASSERT_EQ(0, proxy->StartListen(&accepted, ResolvedLoopback(port)));
  LogCapture log;
  EXPECT_EQ(10003, proxy->StartListen(&accepted, ResolvedLoopback(port)));
  EXPECT_EQ(1u, log.Count("CStopFlag::IsFlagStopped()"));
  LoopbackPeer client;
  ASSERT_TRUE(client.StartPython(kTcpClientScript, {std::to_string(port), "first words"}));
  ASSERT_TRUE(PumpUntil([&] { return sink.Received() == "first words"; }));
  ASSERT_EQ(1u, accepted.Count());
  Indication indication = accepted.At(0);
  EXPECT_EQ(0u, receivedAtIndication.load());  // the connection's data came after it
  EXPECT_TRUE(IsEqualCurrentThread(indication.thread));
  EXPECT_EQ(proxy, indication.id);
  EXPECT_NE(nullptr, dynamic_cast<CThreadProxyTransport*>(indication.transport));
  for (OS_THREAD_ID thread : sink.ReceiveThreads()) EXPECT_TRUE(IsEqualCurrentThread(thread));
  indication.transport->Disconnect(0);
  EXPECT_EQ("-", client.ReadLine());
  EXPECT_EQ(0, proxy->StopListen(0));
  EXPECT_EQ(0, proxy->StopListen(0));
  accepted.Clear();
  ReleaseFromMain(proxy);
}

TEST(ThreadProxyAcceptor, NetworkTransportsForAStrategyOtherThanZero) {
  REQUIRE_PEER("python3");
  CThreadManager::Instance();
  CThreadProxyAcceptor* proxy = NewProxyAcceptor(TS_NETWORK_THREAD);
  RecordingConnectorSink accepted;
  uint16_t port = FreeLoopbackPort(SOCK_STREAM);
  ASSERT_EQ(0, proxy->StartListen(&accepted, ResolvedLoopback(port)));
  LoopbackPeer client;
  ASSERT_TRUE(client.StartPython(kTcpClientScript, {std::to_string(port), "x"}));
  ASSERT_TRUE(SpinUntil([&] { return accepted.Count() == 1; }));
  Indication indication = accepted.At(0);
  EXPECT_TRUE(IsThreadEqual(NetworkThread()->GetId(), indication.thread));
  EXPECT_NE(nullptr, dynamic_cast<CTcpTransport*>(indication.transport));
  proxy->StopListen(0);
  RunOn(NetworkThread(), [&] {
    indication.transport->Disconnect(0);
    accepted.Clear();
  });
  ReleaseFromMain(proxy);
}

TEST(ThreadProxyAcceptor, StopListenDropsIndicationsStillQueued) {
  REQUIRE_PEER("python3");
  CThreadManager::Instance();
  CThreadProxyAcceptor* proxy = NewProxyAcceptor(TS_USER_THREAD);
  RecordingConnectorSink accepted;
  uint16_t port = FreeLoopbackPort(SOCK_STREAM);
  ASSERT_EQ(0, proxy->StartListen(&accepted, ResolvedLoopback(port)));
  LoopbackPeer client;
  ASSERT_TRUE(client.StartPython(kTcpClientScript, {std::to_string(port), "x"}));
  IMsgQueue* mainQueue = CThreadManager::Instance()->GetMainThread()->GetMsgQueue();
  ASSERT_TRUE(SpinUntil([&] { return mainQueue->GetPendingCount() > 0; }));
  LogCapture log;
  EXPECT_EQ(0, proxy->StopListen(0));
  PumpUntil([&] { return log.Count("stopped. m_threadProxy=") > 0; });
  EXPECT_EQ(1u, log.Count("stopped. m_threadProxy="));
  EXPECT_EQ(1u, log.Count("CThreadProxyTransport::Disconnect, reason=10002"));
  EXPECT_EQ(0u, accepted.Count());
  EXPECT_EQ("-", client.ReadLine());
  ReleaseFromMain(proxy);
}

// An inner acceptor that tells on which thread it is started, stopped and deleted.
class WatchedAcceptor : public IAcceptor, public CReferenceControlT<CMutexWrapper> {
 public:
  WatchedAcceptor(std::atomic<OS_THREAD_ID>* deletedOn, int startResult)
      : m_deletedOn(deletedOn), m_startResult(startResult) {}
  ~WatchedAcceptor() override { m_deletedOn->store(GetCurrentThreadId()); }
  DWORD AddReference() override { return CReferenceControlT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT<CMutexWrapper>::ReleaseReference(); }
  int IsConnector() const override { return 0; }
  int StartListen(IAcceptorConnectorSink*, const CNetAddress&) override {
    m_startedOn = GetCurrentThreadId();
    return m_startResult;
  }
  int StopListen(int) override {
    m_stoppedOn = GetCurrentThreadId();
    return 0;
  }
  std::atomic<OS_THREAD_ID>* m_deletedOn;
  int m_startResult;
  std::atomic<OS_THREAD_ID> m_startedOn{}, m_stoppedOn{};
};

TEST(ThreadProxyAcceptor, RunsItsAcceptorOnTheNetworkThreadAndIsDeletedThere) {
  CThreadManager::Instance();
  std::atomic<OS_THREAD_ID> deletedOn{};
  WatchedAcceptor* failing = new WatchedAcceptor(&deletedOn, 20001);
  CThreadProxyAcceptor* proxy = new CThreadProxyAcceptor(CT_TCP, TS_USER_THREAD, LB_CURRENT_THREAD, failing);
  proxy->AddReference();
  RecordingConnectorSink sink;
  LogCapture log;
  EXPECT_EQ(20001, proxy->StartListen(&sink, ResolvedLoopback(1)));
  EXPECT_EQ(1u, log.Count("CThreadProxyAcceptor::StartListen, listen failed. rv=20001"));
  failing->m_startResult = 0;
  EXPECT_EQ(0, proxy->StartListen(&sink, ResolvedLoopback(1)));  // still stopped: may start again
  EXPECT_TRUE(IsThreadEqual(NetworkThread()->GetId(), failing->m_startedOn.load()));
  EXPECT_EQ(0, proxy->StopListen(0));
  Drain(NetworkThread());
  EXPECT_TRUE(IsThreadEqual(NetworkThread()->GetId(), failing->m_stoppedOn.load()));
  {
    // Held, the network thread cannot delete anything: not during the release, and not after.
    BlockingMsg hold;
    NetworkThread()->GetMsgQueue()->Post(&hold, IMsgQueue::MP_NORMAL);
    hold.WaitStarted();
    proxy->ReleaseReference();
    EXPECT_EQ(OS_THREAD_ID(), deletedOn.load());  // not during the release
    hold.Release();
    Drain(NetworkThread());
  }
  ASSERT_TRUE(SpinUntil([&] { return deletedOn.load() != OS_THREAD_ID(); }));
  EXPECT_TRUE(IsThreadEqual(NetworkThread()->GetId(), deletedOn.load()));
}

}  // namespace
