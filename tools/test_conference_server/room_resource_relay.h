// RoomResourceRelay: the meeting server's room resources for the meeting of several engines.
// A member's change of the room's resources (220) is kept in the room's table and told to
// every registered member (221), the sender too, as the resource table of each client follows
// what the server says.
//
// Threads: the engine main thread, as the server. Ownership: installed into a server that the
// caller owns, after the MeetingHost it works with; both must outlive the server's use of it.
#pragma once

#include <map>
#include <utility>

#include "engine/pdu/pdu_records.h"
#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {

class RoomResourceRelay {
 public:
  // Installs the 220 handler into server (replacing any).
  void Install(CTestConferenceServer& server, MeetingHost& host);

  // The room's resources by type and description, as last changed.
  const std::map<std::pair<uint16, std::string>, CUCResource>& Table() const { return m_table; }

 private:
  std::map<std::pair<uint16, std::string>, CUCResource> m_table;
};

}  // namespace corvane_test
