// Connection type 32 through SOCKS proxies: danted (SOCKS 4 and 5 without authentication),
// microsocks (user name and password only, which the connector does not offer) and a python3
// SOCKS 5 proxy that answers in pieces with the tunnel's first bytes right behind its answer.
// The proxies come from a source in one of the proxy manager's free slots.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "engine/net/proxy/proxy_manager.h"
#include "engine/net/proxy/proxy_result_codes.h"
#include "engine/net/proxy/tests/proxy_peers.h"
#include "engine/net/proxy/tests/proxy_test_util.h"
#include "engine/net/transport_options.h"
#include "engine/thread/tests/thread_test_util.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {

std::string SocksSpec(uint16_t port) {
  return "127.0.0.1:" + std::to_string(port);
}

// The manager keeps one description per host and port: each SOCKS version gets a danted of
// its own.
const CHttpProxyInfo::PROXY_TYPE kVersions[] = {CHttpProxyInfo::SOCK4_PROXY, CHttpProxyInfo::SOCK5_PROXY};

const char* VersionName(CHttpProxyInfo::PROXY_TYPE type) {
  return type == CHttpProxyInfo::SOCK4_PROXY ? "socks4" : "socks5";
}

TEST(SocksTunnel, DanteCarriesSocks4AndSocks5ByAddressAndByName) {
  REQUIRE_PEER("python3");
  REQUIRE_PEER("danted");
  LoopbackPeer target;
  ASSERT_TRUE(target.StartPython(kTcpEchoScript));
  for (CHttpProxyInfo::PROXY_TYPE type : kVersions) {
    SCOPED_TRACE(VersionName(type));
    ProxyPeer proxy;
    ASSERT_TRUE(proxy.StartDante());
    ListProxySource source({{type, SocksSpec(proxy.Port())}});
    source.reopen = true;
    SlotSource slot(1, &source);
    // SOCKS 4 carries no names: the name is resolved here first. SOCKS 5 takes the name
    // (address type 3) and danted resolves it.
    for (const char* host : {"127.0.0.1", "localhost"}) {
      SCOPED_TRACE(host);
      UserConnect connect(CT_PROXY);
      ASSERT_TRUE(connect.Connect(CNetAddress(host, target.Port())));
      ASSERT_EQ(connect.Result(), 0);
      EXPECT_EQ(connect.Exchange(host, host), host);
      CNetAddress peer;
      ASSERT_EQ(connect.Transport()->GetOption(TP_OPT_TRANSPORT_PEER_ADDR, &peer), 0);
      EXPECT_EQ(peer.GetPort(), target.Port());
    }
  }
}

TEST(SocksTunnel, DanteRefusalsOfABlockedAndAClosedTargetAre20001) {
  REQUIRE_PEER("python3");
  REQUIRE_PEER("danted");
  LoopbackPeer target;
  ASSERT_TRUE(target.StartPython(kTcpEchoScript));
  uint16_t closed = FreeLoopbackPort(SOCK_STREAM);
  struct RefusalCase {
    CHttpProxyInfo::PROXY_TYPE type;
    bool blocked;
    const char* record;
  };
  const RefusalCase cases[] = {
      {CHttpProxyInfo::SOCK4_PROXY, true, "fail2,len=8, buf[0]=0, buf[1]=91"},
      {CHttpProxyInfo::SOCK4_PROXY, false, "fail2,len=8, buf[0]=0, buf[1]=91"},
      // 2: not allowed by the rule set; 5: connection refused.
      {CHttpProxyInfo::SOCK5_PROXY, true, "fail3,len=10,buf[0]=5, buf[1]=2"},
      {CHttpProxyInfo::SOCK5_PROXY, false, "fail3,len=10,buf[0]=5, buf[1]=5"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(std::string(VersionName(c.type)) + (c.blocked ? " blocked" : " closed"));
    ProxyPeer proxy;
    ASSERT_TRUE(proxy.StartDante(target.Port()));
    ListProxySource source({{c.type, SocksSpec(proxy.Port())}});
    SlotSource slot(1, &source);
    LogCapture log;
    UserConnect connect(CT_PROXY);
    ASSERT_TRUE(connect.Connect(CNetAddress("127.0.0.1", c.blocked ? target.Port() : closed)));
    EXPECT_EQ(connect.Result(), RV_ERROR_NETWORK_SOCKET_ERROR);
    EXPECT_EQ(log.Count(c.record), 1u) << log.Text();
    // A failure other than the proxy's server error makes the manager forget its proxies.
    EXPECT_EQ(source.resets.load(), 1);
  }
}

TEST(SocksTunnel, MicrosocksWantsAUserNameAndTheOnlyMethodOfferedIsRefused) {
  REQUIRE_PEER("microsocks");
  ProxyPeer proxy;
  ASSERT_TRUE(proxy.StartMicrosocks());
  ListProxySource source({{CHttpProxyInfo::SOCK5_PROXY, SocksSpec(proxy.Port())}});
  SlotSource slot(1, &source);
  LogCapture log;
  UserConnect connect(CT_PROXY);
  ASSERT_TRUE(connect.Connect(CNetAddress("127.0.0.1", 9)));
  EXPECT_EQ(connect.Result(), RV_ERROR_NETWORK_SOCKET_ERROR);
  // 255: no acceptable method.
  EXPECT_EQ(log.Count("fail1,len=2,buf[0]=5,buf[1]=-1"), 1u) << log.Text();
}

TEST(SocksTunnel, RepliesInPiecesWithTheTunnelsFirstBytesBehindThem) {
  REQUIRE_PEER("python3");
  LoopbackPeer proxy;
  ASSERT_TRUE(proxy.StartPython(kPiecewiseProxyScript, {"socks5"}));
  ListProxySource source({{CHttpProxyInfo::SOCK5_PROXY, SocksSpec(proxy.Port())}});
  SlotSource slot(1, &source);
  UserConnect connect(CT_PROXY);
  ASSERT_TRUE(connect.Connect(CNetAddress("example.org", 80)));
  ASSERT_EQ(connect.Result(), 0);
  // The name went as a name (address type 3), not as 0.0.0.0.
  EXPECT_EQ(proxy.ReadLine(), "request 3");
  EXPECT_EQ(connect.Exchange("echo", "early:echo"), "early:echo");
}

// A user on the network thread that drops its connector as soon as it has the result: the
// connectors below must not touch themselves after reporting.
class LettingGo : public IAcceptorConnectorSink {
 public:
  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) override {
    m_result = result;
    m_transport = transport;
    IConnector* connector = m_connector;
    m_connector = nullptr;
    connector->ReleaseReference();
    m_done = true;
  }
  IConnector* m_connector = nullptr;
  CSmartPointer<ITransport> m_transport;
  std::atomic<int> m_result{-1};
  std::atomic<bool> m_done{false};
};

