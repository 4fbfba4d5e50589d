#include "engine/tp/tp_mgr.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "engine/net/connector_wrapper.h"
#include "engine/net/detection_connector.h"
#include "engine/net/tests/net_test_util.h"
#include "engine/net/thread_proxy_acceptor.h"
#include "engine/net/thread_proxy_connector.h"
#include "engine/net/thread_proxy_transport.h"
#include "engine/net/transport_options.h"
#include "engine/tp/tests/tp_test_support.h"
#include "engine/tp/tests/tp_test_thread.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_peer.h"

using namespace corvane_test;

namespace {

// Lets deferred deletions on the main and network threads run before the test ends.
void Settle() {
  for (int i = 0; i < 3; ++i) {
    HeartBeat();
    Drain(NetworkThread());
  }
}

TEST(TPMgr, BuildsTheBaseConnectorsBehindAThreadProxy) {
  CThreadManager::Instance();
  CTPMgr* manager = CTPMgr::Instance();
  EXPECT_EQ(manager, CTPMgr::Instance());
  struct Case {
    unsigned type;
    bool detection;
  } cases[] = {{CT_TCP, false}, {CT_UDP, false}, {CT_PROXY_THEN_TCP, true}};
  for (const Case& c : cases) {
    IConnector* connector = nullptr;
    ASSERT_EQ(0, manager->Connect(c.type, connector, TS_USER_THREAD)) << c.type;
    CThreadProxyConnector* proxy = dynamic_cast<CThreadProxyConnector*>(connector);
    ASSERT_NE(nullptr, proxy);
    EXPECT_EQ(1, proxy->IsConnector());
    IConnector* inner = proxy->GetInnerConnector();
    if (c.detection) {
      CDetectionConnector* detection = dynamic_cast<CDetectionConnector*>(inner);
      ASSERT_NE(nullptr, detection);
      EXPECT_EQ(2u, detection->GetAttemptCount());
    } else {
      EXPECT_NE(nullptr, dynamic_cast<CConnectorWrapper*>(inner));
    }
    connector->ReleaseReference();
  }
  Settle();
}

TEST(TPMgr, RefusesWhatItCannotMake) {
  CThreadManager::Instance();
  CTPMgr* manager = CTPMgr::Instance();
  LogCapture log;
  struct Case {
    unsigned type;
    const char* record;
  } cases[] = {{0, "invalid type=0"}, {5, "invalid type=5"}};
  for (const Case& c : cases) {
    IConnector* connector = nullptr;
    EXPECT_EQ(10008, manager->Connect(c.type, connector, TS_USER_THREAD)) << c.type;
    EXPECT_EQ(nullptr, connector);
    EXPECT_EQ(1u, log.Count(c.record)) << c.record;
  }
  // Type 32 goes through the proxy connector.
  IConnector* proxied = nullptr;
  EXPECT_EQ(0, manager->Connect(CT_PROXY, proxied, TS_USER_THREAD));
  ASSERT_NE(nullptr, proxied);
  proxied->ReleaseReference();
  for (unsigned type :
       {static_cast<unsigned>(CT_PROXY), static_cast<unsigned>(CT_PROXY_THEN_TCP), 0x10021u, 7u}) {
    IAcceptor* acceptor = nullptr;
    EXPECT_EQ(10008, manager->Listen(type, acceptor, TS_USER_THREAD, LB_CURRENT_THREAD)) << type;
    EXPECT_EQ(nullptr, acceptor);
  }
  IConnector* base = nullptr;
  EXPECT_EQ(10008, manager->CreateBaseConnector(0x10001, base));
  EXPECT_EQ(1u, log.Count("OS_BIT_DISABLED(inConnType, CT_ATTR_MASK)"));
}

TEST(TPMgr, DirectTcpFromTheMainThread) {
  REQUIRE_PEER("python3");
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kTcpEchoScript));
  CThreadManager::Instance();
  for (unsigned type : {static_cast<unsigned>(CT_TCP), static_cast<unsigned>(CT_PROXY_THEN_TCP)}) {
    IConnector* connector = nullptr;
    ASSERT_EQ(0, CTPMgr::Instance()->Connect(type, connector, TS_USER_THREAD));
    RecordingConnectorSink sink;
    CTimeValueWrapper limit(10, 0);
    connector->AsyncConnect(&sink, Loopback(peer.Port()), &limit, "", nullptr);
    ASSERT_TRUE(PumpUntil([&] { return sink.Count() == 1; })) << type;
    ASSERT_EQ(0, sink.At(0).result) << type;  // type 33: the proxy attempt is refused, direct TCP works
    EXPECT_TRUE(IsEqualCurrentThread(sink.At(0).thread));
    ITransport* transport = sink.At(0).transport;
    EXPECT_NE(nullptr, dynamic_cast<CThreadProxyTransport*>(transport));
    RecordingTransportSink data;
    transport->OpenWithSink(&data);
    std::string text = "type " + std::to_string(type);
    CDataPackage package(static_cast<unsigned>(text.size()), text.data(), CDataPackage::DONT_DELETE,
                         static_cast<unsigned>(text.size()));
    EXPECT_EQ(0, transport->SendData(package));
    EXPECT_TRUE(PumpUntil([&] { return data.Received() == text; }));
    transport->Disconnect(0);
    sink.Clear();
    connector->ReleaseReference();
  }
  Settle();
}

