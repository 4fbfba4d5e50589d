#include "engine/http/http_header_mgr.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/log_capture.h"

using corvane_test::LogCapture;

namespace {

CHttpAtom Resolve(const std::string& name, bool add = false) {
  return CHttpAtomList::Instance()->ResolveAtom(name, add ? 1 : 0);
}

// Feeds a whole head, line by line, as the parser does.
int FeedHead(CHttpHeaderMgr& head, const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    size_t lf = text.find('\n', at);
    std::string line = text.substr(at, lf == std::string::npos ? std::string::npos : lf + 1 - at);
    if (!head.ParseLine(line)) return 0;
    if (lf == std::string::npos) break;
    at = lf + 1;
  }
  return 1;
}

}  // namespace

TEST(HttpAtomList, ResolvesCaseInsensitivelyToCanonicalText) {
  CHttpAtom atom = Resolve("  content-length  ");
  EXPECT_EQ(atom, CHttpAtomList::Content_Length);
  EXPECT_STREQ(atom.get(), "Content-Length");
  EXPECT_STREQ(CHttpAtomList::ETag.get(), "Etag");
  EXPECT_STREQ(CHttpAtomList::X_Forwarded_For.get(), "x-forwarded-for");
  EXPECT_STREQ(CHttpAtomList::M_Post.get(), "M-POST");
  EXPECT_EQ(Resolve("get"), CHttpAtomList::Get);

  EXPECT_TRUE(Resolve("X-Corvane-Test-Name").empty());
  CHttpAtom added = Resolve("X-Corvane-Test-Name", true);
  ASSERT_FALSE(added.empty());
  EXPECT_EQ(Resolve("x-corvane-TEST-name"), added);
  EXPECT_STREQ(Resolve("X-CORVANE-TEST-NAME").get(), "X-Corvane-Test-Name");
}

TEST(HttpAtomList, BlankNameIsEmptyAtomWithAssertion) {
  LogCapture capture;
  EXPECT_TRUE(Resolve("   ", true).empty());
  EXPECT_EQ(capture.Count("!strValue.empty()"), 1u);
}

TEST(HttpHeaderMgr, RepeatedFieldsMergeOrReplace) {
  CHttpResponseHeaderMgr head;
  ASSERT_TRUE(FeedHead(head,
                       "HTTP/1.1 200 OK\r\n"
                       "Set-Cookie: a=1\r\n"
                       "Accept: text/html\r\n"
                       "Content-Length: 5\r\n"
                       "set-cookie: b=2\r\n"
                       "ACCEPT: */*\r\n"
                       "Content-Length: 7\r\n"
                       "WWW-Authenticate: Basic realm=\"a\"\r\n"
                       "WWW-Authenticate: Digest realm=\"b\"\r\n"
                       "\r\n"));
  std::string value;
  ASSERT_TRUE(head.GetHeader(CHttpAtomList::Set_Cookie, value));
  EXPECT_EQ(value, "a=1\nb=2");
  ASSERT_TRUE(head.GetHeader(CHttpAtomList::Accept, value));
  EXPECT_EQ(value, "text/html, */*");
  EXPECT_EQ(head.GetContentLength(), 7);
  ASSERT_TRUE(head.GetHeader(CHttpAtomList::WWW_Authenticate, value));
  EXPECT_EQ(value, "Basic realm=\"a\"\nDigest realm=\"b\"");
  EXPECT_EQ(head.m_entries.size(), 4u);
}

TEST(HttpHeaderMgr, BlankValueRemovesAndKeepsOrder) {
  CHttpRequestHeaderMgr head;
  head.SetHeader(CHttpAtomList::Host, "h");
  head.SetHeader(CHttpAtomList::Accept, "*/*");
  head.SetHeader(CHttpAtomList::User_Agent, "u");
  head.SetHeader(CHttpAtomList::Host, "h2");  // replaces, keeps its place
  head.SetHeader(CHttpAtomList::Accept, "   ");
  std::string out;
  head.CHttpHeaderMgr::Flatten(out);
  EXPECT_EQ(out, "Host: h2\r\nUser-Agent: u\r\n");
}

