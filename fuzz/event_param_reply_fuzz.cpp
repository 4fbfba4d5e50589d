// The web portal's event-parameter reply on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/sdk/event_param_reply.h"

namespace {
void Check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const EventParamReply reply =
      EventParamReply::Decode(std::string(reinterpret_cast<const char*>(data), size));
  Check(reply.usable || (!reply.ok && !reply.hasParam && !reply.hasIniUrl));
  Check(reply.param.size() <= size);
  return 0;
}
