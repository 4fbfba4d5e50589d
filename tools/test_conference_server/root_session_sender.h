// RootSessionSender: what a session's root server sends to the members of a MeetingHost, as
// session data from the session's root ID: to one user of a member (the user's ID as the
// destination), or on the session channel to one member or to every registered member that
// joined the session. Empty bytes and members without a command link are passed over.
//
// Threads: the engine main thread, as the server. Ownership: it points at the server and the
// host it was bound to, which must outlive its use.
#pragma once

#include <cstdint>
#include <string>

#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {

class RootSessionSender {
 public:
  explicit RootSessionSender(uint16 session) : m_session(session) {}

  void Bind(CTestConferenceServer& server, MeetingHost& host) {
    m_server = &server;
    m_host = &host;
  }
  void ToUser(const MeetingHost::Member& member, uint32 user, const std::string& bytes) const;
  void ToMember(const MeetingHost::Member& member, const std::string& bytes) const;
  void ToSession(const std::string& bytes) const;
  // The encoded session-channel message of bytes, as ToMember sends it.
  std::string SessionMessage(const std::string& bytes) const;

 private:
  void Send(const MeetingHost::Member& member, uint32 destination, const std::string& bytes) const;

  uint16 m_session;
  CTestConferenceServer* m_server = nullptr;
  MeetingHost* m_host = nullptr;
};

}  // namespace corvane_test
