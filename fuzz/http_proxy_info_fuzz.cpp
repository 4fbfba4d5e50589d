// Proxy setting text ("host" or "host:port", as the user or the system's settings give it)
// into a proxy description: an accepted one has a trimmed, non-empty host and a port, and its
// address reads back as the same proxy.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/smart_pointer.h"
#include "engine/net/proxy/http_proxy_info.h"
#include "fuzz/fuzz_clock.h"

using fuzz_clock::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1024) return 0;
  const auto type = static_cast<CHttpProxyInfo::PROXY_TYPE>(1 + data[0] % 4);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  CSmartPointer<CHttpProxyInfo> info(new CHttpProxyInfo());
  if (info->Initialize(text, type) != 0) {
    Check(text.substr(0, text.find(':')).find_first_not_of(' ') == std::string::npos);
    return 0;
  }
  Check(!info->m_proxyHost.empty() && info->m_proxyHost.front() != ' ' && info->m_proxyHost.back() != ' ');
  Check(info->m_proxyPort != 0);
  Check(info->GetProxyType() == type);
  // The proxy's address text without its scheme is a setting text again, for the same proxy
  // when the host has no colon of its own.
  const std::string address = info->GetAsciiSpec();
  const size_t scheme = address.find("://");
  Check(scheme != std::string::npos);
  if (info->m_proxyHost.find(':') == std::string::npos) {
    CSmartPointer<CHttpProxyInfo> again(new CHttpProxyInfo());
    Check(again->Initialize(address.substr(scheme + 3), type) == 0);
    Check(again->m_proxyHost == info->m_proxyHost);
    Check(again->m_proxyPort == info->m_proxyPort || type == CHttpProxyInfo::HTTPS_PROXY);
  }
  return 0;
}
