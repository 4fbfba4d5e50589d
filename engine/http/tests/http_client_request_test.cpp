// The requests the HTTP client writes, read back by a raw python3 peer: the head's lines and
// their order, Content-Length, CONNECT to a proxy with the hand-over of the tunnel, proxy
// authentication, and callers' text that would split a request.
#include <gtest/gtest.h>

#include "engine/http/tests/http_peers.h"
#include "engine/http/tests/http_test_sink.h"
#include "engine/net/transport_options.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {

class RequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PEER("python3");
    CThreadManager::Instance();
  }
  void TearDown() override {
    m_client = nullptr;
    Settle();
  }
  CSmartPointer<CHttpProxyInfo> Proxy(uint16_t port) {
    CSmartPointer<CHttpProxyInfo> proxy(new CHttpProxyInfo());
    proxy->Initialize("127.0.0.1", port, CHttpProxyInfo::HTTP_PROXY);
    return proxy;
  }
  std::string Url(uint16_t port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }

  CapturePeer m_peer;
  CSmartPointer<IHttpClient> m_client;
};

const std::string kUserAgent = CHttpClient::s_userAgent;

}  // namespace

TEST_F(RequestTest, HeadLinesInTheOrderTheyWereSet) {
  ASSERT_TRUE(m_peer.Start("ok"));
  m_client = MakeClient(Url(m_peer.Port(), "/a/b?q=1#frag"));
  EXPECT_EQ(m_client->SetOrAddRequestHeader("x-first", "1"), 0);
  EXPECT_EQ(m_client->SetOrAddRequestHeader("content-type", "text/plain"), 0);
  EXPECT_EQ(m_client->SetOrAddRequestHeader("X-First", "2"), 0);  // appended, keeps its place
  RecordingHttpSink sink;
  sink.onConnect = [](IHttpClient* c) {
    std::string body = "hello";
    CDataPackage data(5, body.data(), CDataPackage::DONT_DELETE, 5);
    EXPECT_EQ(c->SendData(data), 0);
  };
  ASSERT_TRUE(OpenAndWait(m_client.Get(), sink, [&] { return FetchDone(sink); }));
  EXPECT_EQ(m_peer.NextRequest(),
            "GET /a/b?q=1 HTTP/1.1\r\n"
            "Host: 127.0.0.1:" +
                std::to_string(m_peer.Port()) +
                "\r\n"
                "Accept: */*\r\n"
                "User-Agent: " +
                kUserAgent +
                "\r\n"
                "x-first: 1, 2\r\n"
                "Content-Type: text/plain\r\n"
                "Connection: keep-alive\r\n"
                "Content-Length: 5\r\n"
                "\r\nhello");
  EXPECT_EQ(sink.body, "ok");

  // Without option 311 a GET carries Content-Length 0; with it none.
  unsigned char on = 1;
  EXPECT_EQ(m_client->SetOption(TP_OPT_HTTP_NO_CONTENT_LENGTH, &on), 0);
  EXPECT_EQ(m_client->SetOrAddRequestHeader("Content-Length", ""), 0);
  CDataPackage empty(0);
  EXPECT_EQ(m_client->SendData(empty), 0);
  std::string second = m_peer.NextRequest();
  EXPECT_EQ(second.find("Content-Length"), std::string::npos) << second;
  m_client->Disconnect(0);
}

TEST_F(RequestTest, TextThatWouldSplitTheRequestIsRefused) {
  m_client = MakeClient("http://127.0.0.1:9/");
  EXPECT_EQ(m_client->SetOrAddRequestHeader("X-A", "v\r\nX-Injected: 1"), RV_ERROR_INVALID_ARG);
  EXPECT_EQ(m_client->SetOrAddRequestHeader("X-A\nB", "v"), RV_ERROR_INVALID_ARG);
  EXPECT_EQ(m_client->SetOrAddRequestHeader("X-A", std::string("v\0w", 3)), RV_ERROR_INVALID_ARG);
  EXPECT_EQ(m_client->SetPath("/a\r\nHost: evil"), RV_ERROR_INVALID_ARG);
  EXPECT_EQ(m_client->SetPath(""), RV_ERROR_NOT_FOUND);
  EXPECT_EQ(m_client->SetRequestMethod("BREW"), RV_ERROR_NOT_FOUND);
  EXPECT_EQ(m_client->SetOrAddRequestHeader("  ", "v"), RV_ERROR_NOT_FOUND);
  CHttpUrl* url = nullptr;
  EXPECT_EQ(CHttpManager::Instance()->Url(url, "http://h/a\r\nX: 1"), RV_ERROR_FAILURE);
  EXPECT_EQ(url, nullptr);
  std::string method;
  EXPECT_EQ(m_client->GetRequestMethod(method), 0);
  EXPECT_EQ(method, "GET");
  unsigned char byte = 0;
  EXPECT_EQ(m_client->GetOption(TP_OPT_HTTP_KEEP_ALIVE, nullptr), RV_ERROR_INVALID_ARG);
  int type = 0;
  EXPECT_EQ(m_client->GetOption(TP_OPT_TRANSPORT_TRAN_TYPE, &type), 0);
  EXPECT_EQ(type, TRANSPORT_TYPE_HTTP);
  EXPECT_EQ(m_client->GetOption(TP_OPT_TRANSPORT_SOCK_ALIVE, &byte), RV_ERROR_NULL_OBJECT);
  int status = 0;
  EXPECT_EQ(m_client->GetResponseStatus(status), RV_ERROR_FAILURE);
  EXPECT_EQ(status, -1);
}

