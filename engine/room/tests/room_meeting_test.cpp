// The whole engine in one process through IRoutine: the launch parameters, the load balancer
// (a python3 stub) naming either the in-process local server or the scripted conference peer
// on 127.0.0.2, the join, the roster, a lost link with its re-join, and the leave. Every room
// event arrives on the engine main thread (the test's) in the order the room raises them.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/http/tests/http_peers.h"
#include "engine/room/room_impl.h"
#include "engine/room/tests/room_event_text.h"
#include "engine/room/tests/room_test_support.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/include/corvane.h"
#include "engine/sdk/singleton.h"
#include "engine/wordfilter/key_word.h"
#include "engine/selection/tests/selection_test_support.h"
#include "engine/upload/tests/upload_test_node.h"
#include "tests/support/log_capture.h"
#include "tools/test_conference_server/peer_pump.h"
#include "tools/test_conference_server/roster_script.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {
namespace {

constexpr long long kMeetingMe = 5000000000;

// more: further launch keys, each ending its line.
std::string LaunchIni(const std::string& alb, const std::string& more = "") {
  return "ConfID=8830021\nConfName=Physics\nGlobalUserID=" + std::to_string(kMeetingMe) +
         "\nOwnerSiteID=42\nUserName=Kim\nUserRole=1\nALBAddress=" + alb + "\n" + more + "[IDC]\ncount=0\n";
}

// config: the meeting configuration the answer carries ("<conf>...</conf>"), or none.
std::string PingAnswer(const std::string& server, const std::string& config = "") {
  const std::string head = "<PingResult result=\"succeeded\" connectsvr=\"" + server +
                           "\" topsvr=\"https://top:443\" ipowner=\"2\" idcid=\"bj\" hostid=\"h1\"";
  return config.empty() ? head + "/>" : head + ">" + config + "</PingResult>";
}

class RoomMeetingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PEER("python3");
    CThreadManager::Instance();
    ASSERT_TRUE(alb.Start());
    routine = static_cast<IRoutine*>(RoutineInstance(nullptr));
    routine->SetRoomEvent(&log);
  }
  void TearDown() override {
    if (routine) {
      routine->SetRoomEvent(nullptr);
      RoutineRelease();
    }
    server.DropAll();
    server.Stop();
    SettleEngine(clock, 30);
    alb.Stop();
  }
  bool Pump(const std::function<bool()>& pred) { return alb.Pump(pred, &clock, 100); }
  bool PumpFor(const std::string& prefix, size_t count = 1) {
    return Pump([&] { return log.With(prefix).size() >= count; });
  }
  std::string Me() const { return std::to_string(kMeetingMe); }

  FakeClock clock;
  SelectionStub alb;
  CTestConferenceServer server;
  RoomScript script;
  RoomEventLog log;
  std::vector<std::string> gifts;
  RoomEventText giftEvents{[this](const std::string& e) { gifts.push_back(e); }};
  IRoutine* routine = nullptr;
};

