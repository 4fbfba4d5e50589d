// The proxy connector of type 32 around its tunnels: a proxy manager that answers later, a
// tunnel whose peer is gone before the hand-over, a close that silences everything, and
// type 33, which falls back to the direct connection when the proxy refuses.
#include <gtest/gtest.h>

#include <string>

#include "engine/net/proxy/proxy_manager.h"
#include "engine/net/proxy/proxy_result_codes.h"
#include "engine/net/proxy/tests/proxy_peers.h"
#include "engine/net/proxy/tests/proxy_test_util.h"
#include "engine/thread/tests/thread_test_util.h"
#include "tests/support/fake_clock.h"
#include "tests/support/loopback_peer.h"

using namespace corvane_test;

namespace {

std::string ProxySpec(uint16_t port) {
  return "127.0.0.1:" + std::to_string(port);
}

// The source's answer is ready: the manager tells its subscribers, on the network thread
// where the connectors live.
void SourceAnswered() {
  RunOn(NetworkThread(), [] { CProxyManager::Instance()->OnObserve(CProxyManager::kSourceTopic, nullptr); });
}

// Starts a connect while the source has no answer yet, then lets it answer: the one result.
int ConnectWhileThePendingSourceAnswers(ListProxySource& source, UserConnect& connect) {
  source.pending = true;
  SlotSource slot(1, &source);
  EXPECT_TRUE(connect.Start(CNetAddress("127.0.0.1", 4000)));
  Drain();
  EXPECT_FALSE(connect.Collect());
  source.pending = false;
  SourceAnswered();
  EXPECT_TRUE(PumpUntil([&] { return connect.Collect(); }));
  return connect.Result();
}

TEST(ProxyConnectorWait, AnAnswerThatComesLaterStartsTheTunnelThen) {
  REQUIRE_PEER("python3");
  LoopbackPeer proxy, target;
  ASSERT_TRUE(proxy.StartPython(kPiecewiseProxyScript, {"http"}));
  ListProxySource source({{CHttpProxyInfo::HTTP_PROXY, ProxySpec(proxy.Port())}});
  UserConnect connect(CT_PROXY);
  ASSERT_EQ(ConnectWhileThePendingSourceAnswers(source, connect), 0);
  EXPECT_EQ(connect.Exchange("later", "early:later"), "early:later");
}

TEST(ProxyConnectorWait, AnAnswerWithoutAProxyIs20008) {
  ListProxySource source({});
  UserConnect connect(CT_PROXY);
  EXPECT_EQ(ConnectWhileThePendingSourceAnswers(source, connect), RV_ERROR_NETWORK_PROXY_NONE);
}

TEST(ProxyConnectorWait, ACloseSilencesTheWait) {
  ListProxySource source({});
  source.pending = true;
  SlotSource slot(1, &source);
  UserConnect cancelled(CT_PROXY);
  ASSERT_TRUE(cancelled.Start(CNetAddress("127.0.0.1", 4000)));
  Drain();
  cancelled.Release();
  source.pending = false;
  SourceAnswered();
  Drain();
  EXPECT_FALSE(cancelled.Collect());
  // The closed connector had left the manager's list: nobody asked again.
  EXPECT_EQ(source.asked.load(), 1);
}

TEST(ProxyConnector, ATunnelWhosePeerIsGoneBeforeTheHandOverIs20001AndKeepsTheProxies) {
  REQUIRE_PEER("python3");
  LoopbackPeer proxy;
  ASSERT_TRUE(proxy.StartPython(kPiecewiseProxyScript, {"http-close"}));
  ListProxySource source({{CHttpProxyInfo::HTTP_PROXY, ProxySpec(proxy.Port())}});
  SlotSource slot(1, &source);
  UserConnect connect(CT_PROXY);
  ASSERT_TRUE(connect.Connect(CNetAddress("127.0.0.1", 4000)));
  EXPECT_EQ(connect.Result(), RV_ERROR_NETWORK_SOCKET_ERROR);
  EXPECT_EQ(source.resets.load(), 0);
}

TEST(ProxyThenDirect, ARefusingProxyGivesWayToTheDirectConnection) {
  REQUIRE_PEER("python3");
  REQUIRE_PEER("tinyproxy");
  LoopbackPeer target, closing;
  ASSERT_TRUE(target.StartPython(kTcpEchoScript));
  ASSERT_TRUE(closing.StartPython(kPiecewiseProxyScript, {"refuse"}));
  ProxyPeer tinyproxy;
  // tinyproxy lets CONNECT reach another port only: 403 for the target.
  ASSERT_TRUE(tinyproxy.StartTinyproxy(ProxyPeer::AUTH_NONE, FreeLoopbackPort(SOCK_STREAM)));
  struct Case {
    const char* name;
    uint16_t proxyPort;
  } cases[] = {
      {"403 from tinyproxy", tinyproxy.Port()},
      {"connection closed at once", closing.Port()},
      {"nothing listening", FreeLoopbackPort(SOCK_STREAM)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListProxySource source({{CHttpProxyInfo::HTTP_PROXY, ProxySpec(c.proxyPort)}});
    SlotSource slot(1, &source);
    UserConnect connect(CT_PROXY_THEN_TCP);
    ASSERT_TRUE(connect.Connect(CNetAddress("127.0.0.1", target.Port())));
    ASSERT_EQ(connect.Result(), 0);
    EXPECT_EQ(connect.Exchange(c.name, c.name), c.name);
  }
}

TEST(ProxyThenDirect, AWorkingProxyIsUsedFirst) {
  REQUIRE_PEER("python3");
  // The engine's clock stands still: on a loaded machine the proxy's attempt may outlast its
  // share of the time and its guard, and the direct attempt would win without any fault.
  FakeClock clock;
  LoopbackPeer proxy, target;
  ASSERT_TRUE(proxy.StartPython(kPiecewiseProxyScript, {"http"}));
  ASSERT_TRUE(target.StartPython(kTcpEchoScript));
  ListProxySource source({{CHttpProxyInfo::HTTP_PROXY, ProxySpec(proxy.Port())}});
  SlotSource slot(1, &source);
  UserConnect connect(CT_PROXY_THEN_TCP);
  ASSERT_TRUE(connect.Connect(CNetAddress("127.0.0.1", target.Port())));
  ASSERT_EQ(connect.Result(), 0);
  // The python proxy's first bytes show that its tunnel carries the connection.
  EXPECT_EQ(connect.Exchange("x", "early:x"), "early:x");
}

}  // namespace
