// The data-centre list a load balancer asks the client to probe, on arbitrary text: either
// every "ping" entry has its three attributes or the list is refused whole.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "engine/base/util_api.h"
#include "engine/selection/ping_answer.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 100000) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string element;
  unsigned pos = 0;
  const std::string& list = CUtilAPI::XMLGetElement(text, pos, "pinginfo", element, 1) == 0 ? element : text;
  std::list<CIDCPingInfo> out;
  out.emplace_back("kept", "kept", 1);
  const int rv = ReadPingInfoList(list, out);
  Check(rv == 0 || rv == 10001);
  Check(out.front().name == "kept");
  if (rv != 0) Check(out.size() == 1);
  out.pop_front();
  for (const CIDCPingInfo& info : out) {
    Check(!info.url.empty() && !info.name.empty());
    Check(list.find(info.url) != std::string::npos && list.find(info.name) != std::string::npos);
  }
  return 0;
}
