/*
 * Runs the HTTP parser template on messages held in memory, with no socket involved. Feed turns
 * each read into a package, passes it to Analyse and gathers the result code, body, unread bytes
 * and status in an Outcome for the tests to compare. Tests that need the request method, the end
 * of a connection or GetContent drive a parser directly. Where bad input is refused, LogCapture
 * shows which check refused it.
 */
#include "engine/http/http_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/log_capture.h"

using corvane_test::LogCapture;

namespace {

// Takes the place of the parser's owner. It counts the calls instead of setting a flag, so that a
// message reported as finished twice would show.
struct FakeHandle {
  int finished = 0;
  void OnResponseFinished() { ++finished; }
};

using ResponseParser = CHttpParserT<CHttpResponseHeaderMgr, FakeHandle>;
using RequestParser = CHttpParserT<CHttpRequestHeaderMgr, FakeHandle>;

struct Outcome {
  int rv = 0;  // result of the last read
  bool finished = false;
  std::string body;  // everything handed out
  std::string left;  // bytes left in the packages behind the message
  int status = -1;
  bool operator==(const Outcome& o) const {
    return rv == o.rv && finished == o.finished && body == o.body && left == o.left && status == o.status;
  }
};

// Feeds the reads in order, each as a chain of up to two blocks, as a connection would.
template <class Parser, class Head>
Outcome Feed(const std::vector<std::string>& reads, bool partCallback = false, bool twoBlocks = false) {
  Head head;
  FakeHandle handle;
  Parser parser(head, &handle);
  // With part callback the body is collected after each read that returns RV_OK; without it the
  // body is collected once, when the message is finished. An unfinished message therefore leaves
  // Outcome::body empty in the second mode.
  parser.m_bPartCallback = partCallback;
  Outcome out;
  for (const std::string& read : reads) {
    // DONT_DELETE is passed because the bytes belong to the std::string, which frees them itself.
    CDataPackage pkg(static_cast<unsigned>(read.size()), read.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(read.size()));
    // A read of 10 bytes becomes two blocks of 5, so the parser has to cross a block border in the
    // middle of a line or chunk. A read of one byte stays whole, since 1 / 2 would put the cut at
    // 0.
    if (twoBlocks && read.size() > 1) {
      CDataPackage* tail = pkg.Disjoint(static_cast<unsigned>(read.size() / 2));
      if (tail) pkg.Append(tail);  // same bytes, now in two headers
    }
    // Once the message is finished, later reads skip the parser and their bytes go straight to
    // out.left.
    if (!parser.IsFinished()) {
      out.rv = parser.Analyse(pkg);
      if (out.rv == RV_OK && (partCallback || parser.IsFinished())) {
        out.body += parser.Content();
        parser.TakenContent();
        if (!partCallback) parser.Content().clear();
      }
    }
    out.left += pkg.FlattenPackage();
    // The first block lives on the stack and cleans up by itself; just the blocks chained behind
    // it have to be destroyed by hand.
    if (CDataPackage* next = pkg.GetNext()) next->DestroyPackage();
    // RV_ERROR_WOULD_BLOCK means that the parser wants more bytes, so feeding goes on. Another
    // error ends the loop, and the reads after it are neither parsed nor added to out.left.
    if (out.rv != RV_OK && out.rv != RV_ERROR_WOULD_BLOCK) break;
  }
  out.finished = parser.IsFinished();
  // The status is read from response heads alone; for a request the branch is not compiled and
  // status keeps its -1.
  if constexpr (std::is_same_v<Head, CHttpResponseHeaderMgr>) out.status = head.m_statusCode;
  EXPECT_LE(handle.finished, 1);
  return out;
}

Outcome FeedResponse(const std::vector<std::string>& reads, bool partCallback = false,
                     bool twoBlocks = false) {
  return Feed<ResponseParser, CHttpResponseHeaderMgr>(reads, partCallback, twoBlocks);
}

// Canned responses, each with what the parser must make of it in one read.
struct Canned {
  const char* name;
  std::string bytes;
  bool finished;
  const char* body;
  const char* left;
};

// In "surplus" the length of 3 splits "abcdef" into the body "abc" and the rest "def". Chunk sizes
// are hexadecimal, so "1A" announces the 26 letters. The 204 and 304 answers end with their head
// although they carry a Content-Length, and 100 Continue is a message of its own that leaves the
// next status line unread. "until-close" has nothing that marks its end, so it stays unfinished.
std::vector<Canned> CannedResponses() {
  return {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789", true, "0123456789", ""},
      {"surplus", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", true, "abc", "def"},
      {"chunked",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: "
       "Chunked\r\n\r\n5;ext=1\r\nhello\r\n1A\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n"
       "X-Trailer: t\r\n\r\n",
       true, "helloabcdefghijklmnopqrstuvwxyz", ""},
      {"chunked-bare-lf-lines", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\nabc\r\n0\n\n", true,
       "abc", ""},
      {"chunked-then-more", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\nNEXT",
       true, "ab", "NEXT"},
      {"no-content", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", true, "", ""},
      {"not-modified", "HTTP/1.1 304 Not Modified\r\nContent-Length: 9\r\n\r\n", true, "", ""},
      {"continue", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK", true, "", "HTTP/1.1 200 OK"},
      {"until-close", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nbody without length", false, "body without length",
       ""},
      {"empty-length", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true, "", ""},
  };
}

}  // namespace

TEST(HttpParser, CannedResponsesInOneRead) {
  for (const Canned& c : CannedResponses()) {
    Outcome out = FeedResponse({c.bytes});
    EXPECT_EQ(out.finished, c.finished) << c.name;
    // Feed hands out no body for an unfinished message here, so the expected text for
    // "until-close" is empty and not the body in the table.
    EXPECT_EQ(out.body, c.finished ? c.body : "") << c.name;
    EXPECT_EQ(out.left, c.left) << c.name;
    EXPECT_EQ(out.rv, c.finished ? RV_OK : RV_ERROR_WOULD_BLOCK) << c.name;
  }
}

TEST(HttpParser, EverySplitGivesTheSameMessage) {
  for (const Canned& c : CannedResponses()) {
    for (bool part : {false, true}) {
      Outcome whole = FeedResponse({c.bytes}, part);
      // The cut runs from 0 up to and including the full size, so an empty first read and an empty
      // second read are covered too; substr at the size itself is legal and gives an empty string.
      for (size_t at = 0; at <= c.bytes.size(); ++at) {
        for (bool twoBlocks : {false, true}) {
          Outcome split = FeedResponse({c.bytes.substr(0, at), c.bytes.substr(at)}, part, twoBlocks);
          if (!c.finished && !part) whole.body.clear(), split.body.clear();
          EXPECT_EQ(split.finished, whole.finished) << c.name << " at " << at;
          EXPECT_EQ(split.body, whole.body) << c.name << " at " << at << " part " << part;
          EXPECT_EQ(split.left, whole.left) << c.name << " at " << at;
          EXPECT_EQ(split.status, whole.status) << c.name << " at " << at;
        }
      }
    }
  }
}

TEST(HttpParser, ByteByByteChunkedWithPartCallback) {
  std::string bytes =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n5\r\npedia\r\nE\r\n "
      "in\r\n\r\nchunks.\r\n"
      "0\r\n\r\n";
  std::vector<std::string> reads;
  // With one byte per read, the parser has to keep its place between calls inside size lines,
  // chunk data and line ends. The size "E" is 14: " in" is 3 bytes, the two line ends are 4 and
  // "chunks." is 7, so the line ends within the data must not be taken for the end of the chunk.
  for (char ch : bytes) reads.emplace_back(1, ch);
  Outcome out = FeedResponse(reads, true);
  EXPECT_TRUE(out.finished);
  EXPECT_EQ(out.body, "Wikipedia in\r\n\r\nchunks.");  // the RFC's example body
}

TEST(HttpParser, LastChunkAndTrailerEndInDifferentReads) {
  // The "0" line ends the chunk data but not the message; the blank line after the trailers does,
  // and here it arrives in the second read.
  Outcome out = FeedResponse({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n"});
  EXPECT_FALSE(out.finished);
  EXPECT_EQ(out.rv, RV_ERROR_WOULD_BLOCK);
  out = FeedResponse({"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n", "\r\n"});
  EXPECT_TRUE(out.finished);
  EXPECT_EQ(out.body, "abc");
}

TEST(HttpParser, MalformedInputIsRefused) {
  // The size 1000000000000000 is hexadecimal and means 2^60, and the huge length of twenty nines
  // does not fit in 64 bits. The string with the NUL is built with its length, 17 + 6 + 4 = 27
  // bytes, because a plain literal would be cut at the NUL. The long size line has no line end, so
  // the parser must give up while still looking for one.
  struct Bad {
    const char* name;
    std::string bytes;
    const char* log;
  } cases[] = {
      {"bare LF in head", "HTTP/1.1 200 OK\nContent-Length: 0\r\n\r\n", "not \"\\r\\n\"!,pszBuf="},
      {"no status line", "FOO 200 OK\r\n\r\n", "no HTTP ahead"},
      {"size without digits", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
       "sscanf() failed! str=zz"},
      {"size with junk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5zz\r\nhello\r\n",
       "sscanf() failed!"},
      {"size too large", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000000000000000\r\n",
       "sscanf() failed!"},
      {"data without CR", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nax", "*inBuf != '\r'"},
      {"data CR without LF", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\rx",
       "*inBuf != '\n'"},
      {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n", "bad Content-Length=12abc"},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", "bad Content-Length"},
      {"huge length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n",
       "bad Content-Length"},
      {"NUL in head", std::string("HTTP/1.1 200 OK\r\nX: a\0b\r\n\r\n", 27), "NUL in head"},
      {"long size line", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;" + std::string(5000, 'x'),
       "chunk line too long"},
  };
  for (const Bad& c : cases) {
    LogCapture capture;
    Outcome out = FeedResponse({c.bytes});
    EXPECT_EQ(out.rv, RV_ERROR_FAILURE) << c.name;
    // All cases return the same code, so the log text is what tells that the intended check
    // refused the input.
    EXPECT_NE(capture.Text().find(c.log), std::string::npos) << c.name << "\n" << capture.Text();
  }
}

TEST(HttpParser, HeadAndTrailersAreBounded) {
  std::string head = "HTTP/1.1 200 OK\r\n";
  while (head.size() < 70000) head += "X-Filler: " + std::string(100, 'f') + "\r\n";
  // Each filler line is 112 bytes and no blank line follows, so the head grows past 70000 bytes
  // without ending.
  LogCapture capture;
  EXPECT_EQ(FeedResponse({head}).rv, RV_ERROR_FAILURE);
  EXPECT_EQ(capture.Count("head too long"), 1u);

  std::string endless = "HTTP/1.1 200 OK\r\nX-Long: ";  // one line that never ends
  std::vector<std::string> reads = {endless};
  // The 70 reads add up to 71680 bytes of a single line, which shows that the bound also holds
  // when the bytes come in small pieces.
  for (int i = 0; i < 70; ++i) reads.push_back(std::string(1024, 'a'));
  EXPECT_EQ(FeedResponse(reads).rv, RV_ERROR_FAILURE);

  std::string trailers = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n";
  while (trailers.size() < 70000) trailers += "T: " + std::string(1000, 't') + "\r\n";
  EXPECT_EQ(FeedResponse({trailers}).rv, RV_ERROR_FAILURE);
  EXPECT_EQ(capture.Count("chunk trailer too long"), 1u);
}

TEST(HttpParser, SecretsStayOutOfBadInputRecords) {
  LogCapture capture;
  // The bare "\n" behind the value makes the line malformed and so gets it logged. The record may
  // name the header, but its value must be masked.
  FeedResponse({"HTTP/1.1 200 OK\r\nSet-Cookie: session=SECRET1\n\r\n"});
  Feed<RequestParser, CHttpRequestHeaderMgr>({"GET / HTTP/1.1\r\nAuthorization: Basic U0VDUkVUMg==\n\r\n"});
  EXPECT_EQ(capture.Text().find("SECRET1"), std::string::npos) << capture.Text();
  EXPECT_EQ(capture.Text().find("U0VDUkVUMg"), std::string::npos) << capture.Text();
  EXPECT_EQ(capture.Count("Set-Cookie: ***"), 1u) << capture.Text();
}

TEST(HttpParser, RequestsKeepTheLengthZeroRule) {
  // Without Content-Length the rest of the read is the request's body (the WebSocket
  // handshake relies on it); later reads start a new message.
  Outcome out = Feed<RequestParser, CHttpRequestHeaderMgr>({"GET /ws HTTP/1.1\r\nHost: h\r\n\r\nframe"});
  EXPECT_TRUE(out.finished);
  EXPECT_EQ(out.body, "frame");
  // With a Content-Length the body may span reads: "ab" leaves 3 of the 5 bytes open and "cde"
  // fills them.
  out =
      Feed<RequestParser, CHttpRequestHeaderMgr>({"POST /u HTTP/1.1\r\nContent-Length: 5\r\n\r\nab", "cde"});
  EXPECT_TRUE(out.finished);
  EXPECT_EQ(out.body, "abcde");
}

TEST(HttpParser, ResponsesToHeadAndConnectHaveNoBody) {
  for (CHttpAtom method : {CHttpAtomList::Head, CHttpAtomList::Connect}) {
    CHttpResponseHeaderMgr head;
    FakeHandle handle;
    ResponseParser parser(head, &handle);
    // The method must be set before Analyse, because the response alone does not tell that it has
    // no body. The length of 100 is then ignored, and "TUNNEL" stays in the package for whoever
    // reads the connection next.
    parser.m_requestMethod = method;
    std::string bytes = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nTUNNEL";
    CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(bytes.size()));
    EXPECT_EQ(parser.Analyse(pkg), RV_OK);
    EXPECT_TRUE(parser.IsFinished());
    EXPECT_EQ(pkg.FlattenPackage(), "TUNNEL");
  }
}

TEST(HttpParser, UntilCloseBodyFinishesAtClose) {
  CHttpResponseHeaderMgr head;
  FakeHandle handle;
  ResponseParser parser(head, &handle);
  std::string bytes = "HTTP/1.1 200 OK\r\n\r\nfirst ";
  CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                   static_cast<unsigned>(bytes.size()));
  // Without a length or chunks the body bytes are taken in, yet the result stays
  // RV_ERROR_WOULD_BLOCK, since more may follow until the connection closes.
  EXPECT_EQ(parser.Analyse(pkg), RV_ERROR_WOULD_BLOCK);
  std::string more = "second";
  CDataPackage pkg2(6, more.data(), CDataPackage::DONT_DELETE, 6);
  EXPECT_EQ(parser.Analyse(pkg2), RV_ERROR_WOULD_BLOCK);
  EXPECT_TRUE(parser.IsReadingUntilClose());
  // The parser cannot see the close, so its owner has to report it; this call finishes the message
  // and notifies the handle once.
  parser.FinishAtClose();
  EXPECT_TRUE(parser.IsFinished());
  EXPECT_EQ(handle.finished, 1);
  CDataPackage* content = nullptr;
  ASSERT_EQ(parser.GetContent(content), RV_OK);
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->FlattenPackage(), "first second");
  // GetContent gives the package to the caller, who has to destroy it.
  content->DestroyPackage();
}

TEST(HttpParser, GetContentRules) {
  CHttpResponseHeaderMgr head;
  FakeHandle handle;
  ResponseParser parser(head, &handle);
  CDataPackage* out = nullptr;
  LogCapture capture;
  // Before the message is finished, and without part callback, GetContent refuses and logs the
  // condition that failed.
  EXPECT_EQ(parser.GetContent(out), RV_ERROR_NOT_OPEN);
  EXPECT_EQ(capture.Count("m_finished || m_bPartCallback"), 1u);
  std::string bytes = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
  CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                   static_cast<unsigned>(bytes.size()));
  ASSERT_EQ(parser.Analyse(pkg), RV_OK);
  for (int i = 0; i < 2; ++i) {  // without part callback the whole body every time
    ASSERT_EQ(parser.GetContent(out), RV_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->FlattenPackage(), "ok");
    out->DestroyPackage();
  }
}
