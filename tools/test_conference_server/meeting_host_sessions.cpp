// MeetingHost: module sessions, created, registered with and left, and their resource tables.
#include <algorithm>

#include "engine/base/result_codes.h"
#include "engine/pdu/room_pdu.h"
#include "engine/pdu/session_pdu.h"
#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/session_channels.h"

namespace corvane_test {
namespace {

using SessionResource = MeetingHost::SessionResource;

CUCResource Wire(const SessionResource& r) {
  CUCResource out;
  out.m_wType = r.type;
  out.m_dwId = r.owner;
  out.m_strDesc = r.desc;
  out.m_value.m_dwNumber = r.number;
  out.m_value.m_strText = r.text;
  return out;
}

SessionResource Kept(const CUCResource& r) {
  return SessionResource{r.m_wType, r.m_dwId, r.m_strDesc, r.m_value.m_dwNumber, r.m_value.m_strText};
}

}  // namespace

// The first call for a type builds its table, the default channel first and then the named ones;
// later calls return it as updates have left it. The reference is to the stored table, so changes
// made through it last.
std::vector<SessionResource>& MeetingHost::SessionTable(uint16 type) {
  auto [it, made] = m_sessionResources.try_emplace(type);
  if (!made) return it->second;
  it->second.push_back(Kept(ServerResource(0, "GEN_SESS_DEF_CHANN_A", SessionChannel(type))));
  // Numbers handed out stay below SessionChannel(0), which keeps them apart from the default
  // channels' numbers. A name that finds no number left is missing from the table.
  for (const std::string& name : SessionChannels(type))
    if (m_nextChannel < SessionChannel(0)) it->second.push_back(Kept(ServerResource(0, name, m_nextChannel++)));
  return it->second;
}

// Being const, this looks the table up without building it: a type whose table nobody has asked
// for yet has no channels here, not even its default one.
bool MeetingHost::HasSessionChannel(uint16 type, uint32 channel) const {
  const auto it = m_sessionResources.find(type);
  if (it == m_sessionResources.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const SessionResource& r) { return r.type == 0 && r.number == channel; });
}

// A link without a registered member is still answered, with RV_ERROR_WRONG_STATE and the table,
// but nothing is recorded for it.
void MeetingHost::RegisterSession(Link& link, CUcPduBase& pdu) {
  auto& rq = static_cast<CUcSvrSessRegistRqst&>(pdu);
  Member* member = ByLink(link.Index());
  // The type is the distance of the addressed server ID from that of type 0: an ID two above
  // SessionSvrId(0) means type 2.
  const uint16 type = static_cast<uint16>(rq.GetDstId() - SessionSvrId(0));
  const int result = member && member->registered ? 0 : RV_ERROR_WRONG_STATE;
  if (result == 0) {
    member->sessions.insert(type);
    member->channels.insert(SessionChannel(type));
    if (type == 1) AssignAudioKey(member->node);
  }
  std::vector<CUCResource> table;
  for (const SessionResource& r : SessionTable(type)) table.push_back(Wire(r));
  // The list points into table, so table must be complete before the first pointer is taken; a
  // later push_back could move its elements.
  std::vector<CUCResource*> list;
  for (CUCResource& r : table) list.push_back(&r);
  const uint32 user = member ? SessionUser(member->node, type) : 0;
  CUcSvrSessRegisterRspn answer(result, rq.GetDstId(), rq.GetFirstId(), user, rq.GetDstId(), 0, type, list);
  link.SendBytes(Encode(answer));
  // The client's document module drops every document at a registration and takes them back
  // from the records that follow it.
  if (result == 0 && type == kDocumentSession)
    for (const KeptRecord& r : m_documentRecords) SendTo(*member, r.bytes, r.flag);
}