TEST(ProxyConnector, AUserMayLetGoOfItsConnectorInsideTheResult) {
  REQUIRE_PEER("python3");
  for (const char* mode : {"socks5", "http"}) {
    SCOPED_TRACE(mode);
    LoopbackPeer proxy;
    ASSERT_TRUE(proxy.StartPython(kPiecewiseProxyScript, {mode}));
    ListProxySource source(
        {{std::string(mode) == "http" ? CHttpProxyInfo::HTTP_PROXY : CHttpProxyInfo::SOCK5_PROXY,
          SocksSpec(proxy.Port())}});
    SlotSource slot(1, &source);
    LettingGo user;
    RunOn(NetworkThread(), [&] {
      IConnector* connector = nullptr;
      ASSERT_EQ(CTPMgr::Instance()->Connect(CT_PROXY, connector, TS_NETWORK_THREAD), 0);
      user.m_connector = connector;
      connector->AsyncConnect(&user, CNetAddress("127.0.0.1", 4000), nullptr, std::string(), nullptr);
    });
    ASSERT_TRUE(PumpUntil([&] { return user.m_done.load(); }));
    EXPECT_EQ(user.m_result.load(), 0);
    RunOn(NetworkThread(), [&] {
      if (user.m_transport) user.m_transport->Disconnect(0);
      user.m_transport = nullptr;
    });
    Drain(NetworkThread());
  }
}

TEST(ProxyConnector, AProxyThatCannotStartGivesWayToTheNext) {
  REQUIRE_PEER("python3");
  REQUIRE_PEER("danted");
  ProxyPeer proxy;
  LoopbackPeer target;
  ASSERT_TRUE(proxy.StartDante());
  ASSERT_TRUE(target.StartPython(kTcpEchoScript));
  // 0.0.0.0 is no address to connect to: the first proxy fails at once.
  ListProxySource source(
      {{CHttpProxyInfo::SOCK5_PROXY, "0.0.0.0:1080"}, {CHttpProxyInfo::SOCK5_PROXY, SocksSpec(proxy.Port())}});
  SlotSource slot(1, &source);
  UserConnect connect(CT_PROXY);
  ASSERT_TRUE(connect.Connect(CNetAddress("127.0.0.1", target.Port())));
  ASSERT_EQ(connect.Result(), 0);
  EXPECT_EQ(connect.Exchange("second", "second"), "second");
}

TEST(ProxyConnector, AProxyOfferedAgainEndsTheSearch) {
  FixedProxySource source(CHttpProxyInfo::SOCK5_PROXY, "0.0.0.0:1080");
  SlotSource slot(1, &source);
  LogCapture log;
  UserConnect connect(CT_PROXY);
  ASSERT_TRUE(connect.Connect(CNetAddress("127.0.0.1", 9)));
  // The worker could not start: the wrapper's failure report.
  EXPECT_EQ(connect.Result(), RV_ERROR_NETWORK_CONNECT_ERROR);
  EXPECT_EQ(source.calls.load(), 2);
  EXPECT_EQ(log.Count("proxy tried already, ip=0.0.0.0, port=1080"), 1u);
}

}  // namespace
