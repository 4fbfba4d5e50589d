// MeetingScript: scripted behaviours of the meeting server, read from a text file, one command
// a line ('#' begins a comment):
//   sessions <type> ...                 session types announced to every member that registers
//   log                                 keep the message log
//   drop handups                        a raised hand is never taken up: the status change
//                                       that raises it is dropped, announced to nobody
//   at <ms> reconnect <user ID> <type> [name]   a reconnect order to a member
//   at <ms> drop <user ID>                      the member's links are closed
//   at <ms> move                                the meeting moves to a second server, which
//                                               its runner starts (m_onMove)
// Times count from the start of the server. A step whose member is not there is skipped; later
// steps go to the host that holds the meeting then.
//
// Threads: the engine main thread, as the server.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/test_conference_server/meeting_host.h"

namespace corvane_test {

class MeetingScript {
 public:
  struct Step {
    int64_t atMs = 0;
    bool reconnect = false;  // else a drop or a move
    bool move = false;
    int64 user = 0;
    int type = 0;
    std::string name;
  };

  // Reads the script; false with the line and what is wrong in error.
  bool Parse(const std::string& text, std::string& error);
  // Sets what is not timed into the host and server.
  void Apply(MeetingHost& host, CTestConferenceServer& server) const;
  // Runs the steps due by elapsedMs that have not run; the number run.
  int Run(MeetingHost& host, int64_t elapsedMs);

  // Moves the meeting and gives the host that holds it from then on (null: it stays).
  std::function<MeetingHost*()> m_onMove;
  std::vector<uint16> m_sessions;
  bool m_log = false;
  bool m_dropHandUps = false;
  std::vector<Step> m_steps;  // in order of time

 private:
  size_t m_next = 0;
  MeetingHost* m_current = nullptr;
};

}  // namespace corvane_test
