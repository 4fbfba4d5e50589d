// The media item ID text: "kind*owner*name*url" or "relay*owner*name*site*conference*service".
#include <cinttypes>
#include <cstdlib>
#include <string>

#include "engine/media/mediafile/live_demand_interface.h"

// Packs a media item's kind, owner, name and location into one star-separated string and takes
// such a string apart again. The encoder writes the fields in a fixed order with no escaping. The
// decoder reads kind and owner from the front and the kind's closing fields from the back, so a
// name may itself contain stars. Neither keeps any state.
void ILivedemandSink::EncodeID(std::string& id, VOD_TYPE type, long long owner, const std::string& name,
                               const std::string& url, const std::string& conferenceId, const std::string& siteId,
                               const std::string& serviceType) {
  const char* kind = type == VOD_TYPE_LOCAL ? "local" : type == VOD_TYPE_SERVER ? "server" : "relay";
  id = std::string(kind) + "*" + std::to_string(owner) + "*" + name + "*";
  if (type == VOD_TYPE_RELAY)
    id += siteId + "*" + conferenceId + "*" + serviceType;
  else
    id += url;
}

// The URL is written only for local and server items, and the three relay fields only for relay
// items; the other output strings keep what the caller had in them.
void ILivedemandSink::DecodeID(const std::string& id, VOD_TYPE& type, long long& owner, std::string& name,
                               std::string& url, std::string& conferenceId, std::string& siteId,
                               std::string& serviceType) {
  const size_t npos = std::string::npos;
  size_t a = id.find('*');
  std::string kind = id.substr(0, a);
  // Any unknown kind counts as a server item.
  type = kind == "relay" ? VOD_TYPE_RELAY : kind == "local" ? VOD_TYPE_LOCAL : VOD_TYPE_SERVER;
  // Missing separators read as the start of the text, so the pieces fall where the kinds expect.
  size_t afterA = a == npos ? 0 : a + 1;
  size_t b = a == npos ? npos : id.find('*', a + 1);
  std::string ownerText = id.substr(afterA, b == npos ? npos : b - afterA);
  owner = std::atoll(ownerText.c_str());
  size_t afterB = b == npos ? afterA : b + 1;
  size_t z = id.rfind('*');
  size_t afterZ = z == npos ? 0 : z + 1;
  if (type == VOD_TYPE_RELAY) {
    serviceType = id.substr(afterZ);
    // With z at 0, z - 1 would wrap round and rfind would search the whole text again.
    size_t y = z == npos || z == 0 ? npos : id.rfind('*', z - 1);
    size_t afterY = y == npos ? 0 : y + 1;
    conferenceId = z == npos ? std::string() : id.substr(afterY, z - afterY);
    size_t x = y == npos || y == 0 ? npos : id.rfind('*', y - 1);
    size_t afterX = x == npos ? 0 : x + 1;
    siteId = y == npos ? std::string() : id.substr(afterX, y - afterX);
    // In "relay*7*s*c*v" x lands on the star after the owner, before afterB, so the name is empty.
    name = x == npos || x < afterB ? std::string() : id.substr(afterB, x - afterB);
    return;
  }
  url = id.substr(afterZ);
  if (z == npos)
    name = id;  // no separator at all: the whole text is both name and URL
  else
    name = z < afterB ? std::string() : id.substr(afterB, z - afterB);
}
