#include "engine/net/net_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/log_capture.h"

using corvane_test::LogCapture;

namespace {

struct ParseCase {
  const char* text;
  const char* host;
  uint16 port;
  bool warns;
};

TEST(NetAddress, ParsesHostPortAndUrls) {
  const ParseCase cases[] = {
      {"10.1.2.3:8000", "10.1.2.3", 8000, false},
      {"http://10.0.0.5", "10.0.0.5", 80, false},
      {"https://10.0.0.5:8443", "10.0.0.5", 8443, false},
      {"https://example.test", "example.test", 443, false},
      {"http://10.0.0.5:8080/x", "10.0.0.5", 8080, false},
      {"http://10.0.0.5/x", "10.0.0.5/x", 80, false},
      {"server1", "server1", 0, true},
      {"host:70000", "host", 70000 % 65536, false},
      {"host:12ab", "host", 12, false},
      {"host:", "host", 0, false},
  };
  for (const ParseCase& c : cases) {
    LogCapture log;
    CNetAddress address;
    ASSERT_EQ(0, address.Set(c.text)) << c.text;
    EXPECT_FALSE(address.IsResolved()) << c.text;
    EXPECT_EQ(c.host, address.GetHostName()) << c.text;
    EXPECT_EQ(c.port, address.GetPort()) << c.text;
    EXPECT_EQ(0u, address.GetIpAddr()) << c.text;
    EXPECT_EQ(c.warns ? 1u : 0u, log.Count(std::string("unknow IpAddrAndPort=") + c.text)) << c.text;
  }
}

TEST(NetAddress, RefusesNullAndLongHosts) {
  CNetAddress address("keep", 7);
  LogCapture log;
  EXPECT_EQ(10008, address.Set(static_cast<const char*>(nullptr)));
  EXPECT_EQ(1u, log.Count("inIpAddrAndPort"));

  std::string longest(255, 'a');
  EXPECT_EQ(0, address.Set((longest + ":1").c_str()));
  EXPECT_EQ(longest, address.GetHostName());
  std::string tooLong(256, 'b');
  EXPECT_EQ(10009, address.Set((tooLong + ":2").c_str()));
  EXPECT_EQ(1u, log.Count("(size_t)nAddrLen < sizeof(szBuf)"));
  EXPECT_EQ(longest, address.GetHostName());  // the previous value stays
  EXPECT_EQ(1, address.GetPort());
}

TEST(NetAddress, PrintsAndCompares) {
  CNetAddress any(nullptr, 0);
  EXPECT_TRUE(any.IsResolved());
  EXPECT_EQ("0.0.0.0:0", any.GetWholeAddress(false, 80));
  EXPECT_TRUE(any == CNetAddress::s_NullNetAddress);
  EXPECT_EQ("server1", CNetAddress("server1", 80).GetWholeAddress(true, 80));
  EXPECT_EQ("server1:81", CNetAddress("server1", 81).GetWholeAddress(false, 80));

  // Different names, the same address once resolved: equal.
  CNetAddress a("first", 5000), b("second", 5000);
  a.SetIpAddr(inet_addr("127.0.0.1"));
  b.SetIpAddr(inet_addr("127.0.0.1"));
  EXPECT_TRUE(a == b);
  b.SetPort(5001);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(CNetAddressCmp()(a, b));
  EXPECT_FALSE(CNetAddressCmp()(b, a));
  EXPECT_EQ("127.0.0.1:5000", a.GetWholeAddress(true, 80));
}

TEST(NetAddress, UnresolvedMisuseIsAsserted) {
  CNetAddress named("somewhere", 1);
  LogCapture log;
  named.GetPtr();
  EXPECT_EQ(1u, log.Count("IsResolved()"));
  CNetAddress resolved;
  EXPECT_EQ(0, resolved.TryResolve());
  EXPECT_EQ(1u, log.Count("!IsResolved()"));
}

TEST(NetAddress, StringToBytes) {
  uint32 ip = 1;
  EXPECT_TRUE(CNetAddress::IpAddrStringTo4Bytes("", ip));
  EXPECT_EQ(0u, ip);
  LogCapture log;
  EXPECT_TRUE(CNetAddress::IpAddrStringTo4Bytes("192.168.1.20", ip));
  EXPECT_EQ(inet_addr("192.168.1.20"), ip);
  EXPECT_EQ(1u, log.Count("CNetAddress::IpAddrStringTo4Bytes,inIpStr=192.168.1.20,inIpDword="));
  EXPECT_EQ("192.168.1.20", CNetAddress::IpAddr4BytesToString(ip));

  CNetAddress address("x", 9);
  EXPECT_EQ(0, address.SetIpAddrByString("10.9.8.7"));
  EXPECT_TRUE(address.IsResolved());
  EXPECT_EQ(9, address.GetPort());
  EXPECT_EQ("10.9.8.7:9", address.GetWholeAddress(true, 80));
  EXPECT_EQ(10001, address.SetIpAddrByString("no-such-host.invalid"));
  EXPECT_EQ("10.9.8.7:9", address.GetWholeAddress(true, 80));
}

}  // namespace
