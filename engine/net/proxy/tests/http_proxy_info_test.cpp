#include "engine/net/proxy/http_proxy_info.h"

#include <gtest/gtest.h>

#include "engine/base/result_codes.h"

TEST(HttpProxyInfo, InitializeSplitsHostAndPortWithTypeDefaults) {
  struct Case {
    const char* spec;
    CHttpProxyInfo::PROXY_TYPE type;
    const char* host;
    unsigned port;
    const char* ascii;
  } cases[] = {
      {"proxy.local:", CHttpProxyInfo::SOCK5_PROXY, "proxy.local", 1080, "socks://proxy.local"},
      {"proxy.local", CHttpProxyInfo::HTTPS_PROXY, "proxy.local", 80, "https://proxy.local:80"},
      {"  p  :3128", CHttpProxyInfo::HTTP_PROXY, "p", 3128, "http://p:3128"},
      {"p:80", CHttpProxyInfo::HTTP_PROXY, "p", 80, "http://p"},
      {"p:1081", CHttpProxyInfo::SOCK4_PROXY, "p", 1081, "socks://p:1081"},
  };
  for (const Case& c : cases) {
    CHttpProxyInfo info;
    info.m_reuseScheme = "Basic";
    EXPECT_EQ(info.Initialize(c.spec, c.type), RV_OK) << c.spec;
    EXPECT_EQ(info.m_proxyHost, c.host) << c.spec;
    EXPECT_EQ(info.m_proxyPort, c.port) << c.spec;
    EXPECT_EQ(info.GetProxyType(), c.type) << c.spec;
    EXPECT_EQ(info.GetAsciiSpec(), c.ascii) << c.spec;
    EXPECT_TRUE(info.m_reuseScheme.empty());
  }
}

TEST(HttpProxyInfo, BlankHostRefusedKeepsTypeAndPort) {
  CHttpProxyInfo info;
  ASSERT_EQ(info.Initialize("p:3128", CHttpProxyInfo::SOCK5_PROXY), RV_OK);
  EXPECT_EQ(info.Initialize("   ", 0, CHttpProxyInfo::HTTP_PROXY), RV_ERROR_INVALID_ARG);
  EXPECT_EQ(info.GetProxyType(), CHttpProxyInfo::SOCK5_PROXY);
  EXPECT_EQ(info.m_proxyPort, 3128);
}

TEST(HttpProxyInfo, EqualComparesHostTextAndPortOnly) {
  CHttpProxyInfo a, b, c;
  a.Initialize("proxy:8080", CHttpProxyInfo::HTTP_PROXY);
  b.Initialize("proxy:8080", CHttpProxyInfo::SOCK5_PROXY);
  b.m_userName = "other";
  c.Initialize("PROXY:8080", CHttpProxyInfo::HTTP_PROXY);
  EXPECT_TRUE(a.Equal(a));
  EXPECT_TRUE(a.Equal(b));
  EXPECT_FALSE(a.Equal(c));
}
