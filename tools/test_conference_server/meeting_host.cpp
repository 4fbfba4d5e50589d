/*
 * Plays the meeting's server: it admits clients to a conference and its room, keeps the roster,
 * tokens, user data and roles, and passes messages between members. Install binds a handler to
 * each message number it serves; a handler finds the sender by its link, checks what that member
 * may do, changes the shared state and answers or broadcasts. A client joins the conference (110),
 * registers with the room (210), then asks for the roster (233 or 314), and the first such request
 * after a registration also brings the room's present state. Losing the command link undoes the
 * membership, while losing the data link just moves media back to the command link. MoveTo copies
 * the state to another host and sends the joined members there.
 */
#include "tools/test_conference_server/meeting_host.h"

#include <algorithm>
#include <functional>

#include "engine/base/result_codes.h"
#include "engine/pdu/conference_pdu.h"
#include "engine/pdu/mcu_pdu.h"
#include "engine/pdu/room_app_pdu.h"
#include "engine/pdu/room_pdu.h"
#include "engine/pdu/room_token_pdu.h"
#include "engine/pdu/session_pdu.h"

namespace corvane_test {
namespace {

// Relay and QueueSend split destinations here: 1022 is still a channel with any number of
// listeners, 1023 and above is looked up as a single member's node.
constexpr uint32 kFirstUserId = 1023;  // IDs below are channels
// As a token's owner it means that the token exists but is free: SetToken lets anyone take or
// release it.
constexpr uint32 kNobody = 0xFFFFFFFF;
constexpr uint32 kHandUpStatus = 0x8000;  // the roster status bit of a raised hand

// Audio, video and the other media kinds travel on the data link, as the client sends them.
bool IsMediaKind(uint16 flag) {
  // The kind is the low byte alone, since higher bits carry other flags: 0x8004 gives kind 4,
  // which is media, while kinds 6 and 7 fall between the two ranges and are not.
  const uint16 kind = flag & 0xFF;
  return (kind >= 2 && kind <= 5) || (kind >= 8 && kind <= 11);
}

}  // namespace

// Goes from the user's global ID to its node and from there to the member. Both steps can fail:
// MoveTo hands over the node table without the members, so a known user may have no member here
// yet.
const MeetingHost::Member* MeetingHost::Find(int64 global) const {
  auto node = m_nodes.find(global);
  if (node == m_nodes.end()) return nullptr;
  auto it = m_members.find(node->second);
  return it == m_members.end() ? nullptr : &it->second;
}

// Matches the command link as well as the data link, so a handler finds the sender whichever of
// the two a message came in on. Null means that nobody has joined on or bound this link.
MeetingHost::Member* MeetingHost::ByLink(int link) {
  for (auto& [node, member] : m_members)
    if (member.command == link || member.data == link) return &member;
  return nullptr;
}

// Takes a node ID or any user ID made from it, because the low byte is masked off: 0x1229 finds
// the member of node 0x1200. The member may have left the room, so callers check registered
// themselves.
MeetingHost::Member* MeetingHost::ByNode(uint32 id) {
  auto it = m_members.find(id & 0xFFFFFF00u);
  return it == m_members.end() ? nullptr : &it->second;
}

// Sorted by global ID, so the result does not depend on the order in which members got their
// nodes.
std::vector<int64> MeetingHost::Roster() const {
  std::vector<int64> out;
  for (const auto& [node, member] : m_members)
    if (member.registered) out.push_back(member.global);
  std::sort(out.begin(), out.end());
  return out;
}

// Media goes over the data link when there is one and it is open; everything else, and media
// without such a link, takes the command link. Returns -1 when the member has no command link or
// there are no bytes, as after a failed encoding.
int MeetingHost::SendTo(const Member& member, const std::string& bytes, uint16 dataFlag) {
  if (member.command < 0 || bytes.empty()) return -1;
  int link = member.command;
  if (member.data >= 0 && IsMediaKind(dataFlag) && m_server->m_links[static_cast<size_t>(member.data)]->IsOpen())
    link = member.data;
  return m_server->m_links[static_cast<size_t>(link)]->SendBytes(bytes);
}

// Reaches registered members only. A caller passes skipNode to leave out the member that the news
// is about.
void MeetingHost::Broadcast(const std::string& bytes, uint32 skipNode) {
  for (const auto& [node, member] : m_members)
    if (member.registered && node != skipNode) SendTo(member, bytes);
}

void MeetingHost::SendRosterTo(const Member& member, const std::vector<CUCRosterUpdate>& batch) {
  // Allocated with at least one element, so an empty batch still gives the message a valid array
  // with a count of 0.
  auto* updates = new CUCRosterUpdate[batch.empty() ? 1 : batch.size()];
  for (size_t i = 0; i < batch.size(); ++i) updates[i] = batch[i];
  CUcRosterNotifyRoom notify(m_svrNodeId, m_channelAll, static_cast<uint16>(batch.size()), updates);
  SendTo(member, Encode(notify));
  if (!notify.GetUpdates()) delete[] updates;  // else the message holds them
}

// Encodes the batch once and sends the same bytes to the whole room, whereas SendRosterTo
// addresses one member. The array's ownership is settled as there: it is freed here only if the
// message did not take it.
void MeetingHost::SendRoster(const std::vector<CUCRosterUpdate>& batch, uint32 skipNode) {
  auto* updates = new CUCRosterUpdate[batch.empty() ? 1 : batch.size()];
  for (size_t i = 0; i < batch.size(); ++i) updates[i] = batch[i];
  CUcRosterNotifyRoom notify(m_svrNodeId, m_channelAll, static_cast<uint16>(batch.size()), updates);
  Broadcast(Encode(notify), skipNode);
  if (!notify.GetUpdates()) delete[] updates;
}

namespace {
// Builds one roster change; this code uses kind 0 for a member that is present or new, 1 for one
// that left and 2 for one that changed. The IDs are written over the copied roster, since that
// came from the client and must not decide who the entry stands for.
CUCRosterUpdate Entry(uint32 kind, const MeetingHost::Member& member) {
  CUCRosterUpdate u;
  u.m_dwUpdateType = kind;
  u.m_roster = member.roster;
  u.m_roster.m_dwFirst = MeetingHost::RoomUser(member.node);
  u.m_roster.m_llUserId = static_cast<uint64>(member.global);
  return u;
}
}  // namespace

// Takes the member out of the room but leaves its links and its conference membership alone, so it
// can register again without a new join. Waits and the audio key are released before the
// registered check, so that also happens for a member that never registered. A second call stops
// at that check and announces nothing twice.
void MeetingHost::Remove(Member& member) {
  DropWaits(member.node, nullptr);
  ReleaseAudioKey(member.node);
  if (!member.registered) return;
  // Cleared before the notices below, because Broadcast and SendRoster pick their receivers by
  // this flag.
  member.registered = false;
  ReleaseSessionTokens(member);
  member.sessions.clear();
  member.channels.erase(m_channelAll);
  // Only the conference channel survives, as the member is still joined there; the room's and the
  // sessions' channels have to be joined again.
  for (auto it = member.channels.begin(); it != member.channels.end();)
    it = *it == kConfChannel ? std::next(it) : member.channels.erase(it);
  const uint32 user = RoomUser(member.node);
  // Its tokens go back to the room, which every member is told.
  for (auto it = m_tokens.begin(); it != m_tokens.end();) {
    if (it->second.owner != user) {
      ++it;
      continue;
    }
    // Has the form of SetToken's notice for a release: result 0, set flag 0, addressed to the
    // room's channel. The description is read here, before the entry is erased.
    CUcSvrRoomToken_Rspn release(m_svrNodeId, m_channelAll, 0, user, 0, it->first, 0, it->second.desc);
    Broadcast(Encode(release), member.node);
    it = m_tokens.erase(it);
  }
  // Goes out after the token releases, so the receivers still have the owner in their rosters when
  // they hear that its tokens are free.
  SendRoster({Entry(1, member)}, member.node);
}

// The session tokens the member held go back to each session, whose other members are told.
void MeetingHost::ReleaseSessionTokens(const Member& member) {
  // Walks the token tables of every session type instead of the member's own session list.
  // Ownership is decided by the session user ID, which differs from type to type for the same
  // node.
  for (auto& [type, tokens] : m_sessionTokens) {
    const uint32 user = SessionUser(member.node, type);
    for (auto it = tokens.begin(); it != tokens.end();) {
      if (it->second.owner != user) {
        ++it;
        continue;
      }
      CUcSvrSessToken_Rspn release(SessionSvrId(type), SessionChannel(type), 0, user, 0, it->first, 0,
                                   it->second.desc);
      // Encoded once per token and sent to the members of that session alone; the leaver is
      // skipped by its node.
      const std::string bytes = Encode(release);
      for (auto& [node, other] : m_members)
        if (node != member.node && other.sessions.count(type)) SendTo(other, bytes);
      // erase returns the next entry, which is why the loop header has no increment and the branch
      // above advances by itself.
      it = tokens.erase(it);
    }
  }
}

// One of the two bits is enough. The registered check matters because Remove leaves the role in
// the stored roster: without it a host that left the room would keep its powers.
bool MeetingHost::MayControl(const Member& member) const {
  // A host may hold the presenter role as well.
  return member.registered && (member.roster.m_dwRole & (ROLE_HOST | ROLE_PRESENTER)) != 0;
}

// Only logs: the link stays open and the client gets no answer from here. A handler that owes an
// answer, as Join and Register do, sends it itself.
void MeetingHost::Refuse(Link& link, uint16 type) {
  m_server->LogEvent(link, "refused " + std::to_string(type));
}

// Logs the refusal itself, under the given message number, so a caller just returns on null.
MeetingHost::Member* MeetingHost::Registered(Link& link, uint16 type) {
  Member* member = ByLink(link.Index());
  if (member && member->registered) return member;
  Refuse(link, type);
  return nullptr;
}

// Splits a session user ID into its node and session type, the type being stored as low byte minus
// 0x15. For 0x1229 the node is 0x1200 and the type 0x29 - 0x15 = 20. The sender must own that node
// and be in that session. On null, type holds no usable value, since a low byte under 0x15 wraps
// around.
MeetingHost::Member* MeetingHost::InSession(Link& link, uint32 first, uint16& type, uint16 what) {
  Member* member = ByLink(link.Index());
  type = static_cast<uint16>((first & 0xFFu) - 0x15u);
  if (member && (first & 0xFFu) >= 0x15u && (first & 0xFFFFFF00u) == member->node && member->sessions.count(type))
    return member;
  Refuse(link, what);
  return nullptr;
}

// Delivers a member's message to a channel's listeners or to one node. With session set, receivers
// must also be in that session. forChannel, when given, makes the bytes for a listener that hears
// the message through a channel other than dest.
void MeetingHost::Relay(Member& sender, uint32 dest, uint16 flag, uint16 sessionType, bool session,
                        const std::string& bytes, const std::function<std::string(uint32 channel)>& forChannel) {
  auto inAudience = [&](const Member& m) { return m.registered && (!session || m.sessions.count(sessionType)); };
  if (dest < kFirstUserId) {
    // A session message can be heard on several channels, a room message just on the one it names.
    const std::vector<uint32> heard = session ? HearingChannels(sessionType, dest) : std::vector<uint32>{dest};
    auto hears = [&](const Member& m) {
      return std::any_of(heard.begin(), heard.end(), [&](uint32 c) { return m.channels.count(c) != 0; });
    };
    for (auto& [node, member] : m_members) {
      // The sender does not hear its own message on a channel unless it set the 0x8000 flag.
      if (!inAudience(member) || !hears(member) || (node == sender.node && !(flag & 0x8000))) continue;
      if (member.channels.count(dest) || !forChannel) {
        SendTo(member, bytes, flag);
        continue;
      }
      // A plain reference, because a lambda cannot capture a structured binding before C++20.
      const Member& listener = member;
      // Dereferenced without a check for the end: hears() has already found that this member
      // listens to one of these channels. If it listens to several, the first in the list wins.
      const uint32 via = *std::find_if(heard.begin(), heard.end(), [&](uint32 c) { return listener.channels.count(c); });
      SendTo(member, forChannel(via), flag);
    }
    return;
  }
  // A node that is unknown, not registered or not in the session gets nothing, and the sender is
  // not told.
  Member* target = ByNode(dest);
  if (target && inAudience(*target)) SendTo(*target, bytes, flag);
}

// The conference channel needs a join, the room's channel a registration, and a session's channel
// membership of that session. A channel that belongs to none of these is refused.
bool MeetingHost::MayJoin(const Member& member, uint32 channel) const {
  if (channel == kConfChannel) return member.joined;
  if (channel == m_channelAll) return member.registered;
  for (uint16 type : member.sessions)
    if (channel == SessionChannel(type) || HasSessionChannel(type, channel)) return true;
  return false;
}

void MeetingHost::JoinChannel(Link& link, CUcPduBase& pdu) {
  auto& rq = static_cast<CUcSvrMcuJoinChannRqst&>(pdu);
  Member* member = ByLink(link.Index());
  // The node in the request must be the member's own, so nobody can put another member on a
  // channel.
  const bool mine = member && ByNode(rq.GetNodeId()) == member;
  const int result = mine && MayJoin(*member, rq.GetChannelId()) ? 0 : kNoChannel;
  if (result == 0)
    member->channels.insert(rq.GetChannelId());
  else
    Refuse(link, 20210);
  // A refused request is answered too, with kNoChannel, so the client is not left waiting.
  CUcSvrMcuJoinChannRspn answer(rq.GetChannelId(), rq.GetNodeId(), result);
  link.SendBytes(Encode(answer));
  // Comes after the answer, so the client knows it is on the channel before anything for that
  // channel reaches it. member is not null here, as result 0 implies mine.
  if (result == 0) WelcomeToVideoChannel(*member, rq.GetChannelId());
  if (result == 0 && m_onChannelJoin) m_onChannelJoin(*member, rq.GetChannelId());
}

// Leaving a channel that the member was not on counts as success. Unlike a refused join, a request
// for somebody else's node is logged and gets no answer.
void MeetingHost::LeaveChannel(Link& link, CUcPduBase& pdu) {
  auto& rq = static_cast<CUcSvrMcuLeaveChannRqst&>(pdu);
  Member* member = ByLink(link.Index());
  if (!member || ByNode(rq.GetFirstId()) != member) return Refuse(link, 20212);
  member->channels.erase(rq.GetDstId());
  CUcSvrMcuLeaveChannRspn answer(rq.GetFirstId(), rq.GetDstId(), 0);
  link.SendBytes(Encode(answer));
}

// The sending side of the request queues. A channel gives 0 even when nobody listens; a single
// member gives the result of SendTo, or -1 if it is not registered.
int MeetingHost::QueueSend(uint32 dst, const std::string& bytes) {
  if (dst < kFirstUserId) {
    for (const auto& [node, member] : m_members)
      if (member.registered && member.channels.count(dst)) SendTo(member, bytes);
    return 0;
  }
  const Member* target = ByNode(dst);
  return target && target->registered ? SendTo(*target, bytes) : -1;
}

// The request queues are the room's: only its members use them, each in its own name, and
// what they send must decode.
void MeetingHost::RoomModule(Link& link, CUcPduBase& pdu) {
  auto& carrier = static_cast<CUcRoomAppDataBase&>(pdu);
  Member* member = Registered(link, 3010);
  if (!member) return;
  // The sender has to be the member's exact room user ID and the destination the room itself; a
  // session user ID of the same node does not pass.
  if (carrier.GetFirstId() != RoomUser(member->node) || carrier.GetDstId() != m_roomId) return Refuse(link, 3010);
  // Any code but 0 from the queues costs the client its link, not just this request, and the code
  // is logged first.
  if (const int rv = m_queues.Receive(carrier.GetFirstId(), carrier)) {
    m_server->LogEvent(link, "bad input " + std::to_string(rv));
    link.Drop();
  }
}

// Serves room and session tokens alike; the caller picks the table, the audience and the channel.
// If A holds a token and B asks for it, B alone is told kTokenHeld and nothing changes. If A
// releases it, the entry goes, A gets its answer and the audience is told; B's next request then
// succeeds.
template <class Rqst, class Rspn>
void MeetingHost::SetToken(Link& link, Rqst& rq, std::map<std::string, Token>& tokens,
                           const std::set<uint32>& audience, uint32 channel) {
  const uint32 requester = rq.GetFirstId();
  auto it = tokens.find(rq.GetName());
  // A token set for nobody has an entry but no holder, so it does not block the requester.
  const bool heldByOther = it != tokens.end() && it->second.owner != kNobody && it->second.owner != requester;
  if (heldByOther) {
    Rspn refused(rq.GetDstId(), requester, kTokenHeld, requester, 0, rq.GetName(), rq.IsSet(), rq.GetDesc());
    link.SendBytes(Encode(refused));
    return;
  }
  // A grab by the holder succeeds again: that is how a member tests that it holds the token.
  if (rq.IsSet())
    tokens[rq.GetName()] = Token{rq.GetOwnerId() == kNobody ? kNobody : requester, rq.GetDesc()};
  else if (it != tokens.end())
    tokens.erase(it);
  // Releasing a token that is not in the table changes nothing and still reports success.
  Rspn done(rq.GetDstId(), requester, 0, requester, 0, rq.GetName(), rq.IsSet(), rq.GetDesc());
  link.SendBytes(Encode(done));
  // The others hear it on the channel they all listen to: a client takes what is addressed to it
  // or to a channel of its own.
  Rspn told(rq.GetDstId(), channel, 0, requester, 0, rq.GetName(), rq.IsSet(), rq.GetDesc());
  // The asker is left out of the loop below by its command link, as it has just had its own
  // answer.
  const std::string bytes = Encode(told);
  for (auto& [node, member] : m_members)
    if (audience.count(node) && member.command != link.Index()) SendTo(member, bytes);
}

// Copies what members rely on before any of them is told to go, so the first to arrive finds the
// state complete. The members themselves are not copied: they join the next host anew. Returns the
// number of members the order was sent to.
int MeetingHost::MoveTo(MeetingHost& next, const std::string& address, int type) {
  next.m_meetingId = m_meetingId;
  next.m_password = m_password;
  next.m_sessionTypes = m_sessionTypes;
  next.m_udpForAll = m_udpForAll;
  next.m_udpUsers = m_udpUsers;
  next.m_roomKeysFromAnyone = m_roomKeysFromAnyone;
  // Users keep their nodes in the new place. The copied tokens name their owners by IDs built from
  // those nodes, so they would belong to nobody, or to the wrong user, without this.
  next.m_nodes = m_nodes;
  // The larger value wins, so the next host neither hands out a node that a moved user has nor
  // goes back over its own. The file handles and channels below follow the same rule.
  next.m_nextNode = std::max(next.m_nextNode, m_nextNode);
  next.m_locked = m_locked;
  next.m_tokens = m_tokens;
  next.m_sessionTokens = m_sessionTokens;
  next.m_userData = m_userData;
  next.m_records = m_records;
  next.m_files = m_files;
  next.m_waiting = m_waiting;  // a block asked for before the move still reaches its asker there
  next.m_urls = m_urls;
  next.m_nextFileHandle = std::max(next.m_nextFileHandle, m_nextFileHandle);
  next.m_sessionResources = m_sessionResources;
  next.m_nextChannel = std::max(next.m_nextChannel, m_nextChannel);
  next.m_queues.m_queues = m_queues.m_queues;
  next.m_documentRecords = m_documentRecords;
  // From now on Join sends latecomers on as well, with the address and type kept here.
  m_movedTo = address;
  m_moveType = type;
  int ordered = 0;
  for (const auto& [node, member] : m_members)
    if (member.joined && SendReconnect(member.global, type, "tcp://" + address) == 0) ++ordered;
  return ordered;
}

// name is the full address with its scheme. Being joined is enough, so a client that has not
// registered with the room can be moved too.
int MeetingHost::SendReconnect(int64 global, int type, const std::string& name) {
  const Member* member = Find(global);
  if (!member || !member->joined) return -1;
  CUcUserReconnectNotify order(m_svrNodeId, member->node, global, type, name);
  return SendTo(*member, Encode(order));
}

bool MeetingHost::DropMember(int64 global) {
  const Member* member = Find(global);
  if (!member || member->command < 0) return false;
  // Copied first, because Closed sets both fields to -1 and might run while a link is being
  // dropped. The data link goes first: its loss leaves the membership intact for the second step.
  const int command = member->command, data = member->data;
  if (data >= 0) m_server->m_links[static_cast<size_t>(data)]->Drop();
  m_server->m_links[static_cast<size_t>(command)]->Drop();
  return true;
}

void MeetingHost::Closed(Link& link) {
  Member* member = ByLink(link.Index());
  if (!member) return;
  if (member->data == link.Index()) {
    // The member stays in the room; SendTo uses the command link for its media until a new data
    // link is bound.
    member->data = -1;
    return;
  }
  // The command link carries the membership: without it the client is gone.
  Remove(*member);
  member->command = -1;
  member->joined = false;
  member->channels.clear();
  if (member->data >= 0) {
    const int data = member->data;
    // Cleared before the drop, so that a close event for this link finds no member and does
    // nothing.
    member->data = -1;
    m_server->m_links[static_cast<size_t>(data)]->Drop();
  }
}

// Admits a user to the conference and gives it its node. A refused client also gets the answer,
// with the error code and node 0. With an empty meeting ID or password on this side, that check is
// skipped.
void MeetingHost::Join(Link& link, CUcPduBase& pdu) {
  auto& rq = static_cast<CUcSvrJoinConfRqst&>(pdu);
  int result = 0;
  if ((!m_meetingId.empty() && rq.GetConfId() != m_meetingId) ||
      (!m_password.empty() && rq.GetConfPass() != m_password))
    result = kWrongMeeting;
  uint32 node = 0;
  if (result == 0) {
    // A user known from an earlier join, or from a host that moved here, gets the same node again,
    // so tokens and session IDs tied to it still fit.
    auto known = m_nodes.find(rq.GetUserId());
    if (known == m_nodes.end()) {
      // A node never takes the room's ID, which also stands for the room in messages.
      if (m_nextNode == (m_roomId & 0xFFFFFF00u)) m_nextNode += 0x100;
      node = m_nextNode;
      // Nodes are 0x100 apart, leaving the low byte free for the user IDs made from them: after
      // 0x1200 comes 0x1300.
      m_nextNode += 0x100;
      m_nodes[rq.GetUserId()] = node;
    } else {
      node = known->second;
    }
    // A second join on one link: the link is the new user's, the old one is gone.
    Member* previous = ByLink(link.Index());
    // Must be done before the new member takes the link, or ByLink could find either of two
    // members for it.
    if (previous && previous->node != node) {
      Remove(*previous);
      previous->command = -1;
      previous->joined = false;
    }
    Member& member = m_members[node];
    if (member.command >= 0 && member.command != link.Index()) {
      // The same user on a new link: the old one is stale.
      const int old = member.command;
      // Dropped before the fields below are set. If Closed runs within the drop, it clears the
      // member and those lines fill it in again; if it runs later, the old index is no longer the
      // member's command link, so the new link is unharmed.
      m_server->m_links[static_cast<size_t>(old)]->Drop();
    }
    member.global = rq.GetUserId();
    member.node = node;
    member.command = link.Index();
    member.joined = true;
    member.channels.insert(kConfChannel);
  } else {
    Refuse(link, 110);
  }
  CUCResource channel = ServerResource(0, "GEN_CONF_DEF_CHANN", kConfChannel);
  CUCResource root = ServerResource(9, "", m_rootTime);
  CUCResource token = ServerResource(4, "ConfToken_ID_FOR_failOVER", m_token);
  std::vector<std::string> udp;
  // A client that is sent on at once gets the offer where the meeting is: taken here, its
  // link on reliable UDP would close at once, and the copies of its farewell that follow the
  // first would open half links that wait a minute for a handshake.
  if (result == 0 && m_movedTo.empty() && (m_udpForAll || m_udpUsers.count(rq.GetUserId())))
    udp.push_back(m_udpAddress.empty() ? m_server->Address() : m_udpAddress);
  CUcSvrJoinConfRspn answer(result, node, m_svrNodeId, m_svrNodeId, {&channel, &root}, m_roomId, m_roomId, {&token},
                            udp);
  // The answer goes ahead of any order to reconnect, so the client has its node before it is sent
  // on.
  link.SendBytes(Encode(answer));
  // The meeting is elsewhere now: a client that comes here late is sent on.
  if (result == 0 && !m_movedTo.empty()) SendReconnect(rq.GetUserId(), m_moveType, "tcp://" + m_movedTo);
}

// Puts a joined member into the room. The others hear of it at once; the member itself gets the
// roster and the room's state when it asks for the roster.
void MeetingHost::Register(Link& link, CUcPduBase& pdu) {
  auto& rq = static_cast<CUcSvrRegisterRoomRqst&>(pdu);
  Member* member = ByLink(link.Index());
  int result = 0;
  if (!member || !member->joined) result = RV_ERROR_WRONG_STATE;
  else if (m_locked && rq.GetRoster().m_dwRole != ROLE_HOST) result = kLocked;
  if (result) Refuse(link, 210);
  CUCResource all = ServerResource(0, "GEN_ROOM_DEF_CHANN_A_SVR", m_channelAll);
  CUCResource roomAll = ServerResource(0, "GEN_ROOM_DEF_CHANN_A", m_channelAll);  // the room's name for it
  // A link without a member still gets an answer, with user 0.
  const uint32 user = member ? RoomUser(member->node) : 0;
  CUcSvrRegisterRoomRspn answer(rq.GetDstId(), rq.GetFirstId(), result, user, rq.GetRoomId(), {&all, &roomAll}, {});
  link.SendBytes(Encode(answer));
  if (result) return;
  // Read before the flag is set below. It decides whether the others hear of a changed entry (2)
  // or a new one (0).
  const bool again = member->registered;
  member->roster = rq.GetRoster();
  member->registered = true;
  member->channels.insert(m_channelAll);
  link.m_room = m_roomId;
  SendRoster({Entry(again ? 2 : 0, *member)}, member->node);
  // Makes the next roster request call Welcome, also after a repeated registration.
  member->welcomed = false;
}

// What the room holds, for a member once it has the roster (so that it knows every owner): its
// tokens and user data, then its sessions.
void MeetingHost::Welcome(Member& member) {
  // Set first, so that later roster requests bring the roster alone until the member registers
  // again.
  member.welcomed = true;
  const uint32 user = RoomUser(member.node);
  if (!m_tokens.empty()) {
    std::vector<CTokenInfo> infos;
    for (const auto& [name, t] : m_tokens) {
      CTokenInfo info;
      info.m_strName = name;
      info.m_strDesc = t.desc;
      info.m_bFlag = true;
      info.m_dwOwner = t.owner;
      infos.push_back(info);
    }
    // The pointers are taken in a second pass: while infos grows, its elements can move and
    // earlier pointers would dangle. The user data below is done the same way.
    std::vector<CTokenInfo*> list;
    for (CTokenInfo& info : infos) list.push_back(&info);
    CUcSvrRoomTokenListNotify notify(m_svrNodeId, user, list);
    SendTo(member, Encode(notify));
  }
  if (!m_userData.empty()) {
    std::vector<CUserDataInfo> items;
    for (const auto& [key, value] : m_userData) {
      CUserDataInfo item;
      item.m_strKey = key;
      item.m_strValue = value;
      items.push_back(item);
    }
    std::vector<CUserDataInfo*> list;
    for (CUserDataInfo& item : items) list.push_back(&item);
    CUcSvrRoomUserDataListNotify notify(m_svrNodeId, user, list);
    SendTo(member, Encode(notify));
  }
  if (!m_sessionTypes.empty()) {
    // Sized at 14 bytes a session plus one, so three session types give 43. An entry holds the
    // member's own session user ID, the session's server and root IDs and the type, so the package
    // is built anew for each member.
    CDataPackage encoded(static_cast<unsigned>(14 * m_sessionTypes.size() + 1));
    for (uint16 type : m_sessionTypes) {
      CSessionInfo info(SessionUser(member.node, type), SessionSvrId(type), SessionRootId(type), type);
      info.Encode(encoded);
    }
    CUcSvrRoomCreateSessNotify notify(m_svrNodeId, user, static_cast<uint16>(m_sessionTypes.size()), encoded);
    SendTo(member, Encode(notify));
  }
  m_queues.Announce(user);
  // The hook runs last, when the member has been sent the room's whole state.
  if (m_onWelcome) m_onWelcome(member);
}

// Binds this host to the server. The handlers and callbacks keep this pointer, so the host must
// outlive the server's use of them. m_server is set before anything else because the sending paths
// go through it.
void MeetingHost::Install(CTestConferenceServer& server) {
  m_server = &server;
  server.m_dropBadInput = true;
  server.m_onClosed = [this](Link& link) { Closed(link); };
  m_queues.m_svrId = m_roomId;
  m_queues.Serve(m_channelAll, [this](uint32 dst, const std::string& bytes) { return QueueSend(dst, bytes); });
  InstallConference(server);
  server.On(3010, [this](Link& link, CUcPduBase& pdu) { RoomModule(link, pdu); });
  InstallFiles(server);
  InstallRoster(server);
  InstallRelay(server);
  InstallSessions(server);
  InstallTokens(server);
  InstallUserData(server);
  InstallRoomState(server);
  InstallUserControl(server);
}

// Joining and leaving: the conference, its channels, the data link and the room.
void MeetingHost::InstallConference(CTestConferenceServer& server) {
  server.On(110, [this](Link& link, CUcPduBase& pdu) { Join(link, pdu); });
  server.On(20210, [this](Link& link, CUcPduBase& pdu) { JoinChannel(link, pdu); });
  server.On(20212, [this](Link& link, CUcPduBase& pdu) { LeaveChannel(link, pdu); });
  server.On(119, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrBindDataChannRqst&>(pdu);
    // Looked up by the node in the request, not by the link: a data link is new and belongs to no
    // member until this request binds it.
    Member* member = ByNode(rq.GetNodeId());
    const int result = member && member->joined ? 0 : RV_ERROR_WRONG_STATE;
    if (result == 0) member->data = link.Index();
    CUcSvrBindDataChannRspn answer(rq.GetConfId(), rq.GetNodeId(), rq.GetNodeId(), result);
    link.SendBytes(Encode(answer));
  });
  server.On(112, [this](Link& link, CUcPduBase& pdu) { Leave(link, pdu); });
  server.On(212, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrUnRegisterRoomRqst&>(pdu);
    // Answered with success even if the link has no member or the member is not in the room, so
    // leaving twice does no harm. The member stays joined to the conference.
    if (Member* member = ByLink(link.Index())) Remove(*member);
    CUcSvrUnRegisterRoomRspn answer(rq.GetDstId(), rq.GetFirstId(), 0, 0, rq.GetFirstId(), rq.GetRoomId());
    link.SendBytes(Encode(answer));
  });
  server.On(210, [this](Link& link, CUcPduBase& pdu) { Register(link, pdu); });
}

