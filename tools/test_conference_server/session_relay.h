// The scripted peer's module sessions: announces sessions (232), answers session creation
// (227 -> 228) and registration (1011 -> 1012, with the session's own user ID and its
// "GEN_SESS_DEF_CHANN_A" channel), relays session data (1015) back to its destination as the
// server would to every member (and keeps what arrived), and answers session and room tokens
// (1040 -> 1041, 254 -> 255) and user data (1043 -> 1044, 257 -> 258) by echoing them; keeps
// telephone invitations (310).
//
// Threads: the engine main thread, as the server. Ownership: installed into a server that the
// test owns; the relay must outlive the server's use of it.
#pragma once

#include <string>
#include <vector>

#include "engine/pdu/pdu_records.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {

class SessionRelay {
 public:
  struct Data {
    uint32 sender;
    uint32 dest;
    uint16 flag;
    std::string bytes;
  };

  // Installs the handlers into server (replacing any of the same types).
  void Install(CTestConferenceServer& server);

  // Announces sessions of these types to the room's user (roomUser) on the command link.
  int Announce(uint32 roomUser, const std::vector<uint16>& types);

  // The IDs this relay gives a session of a type.
  static uint32 SessionSvrId(uint16 type) { return 0x20000000u + type; }
  static uint32 SessionRootId(uint16 type) { return 0x30000000u + type; }
  // Channels lie below 1023; IDs from 1023 on are participants.
  static uint32 SessionChannel(uint16 type) { return 0x300u + type; }
  // A participant's session user ID: its node with the low byte 0x15 + type.
  static uint32 SessionUserId(uint32 roomUser, uint16 type) { return (roomUser & 0xFFFFFF00u) + 0x15u + type; }

  int m_registerResult = 0;
  bool m_relayData = true;          // 1015 back to its destination
  std::vector<Data> m_data;         // every 1015 that arrived, in order
  std::vector<std::string> m_commands;  // tokens and user data as "type sender dst fields..."

 private:
  CTestConferenceServer* m_server = nullptr;
};

}  // namespace corvane_test
