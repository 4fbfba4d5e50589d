// The meeting facade against the scripted conference peer on loopback (127.0.0.2): after a lost
// link the room's re-join (Init, then Join, as every join) goes through the kept connection and
// is no misuse, nor is a room command before it; an Init in the meeting still is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/meeting.h"
#include "engine/conference/simple_conf_wrapper.h"
#include "engine/conference/tests/meeting_sink_recorder.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tools/test_conference_server/peer_pump.h"
#include "tools/test_conference_server/room_script.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {
namespace {

class MeetingRejoinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    ASSERT_EQ(server.Start("127.0.0.2"), 0);
    script.Install(server);  // answers the room registration
    param.m_strConfID = "8830021";
    param.m_strAlbAddr = "http://" + server.Address();
    param.m_llUserID = 42;
    me.m_llUserId = 42;
    me.m_strUserName = "Ann";
    meeting = CreateMeeting(0, 0);
    ASSERT_TRUE(meeting);
  }
  void TearDown() override {
    if (meeting) DestroyMeeting(meeting, 0);
    meeting = nullptr;
    server.DropAll();
    server.Stop();
    SettleEngine(clock);
  }
  // What the room's JoinRoom does: Init (its result ignored), then Join.
  void JoinRoom() {
    meeting->Init(param, 0, nullptr, me, &sink);
    ASSERT_EQ(meeting->Join(ROLE_HOST, 0), 0);
  }
  bool Joins(size_t n) {
    return PumpMain([&] { return sink.With("join 0").size() >= n; });
  }

  FakeClock clock;
  CTestConferenceServer server;
  RoomScript script;
  MeetingSinkRecorder sink;
  CMeetInitParam param;
  CUCRosterInfo me;
  IMeeting* meeting = nullptr;
};

TEST_F(MeetingRejoinTest, TheRejoinAfterALostLinkTakesTheKeptConnectionWithoutAnAssertion) {
  LogCapture log;
  JoinRoom();
  ASSERT_TRUE(Joins(1)) << ::testing::PrintToString(sink.events);
  const IGCCInterface* kept = static_cast<CSimpleConfWrapper*>(meeting)->GetConf();

  for (int drop = 1; drop <= 2; ++drop) {
    SCOPED_TRACE(drop);
    server.DropAll();
    ASSERT_TRUE(PumpMain([&] { return sink.With("leaveindication").size() >= static_cast<size_t>(drop); }));
    // The devices the reconnect closes report their state before the room is back.
    EXPECT_EQ(meeting->SetStatus(0, me.m_llUserId), RV_ERROR_NOT_OPEN);
    EXPECT_EQ(meeting->Init(param, 0, nullptr, me, &sink), RV_ERROR_ALREADY_OPEN);
    ASSERT_EQ(meeting->Join(ROLE_HOST, 0), 0);
    ASSERT_TRUE(Joins(1 + static_cast<size_t>(drop))) << log.Text();
    EXPECT_EQ(static_cast<CSimpleConfWrapper*>(meeting)->GetConf(), kept);
  }
  EXPECT_EQ(log.Count("Assert failed"), 0u) << log.Text();
  EXPECT_EQ(log.Count("the conference connection is kept for the re-join"), 2u);

  // In the meeting an Init is a misuse, reported as before.
  EXPECT_EQ(meeting->Init(param, 0, nullptr, me, &sink), RV_ERROR_ALREADY_OPEN);
  EXPECT_EQ(log.Count("Assert failed: m_conf.Get() == NULL"), 1u);
}

// A room registration refused with a code the room treats as passing (it joins again): the
// re-join's Init keeps the joined connection and its Join registers the room again, with no
// misuse reported and no second conference join.
TEST_F(MeetingRejoinTest, TheRejoinAfterARefusedRegistrationRegistersTheRoomAgain) {
  LogCapture log;
  script.m_registerResult = 10016;
  JoinRoom();
  ASSERT_TRUE(PumpMain([&] { return !sink.With("join 10016").empty(); })) << ::testing::PrintToString(sink.events);
  script.m_registerResult = 0;
  EXPECT_EQ(meeting->Init(param, 0, nullptr, me, &sink), RV_ERROR_ALREADY_OPEN);
  ASSERT_EQ(meeting->Join(ROLE_HOST, 0), 0);
  ASSERT_TRUE(Joins(1)) << log.Text();
  EXPECT_EQ(server.Count(110), 1u);
  EXPECT_EQ(server.Count(210), 2u);
  EXPECT_EQ(log.Count("Assert failed"), 0u) << log.Text();
}

}  // namespace
}  // namespace corvane_test
