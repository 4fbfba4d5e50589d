// PhoneGateway: the meeting server's telephone service for tests. Members learn its status (311)
// once welcomed; a dial (310) is answered at once with "connecting" (312, call status 3) and then
// as the script says for that number: the line answers after some milliseconds and joins the
// room as a telephone member (its global user ID and name as the dial gave them, its microphone
// open), is busy (312, reason 4), fails with a reason, or stays silent. A cancel (313) of a
// ringing number stops it (312, reason 1). A scripted hang-up takes the line out of the room; a
// host's or presenter's ejection does so through the host. A host's or presenter's control record
// that opens or closes a line's microphone (commands 1 and 2) sets the line's status, announced
// (219) to the room. Unscripted numbers stay silent.
//
// Threads: the engine main thread, as the server. The host and server must outlive the gateway's
// use of them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/test_conference_server/meeting_host.h"

namespace corvane_test {

class PhoneGateway {
 public:
  struct Answer {
    enum Kind { kAnswer, kBusy, kFail, kSilent } kind = kSilent;
    int64_t afterMs = 0;  // kAnswer
    int reason = 0;       // kFail
  };

  void Install(CTestConferenceServer& server, MeetingHost& host);
  // Runs what falls due by nowMs (the server's elapsed time); the number of steps run.
  int Run(int64_t nowMs);
  bool Hangup(const std::string& number);

  bool m_serviceOn = true;
  std::map<std::string, Answer> m_answers;  // by the number as dialled

 private:
  struct Ringing {
    std::string number;
    int64 global = 0;
    std::string name;
    uint32 caller = 0;  // the dialling member's node
    int64_t dueMs = 0;
  };
  void Dial(CTestConferenceServer::Link& link, CUcPduBase& pdu);
  void Cancel(CTestConferenceServer::Link& link, CUcPduBase& pdu);
  // A host's or presenter's microphone control of a line; false for room data to relay.
  bool ControlLine(CTestConferenceServer::Link& link, CUcPduBase& pdu);
  void Report(uint32 node, const std::string& number, int reason, int callStatus);

  CTestConferenceServer* m_server = nullptr;
  MeetingHost* m_host = nullptr;
  int64_t m_nowMs = 0;
  std::vector<Ringing> m_ringing;
  std::map<std::string, int64> m_lines;  // answered numbers and their lines' IDs
};

}  // namespace corvane_test
