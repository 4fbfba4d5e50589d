// The engine's HTTP server behind its acceptor, driven by curl (form posts, a file upload,
// keep-alive with a GET after a POST, a chunked upload, a body over the limit), by wrk for a
// short load, and by raw requests for what the answer head must look like.
#include "engine/http/http_server.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/util_api.h"
#include "engine/http/http_acceptor.h"
#include "engine/http/tests/http_test_sink.h"
#include "engine/http/tests/web_peers.h"
#include "engine/net/transport_options.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {

struct Seen {
  std::string method;
  std::string path;
  std::string body;
};

// Keeps every server, opens it and answers each request: an upload's file name, size and MD5
// for /upload, the request echoed otherwise.
class EchoSink : public IHttpAcceptorSink, public ITransportSink {
 public:
  void OnHttpConnect(IHttpServer* server, CDataPackage* request) override {
    servers.push_back(CSmartPointer<IHttpServer>(server));
    server->OpenWithSink(this);
    if (request) OnReceive(*request, server);
  }
  void OnWebSocketConnect(ITransport*) override { ++webSockets; }
  void OnReceive(CDataPackage& body, ITransport* transport) override {
    IHttpServer* server = dynamic_cast<IHttpServer*>(transport);
    ASSERT_NE(nullptr, server);
    Seen seen;
    server->GetRequestMethod(seen.method);
    server->GetRequestPath(seen.path);
    seen.body = body.FlattenPackage();
    requests.push_back(seen);
    if (onRequest && onRequest(server, body)) return;
    std::string answer;
    server->SetResponseStatus(200, "OK");
    if (seen.path == "/upload") {
      std::string name, data;
      if (server->GetUploadFileInfo(body, "file1", name, data) == 0) {
        std::string md5;
        CUtilAPI::HexMD5(reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()), md5);
        answer = "name=" + name + " size=" + std::to_string(data.size()) + " md5=" + md5;
      } else {
        server->SetResponseStatus(400, "Bad Request");
        answer = "refused";
      }
    } else {
      answer = seen.method + " " + seen.path + " " + std::to_string(seen.body.size()) + " " +
               seen.body.substr(0, 64);
    }
    CDataPackage out(static_cast<unsigned>(answer.size()), answer.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(answer.size()));
    server->SendData(out);
  }
  void OnSend(ITransport*) override {}
  void OnDisconnect(int reason, ITransport*) override { disconnects.push_back(reason); }

  std::vector<CSmartPointer<IHttpServer>> servers;
  std::vector<Seen> requests;
  std::vector<int> disconnects;
  int webSockets = 0;
  std::function<bool(IHttpServer*, CDataPackage&)> onRequest;
};

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    m_port = FreeLoopbackPort(SOCK_STREAM);
    ASSERT_EQ(0, CHttpManager::Instance()->Server(m_acceptor, 0, TS_USER_THREAD));
    ASSERT_EQ(0, m_acceptor->StartListen(&m_sink, CNetAddress(nullptr, m_port), LB_CURRENT_THREAD));
  }
  void TearDown() override {
    m_sink.servers.clear();
    if (m_acceptor) {
      m_acceptor->StopListen(0);
      m_acceptor->ReleaseReference();
    }
    Settle();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
  }
  std::string Curl(const std::string& args, int* status = nullptr) {
    return RunCommandPumping("curl -sS --max-time 20 " + args + " 2>&1", status);
  }

  uint16_t m_port = 0;
  IHttpAcceptor* m_acceptor = nullptr;
  EchoSink m_sink;
  TempDir m_dir;
};