// The roster: asked for whole, and a member's own entry changed.
void MeetingHost::InstallRoster(CTestConferenceServer& server) {
  // One handler for both request numbers; a refusal is logged as 233 in either case. The roster
  // includes the asker, and it must go out before Welcome, whose tokens name their owners by ID.
  auto roster = [this](Link& link, CUcPduBase&) {
    Member* member = Registered(link, 233);
    if (!member) return;
    std::vector<CUCRosterUpdate> batch;
    for (const auto& [node, m] : m_members)
      if (m.registered) batch.push_back(Entry(0, m));
    SendRosterTo(*member, batch);
    if (!member->welcomed) Welcome(*member);
  };
  server.On(233, roster);
  server.On(314, roster);
  server.On(231, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcRosterNotifyRoom&>(pdu);
    Member* member = Registered(link, 231);
    if (!member) return;
    // A member changes its own entry only; the role stays the server's.
    for (uint16 i = 0; i < rq.GetCount(); ++i) {
      // New and removed entries are skipped: a member enters and leaves through registration. With
      // several changes in one message the last one stands.
      if (rq.GetUpdates()[i].m_dwUpdateType != 2) continue;
      const uint32 role = member->roster.m_dwRole;
      member->roster = rq.GetUpdates()[i].m_roster;
      member->roster.m_dwRole = role;
    }
    // One notice after the loop, carrying the final entry. The role is the one held before, and
    // Entry writes the server's IDs over those the client sent.
    SendRoster({Entry(2, *member)});
  });
}

