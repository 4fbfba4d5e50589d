#include "engine/net/tcp_transport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <thread>

#include <atomic>
#include <string>

#include "engine/net/bind_thread_opt_param.h"
#include "engine/net/net_result_codes.h"
#include "engine/net/tests/net_test_util.h"
#include "engine/net/transport_options.h"
#include "engine/thread/network_thread_manager.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_peer.h"

using namespace corvane_test;

namespace {

// Sends `total` bytes over a transport on its network thread, going on at each OnSend.
class Streamer {
 public:
  Streamer(ITransport* transport, RecordingTransportSink& sink, size_t total, size_t chunk = 65536)
      : m_transport(transport), m_total(total), m_chunk(chunk, 'x') {
    sink.m_onSend = [this] { Continue(); };
  }
  // On the network thread.
  void Continue() {
    while (m_sent < m_total) {
      unsigned length = static_cast<unsigned>(std::min(m_chunk.size(), m_total - m_sent));
      CDataPackage package(length, m_chunk.data(), CDataPackage::DONT_DELETE, length);
      int rv = m_transport->SendData(package);
      if (rv == RV_OK) {
        m_sent += length;
        continue;
      }
      if (rv == RV_ERROR_WOULD_BLOCK) {
        m_sent += length - package.GetPackageLength();
        ++m_blocked;
        return;
      }
      m_error = rv;
      return;
    }
  }
  std::atomic<size_t> m_sent{0};
  std::atomic<int> m_blocked{0};
  std::atomic<int> m_error{0};

 private:
  ITransport* m_transport;
  size_t m_total;
  std::string m_chunk;
};

int Send(ITransport* transport, const std::string& text) {
  return RunOn(NetworkThread(), [&] {
    CDataPackage package(static_cast<unsigned>(text.size()), text.data(), CDataPackage::DONT_DELETE,
                         static_cast<unsigned>(text.size()));
    return transport->SendData(package);
  });
}

TEST(TcpTransport, EchoesAndAnswersItsOptions) {
  REQUIRE_PEER("python3");
  PeerConnection link;
  ASSERT_TRUE(link.Open(kTcpEchoScript));
  LoopbackPeer& peer = link.peer;
  NetworkConnect& connect = link.connect;
  ITransport* transport = connect.Transport();
  RecordingTransportSink sink, second;
  ASSERT_EQ(0, RunOn(NetworkThread(), [&] { return transport->OpenWithSink(&sink); }));
  EXPECT_EQ(0, Send(transport, "ping"));
  ASSERT_TRUE(SpinUntil([&] { return sink.Received() == "ping"; }));
  // A second sink only takes the events over.
  ASSERT_EQ(0, RunOn(NetworkThread(), [&] { return transport->OpenWithSink(&second); }));
  EXPECT_EQ(0, RunOn(NetworkThread(), [&] {
              std::string text = "udp-form";
              CDataPackage package(8, text.data(), CDataPackage::DONT_DELETE, 8);
              return transport->SendDataByUDP(package, DF_RELIABLE, 7, 1);
            }));
  ASSERT_TRUE(SpinUntil([&] { return second.Received() == "udp-form"; }));
  EXPECT_TRUE(IsThreadEqual(NetworkThread()->GetId(), second.ReceiveThreads().at(0)));

  LogCapture log;
  RunOn(NetworkThread(), [&] {
    int type = 0;
    EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_TRAN_TYPE, &type));
    EXPECT_EQ(1, type);
    CNetAddress local, remote;
    EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_LOCAL_ADDR, &local));
    EXPECT_NE(0, local.GetPort());
    EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_PEER_ADDR, &remote));
    EXPECT_EQ(peer.Port(), remote.GetPort());
    CNetAddress set("10.1.1.1", 99);
    set.SetIpAddr(0x0101010A);
    EXPECT_EQ(0, transport->SetOption(TP_OPT_TRANSPORT_PEER_ADDR, &set));
    EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_PEER_ADDR, &remote));
    EXPECT_EQ(99, remote.GetPort());
    unsigned char alive = 0;
    EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_SOCK_ALIVE, &alive));
    EXPECT_EQ(1, alive);
    int value = 0;
    EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_FIO_NREAD, &value));
    EXPECT_EQ(0, transport->GetOption(TP_OPT_LB_STRATEGY, &value));
    EXPECT_EQ(0, value);
    EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_SND_BUF_LEN, &value));
    EXPECT_GT(value, 0);
    value = 1;
    EXPECT_EQ(10004, transport->SetOption(TP_OPT_TRANSPORT_QOS, &value));
    EXPECT_EQ(0, transport->SetOption(TP_OPT_TRANSPORT_NOOP, &value));
    EXPECT_EQ(0, transport->SetOption(TP_OPT_TRANSPORT_KEEPALIVE, &value));
    EXPECT_EQ(0, transport->SetOption(TP_OPT_TRANSPORT_TCP_NODELAY, &value));
    EXPECT_EQ(10008, transport->SetOption(1002, &value));
    EXPECT_EQ(10008, transport->GetOption(TP_OPT_TRANSPORT_LOWER, &value));
    EXPECT_EQ(10008, transport->GetOption(TP_OPT_LB_GROUP_ID, &value));
    EXPECT_EQ(10008, transport->SetOption(TP_OPT_TRANSPORT_RCV_BUF_LEN, nullptr));
    value = 5;
    EXPECT_EQ(10008, transport->SetOption(TP_OPT_TRANSPORT_SOCK_HANDLE, &value));
    OS_THREAD_ID bound{};
    EXPECT_EQ(0, transport->GetOption(TP_OPT_BIND_THREAD, &bound));
    EXPECT_TRUE(IsThreadEqual(NetworkThread()->GetId(), bound));
    int fd = -1;
    EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_SOCK_HANDLE, &fd));
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(fcntl(fd, F_GETFL) & O_NONBLOCK);
  });
  EXPECT_EQ(1u, log.Count("unknown command=1002"));
  EXPECT_EQ(1u, log.Count("inArg"));
  EXPECT_EQ(1u, log.Count("hdNew == OS_INVALID_HANDLE"));
}

