// The meeting facade over TP on loopback against the scripted conference peer: the room
// registers and gets the roster; every room command of the facade is held against the message
// the server decoded; room messages from the server reach the engine's room with global IDs;
// ejection of this user from the host is obeyed and from an attendee dropped.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/meeting.h"
#include "engine/conference/simple_conf_wrapper.h"
#include "engine/conference/tests/meeting_sink_recorder.h"
#include "engine/pdu/room_pdu.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"
#include "tools/test_conference_server/room_script.h"
#include "tools/test_conference_server/test_conference_server.h"
#include "tests/support/spin_until.h"

namespace corvane_test {
namespace {

// Joins one real meeting facade to a scripted server on loopback and checks both directions of its
// room traffic as text. Calls on the facade travel over TP and end up as lines in
// script.m_commands; messages sent by the script come back through the engine's room and end up as
// events in the sink. The test thread has to pump the engine for either to arrive, so each check
// first waits in Pump for a list to grow. SetUp returns only after the first roster, because
// turning node IDs into global IDs depends on it.
constexpr int64 kHost = (int64{1} << 60) + 3;
// The global IDs are picked to show lost bits: kHost needs more than 32 bits and this one is
// negative, so a cut or a sign change would show up in the expected texts.
constexpr int64 kAttendee = -77;
constexpr int64 kMe = 42;
constexpr uint32 kHostNode = 0x500101;
constexpr uint32 kAttendeeNode = 0x600201;


class MeetingPeerTest : public ::testing::Test {
 protected:
  // The server starts first because Init needs its address. The roster is filled in before Join,
  // since the script answers the room from it. The wait at the end keeps a test from sending a
  // command while kHost and kAttendee are still unknown to the room.
  void SetUp() override {
    CThreadManager::Instance();
    ASSERT_EQ(server.Start("127.0.0.2"), 0);
    script.m_roster = {RosterUpdate(0, kHostNode, kHost, ROLE_HOST), RosterUpdate(0, kAttendeeNode, kAttendee, 8),
                       RosterUpdate(0, script.m_userId, kMe, ROLE_PRESENTER)};
    script.Install(server);
    meeting = CreateMeeting(1, 0);
    CMeetInitParam param;
    param.m_strConfID = "8830021";
    param.m_strAlbAddr = "http://" + server.Address();
    param.m_llUserID = kMe;
    CUCRosterInfo me;
    me.m_llUserId = kMe;
    me.m_strUserName = "Ann";
    ASSERT_EQ(meeting->Init(param, 0, nullptr, me, &sink), 0);
    ASSERT_EQ(meeting->Join(ROLE_PRESENTER, 0), 0);
    ASSERT_TRUE(Pump([&] { return !sink.With("roster").empty(); }));
  }
  // The meeting goes first, while its server is still there. The loop then moves the fake clock by
  // 10 times 100 ms and gives the network threads and this thread's heart beat a turn in each
  // round, so that late timers and posted work run while the fixture's members still exist.
  void TearDown() override {
    DestroyMeeting(meeting, 0);
    server.DropAll();
    server.Stop();
    std::vector<CThreadWrapper*> threads;
    CThreadManager::Instance()->GetNetworkThreadList(threads);
    for (int round = 0; round < 10; ++round) {
      clock.AdvanceMs(100);
      for (CThreadWrapper* thread : threads) RunOn(thread, [] {});
      HeartBeat();
    }
  }
  // The fake clock stands still in here: each turn only runs the heart beat and sleeps 200
  // microseconds of real time. Work that waits for a timer on that clock needs clock.AdvanceMs as
  // well.
  template <class P>
  bool Pump(P pred) {
    return corvane_test::spinUntil(corvane_test::kSpinDeadline, pred, [] {
      HeartBeat();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
  }
  // The cast is unchecked and holds only as long as CreateMeeting(1, 0) hands out a
  // CSimpleConfWrapper.
  CSimpleConfWrapper* Facade() { return static_cast<CSimpleConfWrapper*>(meeting); }
  uint32 Me() const { return script.m_userId; }
  std::string S(uint64 v) const { return std::to_string(v); }

  FakeClock clock;
  CTestConferenceServer server;
  RoomScript script;
  MeetingSinkRecorder sink;
  IMeeting* meeting = nullptr;
};

TEST_F(MeetingPeerTest, RegistersWithItsRoleAndGetsTheRoster) {
  // The whole list is compared, so a second join event would fail here too.
  EXPECT_EQ(sink.With("join"), std::vector<std::string>{"join 0 n=1"});
  // Has to be an ASSERT, as the lines below index the first two commands.
  ASSERT_GE(script.m_commands.size(), 2u);
  EXPECT_EQ(script.m_commands[0].substr(0, 4), "210 ");
  EXPECT_NE(script.m_commands[0].find("flags=131073 user=42 role=2"), std::string::npos) << script.m_commands[0];
  EXPECT_EQ(script.m_commands[1].substr(0, 4), "233 ");
  // One event carries all three entries, in the order of script.m_roster and with global IDs where
  // the server sent node IDs.
  EXPECT_EQ(sink.With("roster"),
            std::vector<std::string>{"roster 0:" + std::to_string(kHost) + " 0:-77 0:42"});
  EXPECT_EQ(Facade()->GetRoomUserID(), Me());
}

// Each command and the message the server decoded: type, sender, destination, fields.
TEST_F(MeetingPeerTest, EveryRoomCommandReachesTheServerAsItsMessage) {
  auto* room = static_cast<CArmRoom*>(Facade()->GetRoom());
  const std::string me = S(Me()), svr = S(room->GetRoomSvrID()), roomId = S(room->GetRoomID());
  // These are the IDs the room addresses users by, not the nodes from the roster: kHostNode
  // 0x500101 becomes 0x500115 and kAttendeeNode 0x600201 becomes 0x600215, 0x14 higher in both
  // cases.
  const std::string host = S(0x500115), att = S(0x600215), all = S(script.m_channelAll);
  CUpdateResource update[1];
  update[0].m_dwUpdateType = 2;
  update[0].m_resource.m_wType = 5;
  update[0].m_resource.m_llId = kHost;
  CUCRosterInfo renamed;
  renamed.m_llUserId = kMe;
  renamed.m_strUserName = "Ann B";
  struct Case {
    std::function<int()> command;
    std::string expected;
  };
  // The third number is the destination, and it differs by command. Role, privilege, status and
  // order go to the room's server ID, the lock and the resource update to the room ID, EjectUser
  // straight to the user concerned, EjectUserEx and the roster update to the channel of all. The
  // values 1 << 40 and -2 would not survive a cut to 32 bits or a lost sign.
  std::vector<Case> cases = {
      {[&] { return meeting->SetUserRole(ROLE_HOST, kAttendee); }, "214 " + me + " " + svr + " " + att + " 1"},
      {[&] { return meeting->SetUserPriviledge(int64{1} << 40, kHost); },
       "216 " + me + " " + svr + " " + host + " " + std::to_string(int64{1} << 40)},
      {[&] { return meeting->SetStatus(7, kAttendee); }, "218 " + me + " " + svr + " " + att + " 7"},
      {[&] { return meeting->SetOrder(-2, kHost); }, "234 " + me + " " + svr + " " + host + " -2"},
      {[&] { return meeting->Lock(1); }, "222 " + me + " " + roomId + " 1"},
      {[&] { return meeting->EjectUser(kAttendee); }, "224 " + me + " " + att + " " + att},
      {[&] { return meeting->EjectUserEx(kAttendee, 5); }, "238 " + me + " " + all + " " + att + " 0 5"},
      {[&] { return meeting->UpdateResource(update, 1); }, "220 " + me + " " + roomId + " n=1 2:5:" + host},
      {[&] { return meeting->UpdateRosterInfo(renamed); },
       "231 " + me + " " + all + " n=1 2:" + S(Facade()->GetNodeID()) + ":Ann B"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Counted before the command runs, so the wait ends on this command's message and not on one
    // left by the case before. That makes back() the right entry to compare.
    const size_t before = script.m_commands.size();
    ASSERT_EQ(cases[i].command(), 0) << i;
    ASSERT_TRUE(Pump([&] { return script.m_commands.size() > before; })) << i;
    EXPECT_EQ(script.m_commands.back(), cases[i].expected) << i;
  }
}

TEST_F(MeetingPeerTest, ServerMessagesReachTheSinkAndOnlyHostsMayEjectUs) {
  const std::string host = std::to_string(kHost);
  const uint32 all = script.m_channelAll;
  struct Case {
    std::function<void()> send;
    std::string expected;  // empty: dropped (shown by the user count sent after it)
  };
  // The messages name users by node, the expected events by global ID: kAttendeeNode turns into
  // -77. The order message has sender 0 and still reports the host, so that event takes the acting
  // user from the message's own field.
  std::vector<Case> cases = {
      {[&] { CUcSvrSetUserRoleRoomRspn m(kHostNode, all, kHostNode, kAttendeeNode, ROLE_PRESENTER); script.Send(m); },
       "role -77 2 " + host},
      {[&] { CUcSvrSetUserPriRoomRspn m(kHostNode, all, kAttendeeNode, 9); script.Send(m); }, "priv -77 " + host + " 9"},
      {[&] { CUcUserStatusRoomRspn m(kAttendeeNode, all, kAttendeeNode, 3); script.Send(m); }, "status -77 -77 3"},
      {[&] { CUcSvrSetUserSortRoomRspn m(0, all, kHostNode, kAttendeeNode, 4); script.Send(m); }, "order -77 " + host + " 4"},
      {[&] { CUcSvrRoomLockRspn m(kHostNode, all, 1); script.Send(m); }, "lock " + host + " 1"},
      {[&] {
         CUcSvrRoomUserNum m(0, all, 3);
         script.Send(m);
       },
       "usernum 3"},
      {[&] { CUcRoomEjectUserRqst m(kAttendeeNode, Me(), Me()); script.Send(m); }, ""},
      {[&] { CUcSvrRoomEjectUser_rqst m(kAttendeeNode, all, Me(), 0, 2); script.Send(m); }, ""},
      {[&] { CUcRoomEjectUserRqst m(kHostNode, Me(), Me()); script.Send(m); }, "eject 42 " + host},
      {[&] { CUcSvrRoomEjectUser_rqst m(kHostNode, all, Me(), 0, 2); script.Send(m); }, "ejectex 42 " + host + " 2"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const size_t before = sink.events.size();
    cases[i].send();
    if (cases[i].expected.empty()) {
      // A dropped message leaves nothing to wait for, so a user count is sent behind it on the
      // same link. For case 6 the next event must be "usernum 106" and the only new one; an
      // ejection that got through would have come before it and made two.
      CUcSvrRoomUserNum barrier(0, all, 100 + static_cast<uint32>(i));
      script.Send(barrier);
      ASSERT_TRUE(Pump([&] { return sink.events.size() > before; })) << i;
      EXPECT_EQ(sink.Last(), "usernum " + std::to_string(100 + i)) << i;
      EXPECT_EQ(sink.events.size(), before + 1) << i;
      continue;
    }
    ASSERT_TRUE(Pump([&] { return sink.events.size() > before; })) << i;
    EXPECT_EQ(sink.Last(), cases[i].expected) << i;
  }
}

// A facade that goes straight to the server joins the same server again after its link was
// lost; a server that answers with another conference token is a fail-over.
TEST_F(MeetingPeerTest, AFacadeStraightToTheServerJoinsAgainAfterALostLink) {
  // Changed before the links drop, so that the next join is answered with a token other than the
  // one the facade knows. Join result 4096 below is what that difference leads to.
  server.m_token += 1;
  server.DropAll();
  ASSERT_TRUE(Pump([&] { return !sink.With("leaveindication").empty(); }));
  // SetUp already recorded a roster. Without this count the wait after the second Join would be
  // over at once.
  const size_t rosters = sink.With("roster").size();
  ASSERT_EQ(meeting->Join(ROLE_PRESENTER, 0), 0);
  ASSERT_TRUE(Pump([&] { return sink.With("roster").size() > rosters; }));
  EXPECT_EQ(sink.With("join ").back().substr(0, 10), "join 4096 ");
}

}  // namespace
}  // namespace corvane_test
