// The meeting server's own logic, on local links without sockets: roster notices to every
// member, relay by destination and mark, channels and the link media goes on, tokens with one
// holder, control by role, the lock, what a member finds when it registers, file blocks and
// request queues shared by the members, the move to a second server, bad input ending one link,
// and the message log.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/pdu/conference_pdu.h"
#include "engine/pdu/mcu_pdu.h"
#include "engine/pdu/room_module_pdu.h"
#include "engine/pdu/room_pdu.h"
#include "engine/pdu/room_token_pdu.h"
#include "engine/pdu/session_cache_pdu.h"
#include "engine/pdu/session_pdu.h"
#include "engine/thread/thread_manager.h"
#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/meeting_script.h"
#include "tools/test_conference_server/tests/encoded_pdu.h"

namespace corvane_test {
namespace {

using Link = CTestConferenceServer::Link;


// The decoded messages a link was sent since the last look, as the client would read them.
struct Seen {
  uint16 type;
  std::string text;  // a few fields of the message, by type
};

class MeetingHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    host.m_sessionTypes = {7};
    host.Install(server);
    server.m_log = true;
  }
  // A client that joins and registers with a role; returns its command link.
  Link& Member(int64 global, uint32 role) {
    Link& link = server.AddLocalLink();
    CUcSvrJoinConfRqst join("m1", "", "", 0, 0, 0, global, IPOwner{}, ServiceType{}, "", "", 0, 0, 0, 0, 0, 0,
                            nullptr, 0, nullptr, 0, nullptr);
    server.Feed(link, Bytes(join));
    const uint32 node = host.Find(global)->node;
    CUCRosterInfo me;
    me.m_llUserId = static_cast<uint64>(global);
    me.m_dwRole = role;
    CUcSvrRegisterRoomRqst reg(node, host.m_roomId, host.m_roomId, 0, me);
    server.Feed(link, Bytes(reg));
    return link;
  }
  uint32 User(int64 global) const { return MeetingHost::RoomUser(host.Find(global)->node); }
  // What arrived on the link since the last call.
  std::vector<Seen> Take(Link& link) {
    std::vector<Seen> out;
    for (const std::string& bytes : link.m_sent) {
      CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                       static_cast<unsigned>(bytes.size()));
      CUcPduBase* raw = nullptr;
      EXPECT_EQ(CUcPduBase::DecodePdu(pkg, raw), 0);
      CSmartPointer<CUcPduBase> pdu(raw);
      if (!raw) continue;
      Seen s{raw->GetType(), ""};
      if (s.type == 231) {
        auto& r = static_cast<CUcRosterNotifyRoom&>(*raw);
        for (uint16 i = 0; i < r.GetCount(); ++i) {
          const CUCRosterUpdate& u = r.GetUpdates()[i];
          s.text += (i ? " " : "") + std::to_string(u.m_dwUpdateType) + ":" +
                    std::to_string(static_cast<int64>(u.m_roster.m_llUserId));
          // The status, where there is one, as "/N".
          if (u.m_roster.m_dwStatus != 0) s.text += "/" + std::to_string(u.m_roster.m_dwStatus);
        }
      } else if (s.type == 226) {
        auto& d = static_cast<CUcSvrRoomappData&>(*raw);
        s.text = d.GetData() ? d.GetData()->FlattenPackage() : "";
      } else if (s.type == 1015) {
        auto& d = static_cast<CUcSvrSessAppData&>(*raw);
        s.text = d.GetData() ? d.GetData()->FlattenPackage() : "";
      } else if (s.type == 1041) {
        auto& t = static_cast<CUcSvrSessToken_Rspn&>(*raw);
        s.text = t.GetName() + " " + std::to_string(t.GetResult()) + " " + std::to_string(t.GetUserId()) + " " +
                 std::to_string(t.IsSet());
      } else if (s.type == 255) {
        auto& t = static_cast<CUcSvrRoomToken_Rspn&>(*raw);
        s.text = t.GetName() + " " + std::to_string(t.GetResult()) + " " + std::to_string(t.GetUserId()) + " " +
                 std::to_string(t.IsSet());
      } else if (s.type == 111) {
        // The addresses offered for the data link on reliable UDP.
        for (const std::string& address : static_cast<CUcSvrJoinConfRspn&>(*raw).GetStrings())
          s.text += (s.text.empty() ? "" : " ") + address;
      } else if (s.type == 211) {
        s.text = std::to_string(static_cast<CUcSvrRegisterRoomRspn&>(*raw).GetResult());
      } else if (s.type == 20211) {
        auto& r = static_cast<CUcSvrMcuJoinChannRspn&>(*raw);
        s.text = std::to_string(r.GetFirstId()) + " " + std::to_string(r.GetResult());
      } else if (s.type == 20213) {
        s.text = std::to_string(raw->GetDstId());
      } else if (s.type == 1027) {
        auto& r = static_cast<CUcSvrSessSendCacheDataRspn&>(*raw);
        s.text = std::to_string(r.GetDstId()) + " " + std::to_string(r.GetFileHandle()) + " " +
                 std::to_string(r.GetBlockId());
      } else if (s.type == 1028) {
        auto& r = static_cast<CUcSvrRequestCacheDataRspn&>(*raw);
        s.text = std::to_string(r.GetDstId()) + " " + std::to_string(r.GetBlockId()) + " " +
                 std::to_string(r.GetOffset()) + " " + (r.GetData() ? r.GetData()->FlattenPackage() : "-");
      } else if (s.type == 1036) {
        s.text = static_cast<CUcSvrRequestCacheDataRspnEx&>(*raw).GetUrl();
      } else if (s.type == 1021) {
        auto& r = static_cast<CUcSvrSessAFHandleRspn&>(*raw);
        s.text = std::to_string(r.GetFirstHandle()) + " " + std::to_string(r.GetHandleNum());
      } else if (s.type == 1019) {
        auto& r = static_cast<CUcSvrQueryUserIdRspn&>(*raw);
        s.text = std::to_string(r.GetQueryId()) + " " + std::to_string(r.GetFoundId());
      } else if (s.type == 118) {
        auto& r = static_cast<CUcSvrConfCloseNotify&>(*raw);
        s.text = std::to_string(r.GetReason()) + " " + std::to_string(r.GetThirdId());
      } else if (s.type == 143) {
        auto& r = static_cast<CUcUserReconnectNotify&>(*raw);
        s.text = std::to_string(r.GetReconnectType()) + " " + r.GetIdcName();
      } else if (s.type == 3010) {
        // The room-module message inside: its type.
        auto& carrier = static_cast<CUcRoomAppDataBase&>(*raw);
        CUcRoomModulePduBase* inner = nullptr;
        if (carrier.GetData()) CUcRoomModulePduBase::DecodePdu(*carrier.GetData(), inner);
        CSmartPointer<CUcRoomModulePduBase> held(inner);
        s.text = inner ? std::to_string(inner->GetType()) : "?";
      }
      out.push_back(s);
    }
    link.m_sent.clear();
    return out;
  }
  std::vector<std::string> Texts(Link& link, uint16 type) {
    std::vector<std::string> out;
    for (const Seen& s : Take(link))
      if (s.type == type) out.push_back(s.text);
    return out;
  }
  void RoomData(Link& from, int64 global, uint32 dest, uint16 flag, const std::string& text) {
    CDataPackage payload(static_cast<unsigned>(text.size()), text.data(), CDataPackage::DONT_DELETE,
                         static_cast<unsigned>(text.size()));
    CUcSvrRoomappData d(User(global), dest, flag, payload);
    server.Feed(from, Bytes(d));
  }
  void Token(Link& from, int64 global, const std::string& name, bool set) {
    CUcSvrRoomToken_Rqst rq(User(global), host.m_svrNodeId, User(global), name, set, "d");
    server.Feed(from, Bytes(rq));
  }
  bool Logged(const std::string& text) const {
    for (const auto& r : server.m_logRecords)
      if (CTestConferenceServer::Text(r) == text) return true;
    return false;
  }
  // Binds a data link for the member.
  Link& DataLink(int64 global) {
    Link& link = server.AddLocalLink();
    CUcSvrBindDataChannRqst bind("m1", host.Find(global)->node);
    server.Feed(link, Bytes(bind));
    return link;
  }
  void JoinSession(Link& link, int64 global, uint16 type) {
    CUcSvrSessRegistRqst reg(host.Find(global)->node, MeetingHost::SessionSvrId(type),
                             MeetingHost::SessionRootId(type));
    server.Feed(link, Bytes(reg));
  }
  // A member registered in the room and in session 7, with nothing left to read.
  Link& SessionMember(int64 global, uint32 role = 8) {
    Link& link = Member(global, role);
    JoinSession(link, global, 7);
    Take(link);
    return link;
  }
  uint32 SessUser(int64 global, uint16 type = 7) const {
    return MeetingHost::SessionUser(host.Find(global)->node, type);
  }

  CTestConferenceServer server;
  MeetingHost host;
};