TEST(TcpTransport, ALongChainGoesOutWholeAndInOrder) {
  REQUIRE_PEER("python3");
  PeerConnection link;
  ASSERT_TRUE(link.Open(kTcpEchoScript));
  ITransport* transport = link.Transport();
  RecordingTransportSink sink;
  std::string expected;
  RunOn(NetworkThread(), [&] {
    transport->OpenWithSink(&sink);
    // More headers than one sendmsg describes.
    std::string first = "<0>";
    CDataPackage head(3, first.data(), CDataPackage::DONT_DELETE, 3);
    expected = first;
    for (int i = 1; i < 100; ++i) {
      std::string piece = "<" + std::to_string(i) + ">";
      expected += piece;
      CDataPackage part(static_cast<unsigned>(piece.size()), piece.data(), CDataPackage::DONT_DELETE,
                        static_cast<unsigned>(piece.size()));
      head.Append(part.DuplicatePackage());
    }
    EXPECT_EQ(0, transport->SendData(head));
    EXPECT_EQ(expected.size(), head.GetPackageLength());
    head.GetNext()->DestroyPackage();
  });
  EXPECT_TRUE(SpinUntil([&] { return sink.Received() == expected; }));
}

TEST(TcpTransport, DataThatArrivesBeforeTheSinkIsKept) {
  REQUIRE_PEER("python3");
  FakeClock clock;
  PeerConnection link;
  ASSERT_TRUE(link.Open(kTcpEchoScript, {"hello"}));
  NetworkConnect& connect = link.connect;
  // Long enough for any input poll to have run many times before anyone listens.
  for (int i = 0; i < 10; ++i) {
    clock.AdvanceMs(100);
    Wake(NetworkThread());
  }
  RecordingTransportSink sink;
  ASSERT_EQ(0, RunOn(NetworkThread(), [&] { return connect.Transport()->OpenWithSink(&sink); }));
  EXPECT_TRUE(SpinUntil([&] { return sink.Received() == "hello"; }));
}

