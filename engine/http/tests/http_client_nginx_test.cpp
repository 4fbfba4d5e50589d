// The HTTP client against nginx from Debian: static files, keep-alive, redirects, Basic
// authentication and HTTPS with certificates of a test authority.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/base/util_api.h"
#include "engine/http/tests/http_peers.h"
#include "engine/http/tests/http_test_sink.h"
#include "engine/http/tls_context.h"
#include "engine/net/net_result_codes.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {

class NginxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PEER("nginx");
    REQUIRE_PEER("openssl");
    CThreadManager::Instance();
    ASSERT_TRUE(m_nginx.Start()) << "nginx did not start in " << m_nginx.Dir();
  }
  void TearDown() override {
    Settle();
    CTlsContext::SetCaFile("");
  }

  std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // One GET to url; the sink's record is returned.
  RecordingHttpSink Get(const std::string& url, const std::function<void(IHttpClient*)>& setup = nullptr) {
    RecordingHttpSink sink;
    CSmartPointer<IHttpClient> client = MakeClient(url);
    if (!client) return sink;
    if (setup) setup(client.Get());
    EXPECT_TRUE(OpenAndWait(client.Get(), sink, [&] { return FetchDone(sink); })) << url;
    client->Disconnect(0);
    client = nullptr;
    Settle();
    return sink;
  }

  NginxPeer m_nginx;
};

}  // namespace

TEST_F(NginxTest, StaticFilesOverOneKeptConnection) {
  ASSERT_TRUE(m_nginx.MakeFile("blob", 300000));
  std::string blob = ReadFile(m_nginx.Dir() + "/www/blob");
  RecordingHttpSink sink;
  CSmartPointer<IHttpClient> client = MakeClient(m_nginx.Url("/index.html"));
  int requests = 0;
  sink.onReceive = [&](IHttpClient* c, CDataPackage&) {
    unsigned char keepAlive = 0;
    EXPECT_EQ(c->GetOption(TP_OPT_HTTP_KEEP_ALIVE, &keepAlive), 0);
    EXPECT_EQ(keepAlive, 1);
    if (++requests < 3) {
      // The next request goes on the same connection.
      EXPECT_EQ(c->SetPath(requests == 1 ? "/blob" : "/index.html"), 0);
      CDataPackage empty(0);
      EXPECT_EQ(c->SendData(empty), 0);
    }
  };
  ASSERT_TRUE(
      OpenAndWait(client.Get(), sink, [&] { return sink.pieces.size() >= 3 || !sink.disconnects.empty(); }));
  EXPECT_EQ(sink.connects, std::vector<int>({0}));
  ASSERT_EQ(sink.pieces.size(), 3u);
  EXPECT_EQ(sink.pieces[0], "<html>index</html>\n");
  EXPECT_EQ(sink.pieces[1], blob);
  EXPECT_EQ(sink.pieces[2], "<html>index</html>\n");
  EXPECT_EQ(sink.statuses, std::vector<int>({200, 200, 200}));
  std::string type;
  EXPECT_EQ(client->GetResponseHeader("content-type", type), 0);
  EXPECT_EQ(type, "text/html");
  client->Disconnect(0);
  client = nullptr;

  // A HEAD answer has a length but no body; a 404 is delivered like any answer.
  RecordingHttpSink head =
      Get(m_nginx.Url("/blob"), [](IHttpClient* c) { EXPECT_EQ(c->SetRequestMethod("HEAD"), 0); });
  EXPECT_EQ(head.pieces, std::vector<std::string>({""}));
  RecordingHttpSink missing = Get(m_nginx.Url("/nothing-here"));
  EXPECT_EQ(missing.statuses, std::vector<int>({404}));
  EXPECT_TRUE(missing.disconnects.empty());
}

