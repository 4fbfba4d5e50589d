// Leaving the conference, and a host's leave that ends it for everyone.
#include "engine/pdu/conference_pdu.h"
#include "tools/test_conference_server/meeting_host.h"

namespace corvane_test {

// A member leaves (112): out of the room for the others, its leave answered (113). With the
// closed byte a host's leave closes the conference: every other member is told (118, carrying
// the closing node) and is in it no more, so the roster removals that its going would send are
// owed to nobody. Another member's closed byte is not obeyed: it only leaves.
void MeetingHost::Leave(Link& link, CUcPduBase& pdu) {
  auto& rq = static_cast<CUcSvrLeaveConfRqst&>(pdu);
  Member* member = ByLink(link.Index());
  const bool closes = rq.IsClosed() && member && member->registered && (member->roster.m_dwRole & ROLE_HOST) != 0;
  if (rq.IsClosed() && !closes) Refuse(link, 112);
  if (closes) CloseConference(link, *member);
  if (member) {
    Remove(*member);
    member->joined = false;  // out of the conference too: no close notice or move order follows
    member->channels.clear();
  }
  CUcSvrLeaveConfRspn answer(rq.GetSrcId(), rq.GetSrcId(), 0, 0, rq.GetSrcId(), 0);
  link.SendBytes(Encode(answer));
}

void MeetingHost::CloseConference(Link& link, const Member& closer) {
  for (auto& [node, member] : m_members) {
    if (node == closer.node || (!member.joined && !member.registered)) continue;
    CUcSvrConfCloseNotify closed("", m_svrNodeId, node, closer.node, kClosedByHost);
    SendTo(member, Encode(closed));
    // Its links are its own to drop; until they close it hears nothing more of the meeting.
    DropWaits(node, nullptr);
    ReleaseAudioKey(node);
    member.registered = false;
    member.joined = false;
    member.welcomed = false;
    member.sessions.clear();
    member.channels.clear();
  }
  m_tokens.clear();
  m_sessionTokens.clear();
  m_server->LogEvent(link, "closed the conference");
}

}  // namespace corvane_test