TEST(TcpTransport, BackPressureThenOnSendThenOneDisconnect) {
  REQUIRE_PEER("python3");
  const size_t total = 8 * 1024 * 1024;
  PeerConnection link;
  ASSERT_TRUE(link.Open(kTcpHoldScript, {std::to_string(total)}));
  LoopbackPeer& peer = link.peer;
  NetworkConnect& connect = link.connect;
  ASSERT_EQ("accepted", peer.ReadLine());
  ITransport* transport = connect.Transport();
  RecordingTransportSink sink;
  Streamer streamer(transport, sink, total);
  RunOn(NetworkThread(), [&] {
    transport->OpenWithSink(&sink);
    streamer.Continue();
  });
  ASSERT_EQ(1, streamer.m_blocked.load());
  size_t sentBefore = streamer.m_sent;
  ASSERT_LT(sentBefore, total);
  // Blocked: every send is refused whole until OnSend.
  RunOn(NetworkThread(), [&] {
    std::string text = "more";
    CDataPackage package(4, text.data(), CDataPackage::DONT_DELETE, 4);
    EXPECT_EQ(10013, transport->SendData(package));
    EXPECT_EQ(4u, package.GetPackageLength());
  });
  EXPECT_EQ(0, sink.m_sends.load());
  peer.WriteLine("read");
  ASSERT_TRUE(SpinUntil([&] { return streamer.m_sent == total; }));
  EXPECT_GE(sink.m_sends.load(), 1);
  EXPECT_EQ(sink.m_sends.load(), streamer.m_blocked.load());
  EXPECT_EQ(0, streamer.m_error.load());
  EXPECT_EQ(std::to_string(total), peer.ReadLine());  // every byte, none twice
  ASSERT_TRUE(SpinUntil([&] { return !sink.Disconnects().empty(); }));
  Drain(NetworkThread());
  EXPECT_EQ(std::vector<int>{20001}, sink.Disconnects());
  EXPECT_EQ(10009, Send(transport, "late"));
}

// A header block and a body larger than the socket takes: the send stops inside the vector, and
// what is left (part of one piece, then later the rest) must go out from exactly where it stopped.
TEST(TcpTransport, ABlockedTwoPieceMessageResumesWhereItStopped) {
  REQUIRE_PEER("python3");
  PeerConnection link;
  ASSERT_TRUE(link.Open(kTcpEchoScript));
  ITransport* transport = link.Transport();
  RecordingTransportSink sink;
  std::string header = "<head>";
  // Longer than everything between the two sockets can hold while the echo peer is stuck on its
  // own write back (this side's fixed buffers, the peer's autotuned ones: about 10 MiB), so the
  // send blocks at least once however fast the peer reads.
  std::string body(24 * 1024 * 1024, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 4099) % 26);
  CDataPackage* pending = nullptr;
  std::atomic<int> blocked{0};
  std::atomic<bool> done{false};
  auto resume = [&] {
    int rv = transport->SendData(*pending);
    if (rv == RV_ERROR_WOULD_BLOCK) {
      ++blocked;
      return;
    }
    EXPECT_EQ(0, rv);
    pending->DestroyPackage();
    pending = nullptr;
    done = true;
  };
  sink.m_onSend = [&] {
    if (pending) resume();
  };
  RunOn(NetworkThread(), [&] {
    transport->OpenWithSink(&sink);
    CDataPackage head(static_cast<unsigned>(header.size()), header.data(), CDataPackage::DONT_DELETE,
                      static_cast<unsigned>(header.size()));
    CDataPackage tail(static_cast<unsigned>(body.size()), body.data(), CDataPackage::DONT_DELETE,
                      static_cast<unsigned>(body.size()));
    head.Append(tail.DuplicatePackage());
    pending = head.DuplicatePackage();
    head.GetNext()->DestroyPackage();
    resume();
  });
  ASSERT_TRUE(SpinUntil([&] { return done.load(); }));
  EXPECT_GE(blocked.load(), 1);
  const std::string expected = header + body;
  ASSERT_TRUE(SpinUntil([&] { return sink.ReceivedSize() >= expected.size(); }));
  EXPECT_TRUE(sink.Received() == expected);
}

