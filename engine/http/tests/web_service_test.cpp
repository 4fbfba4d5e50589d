// The web request, the web-service queue and the pool against the python3 http.server peer
// (POST echo, statuses, delays, "Connection: close", cut connections, silence) and nginx over
// HTTPS; long waits through the fake clock.
#include <gtest/gtest.h>
#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/base/config_reader.h"
#include "engine/http/tests/http_test_sink.h"
#include "engine/http/tests/web_peers.h"
#include "engine/http/tls_context.h"
#include "engine/http/web_request.h"
#include "engine/http/web_service_access.h"
#include "engine/http/web_service_access_pool.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {

struct Response {
  int result;
  bool hasAnswer;
  std::string answer;
};

class RecordingResponse : public IHttpResponse {
 public:
  void OnResponse(int result, CDataPackage* answer, CWebRequest*) override {
    responses.push_back(
        Response{result, answer != nullptr, answer ? answer->FlattenPackage() : std::string()});
  }
  std::vector<Response> responses;
};

struct PostResult {
  int result;
  std::string tag;
  std::string answer;
};

class RecordingAccessSink : public IWebServiceAccessSink {
 public:
  void OnSubmitQuestion(int result, const std::string& qaId) override {
    questions.push_back({result, qaId, ""});
  }
  void OnPostMessageResult(int result, const std::string& tag, const std::string& answer) override {
    posts.push_back({result, tag, answer});
  }
  std::vector<PostResult> posts;
  std::vector<PostResult> questions;
};

struct PoolResult {
  int result;
  std::string answer;
  unsigned id;
  OS_THREAD_ID thread;
};

class RecordingPoolSink : public IWebServiceAccessPoolSink {
 public:
  void OnRequestResult(int result, const std::string& answer, unsigned int id) override {
    results.push_back({result, answer, id, GetCurrentThreadId()});
  }
  std::vector<PoolResult> results;
};

// "path body" lines of the POSTs the peer saw, and its ports= and most= lines.
struct PostLog {
  explicit PostLog(const OddHttpPeer& peer) {
    for (const std::string& line : peer.PostLog()) {
      if (line.rfind("ports=", 0) == 0) {
        for (const std::string& port : SplitLines(Replace(line.substr(6), ',', '\n'))) ports.push_back(port);
      } else if (line.rfind("most=", 0) == 0) {
        most = atoi(line.c_str() + 5);
      } else if (!line.empty()) {
        posts.push_back(line);
      }
    }
  }
  static std::string Replace(std::string s, char from, char to) {
    for (char& c : s) {
      if (c == from) c = to;
    }
    return s;
  }
  std::vector<std::string> posts;
  std::vector<std::string> ports;
  int most = 0;
};

bool Pump(FakeClock* clock, int64_t stepMs, const std::function<bool()>& done) {
  return PumpClock(clock, stepMs, done);
}


class WebServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_PEER("python3"); }
  void TearDown() override {
    CTlsContext::SetCaFile("");
    Settle();
  }
};

// ---- the web request ----