TEST_F(ServerTest, CurlFormsUploadsAndKeptConnections) {
  REQUIRE_PEER("curl");
  EXPECT_EQ("POST /post 7 a=1&b=2", Curl("-d 'a=1&b=2' " + Url("/post")));

  // A file upload as a browser form sends it; curl waits for no 100 Continue.
  const std::string blob = OddBody(200000);
  ASSERT_TRUE(WriteWholeFile(m_dir.Path() + "/report 1.bin", blob));
  std::string md5;
  CUtilAPI::HexMD5(reinterpret_cast<const BYTE*>(blob.data()), static_cast<DWORD>(blob.size()), md5);
  EXPECT_EQ("name=report 1.bin size=200000 md5=" + md5, Curl("-H 'Expect:' -F 'file1=@\"" + m_dir.Path() +
                                                             "/report 1.bin\"' -F note=x " + Url("/upload")));
  // A name with a path in it keeps only its last part; a bad one is refused.
  EXPECT_EQ("name=x.bin size=200000 md5=" + md5,
            Curl("-H 'Expect:' -F 'file1=@\"" + m_dir.Path() + "/report 1.bin\";filename=\"../../x.bin\"' " +
                 Url("/upload")));
  EXPECT_EQ("refused", Curl("-H 'Expect:' -F 'file1=@\"" + m_dir.Path() +
                            "/report 1.bin\";filename=\"..\"' " + Url("/upload")));

  // A GET after a POST on the same kept connection, the POST near the length limit.
  const size_t before = m_sink.servers.size();
  ASSERT_TRUE(WriteWholeFile(m_dir.Path() + "/big", std::string(2000000, 'p')));
  const std::string both =
      Curl("-H 'Expect:' --data-binary @" + m_dir.Path() + "/big " + Url("/first") +
           " -w '|%{num_connects}|' --next " + Url("/second") + " -w '|%{num_connects}|'");
  EXPECT_EQ("POST /first 2000000 " + std::string(64, 'p') + "|1|GET /second 0 |0|", both);
  EXPECT_EQ(before + 1, m_sink.servers.size());

  // A chunked upload.
  EXPECT_EQ("POST /chunked 200000 " + blob.substr(0, 64),
            Curl("-H 'Expect:' -H 'Transfer-Encoding: chunked' --data-binary @'" + m_dir.Path() +
                 "/report 1.bin' " + Url("/chunked")));
  for (int reason : m_sink.disconnects)
    EXPECT_NE(RV_ERROR_HTTP_MESSAGE_REFUSED, reason);  // curl's own closes only
}

TEST_F(ServerTest, BodiesOverTheLimitCloseTheConnection) {
  REQUIRE_PEER("curl");
  ASSERT_TRUE(WriteWholeFile(m_dir.Path() + "/huge", std::string(3000000, 'h')));
  for (const char* coding : {"", "-H 'Transfer-Encoding: chunked' "}) {
    SCOPED_TRACE(coding);
    const size_t before = m_sink.disconnects.size();
    int status = 0;
    Curl(std::string("-H 'Expect:' ") + coding + "--data-binary @" + m_dir.Path() + "/huge " + Url("/huge"),
         &status);
    EXPECT_NE(0, status);
    ASSERT_TRUE(PumpClock(nullptr, 0, [&] { return m_sink.disconnects.size() > before; }));
    EXPECT_EQ(RV_ERROR_HTTP_MESSAGE_REFUSED, m_sink.disconnects.back());
  }
}

