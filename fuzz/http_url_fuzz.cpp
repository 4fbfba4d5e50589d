// The HTTP URL parser on arbitrary text: a URL that parses keeps the promises the rest of the
// engine relies on and holds no byte that could split a request.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/http/http_url.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool Splits(const std::string& text) {
  return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CHttpUrl url;
  if (!url.Initialize(text)) return 0;
  const std::string& scheme = url.GetScheme();
  Check(scheme == CHttpUrl::s_schemeHttp || scheme == CHttpUrl::s_schemeHttps ||
        scheme == CHttpUrl::s_schemeFile);
  Check(!Splits(url.m_hostName) && !Splits(url.m_path));
  if (scheme != CHttpUrl::s_schemeFile) {
    Check(!url.m_hostName.empty() && url.m_port != 0 && !url.m_path.empty() && url.m_path[0] == '/');
    Check(url.GetNameAndPort(1).find(':') != std::string::npos);
    const std::string& spec = url.GetAsciiSpec();
    Check(spec.compare(0, url.GetAsciiSpecNoPath().size(), url.GetAsciiSpecNoPath()) == 0);
    // The flattened text parses to the same URL.
    CHttpUrl again;
    Check(again.Initialize(spec));
    Check(again.m_hostName == url.m_hostName && again.m_port == url.m_port && again.m_path == url.m_path);
  }
  return 0;
}
