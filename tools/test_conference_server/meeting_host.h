// MeetingHost: turns the scripted conference peer into a meeting server for several clients at
// once. Each client joins (110) and is given a node of its own, kept for its global user ID so
// that a client that comes back finds its state; binds its data link (119); registers in the
// one room (210) and is announced to every member with a roster notice (231 add), as are its
// changes (231 from the client, role changes) and its going (leave, a closed command link,
// ejection). What members send is relayed by destination: to a channel (below 1023), every
// member of it but the sender, and the sender too when the data is marked (0x8000); to a user,
// that user alone. Room data (226) goes to the room's members, session data (1015) to the
// members registered in that session. Tokens are held by one owner at a time (grab, release;
// a grab of a token held by another is refused), user data is kept, and both are handed to a
// member with its first roster after it registers, as are the sessions. Publish and record requests are answered to every member. Lock,
// ejection, mute and role changes are obeyed only from a member the roster says is host or
// presenter (role changes: host only); while locked, only a host may register.
//
// Threads: the engine main thread, as the server. Ownership: installed into a server that the
// caller owns; the host must outlive the server's use of it.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/pdu/pdu_records.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {

class MeetingHost {
 public:
  struct Member {
    int64 global = 0;
    uint32 node = 0;          // the conference node; the room user is node + 0x15
    int command = -1;         // link indexes; -1: none
    int data = -1;
    bool joined = false;      // joined the conference on its command link
    bool registered = false;  // in the room's roster
    bool welcomed = false;    // was handed the room's state after its first roster
    CUCRosterInfo roster;
    std::set<uint16> sessions;  // session types it registered in
  };
  struct Token {
    uint32 owner = 0xFFFFFFFF;  // a room user, or 0xFFFFFFFF: held by the room
    std::string desc;
  };

  // Refusal codes the host answers with.
  static constexpr int kWrongMeeting = 10010;  // unknown meeting ID or wrong password
  static constexpr int kLocked = 10016;        // the room is locked
  static constexpr int kTokenHeld = 10017;     // the token is another member's

  // Installs the handlers into server (replacing any of the same types), watches its links and
  // ends the link of a client whose bytes do not decode.
  void Install(CTestConferenceServer& server);

  // The meeting a join must name (empty: any) and its password (empty: none).
  std::string m_meetingId;
  std::string m_password;
  // Session types announced (232) to each member that registers.
  std::vector<uint16> m_sessionTypes;

  uint32 m_svrNodeId = 0x10000000;
  uint32 m_roomId = 0x400200;
  uint32 m_channelAll = 0x3F0;
  uint32 m_rootTime = 123456;
  uint32 m_token = 777;

  // Room users, session users and channels as the clients read them.
  static uint32 RoomUser(uint32 node) { return (node & 0xFFFFFF00u) + 0x15u; }
  static uint32 SessionUser(uint32 node, uint16 type) { return (node & 0xFFFFFF00u) + 0x15u + type; }
  static uint32 SessionChannel(uint16 type) { return 0x300u + type; }
  static uint32 SessionSvrId(uint16 type) { return 0x20000000u + type; }
  static uint32 SessionRootId(uint16 type) { return 0x30000000u + type; }

  // The member of a global user ID, of a link or of any ID of its node; null when none.
  const Member* Find(int64 global) const;
  Member* ByLink(int link);
  Member* ByNode(uint32 id);
  // Registered members' global IDs, sorted.
  std::vector<int64> Roster() const;
  const std::map<uint32, Member>& Members() const { return m_members; }
  bool Locked() const { return m_locked; }
  const std::map<std::string, Token>& Tokens() const { return m_tokens; }
  const std::map<std::string, std::string>& UserData() const { return m_userData; }

  // Scripted behaviours: a reconnect order (143) to a member, and the loss of its links.
  int SendReconnect(int64 global, int type, const std::string& name);
  bool DropMember(int64 global);

 private:
  using Link = CTestConferenceServer::Link;
  template <class P>
  static std::string Encode(P& pdu);
  int SendTo(const Member& member, const std::string& bytes);
  // To every registered member but the one of skipNode (0: none).
  void Broadcast(const std::string& bytes, uint32 skipNode = 0);
  void SendRoster(const std::vector<CUCRosterUpdate>& batch, uint32 skipNode = 0);
  void SendRosterTo(const Member& member, const std::vector<CUCRosterUpdate>& batch);
  // Takes a member out of the room (a roster removal to the others); its node stays its own.
  void Remove(Member& member);
  void Relay(Member& sender, uint32 dest, uint16 flag, uint16 sessionType, bool session);
  bool MayControl(const Member& member) const;
  void Refuse(Link& link, uint16 type);
  void Join(Link& link, CUcPduBase& pdu);
  void Register(Link& link, CUcPduBase& pdu);
  void Welcome(Member& member);
  void Closed(Link& link);
  template <class Rqst, class Rspn>
  void SetToken(Link& link, Rqst& rq, std::map<std::string, Token>& tokens, const std::set<uint32>& audience,
                uint32 channel);

  CTestConferenceServer* m_server = nullptr;
  std::map<uint32, Member> m_members;  // by node
  std::map<int64, uint32> m_nodes;     // global user ID -> node
  uint32 m_nextNode = 0x400100;
  bool m_locked = false;
  std::map<std::string, Token> m_tokens;
  std::map<uint16, std::map<std::string, Token>> m_sessionTokens;
  std::map<std::string, std::string> m_userData;
  int m_records = 0;
};

}  // namespace corvane_test
