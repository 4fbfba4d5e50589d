// The load balancer's HTTP answer on arbitrary text: the "PingResult" or "pinginfo" it carries,
// and the "other" servers of a successful one. Whatever is read comes from the input.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "engine/selection/ping_answer.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool Within(const std::string& part, const std::string& whole) {
  return part.empty() || whole.find(part) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 100000) return 0;
  const std::string xml(reinterpret_cast<const char*>(data), size);
  const CPingAnswer answer = CPingAnswer::Read(xml);
  if (answer.isPingInfo) {
    Check(Within(answer.pingInfo, xml) && answer.code == 10001);
    return 0;
  }
  for (const std::string* text : {&answer.connectSvr, &answer.topSvr, &answer.idcID, &answer.hostID,
                                  &answer.config, &answer.otherSvrs})
    Check(Within(*text, xml));
  std::list<CPingSvrInfo> svrs;
  const std::string fileName = ReadOtherServers(answer.otherSvrs, svrs);
  Check(Within(fileName, xml));
  Check(fileName.empty() ? svrs.empty() : svrs.size() <= answer.otherSvrs.size());
  for (const CPingSvrInfo& svr : svrs) Check(!svr.strSvr.empty() && Within(svr.strSvr, xml));
  return 0;
}
