// The HTTP acceptor's WebSocket handshakes, as raw requests would make them: the RFC 6455
// sample, versions 7, 8, 9 and 13, the older two-key form with its published sample (challenge
// with the head or later, broken keys), the origin allow-list, requests that are no handshake,
// and the expiry of silent connections through the fake clock.
#include "engine/http/http_acceptor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/http/tests/http_test_sink.h"
#include "engine/http/tests/web_peers.h"
#include "engine/http/websocket/websocket_transport.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {

class HandshakeSink : public IHttpAcceptorSink {
 public:
  void OnHttpConnect(IHttpServer* server, CDataPackage* request) override {
    std::string method, path;
    server->GetRequestMethod(method);
    server->GetRequestPath(path);
    http.push_back(method + " " + path + " " + (request ? request->FlattenPackage() : std::string("(null)")));
  }
  void OnWebSocketConnect(ITransport* transport) override {
    CWebSocketTransport* ws = dynamic_cast<CWebSocketTransport*>(transport);
    upgraded.push_back(ws ? ws->GetCookie() + "|" + ws->GetExtensions() : std::string("?"));
    kept.push_back(transport);
  }
  std::vector<std::string> http;
  std::vector<std::string> upgraded;
  std::vector<CSmartPointer<ITransport>> kept;
};

class AcceptorTest : public ::testing::Test {
 protected:
  void Listen(unsigned flag = CHttpAcceptor::FLAG_WEBSOCKET) {
    CThreadManager::Instance();
    m_port = FreeLoopbackPort(SOCK_STREAM);
    ASSERT_EQ(0, CHttpManager::Instance()->Server(m_acceptor, flag, TS_USER_THREAD));
    ASSERT_EQ(0, m_acceptor->StartListen(&m_sink, CNetAddress(nullptr, m_port), LB_CURRENT_THREAD));
  }
  void TearDown() override {
    m_sink.kept.clear();
    if (m_acceptor) {
      m_acceptor->StopListen(0);
      m_acceptor->ReleaseReference();
    }
    Settle();
  }
  std::string Handshake(const std::string& head, const std::string& body = "") {
    std::string answer;
    EXPECT_TRUE(RunWhilePumping([&] { answer = RawExchange(m_port, head + body, WholeAnswer, 3000); }));
    return answer;
  }
  uint16_t m_port = 0;
  IHttpAcceptor* m_acceptor = nullptr;
  HandshakeSink m_sink;
};

const char* const kSample =
    "GET /chat HTTP/1.1\r\nHost: server.example.com\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";