TEST_F(WebServiceTest, WebRequestKeepsItsConnectionAndRepairsALostOne) {
  FakeClock clock;
  CThreadManager::Instance();
  OddHttpPeer peer;
  ASSERT_TRUE(peer.Start());
  RecordingResponse sink;
  CWebRequest request(peer.Url("/echo"), &sink, 7);
  // While the connection is being made a second request replaces the first; once the
  // request is on the wire a further one is refused.
  ASSERT_EQ(0, request.SendRequest("zero"));
  ASSERT_EQ(0, request.SendRequest("one"));
  ASSERT_TRUE(Pump(nullptr, 0, [&] { return request.GetStatus() == CWebRequest::ST_SENT; }));
  EXPECT_EQ(RV_ERROR_WRONG_STATE, request.SendRequest("refused"));
  ASSERT_TRUE(Pump(nullptr, 0, [&] { return sink.responses.size() == 1; }));
  ASSERT_EQ(0, request.SendRequest("two"));  // on the same connection
  ASSERT_TRUE(Pump(nullptr, 0, [&] { return sink.responses.size() == 2; }));
  EXPECT_EQ("one", sink.responses[0].answer);
  EXPECT_EQ("two", sink.responses[1].answer);

  // A status other than 200 closes; the next request connects again.
  request.SetExPath("?code=404");
  ASSERT_EQ(0, request.SendRequest("three"));
  ASSERT_TRUE(Pump(nullptr, 0, [&] { return sink.responses.size() == 3; }));
  EXPECT_EQ(2, sink.responses[2].result);
  EXPECT_EQ("three", sink.responses[2].answer);
  EXPECT_EQ(CWebRequest::ST_NONE, request.GetStatus());

  // The connection is cut while the answer is awaited: the same request goes again a second
  // later, and the sink hears only its answer.
  request.SetExPath("?drop=cut");
  {
    LogCapture cut;
    ASSERT_EQ(0, request.SendRequest("four"));
    ASSERT_TRUE(Pump(nullptr, 0, [&] { return cut.Count("CWebRequest::OnDisconnect") >= 1; }));
  }
  Drain();
  EXPECT_EQ(3u, sink.responses.size());
  clock.AdvanceMs(1000);
  ASSERT_TRUE(Pump(nullptr, 0, [&] { return sink.responses.size() == 4; }));
  EXPECT_EQ(0, sink.responses[3].result);
  EXPECT_EQ("four", sink.responses[3].answer);

  PostLog log(peer);
  ASSERT_EQ(4u, log.posts.size());
  EXPECT_EQ("/echo one", log.posts[0]);
  ASSERT_EQ(4u, log.ports.size());
  EXPECT_EQ(log.ports[0], log.ports[1]);  // kept alive
  EXPECT_NE(log.ports[2], log.ports[3]);  // the 404 closed it
}

TEST_F(WebServiceTest, WebRequestPathsAddressesAndOverdueAnswers) {
  FakeClock clock;
  CThreadManager::Instance();
  OddHttpPeer peer;
  ASSERT_TRUE(peer.Start());
  RecordingResponse sink;
  CWebRequest root(peer.Url("/"), &sink, 0);
  root.SetExPath("/api/x");
  EXPECT_EQ("/api/x", root.GetPath());
  CWebRequest svc(peer.Url("/svc"), &sink, 0);
  svc.SetExPath("/api/x");
  EXPECT_EQ("/svc/api/x", svc.GetPath());
  svc.SetExPath("");
  EXPECT_EQ("/svc", svc.GetPath());
  EXPECT_TRUE(svc.IsSameAddress(peer.Url("/other/path")));
  EXPECT_FALSE(svc.IsSameAddress("http://127.0.0.2:" + std::to_string(peer.Port()) + "/svc"));
  {
    LogCapture log;
    EXPECT_FALSE(svc.IsSameAddress("not a url"));
  }

  for (bool drop : {false, true}) {
    SCOPED_TRACE(drop ? "dropped on time-out" : "sent again");
    CWebRequest request(peer.Url("/echo?hang=1"), &sink, 0);
    request.m_bDropOnTimeout = drop;
    const size_t before = sink.responses.size();
    ASSERT_EQ(0, request.SendRequest("late"));
    Drain();
    EXPECT_FALSE(request.CanSendRequest(0));
    clock.AdvanceMs(61000);
    EXPECT_FALSE(request.CanSendRequest(60));  // overdue: the connection is dropped
    EXPECT_EQ(CWebRequest::ST_NONE, request.GetStatus());
    clock.AdvanceMs(1000);
    Drain();
    EXPECT_EQ(drop ? CWebRequest::ST_NONE : CWebRequest::ST_SENT, request.GetStatus());
    EXPECT_EQ(before, sink.responses.size());
    if (drop) {
      EXPECT_TRUE(request.CanSendRequest(0));
    }
  }
}