TEST_F(RequestTest, ConnectThroughAProxyAndTakeTheTunnel) {
  ASSERT_TRUE(m_peer.Start("proxy"));
  FixedCredentials credentials("proxyuser", "proxy-secret");
  CSmartPointer<CHttpProxyInfo> proxy = Proxy(m_peer.Port());
  m_client = MakeClient("https://target.example", proxy.Get());
  EXPECT_EQ(m_client->SetRequestMethod("CONNECT"), 0);
  CSmartPointer<ITransport> tunnel;
  RecordingHttpSink sink;
  sink.onReceive = [&](IHttpClient* c, CDataPackage&) {
    ITransport* out = nullptr;
    EXPECT_EQ(static_cast<CHttpClient*>(c)->TransferTransport(out, 1), 0);
    tunnel = out;
    if (out) out->ReleaseReference();
    EXPECT_EQ(c->GetSink(), nullptr);
  };
  LogCapture capture;
  ASSERT_TRUE(OpenAndWait(m_client.Get(), sink, [&] { return FetchDone(sink); }));
  std::string first = m_peer.NextRequest();
  std::string second = m_peer.NextRequest();
  EXPECT_EQ(first,
            "CONNECT target.example:443 HTTP/1.1\r\n"
            "Host: target.example\r\n"
            "Accept: */*\r\n"
            "User-Agent: " +
                kUserAgent +
                "\r\n"
                "Proxy-Connection: keep-alive\r\n"
                "Content-Length: 0\r\n\r\n");
  EXPECT_NE(second.find("\r\nProxy-Authorization: Basic cHJveHl1c2VyOnByb3h5LXNlY3JldA==\r\n"),
            std::string::npos)
      << second;
  EXPECT_EQ(second.find("\r\nAuthorization:"), std::string::npos);
  ASSERT_EQ(credentials.prompts.size(), 1u);
  EXPECT_FALSE(credentials.prompts[0].forServer);
  EXPECT_EQ(credentials.prompts[0].holder, "127.0.0.1:" + std::to_string(m_peer.Port()));
  EXPECT_EQ(sink.statuses, std::vector<int>({200}));
  EXPECT_TRUE(tunnel);
  EXPECT_EQ(proxy->m_reuseScheme, "Basic");
  EXPECT_EQ(capture.Text().find("proxy-secret"), std::string::npos);
  EXPECT_EQ(capture.Text().find("cHJveHl1c2VyOnByb3h5LXNlY3JldA"), std::string::npos);
  if (tunnel) tunnel->Disconnect(0);
  tunnel = nullptr;

  // A later client through the same proxy sends the accepted Basic credentials at once.
  m_client = MakeClient("http://target.example/page", proxy.Get());
  RecordingHttpSink again;
  ASSERT_TRUE(OpenAndWait(m_client.Get(), again, [&] { return FetchDone(again); }));
  std::string third = m_peer.NextRequest();
  EXPECT_EQ(third.rfind("GET http://target.example/page HTTP/1.1\r\n", 0), 0u) << third;
  EXPECT_NE(third.find("\r\nProxy-Authorization: Basic "), std::string::npos) << third;
  EXPECT_EQ(again.body, "ok");
  EXPECT_EQ(credentials.prompts.size(), 1u);
  m_client->Disconnect(0);
}

