#include "engine/connect/socks_message.h"

#include <cstring>

namespace {

void PutPort(std::string& out, uint16_t portNet) {
  out.append(reinterpret_cast<const char*>(&portNet), 2);
}

void PutAddress(std::string& out, uint32_t ipNet) {
  out.append(reinterpret_cast<const char*>(&ipNet), 4);
}

bool NameFits(const std::string& name) {
  return name.size() <= CSocksMessage::kMaxHostName && name.find('\0') == std::string::npos;
}

}  // namespace

std::string CSocksMessage::Socks4Connect(uint32_t ipNet, uint16_t portNet) {
  std::string out;
  out.reserve(9 + std::strlen(kUserId));
  out.push_back(4);
  out.push_back(1);
  PutPort(out, portNet);
  PutAddress(out, ipNet);
  out.append(kUserId);
  out.push_back(0);
  return out;
}

std::string CSocksMessage::Socks5MethodRequest() {
  return std::string("\x05\x01\x00", 3);
}

std::string CSocksMessage::Socks5Connect(uint32_t ipNet, uint16_t portNet, const std::string& hostName) {
  if (!hostName.empty() && !NameFits(hostName)) return std::string();
  std::string out("\x05\x01\x00", 3);
  if (hostName.empty()) {
    out.push_back(1);
    PutAddress(out, ipNet);
  } else {
    out.push_back(3);
    out.push_back(static_cast<char>(hostName.size()));
    out.append(hostName);
  }
  PutPort(out, portNet);
  return out;
}

void CSocksReplyReader::Reset(Kind kind) {
  m_kind = kind;
  m_status = NEED_MORE;
  m_collected.clear();
}

size_t CSocksReplyReader::ReplyLength() const {
  switch (m_kind) {
    case SOCKS4_CONNECT:
      return 8;
    case SOCKS5_METHOD:
      return 2;
    case SOCKS5_CONNECT:
      if (m_collected.size() < 4) return 0;
      switch (static_cast<unsigned char>(m_collected[3])) {
        case 1:
          return 10;
        case 4:
          return 22;
        case 3:
          if (m_collected.size() < 5) return 0;
          return 7 + static_cast<unsigned char>(m_collected[4]);
        default:
          return 0;
      }
  }
  return 0;
}

CSocksReplyReader::Status CSocksReplyReader::Feed(const char* data, size_t length, size_t& used) {
  used = 0;
  if (m_status != NEED_MORE) return m_status;
  while (used < length && m_status == NEED_MORE) {
    m_collected.push_back(data[used++]);
    size_t have = m_collected.size();
    if (have == 2) {
      unsigned char version = static_cast<unsigned char>(m_collected[0]);
      unsigned char code = static_cast<unsigned char>(m_collected[1]);
      bool ok = m_kind == SOCKS4_CONNECT ? (version == 0 && code == 90) : (version == 5 && code == 0);
      if (!ok) {
        m_status = REFUSED;
        break;
      }
    }
    if (m_kind == SOCKS5_CONNECT && have == 4) {
      unsigned char type = static_cast<unsigned char>(m_collected[3]);
      if (type != 1 && type != 3 && type != 4) {
        m_status = REFUSED;
        break;
      }
    }
    size_t whole = ReplyLength();
    if (whole && have == whole) m_status = GRANTED;
  }
  return m_status;
}
