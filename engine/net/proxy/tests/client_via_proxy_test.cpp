// The HTTP client that falls back to proxies: straight to nginx when it answers, through
// tinyproxy (with its Basic challenge) when the direct connection fails, through the next
// proxy when one refuses, and through a proxy when the direct connect hangs for 60 seconds.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/base/util_api.h"
#include "engine/http/http_client_via_proxy.h"
#include "engine/http/tests/http_peers.h"
#include "engine/http/tests/http_test_sink.h"
#include "engine/net/proxy/proxy_manager.h"
#include "engine/net/proxy/tcp_proxy_set.h"
#include "engine/net/proxy/tests/proxy_peers.h"
#include "engine/net/proxy/tests/proxy_test_util.h"
#include "engine/net/proxy_query.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {

CSmartPointer<IHttpClient> ViaProxyClient(const std::string& text) {
  CHttpUrl* url = nullptr;
  EXPECT_EQ(CHttpManager::Instance()->Url(url, text), 0) << text;
  if (!url) return CSmartPointer<IHttpClient>();
  IHttpClient* client = nullptr;
  EXPECT_EQ(CHttpManager::Instance()->Client(client, url, CHttpManager::FLAG_VIA_PROXY), 0);
  url->ReleaseReference();
  CSmartPointer<IHttpClient> held(client);
  if (client) client->ReleaseReference();
  return held;
}

std::string Spec(uint16_t port) {
  return "127.0.0.1:" + std::to_string(port);
}

// Sends every direct connection to one port somewhere else: the server seems unreachable
// while the proxies, which connect by themselves, still reach it.
class UnreachablePort : public IProxyQuery {
 public:
  UnreachablePort(uint16 port, uint16 instead) : m_port(port), m_instead(instead) { SetTcpProxy(this); }
  ~UnreachablePort() override { SetTcpProxy(nullptr); }
  bool QueryProxy(const char*, uint16 port, char* proxyHost, uint16& proxyPort) override {
    if (port != m_port) return false;
    strcpy(proxyHost, "127.0.0.1");
    proxyPort = m_instead;
    return true;
  }

 private:
  uint16 m_port, m_instead;
};

class ViaProxy : public ::testing::Test {
 protected:
  void SetUp() override { CThreadManager::Instance(); }
  void TearDown() override {
    if (m_client) m_client->Disconnect(0);
    m_client = nullptr;
    Settle();
    // The next case in this process starts without this one's proxies.
    ProxyManagerSlots::ForgetApplicationProxy();
    ProxyManagerSlots::ForgetCurrent();
  }
  // One GET; true once it has its answer or failed.
  bool Get(const std::string& url, RecordingHttpSink& sink) {
    if (!m_client) m_client = ViaProxyClient(url);
    return m_client && OpenAndWait(m_client.Get(), sink, [&] { return FetchDone(sink); });
  }
  CSmartPointer<IHttpClient> m_client;
};

TEST_F(ViaProxy, TheManagerMakesItForHttpWithTheFlagOnly) {
  struct Case {
    const char* url;
    unsigned flag;
    bool viaProxy;
  } cases[] = {
      {"http://127.0.0.1:1/", CHttpManager::FLAG_VIA_PROXY, true},
      {"HTTP://127.0.0.1:1/", CHttpManager::FLAG_VIA_PROXY, true},
      {"https://127.0.0.1:1/", CHttpManager::FLAG_VIA_PROXY, false},
      {"http://127.0.0.1:1/", 0, false},
  };
  for (const Case& c : cases) {
    CHttpUrl* url = nullptr;
    ASSERT_EQ(CHttpManager::Instance()->Url(url, c.url), 0);
    IHttpClient* client = nullptr;
    ASSERT_EQ(CHttpManager::Instance()->Client(client, url, c.flag), 0);
    EXPECT_EQ(dynamic_cast<CHttpClientViaProxy*>(client) != nullptr, c.viaProxy) << c.url << " " << c.flag;
    client->ReleaseReference();
    url->ReleaseReference();
  }
}

