// SOCKS 4 and 5 (RFC 1928) messages of the SOCKS proxy connector: the CONNECT requests it
// sends and the replies it reads. Replies come from the network and may arrive in pieces or
// with the tunnel's first bytes behind them, so CSocksReplyReader collects exactly one reply
// across reads and says how many of the bytes it was given were the reply's.
// Plain values; no threads of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CSocksMessage {
 public:
  // The user ID of the SOCKS 4 requests.
  static constexpr const char* kUserId = "vbq";
  // A host name longer than this cannot be sent by name (SOCKS 5 carries its length in a byte).
  static constexpr size_t kMaxHostName = 255;

  // CONNECT to an IPv4 address (ip and port in network byte order): 4, 1, port, address, the
  // user ID and 0. SOCKS 4 carries no names: a name is resolved first.
  static std::string Socks4Connect(uint32_t ipNet, uint16_t portNet);
  // The method-selection request offering method 0 (no authentication) only: 5, 1, 0.
  static std::string Socks5MethodRequest();
  // CONNECT: 5, 1, 0, then address type 1 with the IPv4 address, or with a host name address
  // type 3, its length and the name; then the port. Empty when the name is too long or holds a NUL.
  static std::string Socks5Connect(uint32_t ipNet, uint16_t portNet, const std::string& hostName);
};

class CSocksReplyReader {
 public:
  enum Kind { SOCKS4_CONNECT, SOCKS5_METHOD, SOCKS5_CONNECT };
  enum Status {
    NEED_MORE,  // the reply is not complete yet
    GRANTED,    // complete and successful
    REFUSED,    // the proxy said no, or sent something that is no reply of this kind
  };
  // The longest reply: a SOCKS 5 reply that names its bound address (4 + 1 + 255 + 2 bytes).
  static constexpr size_t kMaxReply = 262;

  explicit CSocksReplyReader(Kind kind = SOCKS4_CONNECT) { Reset(kind); }
  void Reset(Kind kind);

  // Takes bytes of the connection. `used` is how many of them belong to the reply; the rest
  // follow the reply (for the user of the tunnel) once the status is GRANTED. A refusal is
  // known from the first two bytes; the reply's end only after its address type.
  Status Feed(const char* data, size_t length, size_t& used);

  Kind GetKind() const { return m_kind; }
  Status GetStatus() const { return m_status; }
  // The bytes collected so far (at most kMaxReply).
  const std::string& Collected() const { return m_collected; }
  // The first two bytes as signed numbers, 0 while missing (for the failure records).
  int Byte(size_t index) const {
    return index < m_collected.size() ? static_cast<signed char>(m_collected[index]) : 0;
  }

 private:
  // The whole reply's length once it is known from what was collected, else 0.
  size_t ReplyLength() const;

  Kind m_kind = SOCKS4_CONNECT;
  Status m_status = NEED_MORE;
  std::string m_collected;
};