TEST_F(AcceptorTest, Rfc6455SampleAndVersions) {
  Listen();
  EXPECT_EQ(
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\nContent-Length: 0\r\n\r\n",
      Handshake(std::string(kSample) +
                "Cookie: c=1\r\nSec-WebSocket-Extensions: permessage-deflate\r\n\r\n"));
  ASSERT_TRUE(PumpClock(nullptr, 0, [&] { return m_sink.upgraded.size() == 1; }));
  EXPECT_EQ("c=1|permessage-deflate", m_sink.upgraded[0]);

  const std::string v =
      "GET /v HTTP/1.1\r\nHost: h\r\nUpgrade: WebSocket\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  // Version 8 takes its origin from Sec-WebSocket-Origin; 7 and 13 from Origin.
  static_cast<CHttpAcceptor*>(m_acceptor)->SetAllowedOrigins({"http://good.example"});
  struct Case {
    std::string headers;
    const char* status;
  };
  const Case cases[] = {
      {"Sec-WebSocket-Version: 8\r\nSec-WebSocket-Origin: http://good.example\r\nOrigin: "
       "http://evil.example\r\n",
       "HTTP/1.1 101"},
      {"Sec-WebSocket-Version: 8\r\nSec-WebSocket-Origin: http://evil.example\r\n", "HTTP/1.1 403"},
      {"Sec-WebSocket-Version: 7\r\nOrigin: http://GOOD.example\r\n", "HTTP/1.1 101"},
      {"Sec-WebSocket-Version: 13\r\nOrigin: http://evil.example\r\n", "HTTP/1.1 403"},
      {"Sec-WebSocket-Version: 13\r\n", "HTTP/1.1 101"},  // programs send no Origin
      {"Sec-WebSocket-Version: 9\r\n", "HTTP/1.1 426 Upgrade Required\r\nsec-websocket-version: 13, 8\r\n"},
      {"Sec-WebSocket-Version: 0\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    EXPECT_EQ(0u, Handshake(v + c.headers + "\r\n").rfind(c.status, 0));
  }
  ASSERT_TRUE(PumpClock(nullptr, 0, [&] { return m_sink.upgraded.size() == 4; }));
  EXPECT_TRUE(m_sink.http.empty());
  // An empty host or key is no handshake either.
  EXPECT_EQ("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n",
            Handshake("GET / HTTP/1.1\r\nHost: \r\nUpgrade: websocket\r\nSec-WebSocket-Key: x\r\n"
                      "Sec-WebSocket-Version: 13\r\n\r\n"));
  EXPECT_EQ(4u, m_sink.upgraded.size());
  EXPECT_EQ(RV_ERROR_NOT_IMPLEMENTED, m_acceptor->SetOption(1, nullptr));
}

// The published sample of the older handshake: keys, 8 challenge bytes, and its answer.
TEST_F(AcceptorTest, OlderHandshakeWaitsForItsChallenge) {
  Listen();
  const std::string head =
      "GET /demo HTTP/1.1\r\nHost: example.com\r\nConnection: Upgrade\r\nSec-WebSocket-Key2: 12998 5 Y3 1  "
      ".P00\r\n"
      "Sec-WebSocket-Protocol: sample\r\nUpgrade: WebSocket\r\nSec-WebSocket-Key1: 4 @1  46546xW%0l 1 "
      "5\r\n\r\n";
  const std::string expected =
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "sec-websocket-origin: \r\nSec-WebSocket-Location: ws://example.com/demo\r\n"
      "sec-websocket-protocol: sample\r\nContent-Length: 16\r\n\r\n8jKS'y:G*Co,Wxa-";
  std::string together = Handshake(head, "^n:ds[4U");
  // The origin header is dropped when there was none.
  std::string withoutOrigin = expected;
  withoutOrigin.erase(withoutOrigin.find("sec-websocket-origin: \r\n"), 24);
  EXPECT_EQ(withoutOrigin, together);

  // The challenge in a later read: the answer waits for it.
  std::string first, second;
  ASSERT_TRUE(RunWhilePumping([&] {
    RawConnection c(m_port);
    c.Send(head + "^n:d");
    first = c.Read(300);  // nothing before the whole challenge
    c.Send("s[4U");
    second = c.Read(3000, WholeAnswer);
  }));
  EXPECT_EQ("", first);
  EXPECT_EQ(withoutOrigin, second);

  // Keys without spaces give 400, not an answer of zeros.
  std::string broken = head;
  broken.replace(broken.find("4 @1  46546xW%0l 1 5"), 20, "4@146546xW%0l15");
  EXPECT_EQ(0u, Handshake(broken, "^n:ds[4U").rfind("HTTP/1.1 400 Bad Request\r\n", 0));
  unsigned char answer[16];
  EXPECT_FALSE(CHttpAcceptor::GetResponseKey("1 2345678901234567", "1 2", "12345678", answer));
  ASSERT_TRUE(
      CHttpAcceptor::GetResponseKey("4 @1  46546xW%0l 1 5", "12998 5 Y3 1  .P00", "^n:ds[4U", answer));
  EXPECT_EQ("8jKS'y:G*Co,Wxa-", std::string(reinterpret_cast<char*>(answer), 16));
}

TEST_F(AcceptorTest, RequestsThatAreNoHandshakeReachTheSink) {
  Listen();
  Handshake("POST /form HTTP/1.1\r\nHost: h\r\nUpgrade: websocket\r\nContent-Length: 3\r\n\r\nabc");
  Handshake("GET /page HTTP/1.1\r\nHost: h\r\n\r\n");
  ASSERT_TRUE(PumpClock(nullptr, 0, [&] { return m_sink.http.size() == 2; }));
  EXPECT_EQ("POST /form abc", m_sink.http[0]);
  EXPECT_EQ("GET /page ", m_sink.http[1]);
  EXPECT_TRUE(m_sink.upgraded.empty());
}

TEST_F(AcceptorTest, OutsideWebSocketModeEveryConnectionGoesToTheSinkAtOnce) {
  Listen(0);
  std::string answer;
  ASSERT_TRUE(
      RunWhilePumping([&] { answer = RawExchange(m_port, std::string(kSample) + "\r\n", nullptr, 300); }));
  EXPECT_EQ("", answer);  // the sink did not open the server: nothing was read
  ASSERT_TRUE(PumpClock(nullptr, 0, [&] { return m_sink.http.size() == 1; }));
  EXPECT_EQ("  (null)", m_sink.http[0]);
  EXPECT_TRUE(m_sink.upgraded.empty());
}

// A connection of WebSocket mode that never sends its request is dropped by the first expiry
// run at least 60 seconds after it came.
TEST_F(AcceptorTest, SilentConnectionsExpire) {
  FakeClock clock;
  Listen();
  std::string answer = "running";
  std::atomic<bool> closed{false};
  std::thread peer([&] {
    answer = RawExchange(m_port, "GET / HTTP/1.1\r\n", nullptr, 20000);
    closed = true;
  });
  PumpClock(
      nullptr, 0, [] { return false; }, 300);
  clock.AdvanceMs(60000);  // the first run comes before the entry is 60 s old or right at it
  Drain();
  clock.AdvanceMs(60000);
  EXPECT_TRUE(PumpClock(nullptr, 0, [&] { return closed.load(); }));
  peer.join();
  EXPECT_EQ("", answer);
  EXPECT_TRUE(m_sink.http.empty());
}

}  // namespace