// The engine torn down at once after an access with a request on the wire was destroyed, with
// no drain: the close queued on the network thread still runs there, so the HTTP client and
// the thread-proxy connection are freed, and the teardown neither hangs nor reaches them freed.
TEST_F(WebServiceTest, EngineTornDownRightAfterAnAccessWithAnOpenConnection) {
  CThreadManager::Instance();
  OddHttpPeer peer;
  ASSERT_TRUE(peer.Start());
  {
    RecordingAccessSink sink;
    IWebServiceAccess* access = CreateWebAccess();
    ASSERT_EQ(0, access->Init(peer.Url("/echo?hang=1"), &sink, FALSE, FALSE, 0, FALSE));
    access->PostMessage("a", "never answered", FALSE);
    ASSERT_TRUE(Pump(nullptr, 0, [&] { return PostLog(peer).posts.size() == 1; }));
    DestroyWebAccess(access);
  }
  CThreadManager::Destroy();  // what the exit handler runs
  EXPECT_EQ(nullptr, CThreadManager::Existing());
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(0, __lsan_do_recoverable_leak_check());
#endif
}

// ---- the web-service queue ----

class AccessTest : public WebServiceTest {
 protected:
  void TearDown() override {
    DestroyWebAccess(m_access);
    WebServiceTest::TearDown();
  }
  IWebServiceAccess* m_access = CreateWebAccess();
  RecordingAccessSink m_sink;
};

TEST_F(AccessTest, BeforeInitAndIdleTime) {
  FakeClock clock;
  CThreadManager::Instance();
  LogCapture log;
  EXPECT_EQ(RV_ERROR_FAILURE, m_access->ResetURL("http://127.0.0.1:1/x"));
  // Calls that go through the owner thread are dropped before there is one.
  EXPECT_EQ(0, m_access->ReportConfStatus("c", static_cast<ServiceType>(0), 1, 1));
  EXPECT_EQ(0, m_access->PendingRequestNum());
  ASSERT_EQ(0, m_access->Init("http://127.0.0.1:1/x", &m_sink, FALSE, FALSE, 0, FALSE));
  EXPECT_EQ(0, m_access->ResetURL("http://127.0.0.1:1/x"));  // the same address changes nothing
  EXPECT_FALSE(m_access->IsTimeOut(10));
  clock.AdvanceMs(10000);
  EXPECT_TRUE(m_access->IsTimeOut(10));
  EXPECT_EQ(0, m_access->SumbitQuestion("c", 1, 2, "q"));
  EXPECT_FALSE(m_access->IsTimeOut(10));
  EXPECT_EQ(1, m_access->PendingRequestNum());
}

TEST_F(AccessTest, PostedMessagesGoOneAtATimeInOrder) {
  CThreadManager::Instance();
  OddHttpPeer peer;
  ASSERT_TRUE(peer.Start());
  // Before Init a message only waits.
  EXPECT_EQ(0, m_access->PostMessage("early", "<m>0</m>", FALSE));
  ASSERT_EQ(0, m_access->Init(peer.Url("/echo?delay=30"), &m_sink, FALSE, FALSE, 0, FALSE));
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(0, m_access->PostMessage("t" + std::to_string(i), "<m>" + std::to_string(i) + "</m>", FALSE));
  }
  EXPECT_EQ(0, m_access->PostMessage("urgent", "<m>u</m>", TRUE));
  EXPECT_EQ(0, m_access->PostMessage("", "<m>untagged</m>", FALSE));
  EXPECT_EQ(0, m_access->CancelPostMessage("t3"));
  EXPECT_EQ(RV_ERROR_NOT_FOUND, m_access->CancelPostMessage("t3"));
  EXPECT_EQ(5, m_access->PendingRequestNum());  // "early" is on the wire
  ASSERT_TRUE(
      Pump(nullptr, 0, [&] { return m_sink.posts.size() == 5 && m_access->PendingRequestNum() == 0; }));
  // The untagged one, last and unreported, may still be on its way to the peer.
  ASSERT_TRUE(Pump(nullptr, 0, [&] { return PostLog(peer).posts.size() >= 6; }));
  Drain();
  std::vector<std::string> tags;
  for (const PostResult& p : m_sink.posts) {
    tags.push_back(p.tag);
    EXPECT_EQ(0, p.result);
  }
  EXPECT_EQ((std::vector<std::string>{"early", "urgent", "t1", "t2", "t4"}), tags);
  EXPECT_EQ("<m>u</m>", m_sink.posts[1].answer);
  PostLog log(peer);
  EXPECT_EQ(6u, log.posts.size());  // the untagged one went too, unreported
  EXPECT_EQ("/echo <m>untagged</m>", log.posts.back());
  EXPECT_EQ(1, log.most);
}

