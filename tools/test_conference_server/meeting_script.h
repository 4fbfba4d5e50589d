// MeetingScript: scripted behaviours of the meeting server, read from a text file, one command
// a line ('#' begins a comment):
//   sessions <type> ...                 session types announced to every member that registers
//   log                                 keep the message log
//   documents                           the document session (3), with its root server and the
//                                       file-block store its pages travel through
//   drop handups                        a raised hand is never taken up: the status change
//                                       that raises it is dropped, announced to nobody
//   room keys from anyone               the room keys only a host may set are taken from any
//                                       member (MeetingHost::m_roomKeysFromAnyone)
//   at <ms> reconnect <user ID> <type> [name]   a reconnect order to a member
//   at <ms> drop <user ID>                      the member's links are closed
//   at <ms> move                                the meeting moves to a second server, which
//                                               its runner starts (m_onMove)
//   at <ms> role <user ID> <role>               the server gives the member that role, as a
//                                               host's grant does (the presenter bit moves)
//   phone service on|off                the telephone service's status (on when not said)
//   phone <number> answer <ms>|busy|fail <reason>|silent   how a dialled number answers
//   at <ms> phone hangup <number>               the answered number's line hangs up
// Times count from the start of the server; BringForward makes the next step due at once (the
// server's SIGUSR1), for a test that runs a step when its own state is ready. A step whose member
// is not there is skipped; later steps go to the host that holds the meeting then.
//
// Threads: the engine main thread, as the server.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/phone_gateway.h"

namespace corvane_test {

class MeetingScript {
 public:
  struct Step {
    int64_t atMs = 0;
    bool reconnect = false;  // else a drop or a move
    bool move = false;
    bool hangup = false;  // of number
    bool role = false;    // type is the role given to user
    std::string number;
    int64 user = 0;
    int type = 0;
    std::string name;
  };

  // Reads the script; false with the line and what is wrong in error.
  bool Parse(const std::string& text, std::string& error);
  // Sets what is not timed into the host and server.
  void Apply(MeetingHost& host, CTestConferenceServer& server) const;
  // Sets the telephone service and the numbers' answers into the gateway, which the steps'
  // hang-ups then go to.
  void Apply(PhoneGateway& phone);
  // Runs the steps due by elapsedMs that have not run; the number run.
  int Run(MeetingHost& host, int64_t elapsedMs);
  // The next step that has not run is due now; false when none is left.
  bool BringForward();

  // Moves the meeting and gives the host that holds it from then on (null: it stays).
  std::function<MeetingHost*()> m_onMove;
  std::vector<uint16> m_sessions;
  bool m_log = false;
  bool m_documents = false;
  bool m_dropHandUps = false;
  bool m_roomKeysFromAnyone = false;
  std::vector<Step> m_steps;  // in order of time
  bool m_phoneService = true;
  std::map<std::string, PhoneGateway::Answer> m_phoneAnswers;

 private:
  size_t m_next = 0;
  MeetingHost* m_current = nullptr;
  PhoneGateway* m_phone = nullptr;
};

}  // namespace corvane_test