TEST_F(MeetingHostTest, EveryMemberHearsArrivalsChangesAndDepartures) {
  Link& a = Member(11, ROLE_HOST);
  EXPECT_EQ(Texts(a, 211), std::vector<std::string>{"0"});
  Link& b = Member(22, 8);
  Link& c = Member(33, 8);
  EXPECT_EQ(Texts(a, 231), (std::vector<std::string>{"0:22", "0:33"}));
  EXPECT_EQ(Texts(b, 231), std::vector<std::string>{"0:33"});
  Take(c);
  // A roster request gives the whole room.
  CUcSvrRoomRosterApplyRq ask(User(33), host.m_roomId);
  server.Feed(c, Bytes(ask));
  EXPECT_EQ(Texts(c, 231), std::vector<std::string>{"0:11 0:22 0:33"});

  // A member's own change goes to all, itself included.
  CUCRosterUpdate renamed;
  renamed.m_dwUpdateType = 2;
  renamed.m_roster.m_llUserId = 22;
  renamed.m_roster.m_strUserName = "B2";
  CUcRosterNotifyRoom change(User(22), host.m_channelAll, 1, &renamed);
  server.Feed(b, Bytes(change));
  for (Link* l : {&a, &b, &c}) EXPECT_EQ(Texts(*l, 231), std::vector<std::string>{"2:22"});
  EXPECT_EQ(host.Find(22)->roster.m_strUserName, "B2");

  // The loss of the command link, and a leave, take the member out for everyone left.
  b.Drop();
  EXPECT_EQ(Texts(a, 231), std::vector<std::string>{"1:22"});
  EXPECT_EQ(Texts(c, 231), std::vector<std::string>{"1:22"});
  CUcSvrLeaveConfRqst leave;
  server.Feed(c, Bytes(leave));
  EXPECT_EQ(Texts(a, 231), std::vector<std::string>{"1:33"});
  EXPECT_EQ(host.Roster(), std::vector<int64>{11});
}

TEST_F(MeetingHostTest, DataReachesExactlyTheMembersItsDestinationAndMarkName) {
  Link& a = Member(11, 8);
  Link& b = Member(22, 8);
  Link& c = Member(33, 8);
  // Only a and c join the session of type 7.
  for (auto [link, global] : {std::pair<Link*, int64>{&a, 11}, {&c, 33}}) {
    CUcSvrSessRegistRqst reg(host.Find(global)->node, MeetingHost::SessionSvrId(7), MeetingHost::SessionRootId(7));
    server.Feed(*link, Bytes(reg));
  }
  for (Link* l : {&a, &b, &c}) Take(*l);
  const uint32 all = host.m_channelAll;
  struct Case {
    const char* what;
    std::function<void()> send;
    std::vector<int> reached;  // of a, b, c
  };
  auto session = [&](Link& from, int64 global, uint32 dest, uint16 flag, const std::string& text) {
    CDataPackage payload(static_cast<unsigned>(text.size()), text.data(), CDataPackage::DONT_DELETE,
                         static_cast<unsigned>(text.size()));
    CUcSvrSessAppData d(MeetingHost::SessionUser(host.Find(global)->node, 7), dest, flag, payload);
    server.Feed(from, Bytes(d));
  };
  const std::vector<Case> cases = {
      {"room channel: all but the sender", [&] { RoomData(a, 11, all, 4, "x"); }, {0, 1, 1}},
      {"room channel, marked: the sender too", [&] { RoomData(a, 11, all, 0x8004, "x"); }, {1, 1, 1}},
      {"one user", [&] { RoomData(a, 11, User(33), 4, "x"); }, {0, 0, 1}},
      {"an unknown user", [&] { RoomData(a, 11, 0x7F0015, 4, "x"); }, {0, 0, 0}},
      {"session channel: its other member", [&] { session(a, 11, MeetingHost::SessionChannel(7), 4, "x"); },
       {0, 0, 1}},
      {"session channel, marked", [&] { session(c, 33, MeetingHost::SessionChannel(7), 0x8004, "x"); }, {1, 0, 1}},
      {"session user outside the session", [&] { session(a, 11, MeetingHost::SessionUser(host.Find(22)->node, 7), 4, "x"); },
       {0, 0, 0}},
      {"another session's channel", [&] { session(a, 11, MeetingHost::SessionChannel(8), 4, "x"); }, {0, 0, 0}},
  };
  for (const Case& c0 : cases) {
    SCOPED_TRACE(c0.what);
    c0.send();
    std::vector<int> reached;
    for (Link* l : {&a, &b, &c}) {
      size_t n = 0;
      for (const Seen& s : Take(*l)) n += (s.type == 226 || s.type == 1015) && s.text == "x";
      reached.push_back(static_cast<int>(n));
    }
    EXPECT_EQ(reached, c0.reached);
  }
  // Session data from a member that never registered in the session is refused.
  session(b, 22, MeetingHost::SessionChannel(7), 4, "x");
  EXPECT_TRUE(Texts(a, 1015).empty());
  EXPECT_TRUE(Logged("event link=" + std::to_string(b.Index()) + " refused 1015"));
}