TEST_F(NginxTest, RedirectsAreFollowedWithinBounds) {
  struct Case {
    const char* path;
    const char* body;
    size_t connects;
  } cases[] = {
      {"/r301", "<html>index</html>\n", 2},  {"/r302", "<html>index</html>\n", 2},
      {"/r307", "dir index\n", 2},           {"/relative", "dir index\n", 2},
      {"/chain", "<html>index</html>\n", 3},
  };
  for (const Case& c : cases) {
    RecordingHttpSink sink = Get(m_nginx.Url(c.path));
    EXPECT_EQ(sink.body, c.body) << c.path;
    EXPECT_EQ(sink.pieces.size(), 1u) << c.path;  // the redirect answers are not delivered
    EXPECT_EQ(sink.connects.size(), c.connects) << c.path;
    EXPECT_EQ(sink.statuses, std::vector<int>({200})) << c.path;
  }
  // A loop ends after ten redirects; a Location of another scheme is not followed.
  LogCapture capture;
  RecordingHttpSink loop = Get(m_nginx.Url("/loop"));
  EXPECT_EQ(loop.disconnects, std::vector<int>({RV_ERROR_HTTP_MESSAGE_REFUSED}));
  EXPECT_EQ(loop.connects.size(), 11u);
  EXPECT_TRUE(loop.pieces.empty());
  EXPECT_EQ(capture.Count("too many redirects"), 1u);
  RecordingHttpSink file = Get(m_nginx.Url("/tofile"));
  EXPECT_EQ(file.disconnects, std::vector<int>({RV_ERROR_HTTP_MESSAGE_REFUSED}));
  EXPECT_EQ(file.connects.size(), 1u);
}

TEST_F(NginxTest, BasicAuthenticationWithoutSecretsInTheLog) {
  FixedCredentials credentials(NginxPeer::kUser, NginxPeer::kPassword);
  LogCapture capture;
  RecordingHttpSink sink = Get(m_nginx.Url("/private/secret.txt"), [](IHttpClient* c) {
    EXPECT_EQ(c->SetOrAddRequestHeader("Cookie", "session=CookieValue42"), 0);
  });
  EXPECT_EQ(sink.body, "the secret page\n");
  EXPECT_EQ(sink.statuses, std::vector<int>({200}));
  ASSERT_EQ(credentials.prompts.size(), 1u);
  EXPECT_TRUE(credentials.prompts[0].forServer);
  EXPECT_EQ(credentials.prompts[0].holder, "127.0.0.1:" + std::to_string(m_nginx.m_port));
  EXPECT_NE(credentials.prompts[0].challenge.find("Corvane Private"), std::string::npos);

  std::string plain = std::string(NginxPeer::kUser) + ":" + NginxPeer::kPassword, encoded;
  CUtilAPI::Base64Encoder(reinterpret_cast<const BYTE*>(plain.data()), static_cast<DWORD>(plain.size()),
                          encoded);
  std::string log = capture.Text();
  EXPECT_EQ(log.find(NginxPeer::kPassword), std::string::npos);
  EXPECT_EQ(log.find(encoded), std::string::npos);
  EXPECT_EQ(log.find("CookieValue42"), std::string::npos);
  EXPECT_NE(log.find("Username=tester"), std::string::npos);
}

TEST_F(NginxTest, WrongOrCancelledCredentialsEndTheRequest) {
  FixedCredentials credentials(NginxPeer::kUser, "wrong");
  LogCapture capture;
  RecordingHttpSink wrong = Get(m_nginx.Url("/private/secret.txt"));
  EXPECT_EQ(wrong.disconnects, std::vector<int>({RV_ERROR_HTTP_MESSAGE_REFUSED}));
  EXPECT_TRUE(wrong.pieces.empty());
  EXPECT_EQ(credentials.prompts.size(), 4u);  // the fifth 401 in a row ends it
  EXPECT_EQ(capture.Count("exceed auth times."), 1u);

  credentials.prompts.clear();
  credentials.answer = IHttpAuthInfoSource::GR_CANCELLED;
  RecordingHttpSink cancelled = Get(m_nginx.Url("/private/secret.txt"));
  EXPECT_EQ(cancelled.disconnects, std::vector<int>({RV_ERROR_HTTP_MESSAGE_REFUSED}));
  EXPECT_EQ(credentials.prompts.size(), 1u);
  EXPECT_EQ(capture.Count("CHttpClient::ProcessAuthorization() rv = 20007"), 1u);
}

