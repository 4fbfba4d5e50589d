// The proxy settings manager: the application proxy, the sources in their slots, the cache of
// descriptions, the observers, and the realm of a challenge. Also the upper layer's proxy
// source and the TCP proxy query it sits beside.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/result_codes.h"
#include "engine/net/proxy/get_proxy_info_from_upper_layer.h"
#include "engine/net/proxy/proxy_manager.h"
#include "engine/net/proxy/tcp_proxy_set.h"
#include "engine/net/proxy/tests/proxy_test_util.h"
#include "engine/net/proxy_query.h"
#include "tests/support/log_capture.h"
#include "tests/support/loopback_peer.h"

using namespace corvane_test;

namespace {

// Takes a description out of a call and keeps its reference.
struct Answer {
  IGetProxyInfo::NextReturn rv;
  CSmartPointer<CHttpProxyInfo> info;
};

Answer Ask(const std::string& host = "server", uint16 port = 80) {
  CHttpProxyInfo* info = nullptr;
  IGetProxyInfo::NextReturn rv = CProxyManager::Instance()->GetProxyInfo(host, port, info);
  Answer answer{rv, info};
  if (info) info->ReleaseReference();
  return answer;
}

TEST(ProxyManager, TheApplicationProxyWinsForEveryTargetAndLogsNoPassword) {
  CProxyManager* manager = CProxyManager::Instance();
  LogCapture log;
  EXPECT_EQ(manager->SetApplicationProxy("", 8080, "u", "p"), RV_ERROR_FAILURE);
  EXPECT_EQ(manager->SetApplicationProxy("proxy", 0, "u", "p"), RV_ERROR_FAILURE);
  ASSERT_EQ(manager->SetApplicationProxy(" proxy.corp ", 3128, "alice", "s3cret-pw"), 0);
  // A refused setting leaves the earlier one in place.
  EXPECT_EQ(manager->SetApplicationProxy("other", 0, "bob", "x"), RV_ERROR_FAILURE);
  Answer first = Ask("a.example", 80);
  Answer second = Ask("b.example", 443);
  ASSERT_EQ(first.rv, IGetProxyInfo::NR_FOUND);
  ASSERT_EQ(second.rv, IGetProxyInfo::NR_FOUND);
  EXPECT_EQ(first.info.Get(), second.info.Get());
  EXPECT_EQ(first.info->m_proxyHost, "proxy.corp");
  EXPECT_EQ(first.info->m_proxyPort, 3128);
  EXPECT_EQ(first.info->GetProxyType(), CHttpProxyInfo::HTTP_PROXY);
  EXPECT_EQ(first.info->m_password, "s3cret-pw");
  // The upper layer's source is still open: another proxy may be left.
  EXPECT_EQ(manager->ClearCacheProxy("a.example", 80), RV_ERROR_FOUND);
  EXPECT_TRUE(manager->HaveProxy());
  EXPECT_EQ(log.Count("strProxyIP= proxy.corp , nPort=3128, strUsrName=alice"), 1u);
  // Two questions, and the one the clearing asked.
  EXPECT_EQ(log.Count("ip=proxy.corp, port=3128, user=alice"), 3u);
  EXPECT_EQ(log.Count("s3cret-pw"), 0u);
}

TEST(ProxyManager, ASourceWithNothingIsNotAskedAgainAndItsLastProxyStaysUntilCleared) {
  CProxyManager* manager = CProxyManager::Instance();
  ListProxySource source({{CHttpProxyInfo::SOCK5_PROXY, "socks.corp:1081"}});
  SlotSource slot(1, &source);
  Answer first = Ask();
  ASSERT_EQ(first.rv, IGetProxyInfo::NR_FOUND);
  EXPECT_EQ(first.info->m_proxyHost, "socks.corp");
  // The source has nothing more: the description made last is handed out again.
  Answer again = Ask();
  EXPECT_EQ(again.rv, IGetProxyInfo::NR_FOUND);
  EXPECT_EQ(again.info.Get(), first.info.Get());
  EXPECT_EQ(source.asked.load(), 2);
  // Every slot is exhausted now: the sources are told, and without a reopen nothing is left.
  EXPECT_EQ(manager->ClearCacheProxy("server", 80), 0);
  EXPECT_EQ(source.resets.load(), 1);
  EXPECT_EQ(Ask().rv, IGetProxyInfo::NR_END);
  EXPECT_EQ(Ask().rv, IGetProxyInfo::NR_END);
  EXPECT_EQ(source.asked.load(), 2);
}

TEST(ProxyManager, ClearingWhileASourceStillHasAProxyReopensNothing) {
  CProxyManager* manager = CProxyManager::Instance();
  ListProxySource source({{CHttpProxyInfo::HTTP_PROXY, "one:1"}, {CHttpProxyInfo::HTTP_PROXY, "two:2"}});
  SlotSource slot(1, &source);
  EXPECT_EQ(Ask().info->m_proxyHost, "one");
  EXPECT_EQ(manager->ClearCacheProxy("server", 80), RV_ERROR_FOUND);
  EXPECT_EQ(source.resets.load(), 0);
  // The second proxy was made while clearing and is the one offered now.
  EXPECT_EQ(Ask().info->m_proxyHost, "two");
}

TEST(ProxyManager, DescriptionsAreSharedByHostAndPort) {
  CProxyManager* manager = CProxyManager::Instance();
  LogCapture log;
  CHttpProxyInfo *a = nullptr, *b = nullptr, *c = nullptr, *none = nullptr;
  ASSERT_TRUE(manager->CreateProxyInfo("proxy:8080", CHttpProxyInfo::HTTP_PROXY, a));
  ASSERT_TRUE(manager->CreateProxyInfo("proxy:8080", CHttpProxyInfo::HTTPS_PROXY, b));
  ASSERT_TRUE(manager->CreateProxyInfo("proxy:8081", CHttpProxyInfo::HTTP_PROXY, c));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_TRUE(manager->CreateProxyInfo("", CHttpProxyInfo::HTTP_PROXY, none));
  EXPECT_EQ(none, nullptr);
  EXPECT_FALSE(manager->CreateProxyInfo("  :8080", CHttpProxyInfo::HTTP_PROXY, none));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(log.Count("Init() failed!"), 1u);
  // Port 0 takes the type's default.
  CHttpProxyInfo* socks = nullptr;
  ASSERT_TRUE(manager->CreateProxyInfo("socks", CHttpProxyInfo::SOCK4_PROXY, socks));
  EXPECT_EQ(socks->m_proxyPort, 1080);
  for (CHttpProxyInfo* info : {a, b, c, socks}) info->ReleaseReference();
}

class CountingObserver : public IObserver {
 public:
  void OnObserve(const char* topic, void*) override { topics.push_back(topic); }
  std::vector<std::string> topics;
};

TEST(ProxyManager, ObserversAreToldOnceAndMustSubscribeAgain) {
  CProxyManager* manager = CProxyManager::Instance();
  CountingObserver first, second;
  EXPECT_EQ(manager->AddObserver(nullptr), RV_ERROR_INVALID_ARG);
  EXPECT_EQ(manager->RemoveObserver(&first), RV_ERROR_NOT_FOUND);
  EXPECT_EQ(manager->AddObserver(&first), 0);
  EXPECT_EQ(manager->AddObserver(&first), RV_ERROR_FOUND);
  EXPECT_EQ(manager->AddObserver(&second), 0);
  manager->OnObserve(CProxyManager::kSourceTopic, nullptr);
  manager->OnObserve(CProxyManager::kSourceTopic, nullptr);
  EXPECT_EQ(first.topics, std::vector<std::string>{"HttpProxyManager"});
  EXPECT_EQ(second.topics, std::vector<std::string>{"HttpProxyManager"});
  EXPECT_EQ(manager->RemoveObserver(&first), RV_ERROR_NOT_FOUND);
  // Another topic is named in an assertion record and handled all the same.
  LogCapture log;
  EXPECT_EQ(manager->AddObserver(&first), 0);
  manager->OnObserve("other", nullptr);
  EXPECT_EQ(first.topics.size(), 2u);
  EXPECT_EQ(log.Count("HttpProxyInfoGetterFile"), 1u);
}

TEST(ProxyManager, ChallengesOfOtherSchemesAreNotAskedAbout) {
  CProxyManager* manager = CProxyManager::Instance();
  CSmartPointer<CHttpProxyInfo> proxy(new CHttpProxyInfo());
  proxy->Initialize("proxy", 3128, CHttpProxyInfo::HTTP_PROXY);
  EXPECT_EQ(manager->GetAuthInfoFromDialog("NTLM", proxy.Get(), nullptr), IGetAuthInfo::GR_FAILED);
  EXPECT_EQ(manager->GetAuthInfoFromDialog("Basic realm=\"x\"", nullptr, nullptr), IGetAuthInfo::GR_FAILED);
  EXPECT_EQ(manager->GetHttpAuthInfoGetter(), nullptr);
  // Lower case is accepted; nobody is registered above, and nothing is stored yet.
  EXPECT_EQ(manager->GetAuthInfoFromDialog("basic realm=\"corp\"", proxy.Get(), nullptr),
            IGetAuthInfo::GR_CANCELLED);
  EXPECT_NE(manager->GetHttpAuthInfoGetter(), nullptr);
}

TEST(ProxyManager, TheRealmOfAChallenge) {
  const std::pair<const char*, const char*> cases[] = {
      {"Basic realm=\"corp\"", "corp"},
      {"Digest REALM=\"squid proxy\", nonce=\"abc\", qop=\"auth\"", "squid proxy"},
      {"Basic realm=corp", "corp"},
      {"Basic realm=corp extra", "corp"},
      // The last realm counts.
      {"Basic realm=\"a\" realm=\"b\"", "b"},
      {"Basic", ""},
      {"Basic realm=\"unterminated", "unterminated"},
  };
  for (const auto& c : cases) EXPECT_EQ(CProxyManager::GetRealmFromChallenge(c.first), c.second) << c.first;
  EXPECT_EQ(CProxyManager::GetSchemeFromChallenge("Digest realm=\"x\""), "Digest");
  EXPECT_EQ(CProxyManager::GetSchemeFromChallenge("Basic"), "Basic");
}

TEST(UpperLayerProxySource, TheHttpTextWinsAndTheHttpsTextStandsIn) {
  CGetProxyInfoFromUpperLayer* source = CGetProxyInfoFromUpperLayer::Instance();
  CHttpProxyInfo* out = nullptr;
  EXPECT_EQ(source->GetNextProxyInfo("h", 80, out), IGetProxyInfo::NR_END);
  source->Reset("h", 80);

  // Only the HTTPS text: past the empty HTTP slot.
  source->SetServerHttps("secure.corp:8443");
  ASSERT_EQ(source->GetNextProxyInfo("h", 80, out), IGetProxyInfo::NR_FOUND);
  EXPECT_EQ(out->GetProxyType(), CHttpProxyInfo::HTTPS_PROXY);
  EXPECT_EQ(out->m_proxyPort, 8443);
  out->ReleaseReference();

  // Both: the HTTP text, on every call, once the position is back at it.
  EXPECT_TRUE(source->Reset("h", 80));
  source->SetServerHttp("plain.corp:3128");
  source->SetServerHttps("secure.corp:8443");
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(source->GetNextProxyInfo("h", 80, out), IGetProxyInfo::NR_FOUND);
    EXPECT_EQ(out->m_proxyHost, "plain.corp");
    EXPECT_EQ(out->GetProxyType(), CHttpProxyInfo::HTTP_PROXY);
    out->ReleaseReference();
  }