TEST_F(MeetingHostTest, ATokenHasOneHolderAndGoesBackWhenItLeaves) {
  Link& a = Member(11, 8);
  Link& b = Member(22, 8);
  Take(a);
  Take(b);
  const std::string ua = std::to_string(User(11)), ub = std::to_string(User(22));
  Token(a, 11, "pen", true);
  EXPECT_EQ(Texts(a, 255), std::vector<std::string>{"pen 0 " + ua + " 1"});
  EXPECT_EQ(Texts(b, 255), std::vector<std::string>{"pen 0 " + ua + " 1"});
  Token(b, 22, "pen", true);  // held by a
  EXPECT_EQ(Texts(b, 255), std::vector<std::string>{"pen 10017 " + ub + " 1"});
  EXPECT_TRUE(Texts(a, 255).empty());
  Token(b, 22, "pen", false);  // nor may b release it
  EXPECT_EQ(Texts(b, 255), std::vector<std::string>{"pen 10017 " + ub + " 0"});
  Token(a, 11, "pen", true);  // the holder asks again: still its own
  EXPECT_EQ(Texts(a, 255), std::vector<std::string>{"pen 0 " + ua + " 1"});
  Take(b);
  Token(a, 11, "pen", false);
  EXPECT_EQ(Texts(b, 255), std::vector<std::string>{"pen 0 " + ua + " 0"});
  Token(b, 22, "pen", true);
  EXPECT_EQ(Texts(b, 255), std::vector<std::string>{"pen 0 " + ub + " 1"});
  Take(a);
  // b's link is lost: the token is released to the others.
  b.Drop();
  EXPECT_EQ(Texts(a, 255), std::vector<std::string>{"pen 0 " + ub + " 0"});
  EXPECT_TRUE(host.Tokens().empty());
}

TEST_F(MeetingHostTest, ASessionTokenGoesBackWhenItsHolderLeaves) {
  Link& a = SessionMember(11);
  Link& b = SessionMember(22);
  CUcSvrSessToken_Rqst grab(SessUser(22), MeetingHost::SessionSvrId(7), SessUser(22), "pen", true, "d");
  server.Feed(b, Bytes(grab));
  const std::string ub = std::to_string(SessUser(22));
  EXPECT_EQ(Texts(a, 1041), std::vector<std::string>{"pen 0 " + ub + " 1"});
  ASSERT_EQ(host.SessionTokens(7).size(), 1u);
  // A leave, not only a lost link, gives it back.
  CUcSvrLeaveConfRqst leave;
  server.Feed(b, Bytes(leave));
  EXPECT_EQ(Texts(a, 1041), std::vector<std::string>{"pen 0 " + ub + " 0"});
  EXPECT_TRUE(host.SessionTokens(7).empty());
}

TEST_F(MeetingHostTest, OnlyHostsAndPresentersEjectLockAndMute) {
  Link& host1 = Member(11, ROLE_HOST);
  Link& att = Member(22, 8);
  Link& other = Member(33, 8);
  for (Link* l : {&host1, &att, &other}) Take(*l);
  // An attendee's ejection and lock are refused: nothing reaches anyone.
  CUcRoomEjectUserRqst byAttendee(User(22), User(33), User(33));
  server.Feed(att, Bytes(byAttendee));
  CUcSvrRoomLockRqst lockByAttendee(User(22), host.m_roomId, 1);
  server.Feed(att, Bytes(lockByAttendee));
  CUcSvrRoomShutUp_rqst muteByAttendee(User(22), host.m_channelAll, User(33), 1);
  server.Feed(att, Bytes(muteByAttendee));
  for (Link* l : {&host1, &att, &other}) EXPECT_TRUE(Take(*l).empty());
  EXPECT_FALSE(host.Locked());
  for (const char* type : {"224", "222", "239"})
    EXPECT_TRUE(Logged("event link=" + std::to_string(att.Index()) + " refused " + type)) << type;

  // The host's: the order reaches the ejected member alone, who leaves the others' rosters.
  CUcRoomEjectUserRqst byHost(User(11), User(33), User(33));
  server.Feed(host1, Bytes(byHost));
  std::vector<uint16> types;
  for (const Seen& s : Take(other)) types.push_back(s.type);
  EXPECT_EQ(types, std::vector<uint16>{224});
  EXPECT_EQ(Texts(att, 231), std::vector<std::string>{"1:33"});
  EXPECT_EQ(host.Roster(), (std::vector<int64>{11, 22}));

  // Locked, the room takes no one but a host; unlocked again, anyone.
  CUcSvrRoomLockRqst lock(User(11), host.m_roomId, 1);
  server.Feed(host1, Bytes(lock));
  EXPECT_TRUE(host.Locked());
  Link& late = Member(44, 8);
  EXPECT_EQ(Texts(late, 211), std::vector<std::string>{std::to_string(MeetingHost::kLocked)});
  EXPECT_EQ(host.Roster(), (std::vector<int64>{11, 22}));
  Link& cohost = Member(55, ROLE_HOST);
  EXPECT_EQ(Texts(cohost, 211), std::vector<std::string>{"0"});
}

// The keys the clients obey as the host's word come from a host alone; any member's other keys
// are kept; a server that checks no writer (m_roomKeysFromAnyone) keeps them all.
TEST_F(MeetingHostTest, RoomKeysOnlyAHostMaySetAreRefusedFromOthers) {
  Link& host1 = Member(11, ROLE_HOST);
  Link& presenter = Member(22, ROLE_PRESENTER);
  Link& att = Member(33, 8);
  const auto write = [&](Link& from, int64 global, const std::string& key, const std::string& value) {
    CUcSvrRoomUserData_Rqst data(User(global), host.m_svrNodeId, key, value);
    server.Feed(from, Bytes(data));
  };
  const std::string hostKeys[] = {"room.recording", "room.lock", "mute.all", "handdown.userid", "room.video.active",
                                  "room.enable.public.chat", "room.enable.private.chat"};
  for (Link* l : {&host1, &presenter, &att}) Take(*l);
  for (const std::string& key : hostKeys) {
    write(presenter, 22, "roomuserdata_value_" + key, "2");
    write(att, 33, "roomuserdata_value_" + key, "2");
    EXPECT_TRUE(Logged("event link=" + std::to_string(att.Index()) + " refused 257 roomuserdata_value_" + key)) << key;
    EXPECT_TRUE(Logged("event link=" + std::to_string(presenter.Index()) + " refused 257 roomuserdata_value_" + key))
        << key;
  }
  for (Link* l : {&host1, &presenter, &att}) EXPECT_TRUE(Take(*l).empty());
  EXPECT_TRUE(host.UserData().empty());
  // Keys that are nobody's order, and the host's own.
  write(att, 33, "roomuserdata_value_room.transfer.host", "33");
  write(att, 33, "roomuserdata_value_KEY_TOP_", "1");
  write(host1, 11, "roomuserdata_value_room.recording", "1");
  for (Link* l : {&host1, &presenter, &att}) EXPECT_EQ(Take(*l).size(), 3u);
  EXPECT_EQ(host.UserData(), (std::map<std::string, std::string>{{"roomuserdata_value_KEY_TOP_", "1"},
                                                                 {"roomuserdata_value_room.recording", "1"},
                                                                 {"roomuserdata_value_room.transfer.host", "33"}}));
  host.m_roomKeysFromAnyone = true;
  write(att, 33, "roomuserdata_value_room.recording", "2");
  EXPECT_EQ(host.UserData().at("roomuserdata_value_room.recording"), "2");
  EXPECT_EQ(Take(host1).size(), 1u);
}

