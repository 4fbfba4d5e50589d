/*
 * Wraps raw bytes as session data from the session's root ID and sends them over a member's
 * command link. The public senders differ in destination and meet in Send; Bind must come before
 * those that send.
 */
#include "tools/test_conference_server/root_session_sender.h"

#include "engine/pdu/session_pdu.h"

namespace corvane_test {

namespace {

CDataPackage Payload(const std::string& bytes) {
  // DONT_DELETE leaves the bytes with the caller, so the string must outlive the package.
  return CDataPackage(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                      static_cast<unsigned>(bytes.size()));
}

}  // namespace

void RootSessionSender::ToUser(const MeetingHost::Member& member, uint32 user,
                               const std::string& bytes) const {
  Send(member, user, bytes);
}

void RootSessionSender::ToMember(const MeetingHost::Member& member, const std::string& bytes) const {
  Send(member, MeetingHost::SessionChannel(m_session), bytes);
}

void RootSessionSender::ToSession(const std::string& bytes) const {
  for (const auto& [node, member] : m_host->Members())
    if (member.registered && member.sessions.count(m_session)) ToMember(member, bytes);
}

// Needs no Bind, and unlike Send it encodes empty bytes too.
std::string RootSessionSender::SessionMessage(const std::string& bytes) const {
  CDataPackage payload = Payload(bytes);
  CUcSvrSessAppData data(MeetingHost::SessionRootId(m_session), MeetingHost::SessionChannel(m_session), 1,
                         payload);
  return MeetingHost::Encode(data);
}

void RootSessionSender::Send(const MeetingHost::Member& member, uint32 destination,
                             const std::string& bytes) const {
  // A negative command index means no link, and must be caught before the cast to size_t below.
  if (bytes.empty() || member.command < 0) return;
  CDataPackage payload = Payload(bytes);
  CUcSvrSessAppData data(MeetingHost::SessionRootId(m_session), destination, 1, payload);
  m_server->m_links[static_cast<size_t>(member.command)]->Send(data);
}

}  // namespace corvane_test
