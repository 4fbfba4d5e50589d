// Connection type 32 through HTTP proxies: tinyproxy and squid started here, and a python3
// proxy that answers in pieces with the tunnel's first bytes right behind its answer.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/util_api.h"
#include "engine/net/proxy/proxy_manager.h"
#include "engine/net/proxy/proxy_result_codes.h"
#include "engine/net/proxy/tests/proxy_peers.h"
#include "engine/net/proxy/tests/proxy_test_util.h"
#include "engine/net/transport_options.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {

struct EchoTarget {
  LoopbackPeer peer;
  bool Start() { return peer.StartPython(kTcpEchoScript); }
  CNetAddress Address() const { return CNetAddress("127.0.0.1", peer.Port()); }
};

void UseProxy(uint16_t port, const std::string& user = "", const std::string& password = "") {
  ASSERT_EQ(CProxyManager::Instance()->SetApplicationProxy("127.0.0.1", port, user, password), 0);
}

// Every record of the connection: no password, no Base64 of the credentials.
void ExpectNoSecret(const LogCapture& log) {
  std::string basic;
  std::string pair = std::string(kProxyUser) + ":" + kProxyPassword;
  CUtilAPI::Base64Encoder(reinterpret_cast<const unsigned char*>(pair.data()),
                          static_cast<unsigned>(pair.size()), basic);
  std::vector<std::string> lines = log.Lines();
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find(kProxyPassword), std::string::npos) << line;
    EXPECT_EQ(line.find(basic), std::string::npos) << line;
  }
}

TEST(HttpTunnel, TinyproxyCarriesTheConnectionToTheTarget) {
  REQUIRE_PEER("tinyproxy");
  ProxyPeer proxy;
  EchoTarget target;
  ASSERT_TRUE(proxy.StartTinyproxy(ProxyPeer::AUTH_NONE));
  ASSERT_TRUE(target.Start());
  UseProxy(proxy.Port());

  UserConnect connect(CT_PROXY);
  ASSERT_TRUE(connect.Connect(target.Address()));
  ASSERT_EQ(connect.Result(), 0);
  EXPECT_EQ(connect.Exchange("through the tunnel", "through the tunnel"), "through the tunnel");
  // The user sees a connection to the target, not to the proxy.
  CNetAddress peer;
  ASSERT_EQ(connect.Transport()->GetOption(TP_OPT_TRANSPORT_PEER_ADDR, &peer), 0);
  EXPECT_EQ(peer.GetPort(), target.peer.Port());
}

TEST(HttpTunnel, TinyproxyBasicAuthenticationAnswersTheChallengeWithoutLeakingThePassword) {
  REQUIRE_PEER("tinyproxy");
  ProxyPeer proxy;
  EchoTarget target;
  ASSERT_TRUE(proxy.StartTinyproxy(ProxyPeer::AUTH_BASIC));
  ASSERT_TRUE(target.Start());
  LogCapture log;
  UseProxy(proxy.Port(), kProxyUser, kProxyPassword);

  UserConnect connect(CT_PROXY);
  ASSERT_TRUE(connect.Connect(target.Address()));
  ASSERT_EQ(connect.Result(), 0);
  EXPECT_EQ(connect.Exchange("after 407", "after 407"), "after 407");
  connect.Release();
  // The first CONNECT went without credentials and met the challenge.
  EXPECT_EQ(log.Count("ProcessAuthorization() rv = 0"), 1u);
  EXPECT_GE(log.Count("user=" + std::string(kProxyUser)), 1u);
  ExpectNoSecret(log);
}

TEST(HttpTunnel, WrongCredentialsEndInARefusal) {
  REQUIRE_PEER("tinyproxy");
  ProxyPeer proxy;
  EchoTarget target;
  ASSERT_TRUE(proxy.StartTinyproxy(ProxyPeer::AUTH_BASIC));
  ASSERT_TRUE(target.Start());
  UseProxy(proxy.Port(), kProxyUser, "wrong");
  UserConnect connect(CT_PROXY);
  ASSERT_TRUE(connect.Connect(target.Address()));
  EXPECT_NE(connect.Result(), 0);
  EXPECT_EQ(connect.Transport(), nullptr);
}

struct ProxyAnswerCase {
  const char* name;
  bool closedTarget;  // else a port that tinyproxy's ConnectPort leaves out
  int result;
};

TEST(HttpTunnel, TinyproxyRefusalsBecomeConnectionResults) {
  REQUIRE_PEER("tinyproxy");
  EchoTarget target;
  ASSERT_TRUE(target.Start());
  const ProxyAnswerCase cases[] = {
      // "500 Unable to connect": a server error, the proxy stays cached.
      {"closed target", true, RV_ERROR_NETWORK_PROXY_SERVER_ERROR},
      // "403 Access violation": any other answer.
      {"port not allowed", false, RV_ERROR_FAILURE},
  };
  for (const ProxyAnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProxyPeer proxy;
    uint16_t closed = FreeLoopbackPort(SOCK_STREAM);
    ASSERT_TRUE(proxy.StartTinyproxy(ProxyPeer::AUTH_NONE, c.closedTarget ? 0 : closed));
    UseProxy(proxy.Port());
    UserConnect connect(CT_PROXY);
    ASSERT_TRUE(connect.Connect(c.closedTarget ? CNetAddress("127.0.0.1", closed) : target.Address()));
    EXPECT_EQ(connect.Result(), c.result);
    EXPECT_EQ(connect.Transport(), nullptr);
  }
}

TEST(HttpTunnel, SquidBasicAndDigestAuthentication) {
  REQUIRE_PEER("squid");
  EchoTarget target;
  ASSERT_TRUE(target.Start());
  for (ProxyPeer::Auth auth : {ProxyPeer::AUTH_BASIC, ProxyPeer::AUTH_DIGEST}) {
    SCOPED_TRACE(auth == ProxyPeer::AUTH_BASIC ? "Basic" : "Digest");
    ProxyPeer proxy;
    ASSERT_TRUE(proxy.StartSquid(auth));
    LogCapture log;
    UseProxy(proxy.Port(), kProxyUser, kProxyPassword);
    UserConnect connect(CT_PROXY);
    ASSERT_TRUE(connect.Connect(target.Address()));
    ASSERT_EQ(connect.Result(), 0);
    EXPECT_EQ(connect.Exchange("squid", "squid"), "squid");
    connect.Release();
    ExpectNoSecret(log);
  }
}

TEST(HttpTunnel, AnswerInPiecesWithTheTunnelsFirstBytesBehindIt) {
  REQUIRE_PEER("python3");
  LoopbackPeer proxy;
  ASSERT_TRUE(proxy.StartPython(kPiecewiseProxyScript, {"http"}));
  UseProxy(proxy.Port());
  UserConnect connect(CT_PROXY);
  // By name: the CONNECT line carries the name and the port.
  ASSERT_TRUE(connect.Connect(CNetAddress("localhost", 8443)));
  ASSERT_EQ(connect.Result(), 0);
  EXPECT_EQ(proxy.ReadLine(), "head CONNECT localhost:8443 HTTP/1.1");
  // What the proxy sent right behind its answer comes first.
  EXPECT_EQ(connect.Exchange("echo", "early:echo"), "early:echo");
}

}  // namespace
