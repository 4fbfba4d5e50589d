#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/net/connector_wrapper.h"
#include "engine/net/dns_manager.h"
#include "engine/net/proxy_query.h"
#include "engine/net/tests/net_test_util.h"
#include "engine/net/transport_options.h"
#include "engine/net/udp_port.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_peer.h"

using namespace corvane_test;

namespace {

// getaddrinfo as a resolver that puts IPv6 first would answer: "localhost" is ::1, then
// 127.0.0.1; "v6only" only ::1; a dotted name itself; "nowhere" nothing.
addrinfo* Entry(int family, const char* text, uint16 port) {
  addrinfo* entry = new addrinfo();
  sockaddr_storage* address = new sockaddr_storage();
  entry->ai_family = family;
  entry->ai_socktype = SOCK_STREAM;
  entry->ai_protocol = IPPROTO_TCP;
  entry->ai_addr = reinterpret_cast<sockaddr*>(address);
  if (family == AF_INET6) {
    sockaddr_in6* in6 = reinterpret_cast<sockaddr_in6*>(address);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    inet_pton(AF_INET6, text, &in6->sin6_addr);
    entry->ai_addrlen = sizeof(sockaddr_in6);
  } else {
    sockaddr_in* in = reinterpret_cast<sockaddr_in*>(address);
    in->sin_family = AF_INET;
    in->sin_port = htons(port);
    inet_pton(AF_INET, text, &in->sin_addr);
    entry->ai_addrlen = sizeof(sockaddr_in);
  }
  return entry;
}

int SixFirstGetAddrInfo(const char* node, const char* service, const addrinfo*, addrinfo** result) {
  uint16 port = static_cast<uint16>(atoi(service));
  std::string name = node;
  if (name == "nowhere") return EAI_NONAME;
  if (name == "localhost") {
    *result = Entry(AF_INET6, "::1", port);
    (*result)->ai_next = Entry(AF_INET, "127.0.0.1", port);
  } else if (name == "v6only") {
    *result = Entry(AF_INET6, "::1", port);
  } else {
    *result = Entry(AF_INET, node, port);
  }
  return 0;
}

void FreeEntries(addrinfo* list) {
  while (list) {
    addrinfo* next = list->ai_next;
    delete reinterpret_cast<sockaddr_storage*>(list->ai_addr);
    delete list;
    list = next;
  }
}

int FailingGetHostByName(const std::string&, std::string&, std::vector<uint32>&) {
  return 2;
}

int LoopbackGetHostByName(const std::string&, std::string& canonical, std::vector<uint32>& addresses) {
  canonical = "udp-peer.test";
  addresses.push_back(inet_addr("127.0.0.1"));
  return 0;
}

const CDnsResolver kSixFirst = {LoopbackGetHostByName, SixFirstGetAddrInfo, FreeEntries};
const CDnsResolver kNoNames = {FailingGetHostByName, SixFirstGetAddrInfo, FreeEntries};

class ResolverScope {
 public:
  explicit ResolverScope(const CDnsResolver* resolver) {
    CThreadManager::Instance();
    CDnsManager::SetResolver(resolver);
    CDnsManager::Instance()->ClearCache();
  }
  ~ResolverScope() {
    CDnsManager::Instance()->ClearCache();
    CDnsManager::SetResolver(nullptr);
  }
};

TEST(TcpConnector, RefusedPortIsAFailureNotATransport) {
  CThreadManager::Instance();
  NetworkConnect connect;
  LogCapture log;
  EXPECT_EQ(20001, connect.Connect(Loopback(FreeLoopbackPort(SOCK_STREAM))));
  EXPECT_EQ(nullptr, connect.Transport());
  EXPECT_EQ(1u, connect.Sink().Count());
  EXPECT_EQ(1u, log.Count("connect failed, err=111"));
  EXPECT_EQ(1u, log.Count("connect() failed! ip=127.0.0.1"));
}

TEST(TcpConnector, LocalhostReachesAServerOnIpv4OnlyWhenIpv6ComesFirst) {
  REQUIRE_PEER("python3");
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kTcpEchoScript));  // 127.0.0.1 only
  ResolverScope scope(&kSixFirst);
  NetworkConnect connect;
  LogCapture log;
  ASSERT_EQ(0, connect.Connect(CNetAddress("localhost", peer.Port())));
  EXPECT_EQ(1u, log.Count("family=10,type=1"));
  EXPECT_EQ(1u, log.Count("family=2,type=1"));
  RecordingTransportSink sink;
  RunOn(NetworkThread(), [&] {
    connect.Transport()->OpenWithSink(&sink);
    std::string text = "v4";
    CDataPackage package(2, text.data(), CDataPackage::DONT_DELETE, 2);
    connect.Transport()->SendData(package);
  });
  EXPECT_TRUE(SpinUntil([&] { return sink.Received() == "v4"; }));

  // With no address left after ::1 the attempt fails once, and the next one resolves afresh.
  NetworkConnect only6;
  EXPECT_EQ(20001, only6.Connect(CNetAddress("v6only", peer.Port())));
  EXPECT_EQ(1u, only6.Sink().Count());
  EXPECT_EQ(1u, log.Count("strAddr=v6only:"));
}