TEST_F(MeetingHostTest, AMemberThatRegistersFindsTheRoomsTokensUserDataAndSessions) {
  Link& a = Member(11, 8);
  Token(a, 11, "pen", true);
  CUcSvrRoomUserData_Rqst data(User(11), host.m_svrNodeId, "topic", "q");
  server.Feed(a, Bytes(data));
  Link& b = Member(22, 8);
  CUcSvrRoomRosterApplyRq ask(User(22), host.m_roomId);
  server.Feed(b, Bytes(ask));
  server.Feed(b, Bytes(ask));
  std::vector<uint16> types;
  for (const Seen& s : Take(b)) types.push_back(s.type);
  // Conference join, room registration, the roster, then the room's state and its sessions,
  // once.
  EXPECT_EQ(types, (std::vector<uint16>{111, 211, 231, 256, 259, 232, 231}));
  // A client that comes back on a new link keeps its node, and the stale link is ended.
  const uint32 node = host.Find(22)->node;
  Link& again = Member(22, 8);
  EXPECT_FALSE(b.IsOpen());
  EXPECT_EQ(host.Find(22)->node, node);
  EXPECT_EQ(host.Find(22)->command, again.Index());
  EXPECT_EQ(host.Roster(), (std::vector<int64>{11, 22}));
}

TEST_F(MeetingHostTest, BadInputEndsOnlyThatLinkAndTheLogTellsIt) {
  Link& a = Member(11, 8);
  Link& b = Member(22, 8);
  Link& c = Member(33, 8);
  for (Link* l : {&a, &b, &c}) Take(*l);
  server.m_logRecords.clear();
  RoomData(a, 11, host.m_channelAll, 4, "hello");
  const std::string user = std::to_string(User(11)), all = std::to_string(host.m_channelAll);
  const std::string room = std::to_string(host.m_roomId);
  EXPECT_TRUE(Logged("in link=" + std::to_string(a.Index()) + " type=226 room=" + room + " channel=" + all +
                     " sender=" + user + " size=17"));
  EXPECT_TRUE(Logged("out link=" + std::to_string(c.Index()) + " type=226 room=" + room + " channel=" + all +
                     " sender=" + user + " size=17"));
  Take(b);
  Take(c);
  for (const std::string& junk : {std::string("\xE2\x00\x01", 3), std::string("\xFF\xFF", 2)}) {
    Link& bad = junk.size() == 3 ? b : c;
    server.Feed(bad, junk);
    EXPECT_FALSE(bad.IsOpen());
  }
  EXPECT_TRUE(a.IsOpen());
  EXPECT_EQ(Texts(a, 231), (std::vector<std::string>{"1:22", "1:33"}));
  for (const Link* bad : {&b, &c}) {
    bool told = false;
    for (const auto& r : server.m_logRecords) told = told || (r.link == bad->Index() && r.note.rfind("bad input", 0) == 0);
    EXPECT_TRUE(told) << bad->Index();
  }
  EXPECT_EQ(host.Roster(), std::vector<int64>{11});

  // Off by default: a fresh server keeps no log.
  CTestConferenceServer quiet;
  MeetingHost plain;
  plain.Install(quiet);
  quiet.Feed(quiet.AddLocalLink(), "\x6E\x00");
  EXPECT_TRUE(quiet.m_logRecords.empty());
}

TEST(MeetingScriptTest, ReadsItsCommandsAndNamesTheLineOfAnError) {
  MeetingScript script;
  std::string error;
  ASSERT_TRUE(script.Parse(
      "# a meeting\nsessions 7 2\n\nat 900 drop 22\nat 100 reconnect -5 1 h9 # moved\nlog\nat 950 move\n", error))
      << error;
  EXPECT_EQ(script.m_sessions, (std::vector<uint16>{7, 2}));
  EXPECT_TRUE(script.m_log);
  ASSERT_EQ(script.m_steps.size(), 3u);  // in order of time
  EXPECT_TRUE(script.m_steps[2].move);
  EXPECT_EQ(script.m_steps[0].atMs, 100);
  EXPECT_TRUE(script.m_steps[0].reconnect);
  EXPECT_EQ(script.m_steps[0].user, -5);
  EXPECT_EQ(script.m_steps[0].type, 1);
  EXPECT_EQ(script.m_steps[0].name, "h9");
  EXPECT_FALSE(script.m_steps[1].reconnect);
  EXPECT_FALSE(script.m_dropHandUps);
  ASSERT_TRUE(script.Parse("drop handups\n", error)) << error;
  EXPECT_TRUE(script.m_dropHandUps);
  EXPECT_FALSE(script.m_documents);
  ASSERT_TRUE(script.Parse("documents\n", error)) << error;
  EXPECT_TRUE(script.m_documents);
  EXPECT_EQ(script.m_sessions.back(), 3);  // the document session
  ASSERT_TRUE(script.Parse("room keys from anyone\n", error)) << error;
  MeetingHost open;
  CTestConferenceServer openServer;
  script.Apply(open, openServer);
  EXPECT_TRUE(open.m_roomKeysFromAnyone);

  const std::vector<std::pair<std::string, std::string>> bad = {
      {"sessions x", "line 1: bad session type x"},
      {"log\nat -1 drop 2", "line 2: bad time -1"},
      {"at 5 drop 2x", "line 1: bad user 2x"},
      {"at 5 reconnect 2 300", "line 1: bad order type 300"},
      {"at 5 jump 2", "line 1: unknown step jump"},
      {"at 5 drop 2 3", "line 1: unknown step drop"},
      {"at 5 move 3", "line 1: unknown step move"},
      {"at 5 role 2", "line 1: unknown step role"},
      {"at 5 role 2 x", "line 1: bad role x"},
      {"at x move", "line 1: bad time x"},
      {"listen 1", "line 1: unknown command listen"},
      {"drop hands", "line 1: unknown command drop"},
      {"room keys from", "line 1: unknown command room"},
  };
  for (const auto& [text, expected] : bad) {
    MeetingScript s;
    EXPECT_FALSE(s.Parse(text, error)) << text;
    EXPECT_EQ(error, expected) << text;
  }
}

