#include "tools/test_conference_server/session_channels.h"

#include <map>

namespace corvane_test {

const std::vector<std::string>& SessionChannels(uint16_t sessionType) {
  // One line per session type that starts with channels of its own.
  static const std::map<uint16_t, std::vector<std::string>> table = {
      {1, {"VOIP_SPEAKER", "VOIP_LISTEN"}},  // audio: speaking and listening members
      {7, {"APPSHARE"}},                     // desktop sharing: the sharer's stream
  };
  static const std::vector<std::string> none;
  const auto it = table.find(sessionType);
  return it == table.end() ? none : it->second;
}

}  // namespace corvane_test