// Room and session data relayed between members.
void MeetingHost::InstallRelay(CTestConferenceServer& server) {
  // Relayed bytes name their sender: it must be the member's own user.
  server.On(226, [this](Link& link, CUcPduBase& pdu) {
    auto& d = static_cast<CUcSvrRoomappData&>(pdu);
    Member* member = Registered(link, 226);
    if (!member) return;
    if (d.GetFirstId() != RoomUser(member->node)) return Refuse(link, 226);
    // Passes on the message's bytes as they came instead of encoding it again.
    Relay(*member, d.GetDstId(), d.GetDataFlag(), 0, false, m_server->CurrentBytes());
  });
  server.On(1015, [this](Link& link, CUcPduBase& pdu) {
    auto& d = static_cast<CUcSvrSessAppData&>(pdu);
    // Filled in by InSession, so it has a meaning only once that returns a member.
    uint16 type = 0;
    Member* member = InSession(link, d.GetFirstId(), type, 1015);
    if (member) KeepVideoConfiguration(*member, type, d);
    // Records for a channel are kept; one addressed to a single member is relayed but not kept.
    if (member && type == kDocumentSession && d.GetDstId() < kFirstUserId)
      KeepDocumentRecord(m_server->CurrentBytes(), d.GetDataFlag());
    // A message that AnsweredActiveVideo takes care of is not relayed. For the rest, the callback
    // builds the bytes again with the channel through which a listener hears them.
    if (member && !AnsweredActiveVideo(*member, type, d))
      Relay(*member, d.GetDstId(), d.GetDataFlag(), type, true, StampedAudio(*member, type, d),
            [&](uint32 channel) { return StampedAudio(*member, type, d, channel); });
  });
}

