// The SOCKS requests against bytes written out here (RFC 1928 and the SOCKS 4 protocol
// text), and the reply reader on replies whole, in pieces and with bytes behind.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/connect/socks_message.h"

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

uint32_t Ip(const char* text) {
  in_addr address;
  inet_pton(AF_INET, text, &address);
  return address.s_addr;
}

TEST(SocksMessage, RequestsHaveTheirWireForm) {
  // 192.168.1.20:8080.
  EXPECT_EQ(CSocksMessage::Socks4Connect(Ip("192.168.1.20"), htons(8080)),
            Bytes({4, 1, 31, 144, 192, 168, 1, 20, 'v', 'b', 'q', 0}));
  EXPECT_EQ(CSocksMessage::Socks5MethodRequest(), Bytes({5, 1, 0}));
  EXPECT_EQ(CSocksMessage::Socks5Connect(Ip("10.0.0.5"), htons(443), ""),
            Bytes({5, 1, 0, 1, 10, 0, 0, 5, 1, 187}));
  EXPECT_EQ(CSocksMessage::Socks5Connect(0, htons(8443), "localhost"),
            Bytes({5, 1, 0, 3, 9}) + "localhost" + Bytes({0x20, 0xfb}));
  // A name that cannot be carried gives no request.
  EXPECT_EQ(CSocksMessage::Socks5Connect(0, htons(1), std::string(256, 'a')), "");
  EXPECT_EQ(CSocksMessage::Socks5Connect(0, htons(1), std::string("a\0b", 3)), "");
  EXPECT_EQ(CSocksMessage::Socks5Connect(0, htons(1), std::string(255, 'a')).size(), 4u + 1 + 255 + 2);
}

struct ReplyCase {
  const char* name;
  CSocksReplyReader::Kind kind;
  std::string reply;
  CSocksReplyReader::Status status;
  size_t replyLength;  // bytes of the reply when granted, or collected when refused
};

TEST(SocksReplyReader, RepliesWholeInPiecesAndWithBytesBehind) {
  const std::vector<ReplyCase> cases = {
      {"socks4 granted", CSocksReplyReader::SOCKS4_CONNECT, Bytes({0, 90, 0, 80, 127, 0, 0, 1}),
       CSocksReplyReader::GRANTED, 8},
      {"socks4 rejected", CSocksReplyReader::SOCKS4_CONNECT, Bytes({0, 91, 0, 0, 0, 0, 0, 0}),
       CSocksReplyReader::REFUSED, 2},
      {"socks4 not a reply", CSocksReplyReader::SOCKS4_CONNECT, "HTTP/1.0 400", CSocksReplyReader::REFUSED,
       2},
      {"method none", CSocksReplyReader::SOCKS5_METHOD, Bytes({5, 0}), CSocksReplyReader::GRANTED, 2},
      {"method user and password", CSocksReplyReader::SOCKS5_METHOD, Bytes({5, 2}),
       CSocksReplyReader::REFUSED, 2},
      {"method none acceptable", CSocksReplyReader::SOCKS5_METHOD, Bytes({5, 255}),
       CSocksReplyReader::REFUSED, 2},
      {"socks5 ipv4", CSocksReplyReader::SOCKS5_CONNECT, Bytes({5, 0, 0, 1, 127, 0, 0, 1, 4, 0}),
       CSocksReplyReader::GRANTED, 10},
      {"socks5 ipv6", CSocksReplyReader::SOCKS5_CONNECT,
       Bytes({5, 0, 0, 4}) + std::string(16, '\1') + Bytes({0, 1}), CSocksReplyReader::GRANTED, 22},
      {"socks5 name", CSocksReplyReader::SOCKS5_CONNECT, Bytes({5, 0, 0, 3, 4}) + "host" + Bytes({0, 1}),
       CSocksReplyReader::GRANTED, 11},
      {"socks5 refused", CSocksReplyReader::SOCKS5_CONNECT, Bytes({5, 5, 0, 1, 0, 0, 0, 0, 0, 0}),
       CSocksReplyReader::REFUSED, 2},
      {"socks5 bad address type", CSocksReplyReader::SOCKS5_CONNECT, Bytes({5, 0, 0, 7, 0, 0, 0, 0, 0, 0}),
       CSocksReplyReader::REFUSED, 4},
  };
  const std::string behind = "HTTP/1.1 200 OK\r\n";
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every way of cutting the reply, with the tunnel's first bytes in its last piece.
    for (size_t cut = 1; cut <= c.reply.size(); ++cut) {
      CSocksReplyReader reader(c.kind);
      std::string input = c.reply + behind;
      size_t used = 0;
      CSocksReplyReader::Status first = reader.Feed(input.data(), cut, used);
      size_t taken = used;
      CSocksReplyReader::Status status = first;
      if (first == CSocksReplyReader::NEED_MORE) {
        status = reader.Feed(input.data() + cut, input.size() - cut, used);
        taken += used;
      }
      ASSERT_EQ(status, c.status) << "cut " << cut;
      if (c.status == CSocksReplyReader::GRANTED) {
        EXPECT_EQ(taken, c.replyLength);
        EXPECT_EQ(input.substr(taken), behind);
      }
      EXPECT_EQ(reader.Collected().size(), c.replyLength);
    }
  }
}

TEST(SocksReplyReader, ShortReplyWaitsAndAFinishedReaderTakesNothing) {
  CSocksReplyReader reader(CSocksReplyReader::SOCKS5_CONNECT);
  size_t used = 0;
  EXPECT_EQ(reader.Feed("\x05\x00\x00", 3, used), CSocksReplyReader::NEED_MORE);
  EXPECT_EQ(used, 3u);
  EXPECT_EQ(reader.Feed("\x03", 1, used), CSocksReplyReader::NEED_MORE);
  std::string rest = std::string("\x00\x00\x50", 3) + "more";
  EXPECT_EQ(reader.Feed(rest.data(), rest.size(), used), CSocksReplyReader::GRANTED);
  EXPECT_EQ(used, 3u);
  EXPECT_EQ(reader.Feed("x", 1, used), CSocksReplyReader::GRANTED);
  EXPECT_EQ(used, 0u);
  EXPECT_EQ(reader.Byte(0), 5);
}

}  // namespace