TEST(TPMgr, DetectionConnectorsMadeForTheCaller) {
  REQUIRE_PEER("python3");
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kTcpEchoScript));
  CThreadManager::Instance();
  IDetectionConnector* detection = nullptr;
  ASSERT_EQ(0, CTPMgr::Instance()->MConnect(detection));
  ASSERT_NE(nullptr, detection);
  EXPECT_EQ(0u, dynamic_cast<CDetectionConnector*>(detection)->GetAttemptCount());
  detection->AddConnection(CT_TCP, Loopback(FreeLoopbackPort(SOCK_STREAM)), nullptr);
  detection->AddConnection(CT_TCP, Loopback(peer.Port()), nullptr);
  RecordingConnectorSink sink;
  CTimeValueWrapper total(5, 0);
  detection->StartDetectionConnect(&sink, &total, "");
  ASSERT_TRUE(PumpUntil([&] { return sink.Count() == 1; }));
  EXPECT_EQ(0, sink.At(0).result);
  EXPECT_EQ(detection, sink.At(0).id);
  EXPECT_NE(nullptr, dynamic_cast<CThreadProxyTransport*>(sink.At(0).transport));
  sink.At(0).transport->Disconnect(0);
  sink.Clear();
  detection->ReleaseReference();
  Settle();
}

TEST(TPMgr, ListensForTcpAndUdp) {
  REQUIRE_PEER("python3");
  CThreadManager::Instance();
  LogCapture log;
  IAcceptor* tcp = nullptr;
  ASSERT_EQ(0, CTPMgr::Instance()->Listen(CT_TCP, tcp, TS_USER_THREAD, LB_CURRENT_THREAD));
  EXPECT_EQ(1u, log.Count("type=1, inThreadStrategy=0, inLBStrategy=0"));
  ASSERT_NE(nullptr, dynamic_cast<CThreadProxyAcceptor*>(tcp));
  IAcceptor* udp = nullptr;
  ASSERT_EQ(0, CTPMgr::Instance()->Listen(CT_UDP, udp, TS_USER_THREAD, LB_CURRENT_THREAD));
  RecordingConnectorSink accepted;
  RecordingTransportSink data;
  accepted.m_onIndication = [&](int, ITransport* transport) { transport->OpenWithSink(&data); };
  uint16_t port = FreeLoopbackPort(SOCK_STREAM);
  CNetAddress address(nullptr, port);
  address.SetIpAddr(inet_addr("127.0.0.1"));
  ASSERT_EQ(0, tcp->StartListen(&accepted, address));
  LoopbackPeer client;
  ASSERT_TRUE(client.StartPython(kTcpClientScript, {std::to_string(port), "listened"}));
  ASSERT_TRUE(PumpUntil([&] { return data.Received() == "listened"; }));
  EXPECT_TRUE(IsEqualCurrentThread(accepted.At(0).thread));
  accepted.At(0).transport->Disconnect(0);
  EXPECT_EQ("-", client.ReadLine());

  uint16_t udpPort = FreeLoopbackPort(SOCK_DGRAM);
  CNetAddress udpAddress(nullptr, udpPort);
  udpAddress.SetIpAddr(inet_addr("127.0.0.1"));
  ASSERT_EQ(0, udp->StartListen(&accepted, udpAddress));
  int raw = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in target;
  memset(&target, 0, sizeof(target));
  target.sin_family = AF_INET;
  target.sin_port = htons(udpPort);
  target.sin_addr.s_addr = inet_addr("127.0.0.1");
  sendto(raw, "dgram", 5, 0, reinterpret_cast<sockaddr*>(&target), sizeof(target));
  ASSERT_TRUE(PumpUntil([&] { return data.Received() == "listeneddgram"; }));
  close(raw);

  tcp->StopListen(0);
  udp->StopListen(0);
  accepted.Clear();
  tcp->ReleaseReference();
  udp->ReleaseReference();
  Settle();
}

// ---- the TP rows and the thread-binding operations ----