// Room and session tokens.
void MeetingHost::InstallTokens(CTestConferenceServer& server) {
  // A token request names its requester, who must be the member itself.
  server.On(254, [this](Link& link, CUcPduBase& pdu) {
    Member* member = Registered(link, 254);
    if (!member) return;
    if (static_cast<CUcSvrRoomToken_Rqst&>(pdu).GetFirstId() != RoomUser(member->node))
      return Refuse(link, 254);
    // The registered members by node. SetToken leaves the asker out itself, so it may be in the
    // set.
    std::set<uint32> audience;
    for (const auto& [node, m] : m_members)
      if (m.registered) audience.insert(node);
    SetToken<CUcSvrRoomToken_Rqst, CUcSvrRoomToken_Rspn>(link, static_cast<CUcSvrRoomToken_Rqst&>(pdu), m_tokens,
                                                         audience, m_channelAll);
  });
  server.On(1040, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrSessToken_Rqst&>(pdu);
    uint16 type = 0;
    Member* member = InSession(link, rq.GetFirstId(), type, 1040);
    if (!member) return;
    // Besides a sender in the session, the request must name that same session's server; an ID of
    // another session is refused.
    if (rq.GetDstId() != SessionSvrId(type)) return Refuse(link, 1040);
    std::set<uint32> audience;
    for (const auto& [node, m] : m_members)
      if (m.sessions.count(type)) audience.insert(node);
    // The first token request in a session creates that session's table.
    SetToken<CUcSvrSessToken_Rqst, CUcSvrSessToken_Rspn>(link, rq, m_sessionTokens[type], audience,
                                                         SessionChannel(type));
  });
}

