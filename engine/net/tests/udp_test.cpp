/*
 * Runs UDP ports, transports and acceptors over real loopback sockets. Transport calls are carried
 * to a network thread by RunOn, SendOn or PostTo, while the main thread waits in SpinUntil or a
 * blocking receive and then checks. The remote end is a Python echo peer or a RawUdp socket;
 * recording sinks collect what arrives, and LogCapture tells which refusal or failure took place.
 * The tests share one CUdpPortManager, so a test lets go of its transports on a network thread and
 * drains that thread before it ends.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/net/bind_thread_opt_param.h"
#include "engine/net/tests/net_test_util.h"
#include "engine/net/transport_options.h"
#include "engine/net/udp_acceptor.h"
#include "engine/net/udp_port.h"
#include "engine/net/udp_transport.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_peer.h"

using namespace corvane_test;

namespace {

// Sets the IP straight from dotted text, so there is no host name to look up.
CNetAddress Resolved(const char* ip, uint16_t port) {
  CNetAddress address(nullptr, port);
  address.SetIpAddr(inet_addr(ip));
  return address;
}

// A plain datagram socket of the test, bound to ip:port (0: any port).
class RawUdp {
 public:
  RawUdp(const char* ip, uint16_t port) {
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Make(ip, port);
    // Recorded and not asserted, because the port search in EveryPeerGetsItsOwnTransport copes
    // with failed binds by trying the next pair.
    m_bound = bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    // After five seconds without a datagram recv() gives up, so a lost answer fails the comparison
    // in the test instead of hanging it.
    timeval timeout = {5, 0};
    setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  }
  ~RawUdp() { close(m_fd); }
  static sockaddr_in Make(const char* ip, uint16_t port) {
    sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = inet_addr(ip);
    return address;
  }
  bool SendTo(const std::string& text, const char* ip, uint16_t port) {
    sockaddr_in address = Make(ip, port);
    return sendto(m_fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&address),
                  sizeof(address)) == static_cast<ssize_t>(text.size());
  }
  // A timeout, an error and an empty datagram all come back as an empty string. Datagrams above
  // 2048 bytes are cut to the buffer.
  std::string Receive() {
    char buffer[2048];
    ssize_t n = recv(m_fd, buffer, sizeof(buffer), 0);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }
  bool m_bound = false;
  int m_fd = -1;
};

int SendOn(CThreadWrapper* thread, ITransport* transport, const std::string& text) {
  return RunOn(thread, [&] {
    CDataPackage package(static_cast<unsigned>(text.size()), text.data(), CDataPackage::DONT_DELETE,
                         static_cast<unsigned>(text.size()));
    int rv = transport->SendData(package);
    // Sending must not eat into the package: its length has to be unchanged afterwards, also when
    // SendData refuses, as it does for the closed transport in AFailedSendClosesItOnce.
    EXPECT_EQ(text.size(), package.GetPackageLength());
    return rv;
  });
}

// Accepts every new source: opens it with one shared sink and keeps it.
class OpeningSink : public RecordingConnectorSink {
 public:
  // The lambda copies the pointer, not the sink, so the sink has to outlive the last indication.
  explicit OpeningSink(ITransportSink* sink) {
    m_onIndication = [sink](int, ITransport* transport) { transport->OpenWithSink(sink); };
  }
};

TEST(UdpTransport, ClientTransportOnItsOwnPort) {
  REQUIRE_PEER("python3");
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kUdpEchoScript));
  CThreadManager::Instance();
  CUdpPortManager* ports = CUdpPortManager::Instance();
  CSmartPointer<ITransport> transport;
  RecordingTransportSink sink;
  LogCapture log;
  RunOn(NetworkThread(), [&] {
    CUdpTransport* created = nullptr;
    ASSERT_EQ(0, ports->Connect(Resolved("127.0.0.1", peer.Port()), nullptr, created));
    transport = created;
    EXPECT_EQ(0, transport->OpenWithSink(&sink));
  });
  EXPECT_EQ(1u, ports->GetPortCount());
  EXPECT_EQ(0, SendOn(NetworkThread(), transport.Get(), "dgram"));
  ASSERT_TRUE(SpinUntil([&] { return sink.Received() == "dgram"; }));
  EXPECT_EQ(0, SendOn(NetworkThread(), transport.Get(), ""));  // an empty datagram goes out too

  CNetAddress local;
  RunOn(NetworkThread(), [&] {
    int value = 0;
    EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_TRAN_TYPE, &value));
    EXPECT_EQ(2, value);
    unsigned char alive = 0;
    EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_SOCK_ALIVE, &alive));
    EXPECT_EQ(1, alive);
    EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_LOCAL_ADDR, &local));
    CNetAddress remote;
    EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_PEER_ADDR, &remote));
    EXPECT_EQ(peer.Port(), remote.GetPort());
    EXPECT_EQ(10008, transport->SetOption(TP_OPT_TRANSPORT_PEER_ADDR, &remote));
    EXPECT_EQ(10008, transport->GetOption(TP_OPT_TRANSPORT_KEEPALIVE, &value));
    EXPECT_EQ(10008, transport->GetOption(TP_OPT_TRANSPORT_RCV_BUF_LEN, nullptr));
    EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_RCV_BUF_LEN, &value));
    // A second transport for the same pair on that port is refused.
    CUdpTransport* second = nullptr;
    // local is what the open port reported about itself, so this asks for the same local and
    // remote ends as the first transport.
    EXPECT_EQ(10012, ports->Connect(Resolved("127.0.0.1", peer.Port()), &local, second));
    EXPECT_EQ(nullptr, second);
  });
  EXPECT_NE(0, local.GetPort());
  // Four calls were refused above, and each left its own line exactly once: the set, the
  // unanswered query, the null pointer and the duplicate pair.
  EXPECT_EQ(1u, log.Count("unknow inCommand=1005"));
  EXPECT_EQ(1u, log.Count("unknow inCommand=1008, outArg="));
  EXPECT_EQ(1u, log.Count("Assert failed: outArg"));
  EXPECT_EQ(1u, log.Count("transport found!"));

  RunOn(NetworkThread(), [&] {
    // The close takes effect at once on this thread: the next two calls already see it, and they
    // fail with different codes.
    EXPECT_EQ(0, transport->Disconnect(0));
    std::string text = "x";
    CDataPackage package(1, text.data(), CDataPackage::DONT_DELETE, 1);
    EXPECT_EQ(10002, transport->SendData(package));
    int value = 0;
    EXPECT_EQ(20012, transport->GetOption(TP_OPT_TRANSPORT_TRAN_TYPE, &value));
    transport = nullptr;
  });
  Drain(NetworkThread());
  EXPECT_TRUE(sink.Disconnects().empty());
  EXPECT_EQ(0u, ports->GetPortCount());
}

// Two sources whose address fields add up to the same sum on one listening port.
TEST(UdpPort, EveryPeerGetsItsOwnTransport) {
  CThreadManager::Instance();
  uint16_t listenPort = FreeLoopbackPort(SOCK_DGRAM);
  std::unique_ptr<RawUdp> a, b;
  for (uint16_t candidate = 20000; candidate < 60000 && !(a && b); candidate += 997) {
    // Example on a little-endian host: candidate 20000 is 0x4E20, stored as 0x204E; less 256 that
    // is 0x1F4E, which is port 19999. The stored addresses are 0x0100007F and 0x0100017F, so both
    // sums come to 0x010020CD.
    uint16_t aNet = htons(candidate);
    uint16_t bNet = static_cast<uint16_t>(aNet - 256);  // 127.1.0.1 is 127.0.0.1 plus 256 as stored
    a.reset(new RawUdp("127.0.0.1", candidate));
    b.reset(new RawUdp("127.1.0.1", ntohs(bNet)));
    // One bound socket is no use without its partner, so both go and the loop condition stays
    // true. A zero bNet is turned down because bind() would then pick some other port and the sums
    // would differ.
    if (!a->m_bound || !b->m_bound || bNet == 0) a.reset(), b.reset();
  }
  ASSERT_TRUE(a && b);
  RecordingTransportSink sink;
  OpeningSink accepting(&sink);
  CUdpAcceptor* acceptor = new CUdpAcceptor();
  acceptor->AddReference();
  LogCapture log;
  ASSERT_EQ(0, RunOn(NetworkThread(),
                     [&] { return acceptor->StartListen(&accepting, Resolved("127.0.0.1", listenPort)); }));
  ASSERT_TRUE(a->SendTo("from-a", "127.0.0.1", listenPort));
  // Waiting for the first indication before b sends fixes the order: At(0) belongs to a and At(1)
  // to b, which the answers below rely on.
  ASSERT_TRUE(SpinUntil([&] { return accepting.Count() == 1; }));
  ASSERT_TRUE(b->SendTo("from-b", "127.0.0.1", listenPort));
  ASSERT_TRUE(SpinUntil([&] { return accepting.Count() == 2; }));
  ASSERT_TRUE(SpinUntil([&] { return sink.ReceivedSize() == 12; }));
  EXPECT_EQ(0u, log.Count("wrong ,get from other addr="));
  EXPECT_NE(accepting.At(0).transport, accepting.At(1).transport);
  EXPECT_EQ(0, accepting.At(0).result);
  EXPECT_EQ(acceptor, accepting.At(0).id);
  EXPECT_EQ(0, acceptor->IsConnector());
  // Answers go back to each source through the unconnected listening socket.
  EXPECT_EQ(0, SendOn(NetworkThread(), accepting.At(0).transport, "to-a"));
  EXPECT_EQ(0, SendOn(NetworkThread(), accepting.At(1).transport, "to-b"));
  EXPECT_EQ("to-a", a->Receive());
  EXPECT_EQ("to-b", b->Receive());
  // Later datagrams of a source go to its transport.
  ASSERT_TRUE(a->SendTo("again", "127.0.0.1", listenPort));
  // The 12 bytes from before plus the five of "again" make 17, while the indication count stays at
  // 2: no third transport was made.
  ASSERT_TRUE(SpinUntil([&] { return sink.ReceivedSize() == 17; }));
  EXPECT_EQ(2u, accepting.Count());
  RunOn(NetworkThread(), [&] {
    acceptor->StopListen(0);
    acceptor->ReleaseReference();
    accepting.Clear();
  });
  Drain(NetworkThread());
  EXPECT_TRUE(sink.Disconnects().empty());  // StopListen disconnects them without telling
  EXPECT_EQ(0u, CUdpPortManager::Instance()->GetPortCount());
}

// An unconnected socket receives from any sender, so the kernel does no filtering here and the
// port has to drop strangers by itself.
TEST(UdpPort, ForeignSourcesOnAClientPortAreDropped) {
  REQUIRE_PEER("python3");
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kUdpEchoScript));
  CThreadManager::Instance();
  CSmartPointer<ITransport> transport;
  RecordingTransportSink sink;
  CNetAddress local = Resolved("127.0.0.1", 0);  // a definite address: the socket stays unconnected
  CNetAddress bound;
  RunOn(NetworkThread(), [&] {
    CUdpTransport* created = nullptr;
    ASSERT_EQ(0, CUdpPortManager::Instance()->Connect(Resolved("127.0.0.1", peer.Port()), &local, created));
    transport = created;
    transport->OpenWithSink(&sink);
    transport->GetOption(TP_OPT_TRANSPORT_LOCAL_ADDR, &bound);
  });
  LogCapture log;
  RawUdp stranger("127.0.0.1", 0);
  ASSERT_TRUE(stranger.SendTo("intruder", "127.0.0.1", bound.GetPort()));
  // Sent after the stranger's datagram, so its echo queues up behind it: once "mine" has arrived,
  // the stranger's has already been read.
  EXPECT_EQ(0, SendOn(NetworkThread(), transport.Get(), "mine"));
  // Four bytes are "mine" alone. Had the stranger's eight been delivered first, the count would go
  // from 8 to 12 and the wait would fail.
  ASSERT_TRUE(SpinUntil([&] { return sink.ReceivedSize() == 4; }));
  Drain(NetworkThread());
  EXPECT_EQ("mine", sink.Received());
  EXPECT_EQ(0u, log.Count("src_ip="));
  EXPECT_EQ(0u, log.Count("wrong ,get from other addr="));
  RunOn(NetworkThread(), [&] {
    transport->Disconnect(0);
    transport = nullptr;
  });
  Drain(NetworkThread());
}

TEST(UdpAcceptor, StopListenLeavesClientTransportsOnThePort) {
  CThreadManager::Instance();
  uint16_t listenPort = FreeLoopbackPort(SOCK_DGRAM);
  CNetAddress address = Resolved("127.0.0.1", listenPort);
  RecordingTransportSink sink, clientSink;
  OpeningSink accepting(&sink);
  CUdpAcceptor* acceptor = new CUdpAcceptor();
  CUdpAcceptor* other = new CUdpAcceptor();
  acceptor->AddReference();
  other->AddReference();
  RawUdp client("127.0.0.1", 0), server("127.0.0.1", 0);
  sockaddr_in serverAddress;
  socklen_t length = sizeof(serverAddress);
  getsockname(server.m_fd, reinterpret_cast<sockaddr*>(&serverAddress), &length);
  CSmartPointer<ITransport> outgoing;
  LogCapture log;
  RunOn(NetworkThread(), [&] {
    ASSERT_EQ(0, acceptor->StartListen(&accepting, address));
    // The same acceptor is refused a second start, and another acceptor is refused the same
    // address. Both get 10003, but only one of the two refusals logs the port's message, as the
    // count of 1 below checks.
    EXPECT_EQ(10003, acceptor->StartListen(&accepting, address));
    EXPECT_EQ(10003, other->StartListen(&accepting, address));
    // A connection from the listen address shares the listening port.
    CUdpTransport* created = nullptr;
    ASSERT_EQ(0, CUdpPortManager::Instance()->Connect(Resolved("127.0.0.1", ntohs(serverAddress.sin_port)),
                                                      &address, created));
    outgoing = created;
    outgoing->OpenWithSink(&clientSink);
  });
  EXPECT_EQ(1u, log.Count("CUdpPort::StartListen, already listen! address="));
  EXPECT_EQ(1u, CUdpPortManager::Instance()->GetPortCount());
  ASSERT_TRUE(client.SendTo("hi", "127.0.0.1", listenPort));
  ASSERT_TRUE(SpinUntil([&] { return sink.Received() == "hi"; }));
  RunOn(NetworkThread(), [&] { acceptor->StopListen(0); });
  // The outgoing transport still uses the port, so it survives the end of listening.
  EXPECT_EQ(1u, CUdpPortManager::Instance()->GetPortCount());
  // The client transport still sends and receives through the same socket.
  EXPECT_EQ(0, SendOn(NetworkThread(), outgoing.Get(), "out"));
  EXPECT_EQ("out", server.Receive());
  sockaddr_in back = RawUdp::Make("127.0.0.1", listenPort);
  // Sent from the server's own socket, so the source is exactly the peer that outgoing was
  // connected to.
  sendto(server.m_fd, "in", 2, 0, reinterpret_cast<sockaddr*>(&back), sizeof(back));
  ASSERT_TRUE(SpinUntil([&] { return clientSink.Received() == "in"; }));
  // Not listening any more: a new source is dropped.
  ASSERT_TRUE(client.SendTo("ignored", "127.0.0.1", listenPort));
  Drain(NetworkThread());
  EXPECT_EQ(1u, accepting.Count());
  RunOn(NetworkThread(), [&] {
    outgoing->Disconnect(0);
    outgoing = nullptr;
    accepting.Clear();
    acceptor->ReleaseReference();
    other->ReleaseReference();
  });
  Drain(NetworkThread());
  EXPECT_EQ(0u, CUdpPortManager::Instance()->GetPortCount());
}

TEST(UdpPort, OnlyANetworkThreadMakesPorts) {
  CThreadManager::Instance();
  LogCapture log;
  CUdpTransport* transport = nullptr;
  // The main thread has no receive buffer to lend a port: refused, nothing filed.
  EXPECT_EQ(10005, CUdpPortManager::Instance()->Connect(Resolved("127.0.0.1", 9), nullptr, transport));
  EXPECT_EQ(nullptr, transport);
  EXPECT_EQ(1u, log.Count("m_networkThread->GetType()==CThreadManager::TT_NETWORK"));
  EXPECT_EQ(0u, CUdpPortManager::Instance()->GetPortCount());
  HeartBeat();  // the refused port goes at this thread's next timer pass
}

// A port's last reference may go in the reactor pass that also finds a datagram waiting on its
// socket. The port is deleted later, on a timer: the pass must not call it again meanwhile (it
// would be handed to its deleter a second time).
TEST(UdpPort, APortLetGoWithADatagramWaitingIsNotCalledAgain) {
  CThreadManager::Instance();
  RawUdp peer("127.0.0.1", 0);
  sockaddr_in peerAddress{};
  socklen_t length = sizeof(peerAddress);
  ASSERT_EQ(0, getsockname(peer.m_fd, reinterpret_cast<sockaddr*>(&peerAddress), &length));
  CSmartPointer<ITransport> transport;
  RecordingTransportSink sink;
  CNetAddress bound;
  RunOn(NetworkThread(), [&] {
    CUdpTransport* created = nullptr;
    ASSERT_EQ(0, CUdpPortManager::Instance()->Connect(Resolved("127.0.0.1", ntohs(peerAddress.sin_port)),
                                                      nullptr, created));
    transport = created;
    transport->OpenWithSink(&sink);
    transport->GetOption(TP_OPT_TRANSPORT_LOCAL_ADDR, &bound);
  });
  LogCapture log;
  // The network thread is held while the datagram arrives and the release is queued, so that its
  // next pass finds both at once: the queue's wake-up (an older handle) first, then the socket.
  BlockingMsg held;
  ASSERT_EQ(0, NetworkThread()->GetMsgQueue()->Post(&held, IMsgQueue::MP_NORMAL));
  // Without this wait the network thread could still be in an ordinary pass and read the datagram
  // before it is blocked.
  held.WaitStarted();
  ASSERT_TRUE(peer.SendTo("late", "127.0.0.1", bound.GetPort()));
  // Posted, not run with RunOn, which would wait for a thread that is held until Release(). The
  // lambda works on locals of the test by reference, so the drain below must come before they go.
  ASSERT_EQ(0, PostTo(NetworkThread(), [&] {
    transport->Disconnect(0);
    transport = nullptr;
  }));
  held.Release();
  Drain(NetworkThread());
  EXPECT_EQ(0u, log.Count("Assert failed")) << log.Count("!m_haveLaunched");
  EXPECT_EQ(0u, CUdpPortManager::Instance()->GetPortCount());
  EXPECT_EQ("", sink.Received());
}

TEST(UdpTransport, AFailedSendClosesItOnce) {
  REQUIRE_PEER("python3");
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kUdpEchoScript));
  CThreadManager::Instance();
  CSmartPointer<ITransport> transport;
  RecordingTransportSink sink;
  LogCapture log;
  RunOn(NetworkThread(), [&] {
    CUdpTransport* created = nullptr;
    ASSERT_EQ(0, CUdpPortManager::Instance()->Connect(Resolved("127.0.0.1", peer.Port()), nullptr, created));
    transport = created;
    transport->OpenWithSink(&sink);
    std::string huge(70000, 'h');  // larger than any datagram
    // All three sends run in one task, before the thread can get to anything queued by the first
    // failure. Each one reports 20001.
    for (int i = 0; i < 3; ++i) {
      CDataPackage package(70000, huge.data(), CDataPackage::DONT_DELETE, 70000);
      EXPECT_EQ(20001, transport->SendData(package));
    }
  });
  ASSERT_TRUE(SpinUntil([&] { return !sink.Disconnects().empty(); }));
  Drain(NetworkThread());
  // Three failures, one report, carrying the code the sends returned. The drain before this leaves
  // room for a second report to show up.
  EXPECT_EQ(std::vector<int>{20001}, sink.Disconnects());
  EXPECT_TRUE(IsThreadEqual(NetworkThread()->GetId(), sink.m_disconnectThread));
  EXPECT_EQ(3u, log.Count("SendVTo() failed! fillLen=0, iovNum=0, addr=127.0.0.1, port="));
  // The close is now complete, so the answer changes from 20001 to 10002, the same as after
  // Disconnect() in the first test.
  EXPECT_EQ(10002, SendOn(NetworkThread(), transport.Get(), "late"));
  RunOn(NetworkThread(), [&] { transport = nullptr; });
  Drain(NetworkThread());
}

TEST(UdpTransport, RatesOnRequest) {
  REQUIRE_PEER("python3");
  // Declared before the transport, so the fake time is in force when the transport is made and
  // until it is gone.
  FakeClock clock;
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kUdpEchoScript));
  CThreadManager::Instance();
  CSmartPointer<ITransport> transport;
  RecordingTransportSink sink;
  RunOn(NetworkThread(), [&] {
    CUdpTransport* created = nullptr;
    ASSERT_EQ(0, CUdpPortManager::Instance()->Connect(Resolved("127.0.0.1", peer.Port()), nullptr, created));
    transport = created;
    transport->OpenWithSink(&sink);
  });
  std::string block(1200, 'r');
  EXPECT_EQ(0, SendOn(NetworkThread(), transport.Get(), block));
  int rate = -1;
  RunOn(NetworkThread(), [&] { transport->GetOption(TP_OPT_TRANSPORT_SEND_RATE, &rate); });
  EXPECT_EQ(0, rate);
  // The echo has to be counted before time moves on, or the receive rate below would miss it.
  ASSERT_TRUE(SpinUntil([&] { return sink.ReceivedSize() == 1200; }));
  clock.AdvanceMs(1500);
  RunOn(NetworkThread(), [&] {
    transport->GetOption(TP_OPT_TRANSPORT_SEND_RATE, &rate);
    // 1200 bytes over 1500 ms: 1200 * 1000 / 1500 = 800 bytes per second, the same in both
    // directions because the peer echoes the block.
    EXPECT_EQ(1200 * 1000 / 1500, rate);
    transport->GetOption(TP_OPT_TRANSPORT_RECV_RATE, &rate);
    EXPECT_EQ(1200 * 1000 / 1500, rate);
    transport->Disconnect(0);
    transport = nullptr;
  });
  Drain(NetworkThread());
}

TEST(UdpTransport, DatagramsCrossToTheBoundThread) {
  REQUIRE_PEER("python3");
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kUdpEchoScript));
  // Set before Instance(), so that the manager starts with two network threads: one for the port
  // and one to bind to.
  CThreadManager::SetNetThreadNum(2);
  CThreadManager::Instance();
  std::vector<CThreadWrapper*> threads;
  CThreadManager::Instance()->GetNetworkThreadList(threads);
  ASSERT_EQ(2u, threads.size());
  CThreadWrapper* portThread = NetworkThread();
  CThreadWrapper* other = threads[0] == portThread ? threads[1] : threads[0];
  CSmartPointer<ITransport> transport;
  RecordingTransportSink sink;
  // 0 means not run yet, 1 the right thread, -1 the wrong one. The wait below ends on either
  // result, so a wrong thread shows up as a failed comparison and not as a timeout.
  std::atomic<int> ran{0};
  RunOn(portThread, [&] {
    CUdpTransport* created = nullptr;
    ASSERT_EQ(0, CUdpPortManager::Instance()->Connect(Resolved("127.0.0.1", peer.Port()), nullptr, created));
    transport = created;
    transport->OpenWithSink(&sink);
    CBindThreadOptParam param(other, LB_CURRENT_THREAD, "");
    param.AddMsg(MakeMsg([&] { ran = IsEqualCurrentThread(other->GetId()) ? 1 : -1; }));
    EXPECT_EQ(0, transport->SetOption(TP_OPT_BIND_THREAD, &param));
    EXPECT_EQ(0, transport->SetOption(TP_OPT_BIND_THREAD, &param));  // already there: no second load
  });
  ASSERT_TRUE(SpinUntil([&] { return ran.load() != 0; }));
  EXPECT_EQ(1, ran.load());
  DWORD load = 0;
  CNetworkThreadManager::Instance()->GetThreadLoad(other->GetId(), load);
  EXPECT_EQ(1u, load);
  // Sent from the bound thread, received there; the socket work stays on the port's thread.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(0, SendOn(other, transport.Get(), "d" + std::to_string(i)));
  ASSERT_TRUE(SpinUntil([&] { return sink.ReceiveThreads().size() == 20; }));
  for (OS_THREAD_ID thread : sink.ReceiveThreads()) EXPECT_TRUE(IsThreadEqual(other->GetId(), thread));
  RunOn(other, [&] {
    OS_THREAD_ID id{};
    // The option names the thread of the port, not the one the transport was bound to.
    EXPECT_EQ(0, transport->GetOption(TP_OPT_BIND_THREAD, &id));
    EXPECT_TRUE(IsThreadEqual(portThread->GetId(), id));
    EXPECT_EQ(0, transport->Disconnect(0));  // leaves the port through the port's thread
  });
  CNetworkThreadManager::Instance()->GetThreadLoad(other->GetId(), load);
  EXPECT_EQ(0u, load);
  RunOn(other, [&] { transport = nullptr; });
  // The port belongs to portThread, so that is the thread to drain, although the last reference
  // went on the other one.
  Drain(portThread);
  EXPECT_EQ(0u, CUdpPortManager::Instance()->GetPortCount());
}

}  // namespace