TEST(TcpConnector, RealLocalhostLookup) {
  REQUIRE_PEER("python3");
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kTcpEchoScript));
  CThreadManager::Instance();
  NetworkConnect connect;
  EXPECT_EQ(0, connect.Connect(CNetAddress("localhost", peer.Port())));
}

TEST(ConnectorWrapper, AFailedStartIsReportedFromTheNextTimerPass) {
  CThreadManager::Instance();
  struct Case {
    const char* host;
    uint16 port;
  } cases[] = {{"127.0.0.1", 0}, {"0.0.0.0", 80}, {"nowhere", 80}};
  ResolverScope scope(&kSixFirst);
  for (const Case& c : cases) {
    RecordingConnectorSink sink;
    CConnectorWrapper* wrapper = nullptr;
    size_t countAfterStart = 99;
    RunOn(NetworkThread(), [&] {
      wrapper = new CConnectorWrapper();
      wrapper->AddReference();
      EXPECT_EQ(0, wrapper->Initialize(CT_TCP));
      wrapper->AsyncConnect(&sink, CNetAddress(c.host, c.port), nullptr, "", nullptr);
      countAfterStart = sink.Count();
    });
    EXPECT_EQ(0u, countAfterStart) << c.host;
    ASSERT_TRUE(SpinUntil([&] { return sink.Count() == 1; })) << c.host;
    EXPECT_EQ(20004, sink.At(0).result);
    EXPECT_EQ(nullptr, sink.At(0).transport);
    EXPECT_EQ(wrapper, sink.At(0).id);
    RunOn(NetworkThread(), [&] { wrapper->ReleaseReference(); });
  }
}

TEST(ConnectorWrapper, CancelAfterAFailedStartSilencesIt) {
  CThreadManager::Instance();
  RecordingConnectorSink sink;
  RunOn(NetworkThread(), [&] {
    CConnectorWrapper* wrapper = new CConnectorWrapper();
    wrapper->AddReference();
    wrapper->Initialize(CT_TCP);
    wrapper->AsyncConnect(&sink, Loopback(0), nullptr, "", nullptr);
    wrapper->CancelConnect();
    wrapper->ReleaseReference();
  });
  Drain(NetworkThread());
  EXPECT_EQ(0u, sink.Count());
}

TEST(ConnectorWrapper, InitializeOnceForAKnownType) {
  CThreadManager::Instance();
  LogCapture log;
  CConnectorWrapper* wrapper = new CConnectorWrapper();
  wrapper->AddReference();
  EXPECT_EQ(1, wrapper->IsConnector());
  EXPECT_EQ(0, wrapper->Initialize(CT_TCP));
  EXPECT_EQ(10003, wrapper->Initialize(CT_UDP));
  EXPECT_EQ(1u, log.Count("m_connector==NULL"));
  wrapper->ReleaseReference();
  CConnectorWrapper* other = new CConnectorWrapper();
  other->AddReference();
  EXPECT_EQ(10008, other->Initialize(5));
  EXPECT_EQ(1u, log.Count("invalid type=5"));
  // Type 32 gets the proxy connector.
  EXPECT_EQ(0, other->Initialize(32));
  other->ReleaseReference();
}