// Applies one update to the table and leaves in out the form to announce, with the channel number
// the server decided. It returns false only when a new channel finds no number; an unknown update
// type or the removal of an absent entry changes nothing and still returns true.
bool MeetingHost::ApplySessionUpdate(uint16 type, const CUCUpdateResource& update, CUCUpdateResource& out) {
  out = update;
  std::vector<SessionResource>& table = SessionTable(type);
  const CUCResource& r = update.m_resource;
  const bool channel = r.m_wType == 0;
  // A channel also matches by number, so an update that carries a known number under a new name
  // replaces that entry instead of adding a second one. Other resources match by type and name
  // alone.
  auto same = std::find_if(table.begin(), table.end(), [&](const SessionResource& e) {
    return e.type == r.m_wType && (e.desc == r.m_strDesc || (channel && e.number == r.m_value.m_dwNumber));
  });
  if (update.m_dwUpdateType == UT_REMOVE) {
    if (same == table.end()) return true;
    if (channel) {
      // The request may have found the channel by name, so the number told to members comes from
      // the table. It is also dropped from the members' own channels, and the entry is erased last
      // because same is read until then.
      out.m_resource.m_value.m_dwNumber = same->number;
      for (auto& [node, member] : m_members)
        if (member.sessions.count(type)) member.channels.erase(same->number);
    }
    table.erase(same);
    return true;
  }
  if (update.m_dwUpdateType != UT_ADD && update.m_dwUpdateType != UT_MODIFY) return true;
  SessionResource kept = Kept(r);
  if (channel) {
    // A channel keeps its number while it lasts; a new one takes the next free number.
    if (same != table.end()) {
      kept.number = same->number;
    } else {
      if (m_nextChannel >= SessionChannel(0)) return false;
      kept.number = m_nextChannel++;
    }
    kept.text.clear();
    out.m_resource.m_value.m_dwNumber = kept.number;
    out.m_resource.m_value.m_strText.clear();
  }
  if (same != table.end())
    *same = kept;
  else
    table.push_back(kept);
  return true;
}

// Each notice carries the receiving member's own session user ID, so it is encoded anew for each.
// The member whose request caused the update is told too.
void MeetingHost::AnnounceSessionUpdates(uint16 type, std::vector<CUCUpdateResource>& told) {
  for (const auto& [node, m] : m_members) {
    if (!m.sessions.count(type)) continue;
    CUcSvrSessUpdateResourceRspn notice(SessionSvrId(type), SessionUser(node, type), static_cast<uint16>(told.size()),
                                        told.data());
    SendTo(m, Encode(notice));
  }
}

void MeetingHost::UpdateSessionResources(Link& link, CUcPduBase& pdu) {
  auto& rq = static_cast<CUcSvrSessUpdateResourceRqst&>(pdu);
  uint16 type = 0;
  Member* member = InSession(link, rq.GetFirstId(), type, 1016);
  if (!member) return;
  if (rq.GetDstId() != SessionRootId(type) || (rq.GetCount() && !rq.GetUpdates())) return Refuse(link, 1016);
  std::vector<CUCUpdateResource> told(rq.GetCount());
  for (uint16 i = 0; i < rq.GetCount(); ++i)
    if (!ApplySessionUpdate(type, rq.GetUpdates()[i], told[i])) {
      m_server->LogEvent(link, "no channel number left");
      // Updates before the failing one are already in the table, so they must still be announced.
      // If the third of five fails, i is 2 and the first two are told; the last two are not tried.
      told.resize(i);
      break;
    }
  if (told.empty()) return;
  uint32 video = 0;  // the camera channel this update numbered or kept, the last one
  for (const CUCUpdateResource& u : told)
    if ((u.m_dwUpdateType == UT_ADD || u.m_dwUpdateType == UT_MODIFY) && u.m_resource.m_wType == 0 &&
        u.m_resource.m_strDesc.find("VIDEO_") != std::string::npos)
      video = u.m_resource.m_value.m_dwNumber;
  // The resource notice goes first, so that the requester learns the camera channel's number
  // before the subscription that refers to it.
  AnnounceSessionUpdates(type, told);
  if (video) AnnounceVideoChannel(link, rq.GetFirstId(), video);
}

void MeetingHost::InstallSessions(CTestConferenceServer& server) {
  server.On(227, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrRoomCreateSessRqst&>(pdu);
    const uint16 type = rq.GetSessionType();
    CUcSvrRoomCreateSessRspn answer(m_svrNodeId, rq.GetFirstId(), rq.GetFirstId(), 0, type, {}, SessionSvrId(type),
                                    SessionRootId(type));
    link.SendBytes(Encode(answer));
    // A type is remembered once, however many members ask to create its session.
    if (std::find(m_sessionTypes.begin(), m_sessionTypes.end(), type) == m_sessionTypes.end())
      m_sessionTypes.push_back(type);
  });
  server.On(1011, [this](Link& link, CUcPduBase& pdu) { RegisterSession(link, pdu); });
  server.On(1013, [this](Link& link, CUcPduBase& pdu) {
    Member* member = ByLink(link.Index());
    const uint16 type = static_cast<uint16>(pdu.GetDstId() - SessionSvrId(0));
    if (!member) return;
    member->sessions.erase(type);
    member->channels.erase(SessionChannel(type));
    if (type == 1) ReleaseAudioKey(member->node);
    // A member's channels are one set shared by all its sessions, so leaving takes out just the
    // numbers in this type's table.
    for (const SessionResource& r : SessionTable(type))
      if (r.type == 0) member->channels.erase(r.number);
  });
  server.On(1016, [this](Link& link, CUcPduBase& pdu) { UpdateSessionResources(link, pdu); });
}

}  // namespace corvane_test
