// The meeting configuration on arbitrary text: the URLs read come from the input, a refused
// configuration (another codec) keeps the recorded codec, and the parse never fails otherwise.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/conference/meeting_config.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool Within(const std::string& part, const std::string& whole) {
  return part.empty() || whole.find(part) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 100000 || size < 1) return 0;
  const std::string xml(reinterpret_cast<const char*>(data + 1), size - 1);
  CMeetingConfig config;
  config.wAudioCodec = data[0] & 7;  // sometimes a codec is recorded already
  const uint16 before = config.wAudioCodec;
  const bool ok = ParseMeetingConfig(xml, static_cast<ServiceType>(data[0] >> 4), config);
  Check(Within(config.strKeyWordUrl, xml));
  const std::string report = config.strErrReport;
  Check(report.empty() || (report.back() == '/' && Within(report.substr(0, report.size() - 1), xml)));
  if (!ok) Check(before != 0 && config.wAudioCodec == before);
  if (before != 0) Check(config.wAudioCodec == before);
  return 0;
}