const std::set<std::string>& MeetingHost::HostRoomKeys() {
  // "room.transfer.host" and "KEY_TOP_" are not among them: no client acts on them, and the
  // former host writes the first after its grant, when it is host no more.
  static const std::set<std::string> keys = [] {
    // Each name gets the prefix that the keys have in messages, so "room.lock" is matched as
    // "roomuserdata_value_room.lock". The set is built once, on first use.
    std::set<std::string> out;
    for (const char* key : {"room.recording", "room.lock", "mute.all", "handdown.userid", "room.video.active",
                            "room.enable.public.chat", "room.enable.private.chat"})
      out.insert(std::string("roomuserdata_value_") + key);
    return out;
  }();
  return keys;
}

// Room and session user data.
void MeetingHost::InstallUserData(CTestConferenceServer& server) {
  server.On(257, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrRoomUserData_Rqst&>(pdu);
    const Member* member = Registered(link, 257);
    if (!member) return;
    const bool hostKey = HostRoomKeys().count(rq.GetKey()) != 0;
    // The presenter role does not suffice for these keys. m_roomKeysFromAnyone lifts the rule, and
    // keys outside the set are open to any registered member.
    if (hostKey && !m_roomKeysFromAnyone && (member->roster.m_dwRole & ROLE_HOST) == 0)
      return m_server->LogEvent(link, "refused 257 " + rq.GetKey());
    // Kept for Welcome, which hands it to members that come later; a second write to the same key
    // replaces the value. The broadcast below includes the writer, which gets its confirmation
    // that way.
    m_userData[rq.GetKey()] = rq.GetValue();
    CUcSvrRoomUserData_Rspn answer(rq.GetDstId(), m_channelAll, rq.GetKey(), rq.GetValue());
    Broadcast(Encode(answer));
  });
  server.On(1043, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrSessUserData_Rqst&>(pdu);
    Member* member = ByLink(link.Index());
    // The session is read from the destination: server IDs follow each other by type, so the base
    // ID plus 20 is session 20. A type that the member is not in is refused.
    const uint16 type = static_cast<uint16>(rq.GetDstId() - SessionSvrId(0));
    if (!member || !member->sessions.count(type)) return Refuse(link, 1043);
    // Unlike the room's data, the value is not stored here, so it reaches those in the session
    // now, the writer included.
    CUcSvrSessUserData_Rspn answer(rq.GetDstId(), SessionChannel(type), rq.GetKey(), rq.GetValue());
    const std::string bytes = Encode(answer);
    for (const auto& [node, m] : m_members)
      if (m.sessions.count(type)) SendTo(m, bytes);
  });
}

