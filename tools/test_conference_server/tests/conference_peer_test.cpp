// The conference state machine driven by the scripted conference peer over TP on loopback
// (127.0.0.2): join, refusal, the join time-out and the data-link retries on the fake clock, a
// refused bind, the loss of a link in each state and the leave in each state.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/tests/gcc_sink_recorder.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "engine/tp/tp_mgr.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tools/test_conference_server/peer_pump.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {
namespace {

// Makes the conference's connectors through the TP manager and counts them: one per connect the
// conference starts, the command link's first.
class CountingConnectorFactory : public IConnectorFactory {
 public:
  int Connect(unsigned int type, IConnector*& out, ThreadStrategy strategy) override {
    ++count;
    return CTPMgr::Instance()->Connect(type, out, strategy);
  }
  int count = 0;
};

class ConferencePeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    ASSERT_EQ(server.Start("127.0.0.2"), 0);
    conf = new CArmConf(&connects);
    param.m_strConfID = "8830021";
    param.m_strConfName = "weekly";
    param.m_strConfPass = "Pw-7f3a9-secret";
    param.m_strAlbAddr = "http://" + server.Address();
    param.m_llUserID = 42;
    ASSERT_EQ(conf->Init(&sink, param, nullptr), 0);
    uint8 direct = 1;
    ASSERT_EQ(conf->SetOpt(0, &direct), 0);
  }
  void TearDown() override {
    conf = nullptr;
    server.DropAll();
    server.Stop();
    Settle();
  }

  void Settle() { SettleEngine(clock); }
  template <class P>
  bool Pump(P pred, int ms = 10000) {
    return PumpMain(pred, ms);
  }
  bool PumpUntilReceived(uint16 type, size_t n = 1) {
    return Pump([&] { return server.Count(type) >= n; });
  }
  bool PumpUntilStatus(ConfStatus status) {
    return Pump([&] { return conf->GetStatus() == status; });
  }
  bool PumpUntilEvents(size_t n) {
    return Pump([&] { return sink.events.size() >= n; });
  }
  void Join() { ASSERT_EQ(conf->Join(0, nullptr, 0, nullptr, nullptr), 0); }
  void Open() {
    Join();
    ASSERT_TRUE(PumpUntilStatus(CONF_OPEN));
  }

  FakeClock clock;
  CTestConferenceServer server;
  CountingConnectorFactory connects;
  GccSinkRecorder sink;
  CConfInitParam param;
  CSmartPointer<CArmConf> conf;
};

TEST_F(ConferencePeerTest, JoinsBindsAndSynchronisesTheConferenceClock) {
  LogCapture log;
  Open();
  EXPECT_EQ(sink.events, std::vector<std::string>{"join 0 node=4194560 res=2 room=4194816 roomres=1"});
  ASSERT_TRUE(PumpUntilReceived(20210));
  ASSERT_TRUE(PumpUntilReceived(125));
  // The join and the channel join went on the command link, the bind on the data link.
  for (const auto& r : server.m_received) EXPECT_EQ(r.link, r.type == 119 ? 1 : 0) << r.type;
  EXPECT_EQ(server.m_lastJoinPassword, param.m_strConfPass);
  EXPECT_EQ(server.m_lastJoinFlag & 0x80000000u, 0u);
  EXPECT_EQ(log.Text().find(param.m_strConfPass), std::string::npos);
  EXPECT_GE(conf->GetConfTime(), server.m_rootTime);
  EXPECT_EQ(conf->GetLastToken(), 777u);
  EXPECT_EQ(conf->IsFailover(), 0);
  ASSERT_TRUE(conf->GetDefaultRoom());
  Pump([&] { return conf->GetChannels().count(1) && conf->GetChannels().at(1).bConfirmed; });
  EXPECT_EQ(conf->GetChannels().at(1).bConfirmed, 1);
}

TEST_F(ConferencePeerTest, ARejoinCarriesTheRejoinBitAndAChangedTokenIsAFailover) {
  Open();
  ASSERT_EQ(conf->Leave(0, 0), 0);
  ASSERT_TRUE(PumpUntilEvents(2));
  EXPECT_EQ(sink.events.back(), "leaveconfirm 0");
  // The facade sets a sink again and joins afresh; the server has changed its token.
  ASSERT_EQ(conf->Init(&sink, param, nullptr), 0);
  uint8 direct = 1;
  conf->SetOpt(0, &direct);
  server.m_token = 778;
  Open();
  EXPECT_NE(server.m_lastJoinFlag & 0x80000000u, 0u);
  EXPECT_EQ(conf->IsFailover(), 1);
}