TEST_F(AccessTest, StatusesClosingAnswersAndPaths) {
  CThreadManager::Instance();
  OddHttpPeer peer;
  ASSERT_TRUE(peer.Start());
  ASSERT_EQ(0, m_access->Init(peer.Url("/echo"), &m_sink, FALSE, FALSE, 0, FALSE));
  // A GET to a path below the base; the next document goes to the base path again.
  m_access->SendMessageByGet("/get-path");
  ASSERT_TRUE(Pump(nullptr, 0, [&] {
    for (const std::string& line : peer.GetLog()) {
      if (line.rfind("/echo/get-path", 0) == 0) return true;
    }
    return false;
  }));
  Drain();
  m_access->PostMessageByPath("?code=500", "bad");
  m_access->PostMessageByPath("?close=1", "closing");
  m_access->PostMessage("after", "next", FALSE);
  m_access->PostMessage("base", "again", FALSE);
  ASSERT_TRUE(Pump(nullptr, 0, [&] { return m_sink.posts.size() == 4; }));
  EXPECT_EQ(2, m_sink.posts[0].result);
  EXPECT_EQ("?code=500", m_sink.posts[0].tag);
  EXPECT_EQ("bad", m_sink.posts[0].answer);
  EXPECT_EQ(0, m_sink.posts[1].result);
  EXPECT_EQ(0, m_sink.posts[2].result);
  EXPECT_EQ("next", m_sink.posts[2].answer);
  EXPECT_EQ("base", m_sink.posts[3].tag);
  PostLog log(peer);
  ASSERT_EQ(4u, log.posts.size());
  EXPECT_EQ("/echo again", log.posts[3]);
  EXPECT_NE(log.ports[1], log.ports[2]);  // "Connection: close" was honoured
  EXPECT_EQ(0, m_access->SendMessageByGet("x"));
  LogCapture capture;
  EXPECT_EQ(RV_ERROR_INVALID_ARG, m_access->SendMessageByGet(""));
}

TEST_F(AccessTest, ReportsTravelTogetherAndQuestionsFindTheirId) {
  FakeClock clock;
  CThreadManager::Instance();
  OddHttpPeer peer;
  ASSERT_TRUE(peer.Start());
  ASSERT_EQ(0, m_access->Init(peer.Url("/echo"), &m_sink, FALSE, FALSE, 0, FALSE));
  m_access->ReportConfStatus("c&1", static_cast<ServiceType>(3), 11, 2);
  m_access->ReportConfStatus("c2", static_cast<ServiceType>(3), 12, -1);
  m_access->ReportRecord("c1", static_cast<ServiceType>(4), 11, "10.0.0.1", "/rec/\"a\".mp4");
  m_access->Answer("c1", 11, "q7", "yes ]]> no", 99, TRUE, "Ann");
  m_access->Answer("other", 12, "q8", "", 98, FALSE, "");
  m_access->SumbitQuestion("c1", 11, 99, "where? <qaId>42</qaId>");
  m_access->SumbitQuestion("c1", 11, 99, "no id here");
  m_access->ReportVodEnd("<vod id=\"1\"/>");
  // Reports made from another thread are carried to this one.
  std::thread other([&] { m_access->ReportVodEnd("<vod id=\"2\"/>"); });
  other.join();
  EXPECT_EQ(2, m_access->PendingRequestNum());
  Drain();
  // The check sends what waits, one document after another; after a question answered without
  // an identifier the next waits for the check after.
  ASSERT_TRUE(Pump(&clock, 20, [&] { return PostLog(peer).posts.size() == 6; }));
  ASSERT_TRUE(Pump(nullptr, 0, [&] { return m_sink.questions.size() == 2; }));
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  PostLog log(peer);
  ASSERT_EQ(6u, log.posts.size());
  EXPECT_EQ("/echo " + decl +
                "<confRecordReport><record siteId=\"11\" confId=\"c1\" servicetype=\"4\" svrip=\"10.0.0.1\" "
                "file=\"/rec/&quot;a&quot;.mp4\"/></confRecordReport>",
            log.posts[0]);
  EXPECT_EQ(
      "/echo " + decl +
          "<qaSubmit><siteId>11</siteId><confId>c1</confId><userId>99</userId><question><![CDATA[where? "
          "<qaId>42</qaId>]]></question></qaSubmit>",
      log.posts[1]);
  EXPECT_EQ(
      "/echo " + decl +
          "<confStatusReport><confStatus siteId=\"11\" confId=\"c&amp;1\" servicetype=\"3\" status=\"2\"/>"
          "<confStatus siteId=\"12\" confId=\"c2\" servicetype=\"3\" status=\"18446744073709551615\"/>"
          "</confStatusReport>",
      log.posts[3]);
  EXPECT_EQ("/echo " + decl +
                "<qaAnswer siteId=\"11\" confId=\"c1\"><answer id=\"q7\" userId=\"99\" published=\"true\">"
                "<![CDATA[yes ]]]]><![CDATA[> no]]><username><![CDATA[Ann]]></username></answer>"
                "<answer id=\"q8\" userId=\"98\" published=\"false\"></answer></qaAnswer>",
            log.posts[4]);
  EXPECT_EQ("/echo <tkCreation><vod id=\"1\"/><vod id=\"2\"/></tkCreation>", log.posts[5]);
  EXPECT_EQ(0, m_sink.questions[0].result);
  EXPECT_EQ("42", m_sink.questions[0].tag);
  EXPECT_EQ(RV_ERROR_FAILURE, m_sink.questions[1].result);
  EXPECT_TRUE(m_sink.posts.empty());  // reports reach no sink
}