TEST(TPMgr, TPConnectorTypes) {
  struct Case {
    unsigned int type;
    int result;
    const char* log;
  };
  const Case cases[] = {
      {0x10001, 0, nullptr},
      {0x10021, 0, nullptr},
      {0x50001, 0, nullptr},  // both TP bits over TCP: TP over TCP
      {0x50021, 0, nullptr},
      {0x10002, 10008, "can't create the connector, type=65538"},
      {0x10020, 10008, "can't create the connector, type=65568"},  // a proxy without TCP: no TP
      {0x40001, 10008, "can't create the connector, type=262145"},
      {0x40002, 0, nullptr},  // TP over reliable UDP
      {0x50002, 0, nullptr},  // both TP bits over UDP: TP over reliable UDP
      {0x10000, 10008, "invalid type=0"},
      {0x10005, 10008, "invalid type=5"},
      {0, 10008, "invalid type=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    LogCapture log;
    IConnector* connector = nullptr;
    EXPECT_EQ(c.result, CTPMgr::Instance()->Connect(c.type, connector, TS_USER_THREAD));
    if (c.result == 0) {
      ASSERT_NE(nullptr, connector);
      EXPECT_EQ(1, connector->IsConnector());
      connector->ReleaseReference();
      PumpMain();
    } else {
      EXPECT_EQ(nullptr, connector);
      EXPECT_EQ(1u, log.Count(c.log));
    }
  }
}

TEST(TPMgr, TPAcceptorTypes) {
  struct Case {
    unsigned int type;
    int result;
  };
  const Case cases[] = {{0x10001, 0}, {0x50001, 0},     {0x10021, 10008}, {0x10002, 10008}, {0x40002, 0},
                        {0x50002, 0}, {0x40021, 10008}, {32, 10008},      {33, 10008}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    IAcceptor* acceptor = nullptr;
    EXPECT_EQ(c.result, CTPMgr::Instance()->Listen(c.type, acceptor, TS_USER_THREAD, LB_CURRENT_THREAD));
    EXPECT_EQ(c.result == 0, acceptor != nullptr);
    if (acceptor) {
      // The TP acceptor and its sink hold each other until listening stops.
      EXPECT_EQ(0, acceptor->IsConnector());
      RecordingConnectSink sink;
      EXPECT_EQ(0, acceptor->StartListen(&sink, CNetAddress(nullptr, 0)));
      EXPECT_EQ(0, acceptor->StopListen(0));
      acceptor->ReleaseReference();
      PumpNetwork();
    }
  }
}

// A TP acceptor that cannot listen (its port is taken) lets go of everything it made: the owner
// then stops and releases it as usual, and the leak checker finds nothing at the exit.
TEST(TPMgr, TPAcceptorOnATakenPortFailsAndFreesItself) {
  CThreadManager::Instance();
  for (const auto& [type, socketType] : {std::pair{0x10001u, SOCK_STREAM}, std::pair{0x40002u, SOCK_DGRAM}}) {
    SCOPED_TRACE(type);
    uint16_t port = 0;
    const int holder = TakeLoopbackPort(socketType, "127.0.0.1", port);
    ASSERT_GE(holder, 0);
    IAcceptor* acceptor = nullptr;
    ASSERT_EQ(0, CTPMgr::Instance()->Listen(type, acceptor, TS_USER_THREAD, LB_CURRENT_THREAD));
    CNetAddress address(nullptr, port);
    address.SetIpAddr(inet_addr("127.0.0.1"));
    RecordingConnectSink sink;
    EXPECT_NE(0, acceptor->StartListen(&sink, address));
    EXPECT_EQ(0, acceptor->StopListen(0));
    acceptor->ReleaseReference();
    Settle();
    close(holder);
  }
}

// A transport that answers option 1014 with a given thread.
struct BoundTransport : FakeLowerTransport {
  explicit BoundTransport(OS_THREAD_ID thread) : m_thread(thread) { AddReference(); }
  int GetOption(unsigned int option, void* value) override {
    if (option != TP_OPT_BIND_THREAD) return RV_ERROR_INVALID_ARG;
    *static_cast<OS_THREAD_ID*>(value) = m_thread;
    return 0;
  }
  OS_THREAD_ID m_thread;
};

TEST(TPMgr, RebindToTheSameThreadSetsNothing) {
  BoundTransport bound(GetCurrentThreadId());
  EXPECT_EQ(0, CTPMgr::Instance()->Rebind(bound, GetCurrentThreadId(), nullptr));
  EXPECT_TRUE(bound.m_setOptions.empty());
  // A transport that cannot tell its thread, and a thread that is no network thread.
  FakeLowerTransport transport;
  transport.AddReference();
  EXPECT_EQ(RV_ERROR_INVALID_ARG, CTPMgr::Instance()->Rebind(transport, GetCurrentThreadId(), nullptr));
  BoundTransport elsewhere{OS_THREAD_ID{}};
  LogCapture log;
  EXPECT_EQ(RV_ERROR_NOT_FOUND, CTPMgr::Instance()->Rebind(elsewhere, GetCurrentThreadId(), nullptr));
  EXPECT_EQ(1u, log.Count("network thread not found! threadid="));
}

TEST(TPMgr, GroupOperationsOnlyOnANetworkThread) {
  OS_THREAD_ID id{};
  EXPECT_EQ(RV_ERROR_WRONG_STATE, CTPMgr::Instance()->GetThreadOfLeastLeadWithGroupID("g", id, 0, nullptr));
  EXPECT_EQ(RV_ERROR_WRONG_STATE, CTPMgr::Instance()->ResetGroupIDWithThread("g"));
  IDetectionConnector* detection = nullptr;
  EXPECT_EQ(0, CTPMgr::Instance()->MConnect(detection));
  ASSERT_NE(nullptr, detection);
  detection->ReleaseReference();
  PumpMain();
}

}  // namespace