TEST(TcpTransport, ForceSendTriesTheSocketAgain) {
  REQUIRE_PEER("python3");
  PeerConnection link;
  ASSERT_TRUE(link.Open(kTcpHoldScript, {"100000000"}));
  NetworkConnect& connect = link.connect;
  ITransport* transport = connect.Transport();
  RecordingTransportSink sink;
  Streamer streamer(transport, sink, 64 * 1024 * 1024);
  sink.m_onSend = nullptr;
  LogCapture log;
  RunOn(NetworkThread(), [&] {
    transport->OpenWithSink(&sink);
    streamer.Continue();
    ASSERT_EQ(1, streamer.m_blocked.load());
    int dummy = 0;
    EXPECT_EQ(0, transport->SetOption(TP_OPT_TRANSPORT_FORCE_SEND, &dummy));
    std::string text(100000, 'y');
    CDataPackage package(100000, text.data(), CDataPackage::DONT_DELETE, 100000);
    // Tried again: the socket is still full, but the transport looked.
    EXPECT_EQ(10013, transport->SendData(package));
  });
  EXPECT_EQ(1u, log.Count("force send"));
  EXPECT_EQ(2u, log.Count("sendv() failed but ok! err=11"));
}

TEST(TcpTransport, HardSendErrorGivesOneDisconnect) {
  REQUIRE_PEER("python3");
  PeerConnection link;
  ASSERT_TRUE(link.Open(kTcpHoldScript, {"1"}));
  NetworkConnect& connect = link.connect;
  ITransport* transport = connect.Transport();
  RecordingTransportSink sink;
  LogCapture log;
  RunOn(NetworkThread(), [&] {
    transport->OpenWithSink(&sink);
    int fd = -1;
    transport->GetOption(TP_OPT_TRANSPORT_SOCK_HANDLE, &fd);
    ::shutdown(fd, SHUT_WR);
    std::string text = "ab";
    CDataPackage first(1, text.data(), CDataPackage::DONT_DELETE, 1);
    EXPECT_EQ(20001, transport->SendData(first));
    EXPECT_EQ(1u, first.GetPackageLength());
    CDataPackage second(1, text.data() + 1, CDataPackage::DONT_DELETE, 1);
    EXPECT_EQ(10013, transport->SendData(second));
  });
  ASSERT_TRUE(SpinUntil([&] { return !sink.Disconnects().empty(); }));
  Drain(NetworkThread());
  EXPECT_EQ(std::vector<int>{20001}, sink.Disconnects());
  EXPECT_EQ(1u, log.Count("sendv() failed! err=32"));
  EXPECT_TRUE(IsThreadEqual(NetworkThread()->GetId(), sink.m_disconnectThread));
}

TEST(TcpTransport, DisconnectFromInsideOnReceiveIsNotReported) {
  REQUIRE_PEER("python3");
  PeerConnection link;
  ASSERT_TRUE(link.Open(kTcpEchoScript));
  NetworkConnect& connect = link.connect;
  ITransport* transport = connect.Transport();
  RecordingTransportSink sink;
  std::atomic<int> handleInside{0};
  sink.m_onReceive = [&](CDataPackage&) {
    transport->Disconnect(0);
    int fd = 0;
    transport->GetOption(TP_OPT_TRANSPORT_SOCK_HANDLE, &fd);
    handleInside = fd;
  };
  RunOn(NetworkThread(), [&] { transport->OpenWithSink(&sink); });
  EXPECT_EQ(0, Send(transport, "x"));
  ASSERT_TRUE(SpinUntil([&] { return sink.ReceivedSize() == 1; }));
  Drain(NetworkThread());
  EXPECT_EQ(-1, handleInside.load());
  EXPECT_TRUE(sink.Disconnects().empty());
  EXPECT_EQ(nullptr, transport->GetSink());
}

TEST(TcpTransport, LastReleaseOffTheEngineThreadsDeletesItOnItsNetworkThread) {
  REQUIRE_PEER("python3");
  PeerConnection link;
  ASSERT_TRUE(link.Open(kTcpHoldScript, {"100000000"}));
  LoopbackPeer& peer = link.peer;
  NetworkConnect& connect = link.connect;
  ASSERT_EQ("accepted", peer.ReadLine());
  ITransport* transport = connect.Transport();
  transport->AddReference();
  connect.Release();  // ours is the last reference now
  // A thread without a timer queue (not even an engine thread) lets go of it.
  std::thread([transport] { transport->ReleaseReference(); }).join();
  peer.WriteLine("read");
  EXPECT_EQ("0", peer.ReadLine());  // the peer saw the socket close: the transport went
}

