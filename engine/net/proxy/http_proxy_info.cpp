#include "engine/net/proxy/http_proxy_info.h"

#include <climits>

#include "engine/base/result_codes.h"

namespace {

// atoi's reading of text (blanks, a sign, digits), held within the int range.
int ReadInt(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  const bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  long long value = 0;
  while (*text >= '0' && *text <= '9' && value <= INT_MAX) value = value * 10 + (*text++ - '0');
  if (value > INT_MAX) value = negative ? INT_MAX + 1LL : INT_MAX;
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

int CHttpProxyInfo::Initialize(const std::string& hostAndPort, PROXY_TYPE type) {
  size_t colon = hostAndPort.find(':');
  if (colon == std::string::npos) return Initialize(hostAndPort, 0, type);
  // atoi's reading of the port, kept in 16 bits.
  return Initialize(hostAndPort.substr(0, colon),
                    static_cast<unsigned short>(ReadInt(hostAndPort.c_str() + colon + 1)), type);
}

int CHttpProxyInfo::Initialize(const std::string& host, unsigned short port, PROXY_TYPE type) {
  const size_t first = host.find_first_not_of(' ');
  const std::string trimmed =
      first == std::string::npos ? std::string() : host.substr(first, host.find_last_not_of(' ') - first + 1);
  m_proxyHost = trimmed;
  if (trimmed.empty()) return RV_ERROR_INVALID_ARG;
  m_proxyType = type;
  if (port) {
    m_proxyPort = port;
  } else {
    m_proxyPort = (type == SOCK4_PROXY || type == SOCK5_PROXY) ? 1080 : 80;
  }
  m_reuseScheme.clear();
  return RV_OK;
}

bool CHttpProxyInfo::Equal(const CHttpProxyInfo& other) const {
  return this == &other || (m_proxyHost == other.m_proxyHost && m_proxyPort == other.m_proxyPort);
}

std::string CHttpProxyInfo::GetAsciiSpec() const {
  const char* prefix = nullptr;
  unsigned defaultPort = 0;
  switch (m_proxyType) {
    case SOCK4_PROXY:
    case SOCK5_PROXY:
      prefix = "socks://";
      defaultPort = 1080;
      break;
    case HTTPS_PROXY:
      prefix = "https://";
      defaultPort = 443;
      break;
    case HTTP_PROXY:
      prefix = "http://";
      defaultPort = 80;
      break;
    default:
      return std::string();
  }
  std::string out = prefix + m_proxyHost;
  if (m_proxyPort != defaultPort) out += ":" + std::to_string(m_proxyPort);
  return out;
}
