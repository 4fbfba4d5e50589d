// The meeting server's own logic, on local links without sockets: roster notices to every
// member, relay by destination and mark, tokens with one holder, control by role, the lock,
// what a member finds when it registers, bad input ending one link, and the message log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pdu/conference_pdu.h"
#include "engine/pdu/room_pdu.h"
#include "engine/pdu/room_token_pdu.h"
#include "engine/pdu/session_pdu.h"
#include "engine/thread/thread_manager.h"
#include "tools/test_conference_server/meeting_host.h"
#include "tools/test_conference_server/meeting_script.h"

namespace corvane_test {
namespace {

using Link = CTestConferenceServer::Link;

template <class P>
std::string Bytes(P& pdu) {
  CDataPackage pkg(static_cast<unsigned>(pdu.GetLength()));
  EXPECT_EQ(pdu.Encode(pkg), 0);
  return pkg.FlattenPackage();
}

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
        for (uint16 i = 0; i < r.GetCount(); ++i)
          s.text += (i ? " " : "") + std::to_string(r.GetUpdates()[i].m_dwUpdateType) + ":" +
                    std::to_string(static_cast<int64>(r.GetUpdates()[i].m_roster.m_llUserId));
      } else if (s.type == 226) {
        auto& d = static_cast<CUcSvrRoomappData&>(*raw);
        s.text = d.GetData() ? d.GetData()->FlattenPackage() : "";
      } else if (s.type == 1015) {
        auto& d = static_cast<CUcSvrSessAppData&>(*raw);
        s.text = d.GetData() ? d.GetData()->FlattenPackage() : "";
      } else if (s.type == 255) {
        auto& t = static_cast<CUcSvrRoomToken_Rspn&>(*raw);
        s.text = t.GetName() + " " + std::to_string(t.GetResult()) + " " + std::to_string(t.GetUserId()) + " " +
                 std::to_string(t.IsSet());
      } else if (s.type == 211) {
        s.text = std::to_string(static_cast<CUcSvrRegisterRoomRspn&>(*raw).GetResult());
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
  ASSERT_TRUE(script.Parse("# a meeting\nsessions 7 2\n\nat 900 drop 22\nat 100 reconnect -5 1 h9 # moved\nlog\n",
                           error))
      << error;
  EXPECT_EQ(script.m_sessions, (std::vector<uint16>{7, 2}));
  EXPECT_TRUE(script.m_log);
  ASSERT_EQ(script.m_steps.size(), 2u);  // in order of time
  EXPECT_EQ(script.m_steps[0].atMs, 100);
  EXPECT_TRUE(script.m_steps[0].reconnect);
  EXPECT_EQ(script.m_steps[0].user, -5);
  EXPECT_EQ(script.m_steps[0].type, 1);
  EXPECT_EQ(script.m_steps[0].name, "h9");
  EXPECT_FALSE(script.m_steps[1].reconnect);

  const std::vector<std::pair<std::string, std::string>> bad = {
      {"sessions x", "line 1: bad session type x"},
      {"log\nat -1 drop 2", "line 2: bad time -1"},
      {"at 5 drop 2x", "line 1: bad user 2x"},
      {"at 5 reconnect 2 300", "line 1: bad order type 300"},
      {"at 5 jump 2", "line 1: unknown step jump"},
      {"at 5 drop 2 3", "line 1: unknown step drop"},
      {"listen 1", "line 1: unknown command listen"},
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
  ASSERT_TRUE(script.Parse("at 10 reconnect 11 0\nat 20 drop 22\nat 20 drop 99\n", error));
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
}

}  // namespace
}  // namespace corvane_test
