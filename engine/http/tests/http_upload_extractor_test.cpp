#include "engine/http/http_upload_extractor.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/result_codes.h"
#include "tests/support/log_capture.h"

namespace {

using corvane_test::LogCapture;

const std::string kType = "multipart/form-data; boundary=----XyZ";

std::string Part(const std::string& disposition, const std::string& data, const std::string& extra = "") {
  return "------XyZ\r\nContent-Disposition: form-data; " + disposition + "\r\n" + extra + "\r\n" + data +
         "\r\n";
}
const std::string kEnd = "------XyZ--\r\n";

struct Result {
  int rv;
  std::string name;
  std::string data;
};

Result Extract(const std::string& type, const std::string& body, const std::string& field) {
  Result r;
  r.rv = CHttpUploadExtractor::GetUploadFileInfo(type, body, field, r.name, r.data);
  return r;
}

TEST(HttpUploadExtractor, TakesTheNamedPartWithoutItsPath) {
  const std::string body =
      Part("name=\"note\"", "plain field") +
      Part("name=\"file1\"; filename=\"C:\\Users\\me\\a.txt\"", "first\r\nfile") +
      Part("name=\"File2\"; filename=\"/home/me/b.bin\"", std::string("\0\x01--x\r\n-", 9),
           "Content-Type: application/octet-stream\r\n") +
      kEnd;
  Result second = Extract(kType, body, "file2");
  ASSERT_EQ(0, second.rv);
  EXPECT_EQ("b.bin", second.name);
  EXPECT_EQ(std::string("\0\x01--x\r\n-", 9), second.data);
  Result first = Extract(kType, body, "FILE1");
  ASSERT_EQ(0, first.rv);
  EXPECT_EQ("a.txt", first.name);
  EXPECT_EQ("first\r\nfile", first.data);
}

TEST(HttpUploadExtractor, BoundaryForms) {
  const std::string body = "preamble\r\n" + Part("name=\"f\"; filename=\"x\"", "data") + kEnd;
  for (const char* type :
       {"multipart/form-data; boundary=----XyZ", "Multipart/Form-Data; boundary=\"----XyZ\"",
        "multipart/form-data; charset=utf-8; BOUNDARY=----XyZ; x=y"}) {
    SCOPED_TRACE(type);
    Result r = Extract(type, body, "f");
    EXPECT_EQ(0, r.rv);
    EXPECT_EQ("data", r.data);
  }
}

TEST(HttpUploadExtractor, Refusals) {
  const std::string good = Part("name=\"f\"; filename=\"x\"", "data") + kEnd;
  struct Case {
    const char* name;
    std::string type;
    std::string body;
    const char* record;
  };
  const Case cases[] = {
      {"other type", "text/plain", good, "invalid Content-Type:text/plain"},
      {"no boundary", "multipart/form-data", good, "boundary param not found!"},
      {"empty boundary", "multipart/form-data; boundary=", good, "boundary param not found!"},
      {"no such field", kType, Part("name=\"g\"; filename=\"x\"", "data") + kEnd, "'name=\"' not found!"},
      {"no opening delimiter", kType, "garbage", "beginning boundary string not found!"},
      {"no closing delimiter", kType,
       "------XyZ\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x\"\r\n\r\ndata",
       "ending boundary string not found!"},
      {"head runs into the next part", kType,
       "------XyZ\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x\"\r\n------XyZ\r\n\r\nd\r\n" +
           kEnd,
       "double 'cr-ln' not found!"},
      {"unclosed file name", kType, Part("name=\"f\"; filename=\"x", "data") + kEnd, " '\"' not found!"},
      // The file name of a later part does not count for the wanted part.
      {"file name only in a later part", kType,
       Part("name=\"f\"", "field") + Part("name=\"g\"; filename=\"x\"", "data") + kEnd,
       "'filename=\"' not found!"},
      {"delimiter not followed by a line end", kType, "------XyZjunk\r\n",
       "beginning boundary string not found!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Result r = Extract(c.type, c.body, "f");
    EXPECT_EQ(RV_ERROR_FAILURE, r.rv);
    ASSERT_EQ(1u, log.Lines().size()) << log.Text();
    EXPECT_NE(std::string::npos, log.Lines()[0].find(std::string("[WARN]")));
    EXPECT_NE(std::string::npos, log.Lines()[0].find(std::string("[") + c.record + "]")) << log.Text();
  }
}

TEST(HttpUploadExtractor, FileNamesAreReducedToASafeLastComponent) {
  struct Case {
    std::string sent;
    const char* kept;  // null: refused
  };
  const Case cases[] = {
      {"../../etc/passwd", "passwd"},
      {"..\\..\\boot.ini", "boot.ini"},
      {"report 2024.pdf", "report 2024.pdf"},
      {"", nullptr},
      {".", nullptr},
      {"..", nullptr},
      {"dir/..", nullptr},
      {"C:\\dir\\", nullptr},
      {"a\tb", nullptr},
      {"a\x7f", nullptr},
      {std::string(255, 'n'), "n"},
      {std::string(256, 'n'), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    LogCapture log;
    Result r = Extract(kType, Part("name=\"f\"; filename=\"" + c.sent + "\"", "data") + kEnd, "f");
    if (c.kept) {
      EXPECT_EQ(0, r.rv);
      if (std::string(c.kept) == "n") {
        EXPECT_EQ(c.sent, r.name);
      } else {
        EXPECT_EQ(c.kept, r.name);
      }
    } else {
      EXPECT_EQ(RV_ERROR_FAILURE, r.rv);
      EXPECT_EQ(1u, log.Count("unsafe file name"));
    }
  }
}

}  // namespace