  // An unusable HTTP text is passed over.
  source->Reset("h", 80);
  source->SetServerHttp(" :3128");
  source->SetServerHttps("secure.corp:8443");
  ASSERT_EQ(source->GetNextProxyInfo("h", 80, out), IGetProxyInfo::NR_FOUND);
  EXPECT_EQ(out->m_proxyHost, "secure.corp");
  out->ReleaseReference();

  // Reset empties both texts.
  source->Reset("h", 80);
  EXPECT_EQ(source->GetNextProxyInfo("h", 80, out), IGetProxyInfo::NR_END);
  EXPECT_EQ(out, nullptr);
}

TEST(UpperLayerProxySource, IsTheManagersFirstSourceAndFeedsTheProxyRoute) {
  CGetProxyInfoFromUpperLayer::Instance()->SetServerHttp("upper.corp:8000");
  EXPECT_TRUE(CProxyManager::Instance()->IsBrowerProxySet());
  Answer answer = Ask();
  ASSERT_EQ(answer.rv, IGetProxyInfo::NR_FOUND);
  EXPECT_EQ(answer.info->m_proxyHost, "upper.corp");
  EXPECT_EQ(answer.info->m_proxyPort, 8000);
}

class RedirectEverything : public IProxyQuery {
 public:
  explicit RedirectEverything(uint16 port) : m_port(port) {}
  bool QueryProxy(const char*, uint16, char* proxyHost, uint16& proxyPort) override {
    strcpy(proxyHost, "127.0.0.1");
    proxyPort = m_port;
    return true;
  }

 private:
  uint16 m_port;
};

TEST(TcpProxySet, EveryConnectGoesWhereTheQuerySends) {
  REQUIRE_PEER("python3");
  LoopbackPeer target;
  ASSERT_TRUE(target.StartPython(kTcpEchoScript));
  RedirectEverything query(target.Port());
  SetTcpProxy(&query);
  EXPECT_EQ(IProxyQuery::s_tcp_proxy.load(), &query);
  UserConnect connect(CT_TCP);
  ASSERT_TRUE(connect.Connect(CNetAddress("192.0.2.1", 5)));
  ASSERT_EQ(connect.Result(), 0);
  EXPECT_EQ(connect.Exchange("redirected", "redirected"), "redirected");
  connect.Release();
  SetTcpProxy(nullptr);
  EXPECT_EQ(IProxyQuery::s_tcp_proxy.load(), nullptr);
}

}  // namespace