TEST_F(ConferencePeerTest, ARefusedJoinReportsTheServersResultAndDropsTheLinks) {
  server.m_joinResult = 5;
  Join();
  ASSERT_TRUE(PumpUntilEvents(1));
  EXPECT_EQ(sink.events[0].substr(0, 7), "join 5 ");
  EXPECT_EQ(conf->GetStatus(), CONF_GETSVR);
  EXPECT_FALSE(conf->GetNet());
  EXPECT_TRUE(Pump([&] { return server.m_disconnects >= 1; }));
}

TEST_F(ConferencePeerTest, NoJoinAnswerWithinThirtySecondsIsALostLink) {
  server.Silence(110);
  Join();
  ASSERT_TRUE(PumpUntilReceived(110));
  ASSERT_EQ(conf->GetStatus(), CONF_JOIN_REQUEST);
  clock.AdvanceMs(CArmConf::kJoinTimeoutMs - 1);
  HeartBeat();
  EXPECT_TRUE(sink.events.empty());  // one heartbeat ran every due timer
  clock.AdvanceMs(1);
  HeartBeat();
  EXPECT_EQ(sink.events, std::vector<std::string>{"join 8 node=0 res=0 room=0 roomres=0"});
  EXPECT_EQ(conf->GetStatus(), CONF_INITED);
  EXPECT_FALSE(conf->GetNet());
}

TEST_F(ConferencePeerTest, TheDataLinkIsTriedThreeTimesOneSecondApart) {
  server.SetAcceptLimit(1);  // the command link only: every data-link connect is refused
  Join();
  ASSERT_TRUE(PumpUntilEvents(1));
  ASSERT_EQ(sink.events[0].substr(0, 7), "join 0 ");
  // A try is seen by its connect: its refusal may be taken in the heartbeat that starts it or in
  // a later one, so the link's presence right after the timer says nothing.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    // This try was refused: the retry second runs from now.
    ASSERT_TRUE(Pump([&] { return conf->GetNet() && !conf->GetNet()->HasLink(0); }));
    ASSERT_EQ(connects.count, 1 + attempt);
    clock.AdvanceMs(CArmConf::kDataRetryMs - 1);
    HeartBeat();
    EXPECT_EQ(connects.count, 1 + attempt);  // not before the second has passed
    ASSERT_TRUE(conf->GetNet());
    EXPECT_FALSE(conf->GetNet()->HasLink(0));
    clock.AdvanceMs(1);
    HeartBeat();
    EXPECT_EQ(connects.count, 2 + attempt);
  }
  ASSERT_TRUE(PumpUntilEvents(2));
  EXPECT_EQ(sink.events[1], "leaveindication 7 node=0");
  EXPECT_EQ(conf->GetStatus(), CONF_INITED);
  EXPECT_FALSE(conf->GetNet());
  EXPECT_EQ(conf->RoomCount(), 0u);
  EXPECT_EQ(server.m_accepted, 1);
  // The third refusal was the last: no timer tries again.
  clock.AdvanceMs(3 * CArmConf::kDataRetryMs);
  HeartBeat();
  EXPECT_EQ(connects.count, 4);
  EXPECT_EQ(sink.events.size(), 2u);
}

TEST_F(ConferencePeerTest, ARefusedBindEndsTheConferenceForARejoin) {
  server.m_bindResult = 9;
  Join();
  ASSERT_TRUE(PumpUntilEvents(2));
  EXPECT_EQ(sink.events.back(), "leaveindication 8 node=4194560");
  EXPECT_EQ(conf->GetStatus(), CONF_INITED);
  EXPECT_FALSE(conf->GetNet());
  EXPECT_EQ(conf->RoomCount(), 0u);
}

