// The in-memory request against nginx and the python3 peer of odd answers: bodies, statuses,
// POST bodies sent again after a lost connection, the retry budget, the answer watchdog (through
// the fake clock) and kept stream connections.
#include "engine/http/net_http_request.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/http/tests/http_test_sink.h"
#include "engine/http/tests/web_peers.h"
#include "tests/support/log_capture.h"

using namespace corvane_test;

namespace {

struct End {
  int result;
  std::string body;
};

class RecordingRequestSink : public IHttpRequestSink {
 public:
  void OnRequestEnd(int result, IHttpRequest* request, CDataPackage& body) override {
    ends.push_back(End{result, body.FlattenPackage()});
    if (then) then(request);
  }
  std::vector<End> ends;
  std::function<void(IHttpRequest*)> then;
};

CSmartPointer<IHttpRequest> NewRequest() {
  CSmartPointer<IHttpRequest> request(CreateHttpRequest());
  return request;
}

class NetHttpRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PEER("python3");
    REQUIRE_PEER("nginx");
  }
  void TearDown() override { Settle(); }
  bool Wait(RecordingRequestSink& sink, size_t ends = 1) {
    return PumpClock(m_clock, m_step, [&] { return sink.ends.size() >= ends; });
  }
  FakeClock* m_clock = nullptr;
  int64_t m_step = 0;
};