TEST(TcpTransport, RatesDoNotOverflowThirtyTwoBits) {
  REQUIRE_PEER("python3");
  FakeClock clock;
  PeerConnection link;
  ASSERT_TRUE(link.Open(kTcpEchoScript));
  NetworkConnect& connect = link.connect;
  ITransport* transport = connect.Transport();
  RecordingTransportSink sink;
  const size_t total = 8 * 1024 * 1024;  // x 1000 is past 2^32
  Streamer streamer(transport, sink, total);
  RunOn(NetworkThread(), [&] {
    transport->OpenWithSink(&sink);
    int rate = -1;
    EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_SEND_RATE, &rate));
    EXPECT_EQ(0, rate);
    streamer.Continue();
  });
  ASSERT_TRUE(SpinUntil([&] { return streamer.m_sent == total && sink.ReceivedSize() == total; }));
  clock.AdvanceMs(2000);
  RunOn(NetworkThread(), [&] {
    int rate = 0;
    EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_SEND_RATE, &rate));
    EXPECT_EQ(static_cast<int>(total * 1000 / 2000), rate);
    EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_RECV_RATE, &rate));
    EXPECT_EQ(static_cast<int>(total * 1000 / 2000), rate);
    // Within the next second the last figure stands.
    EXPECT_EQ(0, transport->GetOption(TP_OPT_TRANSPORT_SEND_RATE, &rate));
    EXPECT_EQ(static_cast<int>(total * 1000 / 2000), rate);
  });
}

}  // namespace

namespace {

struct TwoThreads {
  TwoThreads() {
    CThreadManager::SetNetThreadNum(2);
    CThreadManager::Instance();
    std::vector<CThreadWrapper*> threads;
    CThreadManager::Instance()->GetNetworkThreadList(threads);
    home = NetworkThread();
    other = threads.size() == 2 ? (threads[0] == home ? threads[1] : threads[0]) : nullptr;
  }
  CThreadWrapper* home = nullptr;
  CThreadWrapper* other = nullptr;
};

TEST(TcpTransportBind, MovesItsReactorAndPollToTheNewThread) {
  REQUIRE_PEER("python3");
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kTcpEchoScript));
  TwoThreads threads;
  ASSERT_NE(nullptr, threads.other);
  NetworkConnect connect;
  ASSERT_EQ(0, connect.Connect(Loopback(peer.Port())));
  CTcpTransport* transport = dynamic_cast<CTcpTransport*>(connect.Transport());
  ASSERT_NE(nullptr, transport);
  RecordingTransportSink sink;
  std::vector<int> order;
  RunOn(threads.home, [&] {
    transport->OpenWithSink(&sink);
    EXPECT_EQ(threads.home, transport->GetPollThread());
    CBindThreadOptParam same(threads.home, LB_CURRENT_THREAD, "");
    EXPECT_EQ(0, transport->SetOption(TP_OPT_BIND_THREAD, &same));
    EXPECT_EQ(0, transport->SetOption(TP_OPT_BIND_THREAD, &same));  // counted already: nothing
    CBindThreadOptParam param(threads.other, LB_CURRENT_THREAD, "");
    for (int i = 1; i <= 3; ++i)
      param.AddMsg(MakeMsg([&, i] {
        // Each runs on the new thread, once the transport has joined its reactor.
        if (IsEqualCurrentThread(threads.other->GetId())) order.push_back(i);
      }));
    param.AddMsg(nullptr);
    EXPECT_EQ(0, transport->SetOption(TP_OPT_BIND_THREAD, &param));
    OS_THREAD_ID bound{};
    transport->GetOption(TP_OPT_BIND_THREAD, &bound);
    EXPECT_TRUE(IsThreadEqual(threads.other->GetId(), bound));
  });
  Drain(threads.other);
  EXPECT_EQ((std::vector<int>{3, 2, 1}), order);
  EXPECT_EQ(threads.other, transport->GetPollThread());
  DWORD load = 9;
  CNetworkThreadManager::Instance()->GetThreadLoad(threads.home->GetId(), load);
  EXPECT_EQ(0u, load);
  CNetworkThreadManager::Instance()->GetThreadLoad(threads.other->GetId(), load);
  EXPECT_EQ(1u, load);
  RunOn(threads.other, [&] {
    std::string text = "here";
    CDataPackage package(4, text.data(), CDataPackage::DONT_DELETE, 4);
    EXPECT_EQ(0, transport->SendData(package));
  });
  ASSERT_TRUE(SpinUntil([&] { return sink.ReceivedSize() == 4; }));
  for (OS_THREAD_ID thread : sink.ReceiveThreads())
    EXPECT_TRUE(IsThreadEqual(threads.other->GetId(), thread));
  RunOn(threads.other, [&] { transport->Disconnect(0); });
  CNetworkThreadManager::Instance()->GetThreadLoad(threads.other->GetId(), load);
  EXPECT_EQ(0u, load);
}

