// The channels each kind of module session starts with, besides the default channel every
// session has ("GEN_SESS_DEF_CHANN_A", numbered MeetingHost::SessionChannel(type)). A member's
// registration answer (1012) lists them with the numbers the meeting gave them, and the member
// may join each. A module whose session needs named channels of its own adds its line to the
// table in session_channels.cpp.
//
// Threads: any; the table is constant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane_test {

// The names of the further channels of a session type, in the order they are numbered.
const std::vector<std::string>& SessionChannels(uint16_t sessionType);

}  // namespace corvane_test
