// DecodeID over arbitrary texts: whatever it makes of a text, writing those pieces out again and
// splitting the result gives the same pieces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/media/mediafile/live_demand_interface.h"

namespace {
struct Pieces {
  VOD_TYPE type = VOD_TYPE_SERVER;
  long long owner = 0;
  std::string name, url, conference, site, service;
  bool operator==(const Pieces&) const = default;
};

Pieces Split(const std::string& id) {
  Pieces p;
  ILivedemandSink::DecodeID(id, p.type, p.owner, p.name, p.url, p.conference, p.site, p.service);
  return p;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  Pieces first = Split(std::string(reinterpret_cast<const char*>(data), size));
  std::string again;
  ILivedemandSink::EncodeID(again, first.type, first.owner, first.name, first.url, first.conference, first.site,
                            first.service);
  if (!(Split(again) == first)) std::abort();
  return 0;
}