// The room's state that a host or presenter sets: publishing, recording, the lock.
void MeetingHost::InstallRoomState(CTestConferenceServer& server) {
  // Nothing is kept: the action is confirmed to the whole room with result 0 and the asker's ID.
  server.On(250, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrRoomPublish_Rqst&>(pdu);
    Member* member = ByLink(link.Index());
    if (!member || !MayControl(*member)) return Refuse(link, 250);
    CUcSvrRoomPublish_Rspn answer(m_svrNodeId, m_channelAll, rq.GetFirstId(), rq.GetActionType(), 0);
    Broadcast(Encode(answer));
  });
  server.On(252, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrRoomRecord_Rqst&>(pdu);
    Member* member = ByLink(link.Index());
    if (!member || !MayControl(*member)) return Refuse(link, 252);
    CUcSvrRoomRecord_Rspn answer(m_svrNodeId, m_channelAll, rq.GetFirstId(), rq.GetActionType());
    Broadcast(Encode(answer));
    // Other actions end with the confirmation. A stop is followed by a status message that tells
    // the room where the recording is.
    if (rq.GetActionType() != STOP) return;
    // The counter is raised before use, so the first recording is /records/1. MoveTo copies it,
    // and the numbering goes on at the next host.
    CUcSvrRoomRecord_Status done(m_svrNodeId, m_channelAll, STOP,
                                 "http://" + m_server->Address() + "/records/" + std::to_string(++m_records));
    Broadcast(Encode(done));
  });
  server.On(222, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrRoomLockRqst&>(pdu);
    Member* member = ByLink(link.Index());
    if (!member || !MayControl(*member)) return Refuse(link, 222);
    // Looked at when somebody registers; members already in the room are not affected.
    m_locked = rq.GetLock() != 0;
    CUcSvrRoomLockRspn answer(rq.GetFirstId(), m_channelAll, rq.GetLock());
    Broadcast(Encode(answer));
  });
}

