// A conference joined against the in-process local server, end to end on the fake clock: join,
// data-link bind, the conference channel and the default room, each step by the server's tick.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/relative_time_stamp.h"
#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/tests/gcc_sink_recorder.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

namespace corvane_test {
namespace {

class ArmConfLocalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    conf = new CArmConf;
    param.m_strConfID = "8830021";
    param.m_strConfName = "weekly";
    param.m_strConfPass = "Pw-7f3a9-secret";
    param.m_strAlbAddr = "http://127.0.0.1:1110";
    param.m_llUserID = 42;
    ASSERT_EQ(conf->Init(&sink, param, nullptr), 0);
    uint8 direct = 1;
    ASSERT_EQ(conf->SetOpt(0, &direct), 0);
    ASSERT_EQ(conf->GetStatus(), CONF_GETSVR);
  }
  void TearDown() override {
    conf = nullptr;
    // What a timer released is deleted on the next timer pass, a moment later.
    clock.AdvanceMs(1);
    HeartBeat();
  }
  void Tick() {
    clock.AdvanceMs(500);
    HeartBeat();
  }

  FakeClock clock;
  GccSinkRecorder sink;
  CConfInitParam param;
  CSmartPointer<CArmConf> conf;
};

TEST_F(ArmConfLocalTest, JoinsBindsAndOpensOnTheServersTicks) {
  LogCapture log;
  CUCRosterInfo me;
  me.m_llUserId = 42;
  me.m_strUserName = "Ann";
  ASSERT_EQ(conf->Join(0, nullptr, 0, nullptr, &me), 0);
  EXPECT_EQ(conf->GetStatus(), CONF_CONNECTING);
  ASSERT_TRUE(conf->GetNet());
  EXPECT_EQ(conf->GetNet()->IsFakeSvr(), 1);
  Tick();  // the command link is ready, the join is answered in the same tick
  ASSERT_EQ(sink.events, std::vector<std::string>{"join 0 node=4194560 res=1 room=4194816 roomres=4"});
  EXPECT_EQ(conf->GetStatus(), CONF_DATA_BINDING);
  EXPECT_EQ(conf->GetNodeID(), 0x400100u);
  ASSERT_TRUE(conf->GetDefaultRoom());
  EXPECT_EQ(conf->GetDefaultRoom()->GetRoomID(), 0x400200u);
  // The node's own channel is local; the conference channel waits for the server's confirm.
  const auto& channels = conf->GetChannels();
  ASSERT_EQ(channels.count(0x400100), 1u);
  EXPECT_EQ(channels.at(0x400100).bConfirmed, 1);
  ASSERT_EQ(channels.count(1), 1u);
  EXPECT_EQ(channels.at(1).bConfirmed, 1);  // confirmed within the same tick
  EXPECT_EQ(channels.at(1).bSvr, 1);
  Tick();  // the data link is ready and bound
  EXPECT_EQ(conf->GetStatus(), CONF_OPEN);
  EXPECT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(conf->IsFailover(), 0);
  // The password went to the server and never into the log.
  EXPECT_EQ(log.Text().find(param.m_strConfPass), std::string::npos);
}

TEST_F(ArmConfLocalTest, LeaveAfterOpenCompletesOnTheNextTick) {
  ASSERT_EQ(conf->Join(0, nullptr, 0, nullptr, nullptr), 0);
  Tick();
  Tick();
  ASSERT_EQ(conf->GetStatus(), CONF_OPEN);
  EXPECT_EQ(conf->Leave(0, 1), 0);
  EXPECT_EQ(conf->GetStatus(), CONF_LEAVING);
  Tick();
  EXPECT_EQ(sink.events.back(), "leaveconfirm 0");
  EXPECT_EQ(conf->GetStatus(), CONF_INITED);
  EXPECT_FALSE(conf->GetNet());
  EXPECT_EQ(conf->RoomCount(), 0u);
}

TEST_F(ArmConfLocalTest, JoinOutsideGetSvrIsRefusedAndMakesNoLinks) {
  ASSERT_EQ(conf->Join(0, nullptr, 0, nullptr, nullptr), 0);
  CArmNet* first = conf->GetNet();
  EXPECT_EQ(conf->Join(0, nullptr, 0, nullptr, nullptr), RV_ERROR_WRONG_STATE);
  EXPECT_EQ(conf->GetNet(), first);
  CSmartPointer<CArmConf> fresh(new CArmConf);
  EXPECT_EQ(fresh->Join(0, nullptr, 0, nullptr, nullptr), RV_ERROR_WRONG_STATE);
  EXPECT_FALSE(fresh->GetNet());
  EXPECT_EQ(fresh->Init(nullptr, param, nullptr), RV_ERROR_INVALID_ARG);
}

}  // namespace
}  // namespace corvane_test