class RedirectQuery : public IProxyQuery {
 public:
  bool QueryProxy(const char* host, uint16 port, char* proxyHost, uint16& proxyPort) override {
    m_asked = std::string(host) + ":" + std::to_string(port);
    for (unsigned i = 0; i < kHostSize; ++i) m_zeroed &= proxyHost[i] == 0;
    strcpy(proxyHost, "127.0.0.1");
    proxyPort = m_port;
    return true;
  }
  std::string m_asked;
  bool m_zeroed = true;
  uint16 m_port = 0;
};

TEST(ConnectorWrapper, AProxyQueryMaySendTheConnectionElsewhere) {
  REQUIRE_PEER("python3");
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kTcpEchoScript));
  CThreadManager::Instance();
  RedirectQuery query;
  IProxyQuery::s_tcp_proxy = &query;
  LogCapture log;
  query.m_port = peer.Port();
  NetworkConnect redirected;
  EXPECT_EQ(0, redirected.Connect(Loopback(1)));
  EXPECT_EQ("127.0.0.1:1", query.m_asked);
  EXPECT_TRUE(query.m_zeroed);
  EXPECT_EQ(1u, log.Count("proxy ip=127.0.0.1,port=" + std::to_string(peer.Port())));

  // An answer without a port changes nothing.
  query.m_port = 0;
  NetworkConnect unchanged;
  EXPECT_EQ(0, unchanged.Connect(Loopback(peer.Port())));
  EXPECT_EQ(1u, log.Count("proxy ip="));
  IProxyQuery::s_tcp_proxy = nullptr;
}

TEST(ConnectorWrapper, ASecondStartWhileRunningReportsOnce) {
  CThreadManager::Instance();
  uint16 closed = FreeLoopbackPort(SOCK_STREAM);
  RecordingConnectorSink sink;
  CConnectorWrapper* wrapper = nullptr;
  LogCapture log;
  RunOn(NetworkThread(), [&] {
    wrapper = new CConnectorWrapper();
    wrapper->AddReference();
    wrapper->Initialize(CT_TCP);
    wrapper->AsyncConnect(&sink, Loopback(closed), nullptr, "", nullptr);
    wrapper->AsyncConnect(&sink, Loopback(closed), nullptr, "", nullptr);
  });
  ASSERT_TRUE(SpinUntil([&] { return sink.Count() == 1; }));
  Drain(NetworkThread());
  Drain(NetworkThread());
  EXPECT_EQ(1u, sink.Count());
  EXPECT_EQ(1u, log.Count("m_closed"));
  EXPECT_EQ(1u, log.Count("NULL==m_transport"));
  RunOn(NetworkThread(), [&] { wrapper->ReleaseReference(); });
}

TEST(UdpConnector, ResolvesThroughTheDnsManagerFirst) {
  REQUIRE_PEER("python3");
  LoopbackPeer peer;
  ASSERT_TRUE(peer.StartPython(kUdpEchoScript));
  ResolverScope scope(&kSixFirst);
  NetworkConnect connect(CT_UDP);
  ASSERT_EQ(0, connect.Connect(CNetAddress("udp-peer.test", peer.Port())));
  CNetAddress remote;
  RunOn(NetworkThread(), [&] { connect.Transport()->GetOption(TP_OPT_TRANSPORT_PEER_ADDR, &remote); });
  EXPECT_TRUE(remote.IsResolved());
  EXPECT_EQ("127.0.0.1:" + std::to_string(peer.Port()), remote.GetWholeAddress(true, 80));
  // Now cached: the answer comes from the zero-delay timer without a lookup.
  NetworkConnect again(CT_UDP);
  EXPECT_EQ(0, again.Connect(CNetAddress("udp-peer.test", peer.Port())));
}

TEST(UdpConnector, AFailedLookupIs20002) {
  ResolverScope scope(&kNoNames);
  NetworkConnect connect(CT_UDP);
  EXPECT_EQ(20002, connect.Connect(CNetAddress("no-such.test", 9)));
  EXPECT_EQ(0u, CUdpPortManager::Instance()->GetPortCount());
}

}  // namespace