// Steps run once each, when their time has come, and skip a member that is not there.
TEST_F(MeetingHostTest, ScriptedStepsRunWhenDue) {
  Link& a = Member(11, 8);
  Link& b = Member(22, 8);
  MeetingScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("at 10 reconnect 11 0\nat 20 drop 22\nat 20 drop 99\nat 70 move\nat 80 drop 11\n", error));
  script.Apply(host, server);
  Take(a);
  EXPECT_EQ(script.Run(host, 5), 0);
  EXPECT_EQ(script.Run(host, 10), 1);
  std::vector<uint16> types;
  for (const Seen& s : Take(a)) types.push_back(s.type);
  EXPECT_EQ(types, std::vector<uint16>{143});
  EXPECT_EQ(script.Run(host, 50), 2);
  EXPECT_FALSE(b.IsOpen());
  EXPECT_EQ(script.Run(host, 60), 0);
  EXPECT_EQ(host.Roster(), std::vector<int64>{11});
  // After the move the steps go to the host that holds the meeting: 11 is not there yet.
  MeetingHost other;
  int moves = 0;
  script.m_onMove = [&] {
    ++moves;
    return &other;
  };
  EXPECT_EQ(script.Run(host, 80), 2);
  EXPECT_EQ(moves, 1);
  EXPECT_TRUE(a.IsOpen());
}

// A role step moves the presenter bit as a host's grant does, told to everyone; brought forward,
// the next step runs at once whatever its time, and a member not in the room is skipped.
TEST_F(MeetingHostTest, ScriptedRoleStepsMoveThePresenterRoleWhenBroughtForward) {
  Link& a = Member(11, ROLE_PRESENTER);
  Member(22, 8);
  MeetingScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("at 86400000 role 22 2\nat 86400000 role 99 2\nat 90000000 role 11 2\n", error))
      << error;
  const auto role = [&](int64 id) { return host.Find(id)->roster.m_dwRole; };
  Take(a);
  EXPECT_EQ(script.Run(host, 1000), 0);
  ASSERT_TRUE(script.BringForward());
  EXPECT_EQ(script.Run(host, 1000), 1);
  EXPECT_EQ(role(22), uint32{ROLE_PRESENTER});
  EXPECT_EQ(role(11), MeetingHost::kAttendeeRole);
  EXPECT_EQ(Texts(a, 215).size(), 2u) << "the old and the new holder are announced";
  ASSERT_TRUE(script.BringForward());
  EXPECT_EQ(script.Run(host, 1000), 1);  // 99 is not there
  EXPECT_EQ(role(22), uint32{ROLE_PRESENTER});
  ASSERT_TRUE(script.BringForward());
  EXPECT_EQ(script.Run(host, 1000), 1);
  EXPECT_EQ(role(11), uint32{ROLE_PRESENTER});
  EXPECT_EQ(role(22), MeetingHost::kAttendeeRole);
  EXPECT_FALSE(script.BringForward());
}

// Told to drop hand-ups, the host loses a status change that raises a hand (nobody hears of it)
// but passes every other one, a change that keeps a hand the room took up included.
TEST_F(MeetingHostTest, ScriptedHandUpsAreDroppedAndOtherStatusChangesPass) {
  Link& a = Member(11, ROLE_HOST);
  Link& b = Member(22, 8);
  auto status = [&](uint32 value) {
    CUcUserStatusRoomRqst rq(User(22), host.m_roomId, User(22), value);
    server.Feed(b, Bytes(rq));
    const size_t heard = Texts(a, 219).size();
    EXPECT_EQ(Texts(b, 219).size(), heard) << "the sender hears what the room takes up";
    return heard;
  };
  MeetingScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("drop handups", error)) << error;
  script.Apply(host, server);
  Take(a);
  Take(b);
  EXPECT_EQ(status(0x8000 | 0x4), 0u);
  EXPECT_TRUE(Logged("event link=1 dropped hand-up")) << "the log tells the test why nothing came";
  EXPECT_EQ(status(0x4), 1u);
  EXPECT_EQ(status(0x8000 | 0x4), 0u);

  host.m_dropHandUps = false;
  EXPECT_EQ(status(0x8000), 1u);
  host.m_dropHandUps = true;
  EXPECT_EQ(status(0x8000 | 0x4), 1u);  // the hand stays up
  EXPECT_EQ(status(0), 1u);
}

TEST_F(MeetingHostTest, AMemberWhoArrivesLaterFindsTheOthersStatusInItsRoster) {
  Link& a = Member(11, ROLE_HOST);
  CUcUserStatusRoomRqst rq(User(11), host.m_roomId, User(11), 0x7);
  server.Feed(a, Bytes(rq));
  Link& b = Member(22, 8);
  CUcSvrRoomRosterApplyRq ask(User(22), host.m_roomId);
  server.Feed(b, Bytes(ask));
  EXPECT_EQ(Texts(b, 231), std::vector<std::string>{"0:11/7 0:22"});
}

// Channels: the ones a member is put in may be joined (again) and left; a left channel brings
// no more data; a channel it has no part in is refused. Media go out on the data link.
TEST_F(MeetingHostTest, ChannelJoinsAndLeavesDecideWhatReachesAMemberAndMediaTakeTheDataLink) {
  Link& a = Member(11, 8);
  Link& b = Member(22, 8);
  Link& bData = DataLink(22);
  for (Link* l : {&a, &b, &bData}) Take(*l);
  const uint32 all = host.m_channelAll, nodeB = host.Find(22)->node;
  struct Join {
    uint32 id;
    uint32 channel;
    const char* answer;
  };
  const std::vector<Join> joins = {
      {User(22), all, "0"},                                // the room's channel
      {nodeB, MeetingHost::kConfChannel, "0"},             // the conference's
      {User(22), MeetingHost::SessionChannel(7), "10011"},  // not in that session
      {User(22), 0x123, "10011"},                          // no such channel
      {User(11), all, "10011"},                            // in another's name
  };
  for (const Join& j : joins) {
    CUcSvrMcuJoinChannRqst rq(j.id, j.channel);
    server.Feed(b, Bytes(rq));
    EXPECT_EQ(Texts(b, 20211), std::vector<std::string>{std::to_string(j.channel) + " " + j.answer}) << j.channel;
  }
  EXPECT_TRUE(Logged("event link=" + std::to_string(b.Index()) + " refused 20210"));

  // Media (kind 4) to b on its data link, control data (kind 1) on its command link.
  RoomData(a, 11, all, 4, "x");
  RoomData(a, 11, all, 1, "y");
  EXPECT_EQ(Texts(bData, 226), std::vector<std::string>{"x"});
  EXPECT_EQ(Texts(b, 226), std::vector<std::string>{"y"});

  CUcSvrMcuLeaveChannRqst leave(User(22), all, 0);
  server.Feed(b, Bytes(leave));
  EXPECT_EQ(Texts(b, 20213), std::vector<std::string>{std::to_string(all)});
  RoomData(a, 11, all, 1, "z");
  EXPECT_TRUE(Texts(b, 226).empty());
  // Data to b itself still arrives; joined again, the channel's does too.
  RoomData(a, 11, User(22), 1, "to b");
  EXPECT_EQ(Texts(b, 226), std::vector<std::string>{"to b"});
  CUcSvrMcuJoinChannRqst again(User(22), all);
  server.Feed(b, Bytes(again));
  RoomData(a, 11, all, 1, "back");
  EXPECT_EQ(Texts(b, 226), (std::vector<std::string>{"back"}));
}

