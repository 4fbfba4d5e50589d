// The scripted peer's room: answers the room registration 210 with 211 (a user ID and the
// room's common channel), the roster requests 233 and 314 with a roster notice 231 of the
// users the test lists, and writes each room command it receives (214, 216, 218, 220, 222, 224,
// 231, 234, 238) out as text from its decoded fields, so a test can hold a command against the
// message the server read. It also sends room messages to the client on the command link.
//
// Threads: the engine main thread, as the server. Ownership: installed into a server that the
// test owns; the script must outlive the server's use of it.
#pragma once

#include <string>
#include <vector>

#include "engine/pdu/pdu_records.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {

class RoomScript {
 public:
  // Installs the handlers into server (replacing any of the same types).
  void Install(CTestConferenceServer& server);

  // Sends a room message to the client on the command link; 0 or the link's code.
  template <class P>
  int Send(P& pdu) {
    if (!m_server || m_server->m_links.empty()) return -1;
    return m_server->m_links.front()->Send(pdu);
  }

  uint32 m_userId = 0x400115;   // the user ID 211 gives the client
  uint32 m_channelAll = 0x3F0;  // the room's common channel ("GEN_ROOM_DEF_CHANN_A_SVR")
  int m_registerResult = 0;
  std::vector<CUCRosterUpdate> m_roster;  // sent on 233 or 314

  // Each received room command as "type sender dst field..." in the order read.
  std::vector<std::string> m_commands;

 private:
  CTestConferenceServer* m_server = nullptr;
};

}  // namespace corvane_test