TEST_F(ViaProxy, AServerThatAnswersDirectlyNeverMeetsAProxy) {
  REQUIRE_PEER("python3");
  REQUIRE_PEER("nginx");
  NginxPeer server;
  LoopbackPeer proxy;
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(proxy.StartPython(kPiecewiseProxyScript, {"get"}));
  ASSERT_EQ(
      CProxyManager::Instance()->SetApplicationProxy("127.0.0.1", proxy.Port(), kProxyUser, kProxyPassword),
      0);
  LogCapture log;
  RecordingHttpSink sink;
  ASSERT_TRUE(Get(server.Url("/echo"), sink));
  EXPECT_EQ(sink.connects, std::vector<int>{0});
  EXPECT_EQ(sink.body, "auth=[] cookie=[] proxy=[]");
  // A redirect keeps the route that worked.
  m_client->Disconnect(0);
  m_client = nullptr;
  RecordingHttpSink redirected;
  ASSERT_TRUE(Get(server.Url("/r301"), redirected));
  EXPECT_EQ(redirected.body, "<html>index</html>\n");
  EXPECT_EQ(log.Count("inHost="), 0u);
  EXPECT_EQ(proxy.ReadLine(200), "");

  // Closed, the client starts again with a direct attempt; another sink replaces the first.
  m_client->Disconnect(0);
  RecordingHttpSink other;
  ASSERT_TRUE(OpenAndWait(m_client.Get(), other, [&] { return FetchDone(other); }));
  EXPECT_EQ(other.body, "<html>index</html>\n");
  EXPECT_EQ(log.Count("!m_sinkTemp || m_sinkTemp == inSink"), 1u);
  EXPECT_EQ(log.Count("inHost="), 0u);
}

TEST_F(ViaProxy, AnUnreachableServerIsReachedThroughTinyproxyAfterItsChallenge) {
  REQUIRE_PEER("nginx");
  REQUIRE_PEER("tinyproxy");
  NginxPeer server;
  ProxyPeer proxy;
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(proxy.StartTinyproxy(ProxyPeer::AUTH_BASIC));
  ASSERT_EQ(
      CProxyManager::Instance()->SetApplicationProxy("127.0.0.1", proxy.Port(), kProxyUser, kProxyPassword),
      0);
  UnreachablePort unreachable(server.m_port, FreeLoopbackPort(SOCK_STREAM));
  LogCapture log;
  RecordingHttpSink sink;
  ASSERT_TRUE(Get(server.Url("/index.html"), sink));
  EXPECT_EQ(sink.connects, std::vector<int>{0});
  EXPECT_EQ(sink.statuses, std::vector<int>{200});
  EXPECT_EQ(sink.body, "<html>index</html>\n");
  EXPECT_EQ(log.Count("ProcessAuthorization() rv = 0"), 1u);
  m_client->Disconnect(0);
  m_client = nullptr;
  Settle();
  std::string pair = std::string(kProxyUser) + ":" + kProxyPassword, basic;
  CUtilAPI::Base64Encoder(reinterpret_cast<const unsigned char*>(pair.data()),
                          static_cast<unsigned>(pair.size()), basic);
  for (const std::string& line : log.Lines()) {
    EXPECT_EQ(line.find(kProxyPassword), std::string::npos) << line;
    EXPECT_EQ(line.find(basic), std::string::npos) << line;
  }
}