// What a relayed or token message says of its sender is the sending member's own user.
TEST_F(MeetingHostTest, AMemberCannotSendInAnothersName) {
  Link& a = SessionMember(11);
  Link& b = SessionMember(22);
  Take(a);
  CDataPackage payload(1, "x", CDataPackage::DONT_DELETE, 1);
  CUcSvrRoomappData room(User(11), host.m_channelAll, 4, payload);
  server.Feed(b, Bytes(room));
  CUcSvrSessAppData session(SessUser(11), MeetingHost::SessionChannel(7), 4, payload);
  server.Feed(b, Bytes(session));
  CUcSvrRoomToken_Rqst token(User(11), host.m_svrNodeId, User(11), "pen", true, "d");
  server.Feed(b, Bytes(token));
  EXPECT_TRUE(Take(a).empty());
  EXPECT_TRUE(Take(b).empty());
  EXPECT_TRUE(host.Tokens().empty());
  for (const char* type : {"226", "1015", "254"})
    EXPECT_TRUE(Logged("event link=" + std::to_string(b.Index()) + " refused " + type)) << type;
}

// File blocks of a session: stored by one member, fetched by the others, with one owner.
TEST_F(MeetingHostTest, AFileBlockStoredByOneMemberIsFetchedByTheOthers) {
  Link& a = SessionMember(11);
  Link& b = SessionMember(22);
  Link& c = Member(33, 8);
  for (Link* l : {&a, &b, &c}) Take(*l);
  host.m_pieceLen = 4;
  auto piece = [&](Link& from, int64 global, uint32 file, uint32 block, uint32 offset, uint32 total,
                   const std::string& bytes) {
    CDataPackage data(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                      static_cast<unsigned>(bytes.size()));
    CUcSvrSessSendCacheData pdu(SessUser(global), file, block, total, offset, data);
    server.Feed(from, Bytes(pdu));
  };
  auto request = [&](Link& from, int64 global, uint32 file, uint32 block) {
    CUcSvrRequestCacheDataRqst rq(SessUser(global), file, block, 0, 0, static_cast<CRPriority>(0));
    server.Feed(from, Bytes(rq));
  };
  const std::string ua = std::to_string(SessUser(11)), ub = std::to_string(SessUser(22));

  // b asks before the block is there: it waits, and comes with the confirm of the last piece.
  request(b, 22, 9, 0);
  EXPECT_TRUE(Take(b).empty());
  piece(a, 11, 9, 0, 0, 6, "abc");
  EXPECT_TRUE(Take(a).empty());
  piece(a, 11, 9, 0, 3, 6, "def");
  EXPECT_EQ(Texts(a, 1027), std::vector<std::string>{ua + " 9 0"});
  EXPECT_EQ(Texts(b, 1028), (std::vector<std::string>{ub + " 0 0 abcd", ub + " 0 4 ef"}));
  EXPECT_TRUE(host.Waiting().empty());
  // Asked again, the block comes at once; asked for with a URL named, the URL comes.
  request(b, 22, 9, 0);
  EXPECT_EQ(Texts(b, 1028).size(), 2u);
  host.SetUrl(9, 0, "http://h/p0");
  CUcSvrRequestCacheDataRqstEx ex(SessUser(22), 9, 0, 0, 0, static_cast<CRPriority>(0), static_cast<BlockType>(1));
  server.Feed(b, Bytes(ex));
  EXPECT_EQ(Texts(b, 1036), std::vector<std::string>{"http://h/p0"});
  // The owner's query is confirmed again.
  CUcSvrCacheDataQueryRqst query(SessUser(11), 9, 0);
  server.Feed(a, Bytes(query));
  EXPECT_EQ(Texts(a, 1027).size(), 1u);

  struct Refused {
    const char* what;
    std::function<void()> send;
    const char* type;
  };
  const std::vector<Refused> refused = {
      {"b stores into a's file", [&] { piece(b, 22, 9, 1, 0, 1, "z"); }, "1022"},
      {"c asks outside the session", [&] { request(c, 33, 9, 0); }, "1024"},
      {"b asks in a's name", [&] { request(b, 11, 9, 0); }, "1024"},
      {"a piece that does not continue its block", [&] { piece(a, 11, 9, 2, 5, 9, "q"); }, "1022"},
      {"a block larger than the largest kept",
       [&] { piece(a, 11, 9, 3, 0, FileBlockStore::Block::kMaxLength + 1, "q"); }, "1022"},
      {"b cancels a's file",
       [&] {
         CUcSvrCancelCacheDataRqst cancel(SessUser(22), 9);
         server.Feed(b, Bytes(cancel));
       },
       "1023"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    server.m_logRecords.clear();
    r.send();
    for (Link* l : {&a, &b, &c}) EXPECT_TRUE(Take(*l).empty());
    bool logged = false;
    for (const auto& rec : server.m_logRecords) logged = logged || rec.note == std::string("refused ") + r.type;
    EXPECT_TRUE(logged);
  }
  EXPECT_EQ(host.Files().at({7, 9}).blocks.size(), 1u);

  // Waits end with the asker's cancel or its going; the owner's cancel ends the file.
  request(b, 22, 9, 5);
  request(b, 22, 9, 6);
  CUcSvrCancelRequestCacheDataRqst stop(SessUser(22), 9, 0xFFFFFFFF);
  server.Feed(b, Bytes(stop));
  EXPECT_TRUE(host.Waiting().empty());
  request(b, 22, 9, 5);
  b.Drop();
  EXPECT_TRUE(host.Waiting().empty());
  CUcSvrCancelCacheDataRqst cancel(SessUser(11), 9);
  server.Feed(a, Bytes(cancel));
  EXPECT_TRUE(host.Files().empty());
}

TEST_F(MeetingHostTest, FileHandlesAreUniqueInTheMeetingAndSessionUsersAreLookedUp) {
  Link& a = SessionMember(11);
  Link& b = SessionMember(22);
  Take(a);
  CUcSvrSessAFHandleRqst four(SessUser(11), MeetingHost::SessionSvrId(7), 4);
  server.Feed(a, Bytes(four));
  CUcSvrSessAFHandleRqst one(SessUser(22), MeetingHost::SessionSvrId(7), 1);
  server.Feed(b, Bytes(one));
  EXPECT_EQ(Texts(a, 1021), std::vector<std::string>{"4096 4"});
  EXPECT_EQ(Texts(b, 1021), std::vector<std::string>{"4100 1"});
  CUcSvrQueryUserIdRqst who(SessUser(11), MeetingHost::SessionSvrId(7), User(22));
  server.Feed(a, Bytes(who));
  CUcSvrQueryUserIdRqst nobody(SessUser(11), MeetingHost::SessionSvrId(7), 0x7F0015);
  server.Feed(a, Bytes(nobody));
  EXPECT_EQ(Texts(a, 1019),
            (std::vector<std::string>{std::to_string(User(22)) + " " + std::to_string(SessUser(22)), "8323093 0"}));
}

// The room's request queues serve all its members: answers to the asker, notices to the room,
// and a member that joins afterwards is told of the queues.
TEST_F(MeetingHostTest, RequestQueuesAreTheRoomsForAllItsMembers) {
  Link& a = Member(11, ROLE_HOST);
  Link& b = Member(22, 8);
  Take(a);
  Take(b);
  auto module = [&](Link& from, int64 global, auto& message, uint32 dst = 0) {
    CDataPackage body(static_cast<unsigned>(message.GetLength()));
    message.Encode(body);
    CUcRoomAppDataBase carrier(User(global), dst ? dst : host.m_roomId, body);
    server.Feed(from, Bytes(carrier));
  };
  CSequenceInfo info;
  info.m_nMaxSequenceNum = 5;
  info.m_nMaxSequencePerUser = 1;
  CUcRoomModuleCreateSequenceRqst create(&info, 1);
  module(a, 11, create);
  EXPECT_EQ(Texts(a, 3010), std::vector<std::string>{"12"});
  EXPECT_EQ(Texts(b, 3010), std::vector<std::string>{"12"});
  CUcRoomModultRegisterSequenceRqst reg(0, User(22));
  module(b, 22, reg);
  EXPECT_EQ(Texts(b, 3010), std::vector<std::string>{"31"});
  EXPECT_TRUE(Take(a).empty());
  CSequenceData entry;
  entry.m_dwUserId = User(22);
  entry.m_strText = "question";
  CUcRoomModuleReqestforotherSequencerqst ask(0, User(22), entry, 0);
  module(b, 22, ask);
  // b hears its answer and the publication; a the publication only.
  EXPECT_EQ(Texts(b, 3010), (std::vector<std::string>{"33", "32"}));
  EXPECT_EQ(Texts(a, 3010), std::vector<std::string>{"32"});
  ASSERT_EQ(host.Queues().m_queues.size(), 1u);
  ASSERT_EQ(host.Queues().m_queues[0].current.size(), 1u);
  EXPECT_EQ(host.Queues().m_queues[0].current[0].m_strText, "question");

  // A late member is told of the queues with the rest of the room's state.
  Link& c = Member(33, 8);
  CUcSvrRoomRosterApplyRq roster(User(33), host.m_roomId);
  server.Feed(c, Bytes(roster));
  EXPECT_EQ(Texts(c, 3010), std::vector<std::string>{"12"});

  // In another's name, or to another destination, nothing is done; a body that does not
  // decode ends the link.
  module(c, 22, reg);
  module(c, 33, reg, 0x12345);
  EXPECT_TRUE(Take(c).empty());
  EXPECT_TRUE(Logged("event link=" + std::to_string(c.Index()) + " refused 3010"));
  CDataPackage junk(1, "\x07", CDataPackage::DONT_DELETE, 1);
  CUcRoomAppDataBase bad(User(33), host.m_roomId, junk);
  server.Feed(c, Bytes(bad));
  EXPECT_FALSE(c.IsOpen());
  EXPECT_TRUE(a.IsOpen());
}

// The document session holds what its members multicast: a member that registers in it later
// is sent every record after its registration's answer, in order; data to one user and other
// sessions' data are not kept.
TEST_F(MeetingHostTest, ALateDocumentMemberIsSentTheSessionsRecordsInOrder) {
  constexpr uint16 kDoc = MeetingHost::kDocumentSession;
  Link& a = Member(11, ROLE_HOST);
  Link& b = Member(22, 8);
  for (auto [link, global] : {std::pair<Link*, int64>{&a, 11}, {&b, 22}}) {
    JoinSession(*link, global, kDoc);
    JoinSession(*link, global, 7);
  }
  auto send = [&](Link& from, int64 global, uint16 type, uint32 dest, const std::string& text) {
    CDataPackage payload(static_cast<unsigned>(text.size()), text.data(), CDataPackage::DONT_DELETE,
                         static_cast<unsigned>(text.size()));
    CUcSvrSessAppData data(SessUser(global, type), dest, 1, payload);
    server.Feed(from, Bytes(data));
  };
  send(a, 11, kDoc, MeetingHost::SessionChannel(kDoc), "document");
  send(a, 11, kDoc, SessUser(22, kDoc), "to b alone");
  send(a, 11, 7, MeetingHost::SessionChannel(7), "chat");
  send(b, 22, kDoc, MeetingHost::SessionChannel(kDoc), "annotation");
  Link& late = Member(33, 8);
  Take(late);
  JoinSession(late, 33, kDoc);
  std::vector<std::string> seen;
  for (const Seen& s : Take(late)) seen.push_back(std::to_string(s.type) + (s.type == 1015 ? " " + s.text : ""));
  EXPECT_EQ(seen, (std::vector<std::string>{"1012", "1015 document", "1015 annotation"}));
}

// A move hands the room's state to the second host and sends every member there; a client that
// comes to the first host afterwards is sent on too.
TEST_F(MeetingHostTest, AMoveHandsTheMeetingToASecondServerAndSendsEveryoneThere) {
  Link& a = Member(11, ROLE_HOST);
  Link& b = Member(22, 8);
  JoinSession(a, 11, 7);
  Token(a, 11, "pen", true);
  CUcSvrRoomUserData_Rqst data(User(11), host.m_svrNodeId, "topic", "q");
  server.Feed(a, Bytes(data));
  CDataPackage page(4, "page", CDataPackage::DONT_DELETE, 4);
  CUcSvrSessSendCacheData piece(SessUser(11), 3, 0, 4, 0, page);
  server.Feed(a, Bytes(piece));
  // b waits for a block of a's file that is not stored yet.
  JoinSession(b, 22, 7);
  CUcSvrRequestCacheDataRqst ask(SessUser(22), 3, 1, 0, 0, static_cast<CRPriority>(0));
  server.Feed(b, Bytes(ask));
  Take(a);
  Take(b);
  const uint32 nodeA = host.Find(11)->node, nodeB = host.Find(22)->node;

  CTestConferenceServer second;
  MeetingHost next;
  next.Install(second);
  host.m_udpForAll = true;  // everyone is offered the data link on reliable UDP
  EXPECT_EQ(host.MoveTo(next, "127.0.0.3:4000"), 2);
  EXPECT_EQ(Texts(a, 143), std::vector<std::string>{"1 tcp://127.0.0.3:4000"});
  EXPECT_EQ(Texts(b, 143), std::vector<std::string>{"1 tcp://127.0.0.3:4000"});
  EXPECT_EQ(host.MovedTo(), "127.0.0.3:4000");
  // A late client is sent on, without an offer of reliable UDP here.
  Link& late = Member(44, 8);
  std::vector<uint16> types;
  const std::vector<Seen> told = Take(late);
  for (const Seen& seen : told) types.push_back(seen.type);
  ASSERT_EQ(types, (std::vector<uint16>{111, 143, 211}));
  EXPECT_EQ(told[0].text, "");

  // On the second server a keeps its node and finds the token, the user data and its file.
  Link& there = second.AddLocalLink();
  CUcSvrJoinConfRqst join("m1", "", "", 0, 0, 0, 11, IPOwner{}, ServiceType{}, "", "", 0, 0, 0, 0, 0, 0, nullptr,
                          0, nullptr, 0, nullptr);
  second.Feed(there, Bytes(join));
  // The offer went over with the meeting.
  EXPECT_EQ(Texts(there, 111), std::vector<std::string>{second.Address()});
  ASSERT_TRUE(next.Find(11));
  EXPECT_EQ(next.Find(11)->node, nodeA);
  EXPECT_EQ(next.Tokens().at("pen").owner, MeetingHost::RoomUser(nodeA));
  EXPECT_EQ(next.UserData().at("topic"), "q");
  EXPECT_EQ(next.Files().at({7, 3}).blocks.at(0).data, "page");
  ASSERT_EQ(next.Waiting().count({7, 3}), 1u);
  ASSERT_EQ(next.Waiting().at({7, 3}).size(), 1u);
  EXPECT_EQ(next.Waiting().at({7, 3})[0].node, nodeB);
  EXPECT_EQ(next.Waiting().at({7, 3})[0].block, 1u);
  EXPECT_TRUE(next.MovedTo().empty());
}

}  // namespace
}  // namespace corvane_test