TEST_F(AccessTest, FailuresAreRepeatedUntilTheServiceAnswers) {
  FakeClock clock;
  CThreadManager::Instance();
  const uint16_t port = FreeLoopbackPort(SOCK_STREAM);
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/echo";
  ASSERT_EQ(0, m_access->Init(url, &m_sink, TRUE, FALSE, 0, FALSE));
  m_access->PostMessage("tag", "body", FALSE);
  m_access->SendMessageByGet("/getter");  // a failed GET is not repeated and blocks nothing
  for (int i = 0; i < 6; ++i) {
    Drain();
    clock.AdvanceMs(500);
  }
  EXPECT_TRUE(m_sink.posts.empty());
  OddHttpPeer peer;
  ASSERT_TRUE(peer.Start(port));
  ASSERT_TRUE(Pump(&clock, 10, [&] { return !m_sink.posts.empty(); }));
  EXPECT_EQ(0, m_sink.posts[0].result);
  EXPECT_EQ("tag", m_sink.posts[0].tag);
  EXPECT_EQ("body", m_sink.posts[0].answer);
}

TEST_F(AccessTest, HttpsServiceStaysHttpsWithItsPort) {
  REQUIRE_PEER("nginx");
  REQUIRE_PEER("openssl");
  CThreadManager::Instance();
  RangeNginx nginx;
  ASSERT_TRUE(nginx.Start());
  CTlsContext::SetCaFile(nginx.CaFile());
  const std::string url = nginx.TlsUrl("/service");
  ASSERT_EQ(0, m_access->Init(url, &m_sink, FALSE, FALSE, 0, FALSE));
  EXPECT_EQ(url, m_access->GetInitURL());
  m_access->PostMessage("1", "<getEventParam/>", FALSE);
  ASSERT_TRUE(Pump(nullptr, 0, [&] { return !m_sink.posts.empty(); }));
  EXPECT_EQ(0, m_sink.posts[0].result);
  EXPECT_EQ("service answer", m_sink.posts[0].answer);
  // Without the authority the server is not believed (a second Init drops the connection).
  CTlsContext::SetCaFile("");
  m_access->Init(url, &m_sink, FALSE, FALSE, 0, FALSE);
  m_access->PostMessage("2", "<x/>", FALSE);
  ASSERT_TRUE(Pump(nullptr, 0, [&] { return m_sink.posts.size() == 2; }));
  EXPECT_NE(0, m_sink.posts[1].result);
}

// The dump goes to the home folder, a private one of each test, behind a peer that never answers.
class DumpTest : public AccessTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, chmod(home.Path().c_str(), 0700));
    setenv("HOME", home.Path().c_str(), 1);
    if (CConfigReader::GetProcRunHome() != home.Path()) GTEST_SKIP() << "the home was fixed before this test";
    CThreadManager::Instance();
    ASSERT_TRUE(peer.Start());
  }
  TempDir home;
  FakeClock clock;
  OddHttpPeer peer;
};