TEST_F(RequestTest, DigestThroughAProxySignsTheAbsoluteUri) {
  ASSERT_TRUE(m_peer.Start("digestproxy"));
  FixedCredentials credentials("u", "p");
  CSmartPointer<CHttpProxyInfo> proxy = Proxy(m_peer.Port());
  m_client = MakeClient("http://origin.example:8080/p?q=1", proxy.Get());
  RecordingHttpSink sink;
  ASSERT_TRUE(OpenAndWait(m_client.Get(), sink, [&] { return FetchDone(sink); }));
  m_peer.NextRequest();
  std::string signed_ = m_peer.NextRequest();
  EXPECT_NE(signed_.find("uri=\"http://origin.example:8080/p?q=1\""), std::string::npos) << signed_;
  EXPECT_EQ(sink.body, "ok");
  m_client->Disconnect(0);
}

TEST_F(RequestTest, HttpsIsNeverSentInTheClearToAProxy) {
  CSmartPointer<CHttpProxyInfo> proxy = Proxy(9);
  m_client = MakeClient("https://target.example/", proxy.Get());
  RecordingHttpSink sink;
  EXPECT_EQ(m_client->AsyncOpen(&sink), RV_ERROR_NOT_IMPLEMENTED);
}

TEST_F(RequestTest, RepeatedRequestCarriesItsOwnBody) {
  ASSERT_TRUE(m_peer.Start("wwwauth"));
  FixedCredentials credentials("u", "p");
  m_client = MakeClient(Url(m_peer.Port(), "/post"));
  ASSERT_EQ(m_client->SetRequestMethod("POST"), 0);
  auto post = [](IHttpClient* c, const std::string& text) {
    CDataPackage data(static_cast<unsigned>(text.size()), text.data(), CDataPackage::DONT_DELETE,
                      static_cast<unsigned>(text.size()));
    EXPECT_EQ(c->SendData(data), 0);
  };
  RecordingHttpSink sink;
  sink.onConnect = [&](IHttpClient* c) { post(c, "first"); };
  sink.onReceive = [&](IHttpClient* c, CDataPackage&) {
    if (sink.pieces.size() == 1) post(c, "second");
  };
  ASSERT_TRUE(OpenAndWait(m_client.Get(), sink,
                          [&] { return sink.pieces.size() >= 2 || !sink.disconnects.empty(); }));
  std::vector<std::string> bodies;
  for (int i = 0; i < 4; ++i) {
    std::string request = m_peer.NextRequest();
    bodies.push_back(request.substr(request.find("\r\n\r\n") + 4));
  }
  EXPECT_EQ(bodies, std::vector<std::string>({"first", "first", "second", "second"}));
  EXPECT_EQ(sink.statuses, std::vector<int>({200, 200}));
  EXPECT_EQ(sink.connects.size(), 1u);
  m_client->Disconnect(0);
}

TEST_F(RequestTest, CredentialsAnsweredLater) {
  ASSERT_TRUE(m_peer.Start("wwwauth"));
  FixedCredentials credentials;
  credentials.answer = IHttpAuthInfoSource::GR_PENDING;
  m_client = MakeClient(Url(m_peer.Port(), "/"));
  RecordingHttpSink sink;
  ASSERT_TRUE(OpenAndWait(m_client.Get(), sink, [&] { return !credentials.prompts.empty(); }));
  Settle();
  EXPECT_TRUE(sink.pieces.empty() && sink.disconnects.empty());  // the sink hears nothing meanwhile
  CAuthInfoAnswer answer;
  answer.result = IHttpAuthInfoSource::GR_OK;
  answer.userName = "late";
  answer.password = "later";
  credentials.pendingObserver->OnObserve("AuthInfoGetter", &answer);
  ASSERT_TRUE(PumpUntil([&] { return FetchDone(sink); }));
  EXPECT_EQ(sink.body, "ok");
  m_peer.NextRequest();
  EXPECT_NE(m_peer.NextRequest().find("\r\nAuthorization: Basic bGF0ZTpsYXRlcg==\r\n"), std::string::npos);
  m_client->Disconnect(0);

  // An owner that leaves while the answer is pending hears nothing when it comes.
  credentials.prompts.clear();
  m_client = MakeClient(Url(m_peer.Port(), "/"));
  RecordingHttpSink gone;
  ASSERT_TRUE(OpenAndWait(m_client.Get(), gone, [&] { return !credentials.prompts.empty(); }));
  m_client->Disconnect(0);
  credentials.pendingObserver->OnObserve("AuthInfoGetter", &answer);
  Settle();
  EXPECT_TRUE(gone.pieces.empty() && gone.disconnects.empty());
  EXPECT_EQ(gone.connects.size(), 1u);
}