TEST_F(ServerTest, AnswerHeads) {
  // Each request is answered by what the sink sets up for it.
  m_sink.onRequest = [](IHttpServer* server, CDataPackage&) {
    std::string path;
    server->GetRequestPath(path);
    unsigned char on = 1;
    if (path == "/empty") {
      CDataPackage empty(0);
      server->SendData(empty);
    } else if (path == "/nolength") {
      server->SetOption(TP_OPT_HTTP_NO_CONTENT_LENGTH, &on);
      CDataPackage empty(0);
      server->SendData(empty);
      unsigned char off = 0;
      server->SetOption(TP_OPT_HTTP_NO_CONTENT_LENGTH, &off);
    } else if (path == "/prepared") {
      for (const char* part : {"one,", "", "two,", "three"}) {
        CDataPackage p(static_cast<unsigned>(strlen(part)), part, CDataPackage::DONT_DELETE,
                       static_cast<unsigned>(strlen(part)));
        server->PrepareResponse(p);
      }
      server->SetOrAddResponseHeader("X-Kind", "prepared");
      server->Response();
    } else if (path == "/parts") {
      server->SetOption(TP_OPT_HTTP_PART_SEND, &on);
      server->SetOption(TP_OPT_HTTP_NO_CONTENT_LENGTH, &on);
      CDataPackage a(6, "first;", CDataPackage::DONT_DELETE, 6), b(6, "second", CDataPackage::DONT_DELETE, 6);
      EXPECT_EQ(0, server->SendData(a));
      EXPECT_EQ(0, server->SendData(b));
      CDataPackage empty(0);
      LogCapture log;
      EXPECT_EQ(RV_ERROR_INVALID_ARG, server->SendData(empty));
      server->Disconnect(0);
    } else if (path == "/who") {
      CNetAddress client, direct;
      unsigned char forwarded = 9;
      server->GetOption(TP_OPT_TRANSPORT_PEER_ADDR, &client);
      server->GetOption(CHttpServer::TP_OPT_TRANSPORT_DIRECT_PEER_ADDR, &direct);
      server->GetOption(TP_OPT_HTTP_IS_FORWARDED, &forwarded);
      const std::string text = client.GetWholeAddress(false, 0) + " " +
                               CNetAddress::IpAddr4BytesToString(direct.GetIpAddr()) + " " +
                               std::to_string(forwarded);
      CDataPackage p(static_cast<unsigned>(text.size()), text.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(text.size()));
      server->SendData(p);
    } else {
      return false;
    }
    return true;
  };
  auto get = [&](const std::string& path, const std::string& extra = "") {
    std::string answer;
    EXPECT_TRUE(RunWhilePumping([&] {
      answer =
          RawExchange(m_port, "GET " + path + " HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n", WholeAnswer, 3000);
    }));
    return answer;
  };
  EXPECT_EQ("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", get("/empty"));
  EXPECT_EQ("HTTP/1.1 200 OK\r\n\r\n", get("/nolength").substr(0, 19));
  EXPECT_EQ("HTTP/1.1 200 OK\r\nX-Kind: prepared\r\nContent-Length: 13\r\n\r\none,two,three",
            get("/prepared"));
  std::string parts;
  ASSERT_TRUE(
      RunWhilePumping([&] { parts = RawExchange(m_port, "GET /parts HTTP/1.1\r\n\r\n", nullptr, 3000); }));
  EXPECT_EQ("HTTP/1.1 200 OK\r\n\r\nfirst;second", parts);
  // The forwarding headers count only from a trusted proxy.
  const std::string head = "X-Forwarded-For: 10.1.2.3, 10.9.9.9\r\n";
  std::string untrusted = get("/who", head);
  EXPECT_NE(std::string::npos, untrusted.find("\r\n\r\n127.0.0.1:")) << untrusted;
  EXPECT_NE(std::string::npos, untrusted.find(" 127.0.0.1 1")) << untrusted;
  CHttpServer::SetTrustedProxies({"127.0.0.1"});
  EXPECT_NE(std::string::npos, get("/who", head).find("\r\n\r\n10.1.2.3:10000 127.0.0.1 1"));
  EXPECT_NE(std::string::npos,
            get("/who", "X-Real-IP: 10.4.4.4\r\n").find("\r\n\r\n10.4.4.4:10000 127.0.0.1 1"));
  CHttpServer::SetTrustedProxies({});
  // Two requests in two reads on one connection: each reaches the sink with its own body.
  std::string two;
  ASSERT_TRUE(RunWhilePumping([&] {
    two = RawExchange(
        m_port,
        "POST /a HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcPOST /b HTTP/1.1\r\nContent-Length: 2\r\n\r\nxy",
        [](const std::string& t) { return t.find("POST /b 2 xy") != std::string::npos; }, 3000);
  }));
  EXPECT_NE(std::string::npos, two.find("POST /a 3 abc"));
  EXPECT_NE(std::string::npos, two.find("POST /b 2 xy"));
}

TEST_F(ServerTest, OnlyLoopbackWhenNoAddressIsNamed) {
  std::string answer;
  ASSERT_TRUE(RunWhilePumping(
      [&] { answer = RawExchange(m_port, "GET /x HTTP/1.1\r\n\r\n", WholeAnswer, 2000, "127.0.0.2"); }));
  EXPECT_EQ("(connect failed)", answer);
  ASSERT_TRUE(RunWhilePumping(
      [&] { answer = RawExchange(m_port, "GET /x HTTP/1.1\r\n\r\n", WholeAnswer, 2000, "127.0.0.1"); }));
  EXPECT_EQ(0u, answer.rfind("HTTP/1.1 200 OK", 0));
}

TEST_F(ServerTest, ShortLoadFromWrk) {
  REQUIRE_PEER("wrk");
  int status = -1;
  const std::string out = RunCommandPumping("wrk -t1 -c10 -d1s " + Url("/load") + " 2>&1", &status);
  EXPECT_EQ(0, status) << out;
  EXPECT_EQ(std::string::npos, out.find("Socket errors")) << out;
  EXPECT_EQ(std::string::npos, out.find("Non-2xx")) << out;
  EXPECT_NE(std::string::npos, out.find("Requests/sec")) << out;
  EXPECT_GT(m_sink.requests.size(), 100u);
}

}  // namespace