// The dump file holds what users wrote: mode 0600, never through a link, never in a folder
// others may write.
TEST_F(DumpTest, DumpFileIsPrivate) {
  ASSERT_EQ(0, m_access->Init(peer.Url("/echo?hang=1"), &m_sink, FALSE, TRUE, 0, FALSE));
  const std::string dump = static_cast<CWebServiceAccess*>(m_access)->GetDumpFile();
  ASSERT_EQ(0u, dump.rfind(home.Path() + "/webaccess_", 0));
  m_access->PostMessage("a", "on the wire", FALSE);
  m_access->PostMessage("b", "waiting secret", FALSE);
  Drain();
  // A link planted where the dump goes is not followed.
  const std::string target = home.Path() + "/target";
  ASSERT_TRUE(WriteWholeFile(target, "keep"));
  ASSERT_EQ(0, symlink(target.c_str(), dump.c_str()));
  clock.AdvanceMs(301000);
  Drain();
  EXPECT_EQ("keep", ReadWholeFile(target));
  unlink(dump.c_str());
  clock.AdvanceMs(301000);
  Drain();
  struct stat st;
  ASSERT_EQ(0, lstat(dump.c_str(), &st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(0600u, st.st_mode & 0777);
  EXPECT_EQ("on the wire\nwaiting secret\n", ReadWholeFile(dump));
  // A folder others may write gets no dump.
  unlink(dump.c_str());
  ASSERT_EQ(0, chmod(home.Path().c_str(), 0777));
  clock.AdvanceMs(301000);
  Drain();
  EXPECT_NE(0, lstat(dump.c_str(), &st));
  chmod(home.Path().c_str(), 0700);
}

// Without the dump flag nothing of what users wrote reaches the disk.
TEST_F(DumpTest, NoDumpFileUnlessAsked) {
  ASSERT_EQ(0, m_access->Init(peer.Url("/echo?hang=1"), &m_sink, FALSE, FALSE, 0, FALSE));
  EXPECT_EQ("", static_cast<CWebServiceAccess*>(m_access)->GetDumpFile());
  m_access->PostMessage("a", "waiting secret", FALSE);
  Drain();
  clock.AdvanceMs(301000);
  Drain();
  std::string listing;
  for (const auto& entry : std::filesystem::directory_iterator(home.Path()))
    listing += entry.path().filename().string() + " ";
  EXPECT_EQ("", listing);
}

// ---- the pool ----

class PoolTest : public WebServiceTest {
 protected:
  void TearDown() override {
    DestroyWebAccessPool(m_pool);
    WebServiceTest::TearDown();
  }
  IWebServiceAccessPool* m_pool = CreateWebAccessPool();
  RecordingPoolSink m_sink;
};

TEST_F(PoolTest, LimitOrderCancelAndThreads) {
  FakeClock clock;
  CThreadManager::Instance();
  OddHttpPeer peer;
  ASSERT_TRUE(peer.Start());
  auto* pool = static_cast<CWebServiceAccessPool*>(m_pool);
  ASSERT_EQ(0, m_pool->Init(peer.Url("/echo"), 2, FALSE));
  {
    LogCapture log;
    EXPECT_EQ(RV_ERROR_FAILURE, m_pool->Init(peer.Url("/echo"), 2, FALSE));
  }
  const unsigned a = m_pool->Request("?delay=200", &m_sink, "a");
  const unsigned b = m_pool->Request("?delay=200", &m_sink, "b");
  const unsigned c = m_pool->Request("?delay=10", &m_sink, "c");
  const unsigned d = m_pool->Request("", &m_sink, "d");
  EXPECT_EQ((std::vector<unsigned>{1, 2, 3, 4}), (std::vector<unsigned>{a, b, c, d}));
  EXPECT_EQ(2u, pool->BusyCount());
  EXPECT_EQ(0, m_pool->Cancel(d));  // waiting: it never starts
  EXPECT_EQ(RV_ERROR_NOT_FOUND, m_pool->Cancel(d));
  unsigned fromThread = 0;
  std::thread other([&] { fromThread = m_pool->Request("", &m_sink, "e"); });
  other.join();
  EXPECT_EQ(5u, fromThread);
  ASSERT_TRUE(Pump(nullptr, 0, [&] { return m_sink.results.size() == 4; }));
  for (const PoolResult& r : m_sink.results) {
    EXPECT_EQ(0, r.result);
    EXPECT_TRUE(IsEqualCurrentThread(r.thread));
  }
  PostLog log(peer);
  EXPECT_EQ(2, log.most);
  EXPECT_EQ(4u, log.posts.size());
  // c (waiting) started on the first connection that answered, e after it: still two.
  EXPECT_EQ(2u, pool->BusyCount() + pool->IdleCount());

  // A running request cancelled: its sink hears nothing, and the next waiting one takes over.
  const unsigned slow = m_pool->Request("?delay=300", &m_sink, "slow");
  const unsigned slow2 = m_pool->Request("?delay=300", &m_sink, "slow2");
  const unsigned next = m_pool->Request("", &m_sink, "next");
  Drain();
  EXPECT_EQ(0, m_pool->Cancel(slow));
  ASSERT_TRUE(Pump(nullptr, 0, [&] { return m_sink.results.size() == 6; }));
  for (size_t i = 4; i < 6; ++i) {
    EXPECT_NE(slow, m_sink.results[i].id);
  }
  EXPECT_TRUE(m_sink.results[4].id == next || m_sink.results[5].id == next);
  EXPECT_TRUE(m_sink.results[4].id == slow2 || m_sink.results[5].id == slow2);

  // Idle connections are reused, then closed after a minute without use.
  EXPECT_EQ(2u, pool->IdleCount());
  clock.AdvanceMs(75000);
  Drain();
  EXPECT_EQ(0u, pool->IdleCount());
}

// Without a base address each request reaches its own host and port, also when a connection
// to another one is free.
TEST_F(PoolTest, ConnectionsAreReusedOnlyForTheirOwnAddress) {
  CThreadManager::Instance();
  OddHttpPeer one, two;
  ASSERT_TRUE(one.Start());
  ASSERT_TRUE(two.Start());
  ASSERT_EQ(0, m_pool->Init("", 1, FALSE));
  const unsigned a = m_pool->Request(one.Url("/echo"), &m_sink, "to one");
  ASSERT_TRUE(Pump(nullptr, 0, [&] { return m_sink.results.size() == 1; }));
  const unsigned b = m_pool->Request(two.Url("/echo?x=1"), &m_sink, "to two");
  const unsigned c = m_pool->Request(one.Url("/echo/again"), &m_sink, "one again");
  ASSERT_TRUE(Pump(nullptr, 0, [&] { return m_sink.results.size() == 3; }));
  EXPECT_EQ(a, m_sink.results[0].id);
  EXPECT_EQ(b, m_sink.results[1].id);
  EXPECT_EQ(c, m_sink.results[2].id);
  PostLog logOne(one), logTwo(two);
  EXPECT_EQ((std::vector<std::string>{"/echo to one", "/echo/again one again"}), logOne.posts);
  EXPECT_EQ((std::vector<std::string>{"/echo to two"}), logTwo.posts);
}

TEST_F(PoolTest, NoAnswerWithinAMinuteIsSentAgain) {
  FakeClock clock;
  CThreadManager::Instance();
  OddHttpPeer peer;
  ASSERT_TRUE(peer.Start());
  ASSERT_EQ(0, m_pool->Init(peer.Url("/echo"), 0, FALSE));
  m_pool->Request("?hang=1", &m_sink, "quiet");
  Drain();
  clock.AdvanceMs(60000);
  Drain();
  clock.AdvanceMs(15000);  // the next check finds it overdue
  Drain();
  // Nothing answers a hanging request, so the peer's log is the only sign the second one
  // arrived: read it until it does.
  PostLog log(peer);
  EXPECT_TRUE(spinUntil([&] {
    log = PostLog(peer);
    return log.posts.size() >= 2;
  }));
  EXPECT_EQ(2u, log.posts.size());
  EXPECT_TRUE(m_sink.results.empty());
}

}  // namespace
