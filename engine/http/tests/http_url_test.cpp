/*
 * Checks how CHttpUrl takes a text apart and gives it back as a spec, without any network.
 * Accepted texts are compared part by part, refused ones only by the result of Initialize. The
 * last test uses one object for several addresses in turn, where nothing of an earlier one may
 * remain.
 */
#include "engine/http/http_url.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

using corvane_test::LogCapture;

// A port of 0 or one that is no number gives way to the scheme's default, while 70000 keeps its
// low 16 bits: 70000 - 65536 = 4464. Both specs leave a default port out, so https on 443 shows
// none.
TEST(HttpUrl, SplitsSchemeHostPortAndPath) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* host;
    unsigned port;
    const char* path;
    const char* spec;
    const char* specNoPath;
  } cases[] = {
      {"HTTPS://Example.ORG:8443/a/b?q=1#frag", "https", "Example.ORG", 8443, "/a/b?q=1#frag",
       "https://Example.ORG:8443/a/b?q=1#frag", "https://Example.ORG:8443"},
      {"http://host", "http", "host", 80, "/", "http://host/", "http://host"},
      {"https://h:443/x", "https", "h", 443, "/x", "https://h/x", "https://h"},
      {"http://h:0/x", "http", "h", 80, "/x", "http://h/x", "http://h"},
      {"http://h:70000/", "http", "h", 4464, "/", "http://h:4464/", "http://h:4464"},
      {"http://h:abc/", "http", "h", 80, "/", "http://h/", "http://h"},
      {"http://h?x=1", "http", "h?x=1", 80, "/", "http://h?x=1/", "http://h?x=1"},
      {"http://user:pw@h/p", "http", "user", 80, "/p", "http://user/p", "http://user"},
      {"   http://h/p  ", "http", "h", 80, "/p  ", "http://h/p  ", "http://h"},
      {"file:///etc/hosts", "file", "", 0, "/etc/hosts", "file:///etc/hosts", "file://"},
  };
  for (const Case& c : cases) {
    CHttpUrl url;
    ASSERT_TRUE(url.Initialize(c.text)) << c.text;
    EXPECT_EQ(url.GetScheme(), c.scheme) << c.text;
    EXPECT_EQ(url.m_hostName, c.host) << c.text;
    EXPECT_EQ(url.m_port, c.port) << c.text;
    EXPECT_EQ(url.m_path, c.path) << c.text;
    EXPECT_EQ(url.GetAsciiSpec(), c.spec) << c.text;
    EXPECT_EQ(url.GetAsciiSpecNoPath(), c.specNoPath) << c.text;
  }
}

TEST(HttpUrl, NameAndPort) {
  CHttpUrl url;
  ASSERT_TRUE(url.Initialize("http://example.org"));
  // 1 asks for the port even when it is the default one, 0 leaves that default out.
  EXPECT_EQ(url.GetNameAndPort(1), "example.org:80");
  EXPECT_EQ(url.GetNameAndPort(0), "example.org");
}

TEST(HttpUrl, RefusesOtherSchemesEmptyHostsAndLineBreaks) {
  LogCapture capture;
  for (const char* text : {"", "   ", "ws://h/", "ftp://h/", "example.org/x", "http:///x", "http://:80/x",
                           "http://h/a\r\nX-Injected: 1", "http://h/a\nb"}) {
    CHttpUrl url;
    EXPECT_FALSE(url.Initialize(text)) << text;
  }
  CHttpUrl url;
  // The length is given because a plain literal would end at the zero byte and leave a valid
  // address.
  EXPECT_FALSE(url.Initialize(std::string("http://h/a\0b", 12)));
  EXPECT_GE(capture.Count("WRONG URL="), 3u);
}

TEST(HttpUrl, ReinitialisingRebuildsBothTexts) {
  CHttpUrl url;
  ASSERT_TRUE(url.Initialize("http://one/a"));
  // Both texts are read before the next Initialize, so one kept from the first address would show
  // up below.
  EXPECT_EQ(url.GetAsciiSpec(), "http://one/a");
  EXPECT_EQ(url.GetAsciiSpecNoPath(), "http://one");
  ASSERT_TRUE(url.Initialize("https://two:444/b"));
  EXPECT_EQ(url.GetAsciiSpec(), "https://two:444/b");
  EXPECT_EQ(url.GetAsciiSpecNoPath(), "https://two:444");
  // A name without a port brings back the default of the scheme, which stays https: 444 is gone.
  ASSERT_TRUE(url.SetNameAndPort("three"));
  EXPECT_EQ(url.GetAsciiSpecNoPath(), "https://three");
}