TEST(HttpHeaderMgr, HeaderLineSeparators) {
  for (const char* line : {"Host:example.org", "Host  :  example.org  ", "Host example.org"}) {
    CHttpResponseHeaderMgr head;
    head.ParseHeaderLine(line, nullptr, nullptr);
    std::string value;
    ASSERT_TRUE(head.GetHeader(CHttpAtomList::Host, value)) << line;
    EXPECT_EQ(value, "example.org") << line;
  }
  CHttpResponseHeaderMgr head;
  head.ParseHeaderLine(" folded continuation", nullptr, nullptr);  // separator first: ignored
  head.ParseHeaderLine("nothing", nullptr, nullptr);
  EXPECT_TRUE(head.m_entries.empty());
}

TEST(HttpHeaderMgr, PeerNamesDoNotGrowAtomTable) {
  CHttpResponseHeaderMgr head;
  CHttpAtom atom;
  std::string raw;
  head.ParseHeaderLine("X-Peer-Only-Name: one ", &atom, &raw);
  EXPECT_TRUE(atom.empty());
  EXPECT_EQ(raw, " one ");
  head.ParseHeaderLine("x-peer-only-name: two", nullptr, nullptr);
  EXPECT_TRUE(Resolve("X-Peer-Only-Name").empty());
  std::string value;
  ASSERT_TRUE(head.GetHeaderByName("X-PEER-ONLY-NAME", value));
  EXPECT_EQ(value, "one, two");
  std::string out;
  head.CHttpHeaderMgr::Flatten(out);
  EXPECT_EQ(out, "X-Peer-Only-Name: one, two\r\n");
  // Once the engine itself knows the name, the same field is found through its atom.
  CHttpAtom later = Resolve("X-Peer-Only-Name", true);
  ASSERT_TRUE(head.GetHeader(later, value));
  EXPECT_EQ(value, "one, two");
}

TEST(HttpRequestHeaderMgr, RequestLines) {
  struct Case {
    const char* line;
    int ok;
    CHttpAtom method;
    const char* uri;
    int version;
  } cases[] = {
      {"GET /a b HTTP/1.0", 1, CHttpAtomList::Get, "/a b", 10},
      {"get /x http/1.1", 1, CHttpAtomList::Get, "/x", 11},
      {"GET /x HTTP/2.0", 1, CHttpAtomList::Get, "/x", 10},
      {"GET /x", 0, CHttpAtomList::Get, "", 0},
      {"GET", 0, CHttpAtom(), "", 0},
      {" /x HTTP/1.1", 0, CHttpAtom(), "", 0},
      {"BREW /pot HTTP/1.1", 0, CHttpAtom(), "", 0},  // unknown methods are not interned
  };
  for (const Case& c : cases) {
    CHttpRequestHeaderMgr head;
    EXPECT_EQ(head.ParseFirstLine_t(c.line), c.ok) << c.line;
    EXPECT_EQ(head.m_method, c.method) << c.line;
    if (c.ok) {
      EXPECT_EQ(head.m_requestUri, c.uri) << c.line;
      EXPECT_EQ(head.m_httpVersion, c.version) << c.line;
    }
  }
  EXPECT_TRUE(Resolve("BREW").empty());
}

TEST(HttpResponseHeaderMgr, StatusLines) {
  struct Case {
    const char* line;
    int ok;
    int version;
    int status;
    const char* reason;
  } cases[] = {
      {"HTTP/1.1 200 OK", 1, 11, 200, "OK"},
      {"HTTP/1.1 404", 1, 11, 404, "OK"},
      {"HTTP/1.0 301 Moved Permanently", 1, 10, 301, "Moved Permanently"},
      {"http/1.1 204 No Content", 1, 11, 204, "No Content"},
      {"HTTP 500 Oops", 1, 10, 500, "Oops"},
      {"HTTP/1 200 OK", 0, 0, -1, ""},
      {"HTTP/2.0 200 OK", 0, 0, -1, ""},
      {"ICY 200 OK", 0, 0, -1, ""},
      {"HTTP/1.1", 1, 11, 0, "OK"},
      {"HTTP/1.1 99999999999999999999 X", 1, 11, 2147483647, "X"},
  };
  for (const Case& c : cases) {
    CHttpResponseHeaderMgr head;
    EXPECT_EQ(head.ParseFirstLine_t(c.line), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(head.m_httpVersion, c.version) << c.line;
      EXPECT_EQ(head.m_statusCode, c.status) << c.line;
      EXPECT_EQ(head.m_reasonPhrase, c.reason) << c.line;
    }
  }
}