TEST_F(NetHttpRequestTest, BodiesAndStatuses) {
  CThreadManager::Instance();
  RangeNginx nginx;
  ASSERT_TRUE(nginx.Start());
  const std::string file = nginx.MakeFile("blob", 300000);
  OddHttpPeer odd;
  ASSERT_TRUE(odd.Start());

  struct Case {
    std::string url;
    DWORD range;
    int result;
    std::string body;
  };
  const Case cases[] = {
      {nginx.Url("/files/blob"), 0, 0, file},
      {nginx.Url("/files/blob"), 299990, 0, file.substr(299990)},
      {nginx.Url("/files/blob"), 300000, 0, ""},  // 416
      {nginx.Url("/files/none"), 0, RV_ERROR_HTTP_UNEXPECTED_STATUS, ""},
      {odd.Url("/status?code=500"), 0, RV_ERROR_HTTP_UNEXPECTED_STATUS, "status 500"},
      {odd.Url("/chunked?size=10000"), 0, 0, OddBody(10000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " from " + std::to_string(c.range));
    RecordingRequestSink sink;
    CSmartPointer<IHttpRequest> request = NewRequest();
    ASSERT_EQ(0, request->Get(c.url, &sink, 0, c.range));
    ASSERT_TRUE(Wait(sink));
    ASSERT_EQ(1u, sink.ends.size());
    EXPECT_EQ(c.result, sink.ends[0].result);
    if (c.result != RV_ERROR_HTTP_UNEXPECTED_STATUS || !c.body.empty()) {
      EXPECT_EQ(c.body, sink.ends[0].body);
    }
    if (c.url.find("blob") != std::string::npos && c.range == 0) {
      EXPECT_GT(request->GetBW(), 0);
      EXPECT_EQ(300000u, request->GetContentLength(0));
    }
    if (c.range == 299990) {
      EXPECT_EQ(300000u, request->GetRecvLen(1));
    }
  }
}

// A body gathered in memory is capped, whether its length is announced or it comes chunked; a
// stream is handed on piece by piece and is not.
TEST_F(NetHttpRequestTest, ABodyAboveTheCapEndsTheRequestUnlessItIsStreamed) {
  CThreadManager::Instance();
  OddHttpPeer odd;
  ASSERT_TRUE(odd.Start());
  const size_t cap = CNetHttpRequest::kMaxBodyBytes;
  struct Case {
    std::string path;
    int result;
    std::string body;
  };
  const Case cases[] = {
      {"/ranged?size=" + std::to_string(cap), 0, OddBody(cap)},
      {"/ranged?size=" + std::to_string(cap + 1), RV_ERROR_HTTP_BODY_TOO_LARGE, ""},
      {"/chunked?size=" + std::to_string(cap + 1), RV_ERROR_HTTP_BODY_TOO_LARGE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    RecordingRequestSink sink;
    CSmartPointer<IHttpRequest> request = NewRequest();
    ASSERT_EQ(0, request->Get(odd.Url(c.path), &sink, 0, 0));
    ASSERT_TRUE(Wait(sink));
    ASSERT_EQ(1u, sink.ends.size());
    EXPECT_EQ(c.result, sink.ends[0].result);
    EXPECT_TRUE(c.body == sink.ends[0].body) << sink.ends[0].body.size();
  }
  RecordingRequestSink sink;
  CSmartPointer<IHttpRequest> request = NewRequest();
  ASSERT_EQ(0, request->StreamGet(odd.Url("/ranged?size=" + std::to_string(cap + 1)), &sink, 0));
  ASSERT_TRUE(Wait(sink));
  ASSERT_TRUE(PumpClock(nullptr, 0, [&] { return sink.ends.back().result != 1; }));
  std::string all;
  for (const End& end : sink.ends) all += end.body;
  EXPECT_EQ(0, sink.ends.back().result);
  EXPECT_TRUE(OddBody(cap + 1) == all) << all.size();
}

// 300000 bytes within the same millisecond are more bits per second than an int holds.
TEST_F(NetHttpRequestTest, ABodyThatArrivesAtOnceHasTheLargestBandwidth) {
  FakeClock clock;  // stands still: the body ends in the millisecond it began
  CThreadManager::Instance();
  RangeNginx nginx;
  ASSERT_TRUE(nginx.Start());
  nginx.MakeFile("blob", 300000);
  m_clock = &clock;
  RecordingRequestSink sink;
  CSmartPointer<IHttpRequest> request = NewRequest();
  ASSERT_EQ(0, request->Get(nginx.Url("/files/blob"), &sink, 0, 0));
  ASSERT_TRUE(Wait(sink));
  ASSERT_EQ(0, sink.ends[0].result);
  EXPECT_EQ(request->GetBW(), std::numeric_limits<int>::max());
}

TEST_F(NetHttpRequestTest, BusyRefusalAndReleaseInsideTheCallback) {
  CThreadManager::Instance();
  OddHttpPeer odd;
  ASSERT_TRUE(odd.Start());
  RecordingRequestSink sink;
  IHttpRequest* request = CreateHttpRequest();
  request->AddReference();
  ASSERT_EQ(0, request->Get(odd.Url("/ranged?size=100"), &sink, 0, 0));
  LogCapture log;
  EXPECT_EQ(RV_ERROR_WRONG_STATE, request->Get(odd.Url("/ranged?size=5"), &sink, 0, 0));
  EXPECT_EQ(odd.Url("/ranged?size=5"), request->GetURL());  // a refused Get still keeps its text
  CDataPackage body(0);
  EXPECT_EQ(RV_ERROR_WRONG_STATE, request->Post(odd.Url("/echo"), body, &sink, 0));
  EXPECT_EQ(odd.Url("/ranged?size=5"), request->GetURL());
  // The sink starts the next request from the callback, then releases the object in the next.
  sink.then = [&](IHttpRequest* r) {
    if (sink.ends.size() == 1) {
      EXPECT_EQ(0, r->Get(odd.Url("/ranged?size=7"), &sink, 0, 0));
    } else {
      r->ReleaseReference();
    }
  };
  ASSERT_TRUE(Wait(sink, 2));
  EXPECT_EQ(OddBody(100), sink.ends[0].body);
  EXPECT_EQ(OddBody(7), sink.ends[1].body);
}

TEST_F(NetHttpRequestTest, PostIsSentAgainAfterALostConnection) {
  FakeClock clock;
  CThreadManager::Instance();
  OddHttpPeer odd;
  ASSERT_TRUE(odd.Start());
  m_clock = &clock;
  m_step = 20;
  RecordingRequestSink sink;
  CSmartPointer<IHttpRequest> request = NewRequest();
  // The first POST's connection is cut unanswered; the retry carries the same bytes.
  const std::string text = "a=1&b=two";
  CDataPackage body(static_cast<unsigned>(text.size()), text.data(), 0, static_cast<unsigned>(text.size()));
  ASSERT_EQ(0, request->Post(odd.Url("/echo?drop=first"), body, &sink, 2));
  ASSERT_TRUE(Wait(sink));
  EXPECT_EQ(0, sink.ends[0].result);
  EXPECT_EQ(text, sink.ends[0].body);
  EXPECT_EQ(text, body.FlattenPackage());  // the caller keeps its own package
}

TEST_F(NetHttpRequestTest, RetryBudgetOnRefusedConnects) {
  FakeClock clock;
  CThreadManager::Instance();
  const uint16_t closed = FreeLoopbackPort(SOCK_STREAM);
  const std::string url = "http://127.0.0.1:" + std::to_string(closed) + "/x";
  for (DWORD budget : {0u, 1u, 3u}) {
    SCOPED_TRACE(budget);
    LogCapture log;
    RecordingRequestSink sink;
    CSmartPointer<IHttpRequest> request = NewRequest();
    ASSERT_EQ(0, budget == 1 ? request->StreamGet(url, &sink, 0) : request->Get(url, &sink, budget, 0));
    // Each failure waits a second before the next attempt.
    for (DWORD attempt = 0; attempt < budget; ++attempt) {
      ASSERT_TRUE(PumpClock(nullptr, 0, [&] { return log.Count("inResult=") == attempt + 1; }));  // refused
      EXPECT_TRUE(sink.ends.empty());
      clock.AdvanceMs(1000);
    }
    ASSERT_TRUE(PumpClock(nullptr, 0, [&] { return !sink.ends.empty(); }));
    EXPECT_EQ(RV_ERROR_FAILURE, sink.ends[0].result);
  }
}

// A server that takes the request and never answers: the watchdog resends while budget is left
// and then ends the request with a time-out.
TEST_F(NetHttpRequestTest, SilentServerEndsWithATimeOutOnceTheBudgetIsUsed) {
  FakeClock clock;
  CThreadManager::Instance();
  OddHttpPeer odd;
  ASSERT_TRUE(odd.Start());
  RecordingRequestSink sink;
  CSmartPointer<IHttpRequest> request = NewRequest();
  ASSERT_EQ(0, request->Get(odd.Url("/hang"), &sink, 2, 0));  // the first send uses one unit
  auto hangs = [&] {
    size_t n = 0;
    for (const std::string& line : odd.GetLog()) n += line.rfind("/hang", 0) == 0;
    return n;
  };
  for (size_t watchdog = 0; watchdog < 2; ++watchdog) {
    ASSERT_TRUE(PumpClock(nullptr, 0, [&] { return hangs() == watchdog + 1; }));  // connected and sent
    clock.AdvanceMs(59999);
    Drain();
    EXPECT_TRUE(sink.ends.empty()) << watchdog;
    clock.AdvanceMs(1);
  }
  ASSERT_TRUE(PumpClock(nullptr, 0, [&] { return !sink.ends.empty(); }));
  EXPECT_EQ(RV_ERROR_TIMEOUT, sink.ends[0].result);
  // Nothing follows.
  clock.AdvanceMs(600000);
  Drain();
  EXPECT_EQ(1u, sink.ends.size());
}

TEST_F(NetHttpRequestTest, KeptStreamConnectionCarriesTheNextRequestAndClosesQuietly) {
  CThreadManager::Instance();
  OddHttpPeer odd;
  ASSERT_TRUE(odd.Start());
  RecordingRequestSink sink;
  CSmartPointer<IHttpRequest> request = NewRequest();
  // Pieces are reported as they come: 1 while more are due, 0 with the last.
  auto streamed = [&](size_t from) {
    EXPECT_TRUE(
        PumpClock(nullptr, 0, [&] { return sink.ends.size() > from && sink.ends.back().result == 0; }));
    std::string all;
    for (size_t i = from; i < sink.ends.size(); ++i) all += sink.ends[i].body;
    return all;
  };
  ASSERT_EQ(0, request->StreamGet(odd.Url("/ranged?size=1000"), &sink, 400));
  EXPECT_EQ(OddBody(1000).substr(400), streamed(0));
  // The next request goes on the kept connection without a Range of its own.
  size_t mark = sink.ends.size();
  ASSERT_EQ(0, request->Get(odd.Url("/ranged?size=50"), &sink, 0, 0));
  EXPECT_EQ(OddBody(50), streamed(mark));

  mark = sink.ends.size();
  ASSERT_EQ(0, request->StreamGet(odd.Url("/ranged?size=10"), &sink, 0));
  EXPECT_EQ(OddBody(10), streamed(mark));
  // The peer goes away while the connection idles: no request is under way, nothing is told.
  mark = sink.ends.size();
  LogCapture log;
  odd.Stop();
  ASSERT_TRUE(PumpClock(nullptr, 0, [&] { return log.Count("m_dwRecvLen=") > 0; }));  // the close came
  Drain();
  EXPECT_EQ(mark, sink.ends.size());
}

}  // namespace
