#include "engine/http/http_url.h"

#include "engine/base/log_wrapper.h"
#include "engine/http/http_text.h"

const char* const CHttpUrl::s_schemeHttp = "http";
const char* const CHttpUrl::s_schemeHttps = "https";
const char* const CHttpUrl::s_schemeFile = "file";

int CHttpUrl::GetDefaultPort() const {
  if (m_scheme == s_schemeHttp) return 80;
  if (m_scheme == s_schemeHttps) return 443;
  return 0;
}

bool CHttpUrl::Initialize(const std::string& url) {
  size_t start = 0;
  while (start < url.size() && url[start] == ' ') ++start;
  if (start == url.size()) return false;
  std::string_view rest(url);
  rest.remove_prefix(start);
  if (CHttpText::HasLineBreakOrNul(rest)) {
    LOG_THIS_INFO("WRONG URL=" << CHttpText::LogExcerpt(rest));
    return false;
  }

  if (CHttpText::StartsWithNoCase(rest, "http://")) {
    m_scheme = s_schemeHttp;
    rest.remove_prefix(7);
  } else if (CHttpText::StartsWithNoCase(rest, "https://")) {
    m_scheme = s_schemeHttps;
    rest.remove_prefix(8);
  } else if (CHttpText::StartsWithNoCase(rest, "file://")) {
    m_scheme = s_schemeFile;
    rest.remove_prefix(7);
  } else {
    LOG_THIS_INFO("WRONG URL=" << CHttpText::LogExcerpt(url));
    return false;
  }

  size_t slash = rest.find('/');
  if (m_scheme == s_schemeFile) {
    m_path = std::string(slash == std::string_view::npos ? rest : rest.substr(slash));
    m_asciiSpec.clear();
    m_asciiSpecNoPath.clear();
    return true;
  }
  if (!SetNameAndPort(std::string(rest.substr(0, slash)))) return false;
  m_path = slash == std::string_view::npos ? std::string("/") : std::string(rest.substr(slash));
  m_asciiSpec.clear();
  m_asciiSpecNoPath.clear();
  return true;
}

bool CHttpUrl::SetNameAndPort(const std::string& hostAndPort) {
  LOG_THIS_INFO("inAddrAndPort=" << CHttpText::LogExcerpt(hostAndPort));
  if (hostAndPort.empty()) return false;
  size_t colon = hostAndPort.find(':');
  if (colon == std::string::npos) {
    m_hostName = hostAndPort;
    m_port = static_cast<uint16_t>(GetDefaultPort());
  } else {
    m_hostName = hostAndPort.substr(0, colon);
    // atoi's reading kept in 16 bits: 65536 and above wrap.
    uint16_t port = static_cast<uint16_t>(CHttpText::SafeAtoi(hostAndPort.c_str() + colon + 1));
    m_port = port ? port : static_cast<uint16_t>(GetDefaultPort());
  }
  m_asciiSpec.clear();
  m_asciiSpecNoPath.clear();
  return !m_hostName.empty();
}

std::string CHttpUrl::GetNameAndPort(unsigned char withPort) const {
  std::string out = m_hostName;
  if (withPort || m_port != GetDefaultPort()) {
    out += ':';
    out += std::to_string(m_port);
  }
  return out;
}

const std::string& CHttpUrl::GetAsciiSpec() {
  if (m_asciiSpec.empty()) {
    m_asciiSpec = m_scheme + "://" + GetNameAndPort(0);
    if (m_path.empty() || m_path[0] != '/') m_asciiSpec += '/';
    m_asciiSpec += m_path;
  }
  return m_asciiSpec;
}

const std::string& CHttpUrl::GetAsciiSpecNoPath() {
  if (m_asciiSpecNoPath.empty()) m_asciiSpecNoPath = m_scheme + "://" + GetNameAndPort(0);
  return m_asciiSpecNoPath;
}
