#include "engine/net/net_address.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cstring>
#include <vector>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/net/dns_manager.h"

const CNetAddress CNetAddress::s_NullNetAddress;

namespace {

// The port as atoi reads it (blanks, a sign, leading digits), kept modulo 65536 so that
// no digit string can overflow.
uint16 ReadPort(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = (*text++ == '-');
  uint16 value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = static_cast<uint16>(value * 10u + (*text - '0'));
  return negative ? static_cast<uint16>(0u - value) : value;
}

}  // namespace

CNetAddress::CNetAddress() {
  Clear();
}

void CNetAddress::Clear() {
  memset(&m_SockAddr, 0, sizeof(m_SockAddr));
  m_SockAddr.sin_family = AF_INET;
}

int CNetAddress::Set(const char* host, uint16 port) {
  Clear();
  m_SockAddr.sin_port = htons(port);
  if (host)
    m_strHostName = host;
  else
    m_strHostName.clear();
  return RV_OK;
}

int CNetAddress::Set(const char* text) {
  if (!text) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "inIpAddrAndPort");
    return RV_ERROR_INVALID_ARG;
  }
  const char* start = text;
  if (const char* scheme = strstr(text, "://")) start = scheme + 3;
  const char* colon = strchr(start, ':');
  size_t hostLength = colon ? static_cast<size_t>(colon - start) : strlen(start);
  uint16 port = 0;
  if (colon) {
    port = ReadPort(colon + 1);
  } else if (strstr(text, "http://")) {
    port = 80;
  } else if (strstr(text, "https://")) {
    port = 443;
  } else {
    LOG_WARN("unknow IpAddrAndPort=" << start);
  }
  if (hostLength >= 256) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "(size_t)nAddrLen < sizeof(szBuf)");
    return RV_ERROR_CHECK_FAILED;
  }
  std::string host(start, hostLength);
  return Set(host.c_str(), port);
}

int CNetAddress::SetIpAddrByString(const char* text) {
  uint32 ip = 0;
  if (!IpAddrStringTo4Bytes(text, ip)) return RV_ERROR_FAILURE;
  SetIpAddr(ip);
  return RV_OK;
}

void CNetAddress::SetIpAddr(uint32 ip) {
  m_SockAddr.sin_family = AF_INET;
  m_SockAddr.sin_addr.s_addr = ip;
  m_strHostName.clear();
}

bool CNetAddress::IpAddrStringTo4Bytes(const char* text, uint32& out) {
  out = 0;
  if (!text || !*text) return true;
  bool ok = false;
  in_addr dotted;
  if (inet_pton(AF_INET, text, &dotted) == 1) {
    out = dotted.s_addr;
    ok = true;
  } else {
    // The reentrant lookup: other threads resolve at the same time.
    hostent entry;
    hostent* result = nullptr;
    int error = 0;
    std::vector<char> buffer(2048);
    while (gethostbyname_r(text, &entry, buffer.data(), buffer.size(), &result, &error) == ERANGE &&
           buffer.size() < 65536)
      buffer.resize(buffer.size() * 2);
    if (result && result->h_addrtype == AF_INET && result->h_length == 4 && result->h_addr_list &&
        result->h_addr_list[0]) {
      memcpy(&out, result->h_addr_list[0], 4);
      ok = true;
    }
  }
  LOG_INFO("CNetAddress::IpAddrStringTo4Bytes,inIpStr=" << text << ",inIpDword=" << out << ",addrOk=" << ok);
  return ok;
}

std::string CNetAddress::IpAddr4BytesToString(uint32 ip) {
  char text[16] = {};
  in_addr address;
  address.s_addr = ip;
  inet_ntop(AF_INET, &address, text, sizeof(text));
  return text;
}

int CNetAddress::TryResolve() {
  if (IsResolved()) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "!IsResolved()");
    return RV_OK;
  }
  CDnsRecord* record = nullptr;
  int rv = CDnsManager::Instance()->AsyncResolve(record, m_strHostName, nullptr, FALSE, nullptr);
  if (rv != RV_OK) return rv;
  SetIpAddr(record->GetFirstAddress());
  record->ReleaseReference();
  return RV_OK;
}

CSmartPointer<CAddrInfoList> CNetAddress::GetAddrInfo() const {
  return CDnsManager::Instance()->GetAddrInfo(*this);
}

void CNetAddress::ResetAddrInfo() const {
  CDnsManager::Instance()->ResetAddrInfo(*this);
}

std::string CNetAddress::GetWholeAddress(bool, uint16 omitPort) const {
  std::string text = IsResolved() ? IpAddr4BytesToString(GetIpAddr()) : m_strHostName;
  if (GetPort() != omitPort) {
    text += ':';
    text += std::to_string(GetPort());
  }
  return text;
}

sockaddr* CNetAddress::GetPtr() {
  UC_ASSERT(IsResolved());
  return reinterpret_cast<sockaddr*>(&m_SockAddr);
}

const sockaddr* CNetAddress::GetPtr() const {
  UC_ASSERT(IsResolved());
  return reinterpret_cast<const sockaddr*>(&m_SockAddr);
}

bool CNetAddress::operator==(const CNetAddress& other) const {
  UC_ASSERT(IsResolved());
  return m_SockAddr.sin_family == other.m_SockAddr.sin_family &&
         m_SockAddr.sin_port == other.m_SockAddr.sin_port &&
         m_SockAddr.sin_addr.s_addr == other.m_SockAddr.sin_addr.s_addr;
}
