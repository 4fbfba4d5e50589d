// MeetingHost: turns the scripted conference peer into a meeting server for several clients at
// once. Each client joins (110) and is given a node of its own, kept for its global user ID so
// that a client that comes back finds its state; binds its data link (119); registers in the
// one room (210) and is announced to every member with a roster notice (231 add), as are its
// changes (231 from the client, role changes) and its going (leave, a closed command link,
// ejection).
// A host's leave that closes the conference ends it for every other member (118).
//
// Channels: a member is in the conference channel once joined, in the room's common channel once
// registered and in a session's channel once registered in the session; its channel joins
// (20210) are confirmed (20211) for those channels and the other channels of the sessions it is
// in, and refused for others, and a channel it
// leaves (20212, answered 20213) no longer brings it data. What members send is relayed by
// destination: to a channel (below 1023), every member in it but the sender, and the sender too
// when the data is marked (0x8000); to a user, that user alone. Room data (226) goes to the
// room's members, session data (1015) to the members registered in that session. Audio, video
// and other media data go out on the receiver's data link, everything else on its command link.
//
// Each session has a resource table (meeting_host_sessions.cpp): its default channel, the
// channels of its type (session_channels.h) and what its members add. A registration (1011) is
// answered (1012) with the whole table; a resource update (1016) is kept, a channel it adds is
// numbered, and the updates as kept go to every member of the session (1017), the sender too.
// The document session's multicast records are kept and sent, in order, to a member that
// registers in that session later, as the session's state (open documents, pages, annotations).
// Audio and video (meeting_host_media.cpp): audio on the speak channel also reaches the listen
// channel's members and carries its speaker's source key; a numbered camera channel is
// announced to its owner as subscribed (1030).
//
// Tokens are held by one owner at a time (grab, release; a grab of a token held by another is
// refused), user data is kept, and both are handed to a member with its first roster after it
// registers, as are the sessions and the room's request queues. The room keys the application
// obeys as a host's word (HostRoomKeys) are taken only from a member the roster says is host
// (unless m_roomKeysFromAnyone); any other key from any member. Publish and record requests are
// answered to every member. Lock, ejection, mute and role changes are obeyed only from a member
// the roster says is host or presenter (role changes: host only, but any member may make itself
// host, which demotes the host before it); while locked, only a host may register.
//
// File blocks are kept per session and file: the member that stores a file's first piece (1022)
// owns it; its blocks are confirmed to it (1027, again on a query 1032) and only it may store more
// of the file or cancel it (1023). Any member of the session may ask for a block (1024, or 1035,
// answered with a URL when the test named one): a stored block is sent at once in pieces (1028),
// a block still missing when it is stored; a member's cancel (1025) or its going drops what it
// waits for. File handles (1020 -> 1021) are unique in the meeting; a session user ID query
// (1018) is answered (1019). The request queues of the room (room-module messages in 3010) are
// kept by a RequestQueueStore: answers go to the asking member, notices and publications to the
// room's channel.
//
// A join answer may offer the client its data link on reliable UDP (m_udpForAll, m_udpUsers);
// the server listens for it on its own port, and a move hands the offer on.
//
// A move hands the meeting to a second host (on another server): what the room holds goes over,
// and every member is ordered (143) to reconnect there; a client that joins here later is
// ordered there again.
//
// Threads: the engine main thread, as the server. Ownership: installed into a server that the
// caller owns; the host must outlive the server's use of it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/pdu/pdu_records.h"
#include "tools/test_conference_server/file_block_store.h"
#include "tools/test_conference_server/request_queue_store.h"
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
    uint32 status = 0;          // the last status (218) the room took up for it
    std::set<uint16> sessions;  // session types it registered in
    std::set<uint32> channels;  // channels whose data reaches it
  };
  struct Token {
    uint32 owner = 0xFFFFFFFF;  // a room user, or 0xFFFFFFFF: held by the room
    std::string desc;
  };
  // A stored file of a session: its owner and its blocks.
  struct File {
    uint32 owner = 0;  // the node of the member that stores it
    std::map<uint32, FileBlockStore::Block> blocks;
  };
  using FileKey = std::pair<uint16, uint32>;  // session type, file handle
  // A block request that waits for the block.
  struct Wait {
    uint32 node = 0;
    uint32 user = 0;  // the session user the block goes to
    uint32 block = 0;
    uint32 priority = 0;
    bool url = false;  // asked with 1035
  };

  // Refusal codes the host answers with.
  static constexpr int kWrongMeeting = 10010;  // unknown meeting ID or wrong password
  // The room is locked: the room registration's refusal that the client's room reports as a
  // locked meeting, not one it tries again and again.
  static constexpr int kLocked = 15;
  static constexpr int kTokenHeld = 10017;     // the token is another member's
  static constexpr int kNoChannel = 10011;     // a channel join the member may not make
  static constexpr uint32 kConfChannel = 1;    // "GEN_CONF_DEF_CHANN"
  static constexpr uint32 kAttendeeRole = 8;
  // The reason a conference closed by its host carries (118): none of the link-loss, ejection or
  // time-out reasons, so a client reads it as the host's end of the meeting.
  static constexpr int kClosedByHost = 0;

  // Installs the handlers into server (replacing any of the same types), watches its links and
  // ends the link of a client whose bytes do not decode.
  void Install(CTestConferenceServer& server);

  // The meeting a join must name (empty: any) and its password (empty: none).
  std::string m_meetingId;
  std::string m_password;
  // Session types announced (232) to each member that registers.
  std::vector<uint16> m_sessionTypes;
  // Whose join answers name this server's address ("host:port", as the clients were given it)
  // for a data link on TP over reliable UDP: everyone, or the users listed by global ID. Others
  // are offered nothing and stay on TCP.
  bool m_udpForAll = false;
  std::set<int64> m_udpUsers;
  // The address the offer names instead of this server's (a relay in front of it); empty: its own.
  std::string m_udpAddress;
  // A status change (218) that raises a member's hand (0x8000, not raised in the last status the
  // room took up) is dropped whole: nobody hears of it, as when the room loses the request.
  bool m_dropHandUps = false;
  // Room keys only a host may set are taken from any member, as by a server that checks no
  // writer: what the clients do about a forged key of theirs.
  bool m_roomKeysFromAnyone = false;
  // The room user data keys (as the wire names them: the engine's prefix of integer keys, then
  // the application's key) that the application obeys as a host's word.
  static const std::set<std::string>& HostRoomKeys();

  uint32 m_svrNodeId = 0x10000000;
  uint32 m_roomId = 0x400200;
  uint32 m_channelAll = 0x3F0;
  uint32 m_rootTime = 123456;
  uint32 m_token = 777;
  uint32 m_pieceLen = 0x4000;  // length of the 1028 pieces sent

  // Room users, session users and channels as the clients read them.
  static uint32 RoomUser(uint32 node) { return (node & 0xFFFFFF00u) + 0x15u; }
  static uint32 SessionUser(uint32 node, uint16 type) { return (node & 0xFFFFFF00u) + 0x15u + type; }
  static uint32 SessionChannel(uint16 type) { return 0x300u + type; }
  static uint32 SessionSvrId(uint16 type) { return 0x20000000u + type; }
  static uint32 SessionRootId(uint16 type) { return 0x30000000u + type; }

  // A session's resource as the server keeps it: a channel (type 0; number is its channel) or a
  // key (another type; a number, or text when number is CUCValue::kTextValue).
  struct SessionResource {
    uint16 type = 0;
    uint32 owner = 0xFFFFFFFF;
    std::string desc;
    uint32 number = 0;
    std::string text;
  };
  // Channels a session adds are numbered from here, below the sessions' default channels.
  static constexpr uint32 kFirstAddedChannel = 0x100;
  // A session's table (made with its default channels the first time it is asked for).
  const std::vector<SessionResource>& SessionResources(uint16 type) { return SessionTable(type); }

  // The member of a global user ID, of a link or of any ID of its node; null when none.
  const Member* Find(int64 global) const;
  Member* ByLink(int link);
  Member* ByNode(uint32 id);
  // Registered members' global IDs, sorted.
  std::vector<int64> Roster() const;
  const std::map<uint32, Member>& Members() const { return m_members; }
  bool Locked() const { return m_locked; }
  const std::map<std::string, Token>& Tokens() const { return m_tokens; }
  const std::map<std::string, Token>& SessionTokens(uint16 type) { return m_sessionTokens[type]; }
  const std::map<std::string, std::string>& UserData() const { return m_userData; }
  const std::map<FileKey, File>& Files() const { return m_files; }
  const std::map<FileKey, std::vector<Wait>>& Waiting() const { return m_waiting; }
  RequestQueueStore& Queues() { return m_queues; }
  // The document session's multicast records so far, in order, from its members and its root
  // service: documents, pages, annotations and the active page are state the session holds, so a
  // member that registers in the session later (or again after a reconnect) is sent them all.
  static constexpr uint16 kDocumentSession = 3;
  void KeepDocumentRecord(const std::string& bytes, uint16 flag) { m_documentRecords.push_back({flag, bytes}); }
  size_t DocumentRecordCount() const { return m_documentRecords.size(); }
  // Requests 1035 for this block of any session are answered with the URL.
  void SetUrl(uint32 file, uint32 block, const std::string& url) { m_urls[{file, block}] = url; }

  // Scripted behaviours: a reconnect order (143) to a member, and the loss of its links.
  int SendReconnect(int64 global, int type, const std::string& name);
  bool DropMember(int64 global);
  // The server's own role change for a registered member (false when it is not in the room), as
  // a host's grant would make it, announced to everyone.
  bool SetRole(int64 global, uint32 role);
  // Hands the meeting to next, which serves at address (host:port), and orders every member
  // there (143 of the given type, named "tcp://" + address); the number of members ordered.
  int MoveTo(MeetingHost& next, const std::string& address, int type = 1);
  // Where the meeting went; empty while it is here.
  const std::string& MovedTo() const { return m_movedTo; }

  // Channels the server itself makes in a session (the media-file relay's, in
  // meeting_host_server_channels.cpp): kept in the session's table with no owner and announced
  // (1017) to the session's members as a member's update is. Add answers the channel's number
  // (the one it has when it exists already), 0 when no number is left.
  uint32 AddServerChannel(uint16 type, const std::string& name);
  void RemoveServerChannel(uint16 type, const std::string& name);
  // The server's own data (sender 0) to the members in a session's channel, or to one of them.
  void SendFromServer(uint16 type, uint32 channel, uint16 flag, const std::string& packet);
  void SendFromServerTo(const Member& member, uint16 type, uint32 channel, uint16 flag, const std::string& packet);
  // Called once a member has joined a channel (after a camera's kept record went to it).
  std::function<void(const Member&, uint32 channel)> m_onChannelJoin;

  // Telephone lines (meeting_host_phone.cpp): a line is a registered member without links, with
  // the global user ID and name the dialled number gave it and user type 12; the room hears of
  // it as of anybody. AddLine answers false when the ID is a member already.
  bool AddLine(int64 global, const std::string& name);
  bool RemoveLine(int64 global);
  // To a member's command link.
  int Send(const Member& member, const std::string& bytes) { return SendTo(member, bytes); }
  // Called once a member has been handed the room's state (the telephone service's status).
  std::function<void(const Member&)> m_onWelcome;

  // A message's bytes as a link sends them.
  template <class P>
  static std::string Encode(P& pdu) {
    CDataPackage pkg(static_cast<unsigned>(pdu.GetLength()));
    if (pdu.Encode(pkg) != 0) return std::string();
    return pkg.FlattenPackage();
  }
 private:
  using Link = CTestConferenceServer::Link;
  // The server's own data (sender 0) on a channel, encoded.
  static std::string ServerData(uint32 channel, uint16 flag, const std::string& packet);
  // To the member's command link, or for media data (dataFlag's kind) its data link when bound.
  int SendTo(const Member& member, const std::string& bytes, uint16 dataFlag = 0);
  // To every registered member but the one of skipNode (0: none).
  void Broadcast(const std::string& bytes, uint32 skipNode = 0);
  void SendRoster(const std::vector<CUCRosterUpdate>& batch, uint32 skipNode = 0);
  void SendRosterTo(const Member& member, const std::vector<CUCRosterUpdate>& batch);
  // Takes a member out of the room (a roster removal to the others); its node stays its own.
  void Remove(Member& member);
  // forChannel, when given, makes the bytes for a member who hears dest through another channel
  // (a listener of the speak channel): its conference knows only the channels it joined.
  void Relay(Member& sender, uint32 dest, uint16 flag, uint16 sessionType, bool session, const std::string& bytes,
             const std::function<std::string(uint32 channel)>& forChannel = nullptr);
  bool MayControl(const Member& member) const;
  void GiveRole(Member& target, uint32 role, uint32 asker);
  void Refuse(Link& link, uint16 type);
  // The member that sent on link, when it is in the room (else the refusal of type is logged).
  Member* Registered(Link& link, uint16 type);
  // The member that sent on link with a session user ID of its own (first), when it is in that
  // session; the session's type in type. Else the refusal of what is logged.
  Member* InSession(Link& link, uint32 first, uint16& type, uint16 what);
  void Join(Link& link, CUcPduBase& pdu);
  void Register(Link& link, CUcPduBase& pdu);
  void Welcome(Member& member);
  void Closed(Link& link);
  // Leaving, and a host's close of the conference (meeting_host_close.cpp).
  void Leave(Link& link, CUcPduBase& pdu);
  void CloseConference(Link& link, const Member& closer);
  void JoinChannel(Link& link, CUcPduBase& pdu);
  void LeaveChannel(Link& link, CUcPduBase& pdu);
  bool MayJoin(const Member& member, uint32 channel) const;
  // Session resource tables (meeting_host_sessions.cpp).
  std::vector<SessionResource>& SessionTable(uint16 type);
  bool HasSessionChannel(uint16 type, uint32 channel) const;
  void RegisterSession(Link& link, CUcPduBase& pdu);
  // Tells every member of the session the updates as kept (1017).
  void AnnounceSessionUpdates(uint16 type, std::vector<CUCUpdateResource>& told);
  void UpdateSessionResources(Link& link, CUcPduBase& pdu);
  // Audio and video sessions (meeting_host_media.cpp). The channels whose members hear what is
  // sent to dest in a session: dest, and for the audio session's speak channel its listen
  // channel too.
  std::vector<uint32> HearingChannels(uint16 type, uint32 dest) const;
  // The bytes to relay for session data d: the message as it came, or, for an audio packet
  // (session 1, flag kind 2), the message with its speaker's source key in the top four bits of
  // the packet's octet 12.
  std::string StampedAudio(const Member& sender, uint16 type, CUcPduBase& d);
  // The same addressed to another channel of the session.
  std::string StampedAudio(const Member& sender, uint16 type, CUcPduBase& d, uint32 channel);
  void AssignAudioKey(uint32 node);
  void ReleaseAudioKey(uint32 node);
  // The video channel an update numbered (0: none) gets its subscription notice (1030).
  void AnnounceVideoChannel(Link& link, uint32 requester, uint32 channel);
  // A video session's active-video request (meeting_host_video.cpp): true when it was answered
  // (or dropped) here, false for data to relay as it came.
  bool AnsweredActiveVideo(Member& sender, uint16 type, CUcPduBase& d);
  // A camera channel's stream configuration record (video data kind 8) is kept as it was relayed;
  // a member who joins the channel later is handed it, and the channel's owner is asked for a key
  // frame (AV-module message 12): the owner sends the record only when its encoder starts, and a
  // decoder without it shows nothing.
  void KeepVideoConfiguration(const Member& sender, uint16 type, CUcPduBase& d);
  void WelcomeToVideoChannel(const Member& member, uint32 channel);
  struct VideoConfiguration {
    uint32 owner = 0;  // node
    uint16 flag = 0;
    std::string bytes;  // the relayed message
  };
  std::map<uint32, VideoConfiguration> m_videoConfigurations;  // by channel
  struct KeptRecord {
    uint16 flag = 0;
    std::string bytes;  // the message as relayed
  };
  std::vector<KeptRecord> m_documentRecords;
  // Applies one update to the table of type; the update as kept (a new channel numbered) in out.
  // False when no channel number is left.
  bool ApplySessionUpdate(uint16 type, const CUCUpdateResource& update, CUCUpdateResource& out);
  void RoomModule(Link& link, CUcPduBase& pdu);
  // The handlers of Install, one function per message family.
  void InstallConference(CTestConferenceServer& server);
  void InstallRoster(CTestConferenceServer& server);
  void InstallRelay(CTestConferenceServer& server);
  void InstallSessions(CTestConferenceServer& server);
  void InstallTokens(CTestConferenceServer& server);
  void ReleaseSessionTokens(const Member& member);
  void InstallUserData(CTestConferenceServer& server);
  void InstallRoomState(CTestConferenceServer& server);
  void InstallUserControl(CTestConferenceServer& server);
  int QueueSend(uint32 dst, const std::string& bytes);
  template <class Rqst, class Rspn>
  void SetToken(Link& link, Rqst& rq, std::map<std::string, Token>& tokens, const std::set<uint32>& audience,
                uint32 channel);

  // File blocks (meeting_host_files.cpp).
  void InstallFiles(CTestConferenceServer& server);
  void StorePiece(Link& link, CUcPduBase& pdu);
  void RequestBlock(Link& link, uint32 first, uint32 file, uint32 block, uint32 priority, bool url, uint16 what);
  void AnswerBlock(const Member& member, uint16 type, uint32 user, uint32 file, uint32 block, uint32 priority,
                   bool url);
  void Confirm(const Member& member, uint16 type, uint32 user, uint32 file, uint32 block);
  // Drops what the member waits for (of one file, or of all when key is null).
  void DropWaits(uint32 node, const FileKey* key);

  CTestConferenceServer* m_server = nullptr;
  std::map<uint32, Member> m_members;  // by node
  std::map<int64, uint32> m_nodes;     // global user ID -> node
  uint32 m_nextNode = 0x400100;
  bool m_locked = false;
  std::map<std::string, Token> m_tokens;
  std::map<uint16, std::map<std::string, Token>> m_sessionTokens;
  std::map<std::string, std::string> m_userData;
  int m_records = 0;
  std::map<FileKey, File> m_files;
  std::map<FileKey, std::vector<Wait>> m_waiting;
  std::map<std::pair<uint32, uint32>, std::string> m_urls;
  uint32 m_nextFileHandle = 0x1000;
  RequestQueueStore m_queues;
  std::string m_movedTo;
  int m_moveType = 1;
  std::map<uint16, std::vector<SessionResource>> m_sessionResources;
  std::map<uint32, uint8> m_audioKeys;  // node -> its audio source key (1 to 15)
  uint32 m_nextChannel = kFirstAddedChannel;
};

}  // namespace corvane_test