TEST_F(NginxTest, RedirectElsewhereDropsAuthorizationAndCookie) {
  FixedCredentials credentials(NginxPeer::kUser, NginxPeer::kPassword);
  RecordingHttpSink sink;
  CSmartPointer<IHttpClient> client = MakeClient(m_nginx.Url("/private/secret.txt"));
  EXPECT_EQ(client->SetOrAddRequestHeader("Cookie", "c=1"), 0);
  // Proxy credentials never go to a server, even when a caller sets them.
  EXPECT_EQ(client->SetOrAddRequestHeader("Proxy-Authorization", "Basic cHJveHk6cHc="), 0);
  // After the 401 exchange: a redirect within the origin, then one to another origin.
  sink.onReceive = [&](IHttpClient* c, CDataPackage&) {
    const char* next = sink.pieces.size() == 1 ? "/tosame" : sink.pieces.size() == 2 ? "/toother" : nullptr;
    if (!next) return;
    EXPECT_EQ(c->SetPath(next), 0);
    CDataPackage empty(0);
    EXPECT_EQ(c->SendData(empty), 0);
  };
  ASSERT_TRUE(
      OpenAndWait(client.Get(), sink, [&] { return sink.pieces.size() >= 3 || !sink.disconnects.empty(); }));
  ASSERT_EQ(sink.pieces.size(), 3u);
  EXPECT_EQ(sink.pieces[0], "the secret page\n");
  EXPECT_NE(sink.pieces[1].find("auth=[Basic "), std::string::npos) << sink.pieces[1];
  EXPECT_NE(sink.pieces[1].find("cookie=[c=1] proxy=[]"), std::string::npos) << sink.pieces[1];
  EXPECT_EQ(sink.pieces[2], "auth=[] cookie=[] proxy=[]");
  EXPECT_EQ(credentials.prompts.size(), 1u);
  client->Disconnect(0);
}

TEST_F(NginxTest, HttpsWithVerifiedCertificates) {
  CTlsContext::SetCaFile(m_nginx.CaFile());
  for (const char* host : {"localhost", "127.0.0.1"}) {
    RecordingHttpSink sink = Get(m_nginx.TlsUrl("good", host, "/index.html"));
    EXPECT_EQ(sink.connects, std::vector<int>({0})) << host;
    EXPECT_EQ(sink.body, "<html>index</html>\n") << host;
  }
  // Redirects and authentication work the same inside TLS.
  RecordingHttpSink redirected = Get(m_nginx.TlsUrl("good", "localhost", "/r301"));
  EXPECT_EQ(redirected.body, "<html>index</html>\n");
}

TEST_F(NginxTest, HttpsRefusesBadCertificatesWithoutPlaintextFallback) {
  CTlsContext::SetCaFile(m_nginx.CaFile());
  struct Case {
    const char* cert;
    const char* log;
  } cases[] = {
      {"wrong", "verify=hostname mismatch"},
      {"self", "verify=self-signed certificate"},
      {"expired", "verify=certificate has expired"},
  };
  for (const Case& c : cases) {
    LogCapture capture;
    RecordingHttpSink sink = Get(m_nginx.TlsUrl(c.cert, "localhost", "/index.html"));
    EXPECT_EQ(sink.connects, std::vector<int>({RV_ERROR_NETWORK_SOCKET_ERROR})) << c.cert;
    EXPECT_TRUE(sink.pieces.empty()) << c.cert;
    EXPECT_GE(capture.Count(c.log), 1u) << c.cert << "\n" << capture.Text();
  }
  // Without the test authority the good certificate is not trusted either.
  CTlsContext::SetCaFile("");
  RecordingHttpSink untrusted = Get(m_nginx.TlsUrl("good", "localhost", "/index.html"));
  EXPECT_EQ(untrusted.connects, std::vector<int>({RV_ERROR_NETWORK_SOCKET_ERROR}));
  // An https URL at a plain HTTP port fails its handshake; nothing is sent in the clear.
  CTlsContext::SetCaFile(m_nginx.CaFile());
  std::string plainPort = "https://127.0.0.1:" + std::to_string(m_nginx.m_port) + "/index.html";
  RecordingHttpSink plain = Get(plainPort);
  EXPECT_EQ(plain.connects, std::vector<int>({RV_ERROR_NETWORK_SOCKET_ERROR}));
  EXPECT_TRUE(plain.pieces.empty());
}
