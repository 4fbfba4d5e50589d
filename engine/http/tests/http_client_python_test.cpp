// The HTTP client against a python3 http.server handler of odd but lawful answers (and a few
// hostile ones): chunked bodies in odd pieces, bodies that end with the connection, 204 with a
// length, a trickle, closing answers, an interim 100, RFC 2617's Digest example.
#include <gtest/gtest.h>

#include "engine/http/tests/http_peers.h"
#include "engine/http/tests/http_test_sink.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {

class PythonPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PEER("python3");
    CThreadManager::Instance();
    ASSERT_TRUE(m_peer.Start());
  }
  void TearDown() override {
    m_client = nullptr;
    Settle();
  }

  // One request; the client is kept so a test can look at it afterwards.
  RecordingHttpSink Get(const std::string& path, bool partCallback = false) {
    RecordingHttpSink sink;
    m_client = MakeClient(m_peer.Url(path));
    if (!m_client) return sink;
    unsigned char on = partCallback ? 1 : 0;
    EXPECT_EQ(m_client->SetOption(TP_OPT_HTTP_PART_CALLBACK, &on), 0);
    EXPECT_TRUE(OpenAndWait(m_client.Get(), sink, [&] {
      return partCallback ? !sink.disconnects.empty() || (m_client && KeptDone(sink)) : FetchDone(sink);
    })) << path;
    return sink;
  }
  // With pieces, an answer with a length is done when its bytes are in.
  bool KeptDone(RecordingHttpSink& sink) { return sink.body.size() >= 20; }
  bool KeepAlive() {
    unsigned char keepAlive = 9;
    EXPECT_EQ(m_client->GetOption(TP_OPT_HTTP_KEEP_ALIVE, &keepAlive), 0);
    return keepAlive == 1;
  }

  PythonHttpPeer m_peer;
  CSmartPointer<IHttpClient> m_client;
};

}  // namespace

TEST_F(PythonPeerTest, ChunkedBodyInOddPiecesWithTrailer) {
  RecordingHttpSink sink = Get("/chunked");
  EXPECT_EQ(sink.pieces, std::vector<std::string>({"helloabcdefghijklmnopqrstuvwxyz"}));
  EXPECT_TRUE(KeepAlive());
  m_client->Disconnect(0);
}

TEST_F(PythonPeerTest, BodyWithoutLengthRunsUntilTheClose) {
  for (bool part : {false, true}) {
    RecordingHttpSink sink;
    m_client = MakeClient(m_peer.Url("/close"));
    unsigned char on = part;
    m_client->SetOption(TP_OPT_HTTP_PART_CALLBACK, &on);
    ASSERT_TRUE(OpenAndWait(m_client.Get(), sink, [&] { return !sink.disconnects.empty(); }));
    // Every byte once, the whole body before the disconnection is reported.
    EXPECT_EQ(sink.body, "first second third") << part;
    if (!part) {
      EXPECT_EQ(sink.pieces.size(), 1u);
    }
    EXPECT_EQ(sink.disconnects.size(), 1u);
    m_client->Disconnect(0);
  }
}

TEST_F(PythonPeerTest, NoContentWithLengthThenTheNextRequest) {
  RecordingHttpSink sink;
  m_client = MakeClient(m_peer.Url("/nocontent"));
  sink.onReceive = [&](IHttpClient* c, CDataPackage&) {
    if (sink.pieces.size() == 1) {
      c->SetPath("/chunked");
      CDataPackage empty(0);
      EXPECT_EQ(c->SendData(empty), 0);
    }
  };
  ASSERT_TRUE(OpenAndWait(m_client.Get(), sink,
                          [&] { return sink.pieces.size() >= 2 || !sink.disconnects.empty(); }));
  EXPECT_EQ(sink.statuses, std::vector<int>({204, 200}));
  EXPECT_EQ(sink.pieces, std::vector<std::string>({"", "helloabcdefghijklmnopqrstuvwxyz"}));
  EXPECT_EQ(sink.connects.size(), 1u);
  m_client->Disconnect(0);
}

TEST_F(PythonPeerTest, TrickleWholeOrInPieces) {
  RecordingHttpSink whole = Get("/trickle");
  EXPECT_EQ(whole.pieces, std::vector<std::string>({"abcdefghijklmnopqrst"}));
  m_client->Disconnect(0);
  RecordingHttpSink parts = Get("/trickle", true);
  EXPECT_EQ(parts.body, "abcdefghijklmnopqrst");
  EXPECT_GT(parts.pieces.size(), 2u);
  m_client->Disconnect(0);
}

TEST_F(PythonPeerTest, ClosingAnswersAreNotKeptAlive) {
  for (const char* path : {"/closecase", "/http10", "/leftover"}) {
    RecordingHttpSink sink = Get(path);
    EXPECT_EQ(sink.pieces, std::vector<std::string>({"ok"})) << path;
    EXPECT_FALSE(KeepAlive()) << path;
    m_client->Disconnect(0);
  }
}

TEST_F(PythonPeerTest, InterimAnswerIsSkipped) {
  RecordingHttpSink sink = Get("/interim");
  EXPECT_EQ(sink.statuses, std::vector<int>({200}));
  EXPECT_EQ(sink.pieces, std::vector<std::string>({"final"}));
  m_client->Disconnect(0);
}

TEST_F(PythonPeerTest, HugeHeadIsRefused) {
  LogCapture capture;
  RecordingHttpSink sink = Get("/hugehead");
  EXPECT_EQ(sink.disconnects, std::vector<int>({RV_ERROR_HTTP_MESSAGE_REFUSED}));
  EXPECT_TRUE(sink.pieces.empty());
  EXPECT_EQ(capture.Count("head too long"), 1u);
}

TEST_F(PythonPeerTest, DigestRfc2617Example) {
  FixedCredentials credentials("Mufasa", "Circle Of Life");
  CDigestAuth::SetClientNonceForTest("0a4f113b");
  LogCapture capture;
  RecordingHttpSink sink = Get("/dir/index.html");
  CDigestAuth::SetClientNonceForTest(nullptr);
  EXPECT_EQ(sink.statuses, std::vector<int>({200}));
  EXPECT_EQ(sink.body, "digest ok");
  ASSERT_EQ(credentials.prompts.size(), 1u);
  EXPECT_EQ(capture.Text().find("Circle Of Life"), std::string::npos);
  m_client->Disconnect(0);
}