TEST(TcpTransportBind, AFailedMoveClosesAndTellsTheSink) {
  REQUIRE_PEER("python3");
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kTcpEchoScript));
  TwoThreads threads;
  ASSERT_NE(nullptr, threads.other);
  NetworkConnect connect;
  ASSERT_EQ(0, connect.Connect(Loopback(peer.Port())));
  ITransport* transport = connect.Transport();
  RecordingTransportSink sink;
  RunOn(threads.home, [&] { transport->OpenWithSink(&sink); });
  threads.other->Stop(nullptr);  // its queue refuses everything from now on
  ASSERT_TRUE(SpinUntil(
      [&] { return threads.other->GetMsgQueue()->Post(MakeMsg([] {}), IMsgQueue::MP_NORMAL) != 0; }));
  int rv = 0;
  RunOn(threads.home, [&] {
    CBindThreadOptParam param(threads.other, LB_CURRENT_THREAD, "");
    rv = transport->SetOption(TP_OPT_BIND_THREAD, &param);
  });
  EXPECT_EQ(10002, rv);
  ASSERT_TRUE(SpinUntil([&] { return !sink.Disconnects().empty(); }));
  Drain(threads.home);
  EXPECT_EQ(std::vector<int>{20001}, sink.Disconnects());
  EXPECT_TRUE(IsThreadEqual(threads.home->GetId(), sink.m_disconnectThread));
  DWORD load = 9;
  CNetworkThreadManager::Instance()->GetThreadLoad(threads.other->GetId(), load);
  EXPECT_EQ(0u, load);
}

}  // namespace

namespace {

TEST(TcpTransportBind, ABlockedTransportStillGetsItsOnSendAfterAMove) {
  REQUIRE_PEER("python3");
  TwoThreads threads;
  ASSERT_NE(nullptr, threads.other);
  const size_t total = 16 * 1024 * 1024;
  PeerConnection link;
  ASSERT_TRUE(link.Open(kTcpHoldScript, {std::to_string(total)}));
  ASSERT_EQ("accepted", link.peer.ReadLine());
  ITransport* transport = link.Transport();
  RecordingTransportSink sink;
  Streamer streamer(transport, sink, total);
  std::atomic<bool> sendOnOther{false};
  sink.m_onSend = [&] {
    sendOnOther = IsEqualCurrentThread(threads.other->GetId());
    streamer.Continue();
  };
  RunOn(threads.home, [&] {
    transport->OpenWithSink(&sink);
    streamer.Continue();
    ASSERT_EQ(1, streamer.m_blocked.load());
    CBindThreadOptParam param(threads.other, LB_CURRENT_THREAD, "");
    EXPECT_EQ(0, transport->SetOption(TP_OPT_BIND_THREAD, &param));
  });
  Drain(threads.other);
  link.peer.WriteLine("read");
  ASSERT_TRUE(SpinUntil([&] { return streamer.m_sent == total; }));
  EXPECT_TRUE(sendOnOther.load());
  EXPECT_EQ(std::to_string(total), link.peer.ReadLine());
  RunOn(threads.other, [&] { transport->Disconnect(0); });
}

}  // namespace