// The host and the presenter role each have one holder: granting one (or claiming the host role)
// takes its bit from whoever held it (an attendee when nothing is left) and adds it to the
// target's other bits. Every change is announced (215) as coming from the asker.
void MeetingHost::GiveRole(Member& target, uint32 role, uint32 asker) {
  const auto announce = [&](Member& m) {
    CUcSvrSetUserRoleRoomRspn answer(asker, m_channelAll, asker, RoomUser(m.node),
                                     static_cast<UserRole>(m.roster.m_dwRole));
    Broadcast(Encode(answer));
  };
  // The part of the role that only one member may have. A role with neither bit, such as attendee,
  // replaces the target's role as a whole and so also takes host or presenter away from it.
  const uint32 moving = role & (ROLE_HOST | ROLE_PRESENTER);
  if (moving == 0) {
    target.roster.m_dwRole = role;
    announce(target);
    return;
  }
  // If A is host and presenter and B is made presenter, A loses that bit, stays host and is
  // announced, then B is. The old holder is announced first, so clients do not see two holders at
  // a time.
  for (auto& [node, other] : m_members) {
    if (&other == &target || !other.registered || (other.roster.m_dwRole & moving) == 0) continue;
    other.roster.m_dwRole &= ~moving;
    if ((other.roster.m_dwRole & (ROLE_HOST | ROLE_PRESENTER)) == 0) other.roster.m_dwRole = kAttendeeRole;
    announce(other);
  }
  // Carries over only the host and presenter bits: an attendee's role is replaced by the new one,
  // not combined with it.
  const uint32 kept = target.roster.m_dwRole & (ROLE_HOST | ROLE_PRESENTER);
  target.roster.m_dwRole = kept | moving;
  announce(target);
}