TEST_F(RoomMeetingTest, JoinsTheLocalServerThroughTheLoadBalancerAndLeaves) {
  ASSERT_TRUE(routine->InitWithParam(LaunchIni(alb.Url(""))));
  ASSERT_TRUE(alb.Answer(200, PingAnswer("127.0.0.1")));
  ASSERT_TRUE(routine->Join());
  ASSERT_TRUE(PumpFor("join"));
  // The local server's roster is the local user alone, announced after the join like any
  // server's roster, so that the application lists the user.
  ASSERT_TRUE(PumpFor("userjoin"));
  const std::vector<std::string> joined = {
      "OnInit(1)",    "join 0 " + Me() + " 0",    "layout 0", "usercount 0", "userlist 0",
      "remind 0 0 0", "userjoin " + Me() + " Kim"};
  EXPECT_EQ(log.events, joined);
  EXPECT_EQ(routine->GetMyUserInfo()->llUserID, kMeetingMe);
  EXPECT_EQ(routine->GetUserInfoByID(kMeetingMe), routine->GetMyUserInfo());
  ASSERT_TRUE(routine->Leave(0));
  ASSERT_TRUE(PumpFor("leave"));
  EXPECT_EQ(log.events.back(), "leave 0");
  EXPECT_EQ(log.With("leave").size(), 1u);
  for (const std::thread::id& id : log.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

// A leave ends the conference connection's part in the meeting; the next Join of the same
// engine must start over with a new server choice rather than stall on the old connection.
TEST_F(RoomMeetingTest, JoinsAgainOnTheSameEngineAfterLeaving) {
  ASSERT_TRUE(routine->InitWithParam(LaunchIni(alb.Url(""))));
  for (size_t round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(alb.Answer(200, PingAnswer("127.0.0.1")));
    ASSERT_TRUE(routine->Join());
    ASSERT_TRUE(PumpFor("join", round));
    EXPECT_EQ(log.With("join").back(), "join 0 " + Me() + " 0");
    EXPECT_EQ(routine->GetMyUserInfo()->llUserID, kMeetingMe);
    ASSERT_TRUE(routine->Leave(0));
    ASSERT_TRUE(PumpFor("leave", round));
    EXPECT_EQ(log.events.back(), "leave 0");
  }
  // Each join asked the load balancer once.
  EXPECT_EQ(alb.Requests().size(), 2u);
  EXPECT_EQ(log.With("leave").size(), 2u);
  EXPECT_EQ(log.With("reconnecting").size(), 0u);
}

// The meeting's web services as the room reaches them through the facade and the conference:
// the configuration the load balancer hands over names the word list (the stub's /dc/ answer
// "ok secret") and the gifts service (the stub's scripted /gifts/); the launch names the upload
// node. A gift request of the application reaches the service with the meeting's identity and
// its answer the application; a document goes to the node with it; the word filter masks the
// listed words.
TEST_F(RoomMeetingTest, TheMeetingsWebServicesServeTheRoom) {
  TestUploadNode node;
  ASSERT_TRUE(node.Start());
  TempDir dir;
  ASSERT_TRUE(dir.Write("slides.pdf", "%PDF-1.4 three pages"));
  routine->SetHongbaoEvent(&giftEvents);
  const std::string config = "<conf><chat><sensitiveWord>" + alb.Url("/dc/secret") +
                             "</sensitiveWord></chat><hongbao enable=\"true\"><api>" + alb.Url("/gifts/") +
                             "</api></hongbao></conf>";
  ASSERT_TRUE(routine->InitWithParam(LaunchIni(alb.Url(""), "UploadCtrlServerUrl=" + node.Address() + "\n")));
  ASSERT_TRUE(alb.Answer(200, PingAnswer("127.0.0.1", config)));
  ASSERT_TRUE(routine->Join());
  ASSERT_TRUE(PumpFor("join"));

  ASSERT_TRUE(Pump([&] { return CKeyWord::Instance()->WordCount() == 1; }));
  std::string filtered;
  EXPECT_EQ(FilterWord("say ok secret, ok?", filtered), 0);
  EXPECT_EQ(filtered, "say ** ******, ok?");

  ASSERT_TRUE(routine->HongbaoQueryBalance());
  ASSERT_TRUE(alb.Answer(200, "{\"rc\":0,\"response\":{\"balance\":12}}"));
  ASSERT_TRUE(Pump([&] { return !gifts.empty(); }));
  EXPECT_EQ(gifts, std::vector<std::string>{"balance 1 12"});
  EXPECT_EQ(alb.Requests().back(),
            "GET 127.0.0.1 /gifts/getConfBalance?siteid=42&confid=8830021&servicetype=0&alb=http%3A%2F%2F127.0.0.1%3A" +
                std::to_string(alb.Port()));

  LogCapture capture;
  ASSERT_TRUE(routine->DocRemoteOpen(dir.Path() + "/slides.pdf", "convert"));
  ASSERT_TRUE(Pump([&] { return capture.Count("RoomImpl::OnUploadStatus: file=" + dir.Path() + "/slides.pdf, status=2, percent=100") == 1; }));
  ASSERT_EQ(node.Received<CUpLoadRequestExPdu>().size(), 1u);
  const CUpLoadRequestExPdu& request = *node.Received<CUpLoadRequestExPdu>()[0];
  EXPECT_EQ(request.siteid, 42);
  EXPECT_EQ(request.userid, kMeetingMe);
  EXPECT_EQ(request.confid, "8830021");
  EXPECT_EQ(request.albaddress, alb.Url(""));
  EXPECT_EQ(request.uploadtype, 0x8001u);  // kind 1, urgent
  EXPECT_EQ(request.description, "convert");
  EXPECT_EQ(node.stored["save1"], "%PDF-1.4 three pages");

  ASSERT_TRUE(routine->Leave(0));
  ASSERT_TRUE(PumpFor("leave"));
  CKeyWord::Instance()->Clear();
}

class RoomPeerTest : public RoomMeetingTest {
 protected:
  void SetUp() override {
    RoomMeetingTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(server.Start("127.0.0.2"), 0);
    script.m_roster = {RosterEntry(0, script.m_userId, kMeetingMe, "Kim", 1), RosterEntry(0, 0x500101, 7, "Lee"),
                       RosterEntry(0, 0x600201, -8, "Mo", 2)};
    script.Install(server);
    ASSERT_TRUE(routine->InitWithParam(LaunchIni(alb.Url(""))));
  }
  void JoinPeer() {
    ASSERT_TRUE(alb.Answer(200, PingAnswer("tcp://" + server.Address())));
    ASSERT_TRUE(routine->Join());
    ASSERT_TRUE(PumpFor("userjoin", 3));
  }
};

TEST_F(RoomPeerTest, RostersReachTheApplicationAsUsersJoinChangeAndLeave) {
  JoinPeer();
  EXPECT_EQ(log.With("userjoin"),
            (std::vector<std::string>{"userjoin " + Me() + " Kim", "userjoin 7 Lee", "userjoin -8 Mo"}));
  // Later notices: a change, an unknown change that costs nothing, a newcomer, a departure.
  ASSERT_EQ(SendRoster(script, {RosterEntry(2, 0x500101, 7, "Lee B"), RosterEntry(2, 0x700301, 99, "Nobody"),
                                RosterEntry(0, 0x700401, 11, "Pat")}),
            0);
  ASSERT_TRUE(PumpFor("userjoin", 4));
  ASSERT_EQ(SendRoster(script, {RosterEntry(1, 0x600201, -8, "Mo")}), 0);
  ASSERT_TRUE(PumpFor("userleave"));
  EXPECT_EQ(log.With("userupdate"), std::vector<std::string>{"userupdate 7 Lee B 0"});
  EXPECT_EQ(log.With("userjoin").back(), "userjoin 11 Pat");
  EXPECT_EQ(log.With("userleave"), std::vector<std::string>{"userleave -8"});
  EXPECT_EQ(routine->GetUserInfoByID(7)->strUserName, "Lee B");
  EXPECT_EQ(routine->GetUserInfoByID(-8), nullptr);
  EXPECT_EQ(routine->GetUserInfoByID(99), nullptr);
}

TEST_F(RoomPeerTest, ALostLinkReconnectsAndTheRejoinSucceeds) {
  JoinPeer();
  ASSERT_TRUE(alb.Answer(200, PingAnswer("tcp://" + server.Address())));
  server.DropAll();
  ASSERT_TRUE(PumpFor("reconnecting"));
  ASSERT_TRUE(PumpFor("join 0", 2));
  ASSERT_TRUE(PumpFor("userjoin", 6));  // the roster again: everyone announced anew
  EXPECT_EQ(log.With("reconnecting").size(), 1u);
  EXPECT_EQ(log.With("leave").size(), 0u);
  EXPECT_EQ(routine->GetUserInfoByID(7)->strUserName, "Lee");
  ASSERT_TRUE(routine->Leave(0));
  ASSERT_TRUE(PumpFor("leave"));
  EXPECT_EQ(log.events.back(), "leave 0");
}

TEST_F(RoomPeerTest, ARefusedRejoinIsReportedAndEndsTheAttempts) {
  JoinPeer();
  ASSERT_TRUE(alb.Answer(200, PingAnswer("tcp://" + server.Address())));
  server.m_joinResult = 14;  // the meeting is full now
  server.DropAll();
  ASSERT_TRUE(PumpFor("reconnecting"));
  ASSERT_TRUE(PumpFor("join 3"));
  const size_t joinsAsked = server.Count(110);
  SettleEngine(clock, 60);  // six seconds: no attempt follows
  EXPECT_EQ(server.Count(110), joinsAsked);
  EXPECT_EQ(log.With("reconnecting").size(), 1u);
  EXPECT_EQ(log.events.back(), "join 3 " + Me() + " 0");
}

}  // namespace
}  // namespace corvane_test