TEST(HttpRequestHeaderMgr, PostLengthLimitStaysOnAfterClear) {
  CHttpRequestHeaderMgr head;
  EXPECT_TRUE(FeedHead(head, "POST /u HTTP/1.1\r\nContent-Length: 2097152\r\n\r\n"));
  head.Clear();
  LogCapture capture;
  EXPECT_FALSE(FeedHead(head, "POST /u HTTP/1.1\r\nContent-Length: 2097153\r\n\r\n"));
  EXPECT_EQ(capture.Count("content too long! length=2097153 max=2097152"), 1u);
  head.Clear();
  EXPECT_FALSE(FeedHead(head, "POST /u HTTP/1.1\r\n\r\n"));
  head.Clear();
  EXPECT_FALSE(FeedHead(head, "GET /u HTTP/1.1\r\n\r\n"));  // the check stays on after a POST

  CHttpRequestHeaderMgr fresh;
  EXPECT_TRUE(FeedHead(fresh, "GET /u HTTP/1.1\r\n\r\n"));
  EXPECT_TRUE(fresh.HaveAllHeaders());
}

TEST(HttpHeaderMgr, LinesAndBlankLineRules) {
  CHttpResponseHeaderMgr head;
  LogCapture capture;
  EXPECT_EQ(head.ParseLine("\r\n"), 0);
  EXPECT_EQ(capture.Count("no first line!,inLine="), 1u);
  EXPECT_EQ(head.ParseLine("x"), 0);
  EXPECT_EQ(capture.Count("not a line. line=x"), 1u);
  // Excerpts of bad input are capped and escaped.
  capture.Clear();
  EXPECT_EQ(head.ParseLine("\r\n" + std::string(10000, 'z')), 0);
  ASSERT_EQ(capture.Lines().size(), 2u);  // "not a line", then the first-line parser's own
  for (const std::string& record : capture.Lines()) EXPECT_LT(record.size(), 300u);
  EXPECT_NE(capture.Lines()[0].find("not a line. line=\\r\\n...]"), std::string::npos) << capture.Lines()[0];

  head.Clear();
  EXPECT_EQ(head.GetContentLength(), -1);
  EXPECT_EQ(head.m_statusCode, -1);
  EXPECT_TRUE(FeedHead(head, "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n"));
  EXPECT_EQ(head.GetContentLength(), 0);
  EXPECT_EQ(head.ParseLine("Late: 1\r\n"), 1);  // after the head: assertion, no change
  EXPECT_EQ(capture.Count("!m_haveAllHeaders"), 1u);
}

TEST(HttpHeaderMgr, FlattenSpellsAtomsTheirOwnWay) {
  CHttpRequestHeaderMgr head;
  head.m_httpVersion = 11;
  head.SetMethod(CHttpAtomList::Get);
  head.m_requestUri = "/index.html";
  head.SetHeader(Resolve("content-type"), "text/plain");
  head.SetHeader(Resolve("ETAG"), "\"x\"");
  EXPECT_EQ(head.Flatten(), "GET /index.html HTTP/1.1\r\nContent-Type: text/plain\r\nEtag: \"x\"\r\n");
  EXPECT_EQ(head.SetMethod(CHttpAtom()), 0);
  EXPECT_EQ(head.SetMethod(CHttpAtomList::Host), 0);
  EXPECT_EQ(head.m_method, CHttpAtomList::Get);

  CHttpResponseHeaderMgr response;
  response.m_httpVersion = 10;
  response.m_statusCode = 404;
  response.m_reasonPhrase = "Not Found";
  EXPECT_EQ(response.Flatten(), "HTTP/1.0 404 Not Found\r\n");
}

TEST(HttpHeaderMgr, ContentLengthReadsLikeAtoiWithoutOverflow) {
  struct Case {
    const char* value;
    int length;
  } cases[] = {{"12", 12}, {" 12abc", 12}, {"abc", 0}, {"-5", -5}, {"99999999999999", 2147483647}};
  for (const Case& c : cases) {
    CHttpRequestHeaderMgr head;
    head.SetHeader(CHttpAtomList::Content_Length, c.value);
    EXPECT_EQ(head.GetContentLength(), c.length) << c.value;
  }
}