// Lets the test change a role without a client's request; the server's own node ID stands as the
// asker. False if the user is unknown or not in the room.
bool MeetingHost::SetRole(int64 global, uint32 role) {
  const auto node = m_nodes.find(global);
  const auto member = node == m_nodes.end() ? m_members.end() : m_members.find(node->second);
  if (member == m_members.end() || !member->second.registered) return false;
  GiveRole(member->second, role, m_svrNodeId);
  return true;
}

// A host's or presenter's control of users: ejection, silencing, roles, rights, status, order.
void MeetingHost::InstallUserControl(CTestConferenceServer& server) {
  // Ejection: the order goes to the ejected member alone, who then leaves the roster.
  auto eject = [this](Link& link, uint16 type, uint32 ejected) {
    // Shared by the two ejection messages, which differ in their class and number; type is used
    // just for the log.
    Member* member = ByLink(link.Index());
    Member* target = ByNode(ejected);
    if (!member || !MayControl(*member) || !target || !target->registered) return Refuse(link, type);
    // The ejected member gets the asker's message as it came. Its links stay up: Remove ends its
    // place in the room, not in the conference.
    SendTo(*target, m_server->CurrentBytes());
    Remove(*target);
  };
  // Copies the lambda, because eject is a local that is gone when this method returns.
  server.On(224, [eject](Link& link, CUcPduBase& pdu) {
    eject(link, 224, static_cast<CUcRoomEjectUserRqst&>(pdu).GetEjectedId());
  });
  server.On(238, [eject](Link& link, CUcPduBase& pdu) {
    eject(link, 238, static_cast<CUcSvrRoomEjectUser_rqst&>(pdu).GetEjectedId());
  });
  server.On(239, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrRoomShutUp_rqst&>(pdu);
    Member* member = ByLink(link.Index());
    if (!member || !MayControl(*member)) return Refuse(link, 239);
    // Announced but not recorded: the server neither keeps the silenced state nor checks that the
    // user exists.
    CUcSvrRoomShutUp_Notify notice(rq.GetFirstId(), m_channelAll, rq.GetUserId(), rq.GetValue());
    Broadcast(Encode(notice));
  });
  server.On(214, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrSetUserRoleRoomRqst&>(pdu);
    // MayControl would be too wide here, as it also lets a presenter through; changing roles takes
    // the host bit, apart from the claim below.
    Member* member = ByLink(link.Index());
    Member* target = ByNode(rq.GetUserId());
    // The host password is checked by the client: a member may make itself host.
    const bool claim = member && target == member && rq.GetRole() == ROLE_HOST;
    if (!member || !member->registered || ((member->roster.m_dwRole & ROLE_HOST) == 0 && !claim) || !target ||
        !target->registered)
      return Refuse(link, 214);
    GiveRole(*target, rq.GetRole(), rq.GetFirstId());
  });
  server.On(216, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrSetUserPriRoomRqst&>(pdu);
    Member* member = ByLink(link.Index());
    if (!member || !MayControl(*member)) return Refuse(link, 216);
    // The rights are passed on to the room and not stored, so a member that comes later does not
    // learn them from here.
    CUcSvrSetUserPriRoomRspn answer(rq.GetFirstId(), m_channelAll, rq.GetUserId(), rq.GetValue());
    Broadcast(Encode(answer));
  });
  server.On(218, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcUserStatusRoomRqst&>(pdu);
    Member* member = ByLink(link.Index());
    // Its own status any member may set; another's only a host or presenter.
    if (!member || !member->registered || (ByNode(rq.GetUserId()) != member && !MayControl(*member)))
      return Refuse(link, 218);
    Member* target = ByNode(rq.GetUserId());
    // A test switch that swallows just the raising of a hand. With old status 0 and new 0x8000
    // nothing is stored or sent; from 0x8000 to 0x8001, or back to 0, the change goes through.
    if (m_dropHandUps && target && (rq.GetStatus() & kHandUpStatus) && !(target->status & kHandUpStatus))
      return m_server->LogEvent(link, "dropped hand-up");
    // A host or presenter may name a user that is not found; then nothing is stored, but the room
    // is still told.
    if (target) {
      target->status = rq.GetStatus();
      // A member who arrives later finds the status in the roster it is handed.
      target->roster.m_dwStatus = rq.GetStatus();
    }
    CUcUserStatusRoomRspn answer(rq.GetFirstId(), m_channelAll, rq.GetUserId(), rq.GetValue());
    Broadcast(Encode(answer));
  });
  server.On(234, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrSetUserSortRoomRqst&>(pdu);
    Member* member = ByLink(link.Index());
    // A pin ends with the pinned member setting its own order; another's only a host or presenter.
    Member* target = ByNode(rq.GetUserId());
    // An unknown user can only be named by a host or presenter: target is null then and cannot
    // equal member, which leaves MayControl to decide.
    if (!member || (!(target == member && member->registered) && !MayControl(*member))) return Refuse(link, 234);
    // Kept in the roster, so members who join later see the order too.
    if (target) target->roster.m_llPinOrder = static_cast<uint64>(rq.GetSortOrder());
    CUcSvrSetUserSortRoomRspn answer(rq.GetFirstId(), m_channelAll, rq.GetFirstId(), rq.GetUserId(), rq.GetValue());
    Broadcast(Encode(answer));
  });
}

}  // namespace corvane_test