namespace corvane_test {
namespace {

// The host and presenter roles have one holder each; a pinned member sets its own order, which
// the roster keeps; a host who is also presenter still controls the room.
TEST_F(MeetingHostTest, RolesMoveToTheirNewHolderAndAMemberSetsItsOwnPinOrder) {
  Link& chair = Member(11, ROLE_HOST);
  Link& att = Member(22, 8);
  Member(33, 8);
  const auto role = [&](int64 id) { return host.Find(id)->roster.m_dwRole; };
  const auto grant = [&](int64 id, uint32 r) {
    CUcSvrSetUserRoleRoomRqst rq(User(11), host.m_channelAll, User(id), static_cast<UserRole>(r));
    server.Feed(chair, Bytes(rq));
  };
  grant(22, ROLE_PRESENTER);
  EXPECT_EQ(role(22), uint32{ROLE_PRESENTER});
  grant(33, ROLE_PRESENTER);  // the presenter role moves on
  EXPECT_EQ(role(22), 8u);
  EXPECT_EQ(role(33), uint32{ROLE_PRESENTER});
  grant(11, ROLE_PRESENTER);  // back to the host, who keeps the host bit and still controls
  EXPECT_EQ(role(11), uint32{ROLE_HOST | ROLE_PRESENTER});
  EXPECT_EQ(role(33), 8u);

  // Its own order any member sets, and the roster keeps it; another's it may not.
  CUcSvrSetUserSortRoomRqst own(User(22), host.m_channelAll, User(22), 5);
  server.Feed(att, Bytes(own));
  EXPECT_EQ(host.Find(22)->roster.m_llPinOrder, 5u);
  CUcSvrSetUserSortRoomRqst others(User(22), host.m_channelAll, User(33), 7);
  server.Feed(att, Bytes(others));
  EXPECT_EQ(host.Find(33)->roster.m_llPinOrder, 0u);
  EXPECT_TRUE(Logged("event link=" + std::to_string(att.Index()) + " refused 234"));

  // Handing over the host role leaves the giver its presenter bit alone.
  grant(22, ROLE_HOST);
  EXPECT_EQ(role(22), uint32{ROLE_HOST});
  EXPECT_EQ(role(11), uint32{ROLE_PRESENTER});
}

// A host's leave with the closed byte closes the conference: every other member is told (118,
// with the closing node) and is out of the meeting with nothing more to hear; an attendee's
// closed byte is only its own leave.
TEST_F(MeetingHostTest, AHostsCloseEndsTheConferenceForEveryoneAndAnAttendeesIsALeave) {
  Link& chair = Member(11, ROLE_HOST);
  Link& b = Member(22, 8);
  Link& c = Member(33, 8);
  Token(c, 33, "share", true);
  for (Link* l : {&chair, &b, &c}) Take(*l);
  CUcSvrLeaveConfRqst byAttendee(0, host.Find(22)->node, host.m_svrNodeId, 1);
  server.Feed(b, Bytes(byAttendee));
  EXPECT_TRUE(Logged("event link=" + std::to_string(b.Index()) + " refused 112"));
  EXPECT_EQ(Texts(chair, 231), std::vector<std::string>{"1:22"});
  EXPECT_EQ(Texts(c, 231), std::vector<std::string>{"1:22"});
  EXPECT_EQ(Texts(b, 113).size(), 1u);
  EXPECT_EQ(host.Roster(), (std::vector<int64>{11, 33}));

  const uint32 chairNode = host.Find(11)->node;
  CUcSvrLeaveConfRqst close(0, chairNode, host.m_svrNodeId, 1);
  server.Feed(chair, Bytes(close));
  const std::vector<Seen> toC = Take(c);
  ASSERT_EQ(toC.size(), 1u) << "the close notice alone, no roster removals";
  EXPECT_EQ(toC[0].type, 118);
  EXPECT_EQ(toC[0].text, std::to_string(MeetingHost::kClosedByHost) + " " + std::to_string(chairNode));
  EXPECT_EQ(Texts(chair, 113).size(), 1u);
  EXPECT_TRUE(Take(b).empty()) << "gone before the close";
  EXPECT_TRUE(host.Roster().empty());
  EXPECT_TRUE(host.Tokens().empty());
  EXPECT_FALSE(host.Find(33)->joined);
  // What a closed member still sends reaches no one.
  RoomData(c, 33, host.m_channelAll, 4, "late");
  EXPECT_TRUE(Take(chair).empty());
}

}  // namespace
}  // namespace corvane_test