TEST_F(ViaProxy, ARefusingProxyGivesWayToTheNextAndNoneLeftIs10011) {
  REQUIRE_PEER("python3");
  LoopbackPeer proxy;
  ASSERT_TRUE(proxy.StartPython(kPiecewiseProxyScript, {"get"}));
  uint16_t closed = FreeLoopbackPort(SOCK_STREAM);
  {
    ListProxySource source({{CHttpProxyInfo::HTTP_PROXY, Spec(FreeLoopbackPort(SOCK_STREAM))},
                            {CHttpProxyInfo::HTTP_PROXY, Spec(proxy.Port())}});
    SlotSource slot(1, &source);
    RecordingHttpSink sink;
    ASSERT_TRUE(Get("http://127.0.0.1:" + std::to_string(closed) + "/x", sink));
    EXPECT_EQ(sink.connects, std::vector<int>{0});
    EXPECT_EQ(sink.body, "via proxy");
    // Through a proxy the request names the whole URL.
    EXPECT_EQ(proxy.ReadLine(), "request GET http://127.0.0.1:" + std::to_string(closed) + "/x HTTP/1.1");
  }
  m_client->Disconnect(0);
  m_client = nullptr;
  {
    ListProxySource source({{CHttpProxyInfo::HTTP_PROXY, Spec(FreeLoopbackPort(SOCK_STREAM))},
                            {CHttpProxyInfo::HTTP_PROXY, Spec(FreeLoopbackPort(SOCK_STREAM))}});
    SlotSource slot(1, &source);
    RecordingHttpSink sink;
    ASSERT_TRUE(Get("http://127.0.0.1:" + std::to_string(closed) + "/x", sink));
    EXPECT_EQ(sink.connects, std::vector<int>{RV_ERROR_NOT_FOUND});
  }
}

TEST_F(ViaProxy, ARefusingApplicationProxyIsNotTriedAgainAndAgain) {
  // The manager offers the application proxy on every call and says another may be left.
  ASSERT_EQ(
      CProxyManager::Instance()->SetApplicationProxy("127.0.0.1", FreeLoopbackPort(SOCK_STREAM), "", ""), 0);
  LogCapture log;
  RecordingHttpSink sink;
  ASSERT_TRUE(Get("http://127.0.0.1:" + std::to_string(FreeLoopbackPort(SOCK_STREAM)) + "/", sink));
  EXPECT_EQ(sink.connects, std::vector<int>{RV_ERROR_NOT_FOUND});
  EXPECT_EQ(log.Count("proxy tried already"), 1u);
}

TEST_F(ViaProxy, WithoutAnyProxyTheFailedDirectAttemptIs10001) {
  RecordingHttpSink sink;
  ASSERT_TRUE(Get("http://127.0.0.1:" + std::to_string(FreeLoopbackPort(SOCK_STREAM)) + "/", sink));
  EXPECT_EQ(sink.connects, std::vector<int>{RV_ERROR_FAILURE});
}

TEST_F(ViaProxy, ADirectConnectThatHangsForSixtySecondsMakesWayForTheProxy) {
  REQUIRE_PEER("python3");
  FakeClock clock;
  LoopbackPeer server, proxy;
  ASSERT_TRUE(server.StartPython(kTcpBacklogScript));
  ASSERT_TRUE(proxy.StartPython(kPiecewiseProxyScript, {"get"}));
  // The one place in the backlog is taken: the next connects wait for ever.
  int filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address;
  memset(&address, 0, sizeof(address));
  address.sin_family = AF_INET;
  address.sin_port = htons(server.Port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
  ListProxySource source({{CHttpProxyInfo::HTTP_PROXY, Spec(proxy.Port())}});
  SlotSource slot(1, &source);

  RecordingHttpSink sink;
  m_client = ViaProxyClient("http://127.0.0.1:" + std::to_string(server.Port()) + "/slow");
  ASSERT_EQ(m_client->AsyncOpen(&sink), 0);
  Drain(NetworkThread());
  clock.AdvanceMs(59000);
  Wake(NetworkThread());
  Drain();
  EXPECT_TRUE(sink.connects.empty());
  EXPECT_EQ(source.asked.load(), 0);
  clock.AdvanceMs(1000);
  Wake(NetworkThread());
  ASSERT_TRUE(PumpUntil([&] { return FetchDone(sink); }));
  EXPECT_EQ(sink.connects, std::vector<int>{0});
  EXPECT_EQ(sink.body, "via proxy");
  close(filler);
}

}  // namespace
