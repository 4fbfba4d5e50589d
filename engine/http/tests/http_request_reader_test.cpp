#include "engine/http/http_request_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/result_codes.h"
#include "tests/support/log_capture.h"

namespace {

using corvane_test::LogCapture;

struct Request {
  std::string method;
  std::string uri;
  std::string body;
};

// Reads chunks as a connection would deliver them; collects every complete request.
class Connection {
 public:
  Connection() : reader(head) {}
  // The result of the last Read of the chunk.
  int Deliver(const std::string& chunk) {
    CDataPackage pkg(static_cast<unsigned>(chunk.size()), chunk.data(), 0,
                     static_cast<unsigned>(chunk.size()));
    int rv;
    do {
      rv = reader.Read(pkg);
      if (rv == RV_OK && reader.IsComplete()) {
        requests.push_back(
            Request{head.m_method.get() ? head.m_method.get() : "", head.m_requestUri, reader.Content()});
      }
    } while (rv == RV_OK && pkg.GetPackageLength() != 0);
    return rv;
  }
  CHttpRequestHeaderMgr head;
  CHttpRequestReader reader;
  std::vector<Request> requests;
};

TEST(HttpRequestReader, GetAfterPostOnAKeptConnection) {
  Connection c;
  c.reader.m_maxContentLength = 10;
  EXPECT_EQ(0, c.Deliver("POST /a HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nabc"));
  EXPECT_EQ(0, c.Deliver("GET /b HTTP/1.1\r\nHost: h\r\n\r\n"));
  ASSERT_EQ(2u, c.requests.size());
  EXPECT_EQ("abc", c.requests[0].body);
  EXPECT_EQ("GET", c.requests[1].method);
  EXPECT_EQ("/b", c.requests[1].uri);
}

TEST(HttpRequestReader, LengthRuleOfEachHead) {
  struct Case {
    const char* name;
    std::string request;
    int result;
  };
  const Case cases[] = {
      {"POST within the limit", "POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123456789", 0},
      {"POST above the limit", "POST / HTTP/1.1\r\nContent-Length: 11\r\n\r\n", RV_ERROR_FAILURE},
      {"PUT above the limit", "PUT / HTTP/1.1\r\nContent-Length: 11\r\n\r\n0123456789a", 0},
      {"POST without length", "POST / HTTP/1.1\r\n\r\n", RV_ERROR_FAILURE},
      {"POST with a bad length", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", RV_ERROR_FAILURE},
      {"chunked POST within the limit",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n01234\r\n5\r\n56789\r\n0\r\n\r\n", 0},
      {"chunked POST above the limit",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n6\r\n012345\r\n5\r\n6789a\r\n0\r\n\r\n",
       RV_ERROR_FAILURE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Connection conn;
    conn.reader.m_maxContentLength = 10;
    EXPECT_EQ(c.result, conn.Deliver(c.request));
    EXPECT_EQ(c.result == 0 ? 1u : 0u, conn.requests.size());
    if (c.result == 0) {
      EXPECT_LE(10u, conn.requests[0].body.size());
    }
  }
}

TEST(HttpRequestReader, RequestsBehindEachOtherInOneChunk) {
  Connection c;
  EXPECT_EQ(0, c.Deliver("POST /1 HTTP/1.1\r\nContent-Length: 2\r\n\r\nab"
                         "POST /2 HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nc\r\n0\r\n\r\n"
                         "GET /3 HTTP/1.1\r\n\r\n"));
  ASSERT_EQ(3u, c.requests.size());
  EXPECT_EQ("ab", c.requests[0].body);
  EXPECT_EQ("c", c.requests[1].body);
  EXPECT_EQ("/3", c.requests[2].uri);
}

TEST(HttpRequestReader, RequestWithoutLengthTakesTheRestOfItsRead) {
  Connection c;
  EXPECT_EQ(0, c.Deliver("GET / HTTP/1.1\r\n\r\nextra bytes"));
  ASSERT_EQ(1u, c.requests.size());
  EXPECT_EQ("extra bytes", c.requests[0].body);
}

TEST(HttpRequestReader, OneByteAtATime) {
  const std::string request = "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello";
  Connection c;
  for (size_t i = 0; i + 1 < request.size(); ++i)
    ASSERT_EQ(RV_ERROR_WOULD_BLOCK, c.Deliver(request.substr(i, 1))) << i;
  EXPECT_EQ(0, c.Deliver(request.substr(request.size() - 1)));
  ASSERT_EQ(1u, c.requests.size());
  EXPECT_EQ("hello", c.requests[0].body);
}

TEST(HttpRequestReader, OlderHandshakeWaitsForItsChallenge) {
  Connection c;
  EXPECT_EQ(
      RV_ERROR_WOULD_BLOCK,
      c.Deliver("GET /demo HTTP/1.1\r\nHost: example.com\r\nSec-WebSocket-Key1: 4 @1  46546xW%0l 1 5\r\n"
                "Sec-WebSocket-Key2: 12998 5 Y3 1  .P00\r\n\r\n"));
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, c.Deliver("^n:d"));
  EXPECT_TRUE(c.requests.empty());
  EXPECT_EQ(0, c.Deliver("s[4U"));
  ASSERT_EQ(1u, c.requests.size());
  EXPECT_EQ("^n:ds[4U", c.requests[0].body);
}

TEST(HttpRequestReader, PiecesInPartCallbackMode) {
  Connection c;
  c.reader.m_bPartCallback = true;
  c.reader.Reset();
  const std::string head = "POST / HTTP/1.1\r\nContent-Length: 6\r\n\r\nabc";
  CDataPackage pkg(static_cast<unsigned>(head.size()), head.data(), 0, static_cast<unsigned>(head.size()));
  ASSERT_EQ(0, c.reader.Read(pkg));
  EXPECT_FALSE(c.reader.IsComplete());
  EXPECT_EQ("abc", c.reader.Content());
  c.reader.TakenContent();
  const std::string rest = "def";
  CDataPackage pkg2(3, rest.data(), 0, 3);
  ASSERT_EQ(0, c.reader.Read(pkg2));
  EXPECT_TRUE(c.reader.IsComplete());
  EXPECT_EQ("def", c.reader.Content());
}

TEST(HttpRequestReader, MalformedHeadsAreRefused) {
  for (const char* bad :
       {"GET / HTTP/1.1\nHost: x\r\n\r\n", " / HTTP/1.1\r\n\r\n", "\r\n",
        "POST / HTTP/1.1\r\nContent-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"}) {
    SCOPED_TRACE(bad);
    LogCapture log;
    Connection c;
    EXPECT_EQ(RV_ERROR_FAILURE, c.Deliver(bad));
  }
}

}  // namespace