TEST_F(ConferencePeerTest, ALostLinkIsReportedByTheState) {
  struct Case {
    const char* name;
    uint16 dropOn;  // the server drops the link that sends this type; 0: both links once open
    const char* report;
    ConfStatus after;
  };
  const Case cases[] = {
      {"join request", 110, "join 8 node=0 res=0 room=0 roomres=0", CONF_INITED},
      {"data binding", 119, "leaveindication 8 node=4194560", CONF_INITED},
      {"open", 0, "leaveindication 8 node=4194560", CONF_INITED},
      {"leaving", 112, "leaveconfirm 0", CONF_LEAVING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTestConferenceServer peer;
    ASSERT_EQ(peer.Start("127.0.0.2"), 0);
    if (c.dropOn) peer.DropOn(c.dropOn);
    GccSinkRecorder events;
    CSmartPointer<CArmConf> one(new CArmConf);
    CConfInitParam p = param;
    p.m_strAlbAddr = peer.Address();
    ASSERT_EQ(one->Init(&events, p, nullptr), 0);
    uint8 direct = 1;
    one->SetOpt(0, &direct);
    ASSERT_EQ(one->Join(0, nullptr, 0, nullptr, nullptr), 0);
    if (c.dropOn == 0 || c.dropOn == 112) {
      ASSERT_TRUE(Pump([&] { return one->GetStatus() == CONF_OPEN; }));
      if (c.dropOn == 0)
        peer.DropAll();
      else
        one->Leave(0, 0);
    }
    ASSERT_TRUE(Pump([&] { return events.events.size() >= (c.dropOn == 110 ? 1u : 2u); }));
    EXPECT_EQ(events.events.back(), c.report);
    EXPECT_EQ(one->GetStatus(), c.after);
    EXPECT_FALSE(one->GetNet());
    // A loss while leaving only drops the links; the rooms were told of the leave already.
    EXPECT_EQ(one->RoomCount(), c.after == CONF_LEAVING ? 1u : 0u);
    one = nullptr;
    peer.DropAll();
    peer.Stop();
    Settle();
  }
}

TEST_F(ConferencePeerTest, LeaveInEachState) {
  // Before a server is known: refused.
  CSmartPointer<CArmConf> early(new CArmConf);
  early->Init(&sink, param, nullptr);
  EXPECT_EQ(early->Leave(0, 0), RV_ERROR_WRONG_STATE);

  struct Case {
    const char* name;
    uint16 silence;       // the type the server leaves unanswered; 0: none
    ConfStatus leaveAt;   // the state in which the client leaves
    ConfStatus after;     // the state once the leave has run its course
    const char* report;   // "" for none
  };
  const Case cases[] = {
      {"connecting", 0, CONF_CONNECTING, CONF_GETSVR, ""},
      {"join request", 110, CONF_JOIN_REQUEST, CONF_GETSVR, ""},
      {"data binding", 119, CONF_DATA_BINDING, CONF_INITED, "leaveconfirm 0"},
      {"open", 0, CONF_OPEN, CONF_INITED, "leaveconfirm 0"},
      {"leaving, unanswered", 112, CONF_OPEN, CONF_INITED, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTestConferenceServer peer;
    ASSERT_EQ(peer.Start("127.0.0.2"), 0);
    if (c.silence) peer.Silence(c.silence);
    GccSinkRecorder events;
    CSmartPointer<CArmConf> one(new CArmConf);
    CConfInitParam p = param;
    p.m_strAlbAddr = peer.Address();
    ASSERT_EQ(one->Init(&events, p, nullptr), 0);
    uint8 direct = 1;
    one->SetOpt(0, &direct);
    ASSERT_EQ(one->Join(0, nullptr, 0, nullptr, nullptr), 0);
    if (c.leaveAt != CONF_CONNECTING) {
      ASSERT_TRUE(Pump([&] { return one->GetStatus() == c.leaveAt; }));
    }
    if (c.silence && c.silence != 112) {
      ASSERT_TRUE(Pump([&] { return peer.Count(c.silence) == 1; }));
    }
    const size_t before = events.events.size();
    EXPECT_EQ(one->Leave(0, 1), 0);
    if (*c.report) {
      ASSERT_TRUE(Pump([&] { return events.events.size() > before; }));
      EXPECT_EQ(events.events.back(), c.report);
      EXPECT_TRUE(Pump([&] { return peer.Count(112) == 1; }));
    } else if (c.silence == 112) {
      // A second leave changes nothing; after 3 s the leave ends without the server.
      EXPECT_EQ(one->Leave(0, 1), 0);
      ASSERT_TRUE(Pump([&] { return peer.Count(112) == 1; }));
      clock.AdvanceMs(CArmConf::kReleaseMs);
      HeartBeat();
      EXPECT_FALSE(one->GetNet());
      EXPECT_EQ(events.events.size(), before + 1);
      EXPECT_EQ(events.events.back(), "leaveconfirm 10014");
    } else {
      EXPECT_FALSE(one->GetNet());
      EXPECT_EQ(events.events.size(), before);
    }
    EXPECT_EQ(one->GetStatus(), c.after);
    one = nullptr;
    peer.DropAll();
    peer.Stop();
    Settle();
  }
}

}  // namespace
}  // namespace corvane_test
