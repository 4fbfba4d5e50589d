// The ends of a conference against the scripted conference peer on loopback (127.0.0.2): the
// server's reconnect orders of each type, the loss of either link, a data link that fails on
// every join or never starts (back to a state the re-join starts from, a final failure on the
// third), the leave time limit, the conference-clock check kept to its period, and the pace-list
// notice as the server reads it.
#include <gtest/gtest.h>

#include <chrono>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/tests/gcc_sink_recorder.h"
#include "engine/conference/tests/room_sink_recorder.h"
#include "engine/pdu/room_pdu.h"
#include "engine/pdu/mcu_status_pdu.h"
#include "engine/selection/tests/selection_test_support.h"
#include "engine/tp/tp_mgr.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"
#include "tools/test_conference_server/peer_pump.h"
#include "tools/test_conference_server/reconnect_orders.h"
#include "tools/test_conference_server/room_script.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {
namespace {

const char kOwnNode[] = "node=4194560";

class ArmConfReconnectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    ASSERT_EQ(server.Start("127.0.0.2"), 0);
    param.m_strConfID = "8830021";
    param.m_strAlbAddr = "http://" + server.Address();
    param.m_llUserID = 42;
    me.m_llUserId = 42;
    me.m_strUserName = "Ann";
    conf = new CArmConf;
    ASSERT_EQ(conf->Init(&sink, param, nullptr), 0);
  }
  void TearDown() override {
    conf = nullptr;
    server.DropAll();
    server.Stop();
    SettleEngine(clock);
  }
  template <class P>
  bool Pump(P pred, int ms = 10000) {
    return PumpMain(pred, ms);
  }
  bool PumpEvent(const std::string& prefix) {
    return Pump([&] { return !sink.With(prefix).empty(); });
  }
  // A join in direct-server mode, as the facade does it without a load balancer.
  void JoinDirect() {
    uint8 direct = 1;
    ASSERT_EQ(conf->SetOpt(0, &direct), 0);
    ASSERT_EQ(conf->Join(0, nullptr, 0, nullptr, &me), 0);
  }
  void Open() {
    JoinDirect();
    ASSERT_TRUE(Pump([&] { return conf->GetStatus() == CONF_OPEN; }));
  }
  // A channel join answered proves that the command link carried everything before it both
  // ways: the server read what the client sent first, and the client what the server sent first.
  bool RoundTrip() {
    const uint32 channel = ++m_lastChannel;
    conf->JoinChannel(0x400100, channel, "x", 0, nullptr, 1);
    return Pump([&] { return conf->GetChannels().count(channel) && conf->GetChannels().at(channel).bConfirmed; });
  }

  FakeClock clock;
  CTestConferenceServer server;
  GccSinkRecorder sink;
  CConfInitParam param;
  CUCRosterInfo me;
  CSmartPointer<CArmConf> conf;
  uint32 m_lastChannel = 90;
  void NeverOpeningDataLink();
};

TEST_F(ArmConfReconnectTest, ServerOrdersOfEachType) {
  struct Case {
    const char* name;
    int type;
    const char* text;
    int64 user;
    bool leaves;          // the order ends the conference for a re-join
    const char* setting;  // what steers the next server choice
  };
  const Case cases[] = {
      {"reconnect", 0, "", 42, true, ""},
      {"other data centre without a name", 1, "", 42, false, ""},
      {"unknown type", 7, "x", 42, false, ""},
      {"another user's order", 0, "", 43, false, ""},
      {"new query without a name", 3, "", 42, false, ""},
      {"other data centre", 1, "h9", 42, true, "h9"},
      {"new query", 3, "sh_h2", 42, true, "sh_h2"},
  };
  uint32 channel = 77;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (conf->GetStatus() != CONF_OPEN) Open();
    sink.events.clear();
    ASSERT_EQ(SendReconnectOrder(server, c.type, c.text, c.user), 0);
    if (c.leaves) {
      ASSERT_TRUE(PumpEvent("leaveindication"));
      EXPECT_EQ(sink.events, std::vector<std::string>{std::string("leaveindication 8 ") + kOwnNode});
      EXPECT_EQ(conf->GetStatus(), CONF_INITED);
      EXPECT_FALSE(conf->GetNet());
      EXPECT_EQ(conf->RoomCount(), 0u);
      EXPECT_EQ(conf->GetCurrentSvr(), "");
    } else {
      // Barrier: a channel join sent after the order is answered only after it was read.
      const size_t before = server.Count(20210);
      ++channel;
      conf->JoinChannel(0x400100, channel, "x", 0, nullptr, 1);
      ASSERT_TRUE(Pump([&] { return server.Count(20210) > before; }));
      ASSERT_TRUE(
          Pump([&] { return conf->GetChannels().count(channel) && conf->GetChannels().at(channel).bConfirmed; }));
      EXPECT_TRUE(sink.events.empty());
      EXPECT_EQ(conf->GetStatus(), CONF_OPEN);
    }
    EXPECT_EQ(conf->GetSetting(), c.setting);
  }
}

TEST_F(ArmConfReconnectTest, APingInPlaceKeepsTheLinksAndNamesTheHost) {
  Open();
  sink.events.clear();
  ASSERT_EQ(SendReconnectOrder(server, kReconnectPingInPlace, "h9", 42), 0);
  ASSERT_TRUE(Pump([&] { return conf->GetPing() != nullptr; }));
  EXPECT_EQ(conf->GetHostID(), "h9");
  EXPECT_EQ(conf->GetStatus(), CONF_OPEN);
  EXPECT_EQ(conf->GetSameSvrTryNum(), 0u);
  // The host it stays on is no place to move to.
  ASSERT_EQ(SendReconnectOrder(server, kReconnectOtherIdc, "h9", 42), 0);
  const size_t before = server.Count(20210);
  conf->JoinChannel(0x400100, 78, "x", 0, nullptr, 1);
  ASSERT_TRUE(Pump([&] { return server.Count(20210) > before; }));
  ASSERT_TRUE(Pump([&] { return conf->GetChannels().count(78) && conf->GetChannels().at(78).bConfirmed; }));
  EXPECT_TRUE(sink.events.empty());
}

TEST_F(ArmConfReconnectTest, LosingEitherLinkWhileOpenIsAReconnect) {
  for (int index : {0, 1}) {
    SCOPED_TRACE(index);
    Open();
    sink.events.clear();
    ASSERT_TRUE(DropLink(server, LastCommandLink(server) + index));
    ASSERT_TRUE(PumpEvent("leaveindication"));
    EXPECT_EQ(sink.events, std::vector<std::string>{std::string("leaveindication 8 ") + kOwnNode});
    EXPECT_EQ(conf->GetStatus(), CONF_INITED);
    EXPECT_FALSE(conf->GetNet());
  }
}

// The link that sent the last bind: the data link of the last join.
int LastDataLink(const CTestConferenceServer& server) {
  for (auto it = server.m_received.rbegin(); it != server.m_received.rend(); ++it)
    if (it->type == 119) return it->link;
  return -1;
}

// A join answer that names the server's UDP address puts the data link on reliable UDP (the
// command link stays on TCP); one that ends early three times in a row rules UDP out, and the
// data link of every later join runs on TCP.
TEST_F(ArmConfReconnectTest, TheDataLinkTakesOfferedReliableUdpUntilItEndsEarlyThreeTimes) {
  Open();
  EXPECT_FALSE(server.m_links[static_cast<size_t>(LastDataLink(server))]->IsUdp());  // nothing offered
  EXPECT_EQ(conf->GetNet()->IsUdp(0), 0);
  ASSERT_TRUE(DropLink(server, LastDataLink(server)));
  ASSERT_TRUE(PumpEvent("leaveindication"));
  EXPECT_EQ(conf->GetUdpLoss(0), 0u);  // a TCP link counts for nothing

  server.m_joinUdp = {server.Address()};
  for (uint32 round = 1; round <= CArmConf::kUdpShortLivedLimit; ++round) {
    SCOPED_TRACE(round);
    sink.events.clear();
    Open();
    const int data = LastDataLink(server);
    ASSERT_GE(data, 0);
    EXPECT_TRUE(server.m_links[static_cast<size_t>(data)]->IsUdp());
    EXPECT_FALSE(server.m_links[static_cast<size_t>(LastCommandLink(server))]->IsUdp());
    EXPECT_EQ(conf->GetNet()->IsUdp(0), 1);
    EXPECT_EQ(conf->GetNet()->IsUdp(1), 0);
    ASSERT_TRUE(DropLink(server, data));
    ASSERT_TRUE(PumpEvent("leaveindication"));
    EXPECT_EQ(conf->GetUdpLoss(0), round);
  }
  EXPECT_EQ(conf->IsUdpAllowed(0), 0);
  EXPECT_EQ(conf->IsUdpAllowed(1), 1);
  Open();
  EXPECT_FALSE(server.m_links[static_cast<size_t>(LastDataLink(server))]->IsUdp());
  EXPECT_EQ(conf->GetNet()->IsUdp(0), 0);
}

TEST_F(ArmConfReconnectTest, ARefusedBindAllowsTheRejoinAndTheThirdInARowIsFinal) {
  server.m_bindResult = 9;
  const std::vector<std::string> expected = {std::string("leaveindication 8 ") + kOwnNode,
                                             std::string("leaveindication 8 ") + kOwnNode,
                                             std::string("leaveindication 258 ") + kOwnNode};
  for (size_t attempt = 0; attempt < expected.size(); ++attempt) {
    SCOPED_TRACE(attempt);
    JoinDirect();
    ASSERT_TRUE(Pump([&] { return sink.With("leaveindication").size() > attempt; }));
    EXPECT_EQ(sink.With("leaveindication").back(), expected[attempt]);
    EXPECT_EQ(conf->GetStatus(), CONF_INITED);
    EXPECT_FALSE(conf->GetNet());
    EXPECT_EQ(conf->RoomCount(), 0u);
  }
  // The server binds again: the next join opens, and the count starts anew.
  server.m_bindResult = 0;
  Open();
  EXPECT_EQ(sink.With("join 0").size(), 4u);
}

void ArmConfReconnectTest::NeverOpeningDataLink() {
  JoinDirect();
  ASSERT_TRUE(PumpEvent("join 0"));
  for (int retry = 0; retry < 3 && sink.With("leaveindication").empty(); ++retry) {
    ASSERT_TRUE(Pump([&] { return !conf->GetNet() || !conf->GetNet()->HasLink(0); }));
    clock.AdvanceMs(CArmConf::kDataRetryMs);
    HeartBeat();
    Pump([&] { return !sink.With("leaveindication").empty(); }, 500);
  }
  ASSERT_TRUE(PumpEvent("leaveindication"));
  EXPECT_EQ(sink.With("leaveindication").back(), "leaveindication 7 node=0");
  EXPECT_EQ(conf->GetStatus(), CONF_INITED);
}

TEST_F(ArmConfReconnectTest, ADataLinkThatNeverOpensReturnsToAStateTheRejoinStartsFrom) {
  server.SetAcceptLimit(1);  // only the first command link; every later connect is refused
  NeverOpeningDataLink();
  // From here the re-join starts as the facade does it; it cannot reach the server now.
  uint8 direct = 1;
  ASSERT_EQ(conf->SetOpt(0, &direct), 0);
  ASSERT_EQ(conf->Join(0, nullptr, 0, nullptr, &me), 0);
  ASSERT_TRUE(PumpEvent("join 7"));
  EXPECT_EQ(conf->GetStatus(), CONF_GETSVR);
}

// The TP manager for the first connect (the command link); every later one is refused at once.
class RefusingAfterFirst : public IConnectorFactory {
 public:
  int Connect(unsigned int type, IConnector*& out, ThreadStrategy strategy) override {
    if (m_made++ > 0) return RV_ERROR_FAILURE;
    return CTPMgr::Instance()->Connect(type, out, strategy);
  }
  int m_made = 0;
};

TEST_F(ArmConfReconnectTest, ADataLinkWithoutAConnectorFailsAsARefusedOneDoes) {
  // The link never starts, so no connect outcome ever arrives to report it.
  RefusingAfterFirst factory;
  conf = new CArmConf(&factory);
  ASSERT_EQ(conf->Init(&sink, param, nullptr), 0);
  NeverOpeningDataLink();
  EXPECT_EQ(factory.m_made, 4);
  conf = nullptr;
}

TEST_F(ArmConfReconnectTest, AnUnansweredLeaveEndsByItsTimeLimitAndIsReported) {
  server.Silence(112);
  Open();
  ASSERT_EQ(conf->Leave(0, 1), 0);
  ASSERT_TRUE(Pump([&] { return server.Count(112) == 1; }));
  EXPECT_EQ(conf->GetStatus(), CONF_LEAVING);
  clock.AdvanceMs(CArmConf::kReleaseMs - 1);
  HeartBeat();
  EXPECT_EQ(sink.With("leaveconfirm").size(), 0u);
  clock.AdvanceMs(1);
  HeartBeat();
  EXPECT_EQ(sink.With("leaveconfirm"), std::vector<std::string>{"leaveconfirm 10014"});
  EXPECT_EQ(conf->GetStatus(), CONF_INITED);
  EXPECT_FALSE(conf->GetNet());
  EXPECT_EQ(conf->RoomCount(), 0u);
}

TEST_F(ArmConfReconnectTest, TheClockCheckKeepsItsPeriodWhileTheServerAnswersAtOnce) {
  // After answering the check the server sends a quality notice: its report is the barrier
  // that proves the answer was read.
  server.On(125, [](CTestConferenceServer::Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrRealtimeStampSyncCheck&>(pdu);
    CUcSvrRealtimeStampSyncSet answer(rq.GetTimeStamp() + 1000, rq.GetTick());
    link.Send(answer);
    CUcSvrMcuBWReport notice(0x9000, 0xFFFF, 0);
    link.Send(notice);
  });
  Open();
  ASSERT_TRUE(PumpEvent("net 1 0"));
  EXPECT_EQ(server.Count(125), 1u);
  // Five minutes on, the 10 s tick sends the next one.
  // In 10 s steps, each crossing the link both ways before the next, so that the links'
  // keep-alives go on however slowly a loaded machine carries them.
  for (int s = 0; s < 300; s += 10) {
    SettleEngine(clock, 1, 10000);
    ASSERT_TRUE(RoundTrip());
  }
  ASSERT_TRUE(Pump([&] { return sink.With("net 1 0").size() == 2; }));
  // A leave is the last thing sent: every check before it has arrived with it.
  ASSERT_EQ(conf->Leave(0, 0), 0);
  ASSERT_TRUE(Pump([&] { return server.Count(112) == 1; }));
  EXPECT_EQ(server.Count(125), 2u);
}

TEST_F(ArmConfReconnectTest, AnOpenConferenceWhoseRePingGotADataCentreListCanBeLeft) {
  Open();
  sink.events.clear();
  std::list<CIDCPingInfo> list{{"", "gz", 4}};
  conf->OnPingInfo(list);  // as the load balancer answers an in-place re-ping
  ASSERT_EQ(conf->GetStatus(), CONF_PINGING);
  ASSERT_TRUE(conf->GetNet());
  ASSERT_EQ(conf->Leave(0, 1), 0);
  EXPECT_EQ(conf->GetStatus(), CONF_LEAVING);
  ASSERT_TRUE(PumpEvent("leaveconfirm"));
  EXPECT_EQ(sink.events, std::vector<std::string>{"leaveconfirm 0"});
  EXPECT_EQ(conf->GetStatus(), CONF_INITED);
  EXPECT_EQ(server.Count(112), 1u);
}

TEST_F(ArmConfReconnectTest, TheCommandLinkSendsAtItsPace) {
  Open();
  const uint32 pace = 16384;  // bytes per second
  ASSERT_EQ(conf->GetNet()->SetSendBW(pace, 1), 0);
  // A message the server leaves unanswered, about 1 KiB, offered at 40 KiB/s for 30 s.
  CUcUserReconnectNotify filler(1, 2, 42, 9, std::string(1000, 'x'));
  const size_t before = server.Count(143);
  for (int step = 1; step <= 300; ++step) {
    for (int i = 0; i < 4; ++i) {
      CDataPackage pkg(static_cast<unsigned>(filler.GetLength()));
      ASSERT_EQ(filler.Encode(pkg), 0);
      ASSERT_EQ(conf->SendData(pkg, ARM_KIND_CMD), 0);
    }
    SettleEngine(clock, 1, 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // A second's new budget leaves in a chain of hops between the network thread (whose timer
    // may fire just after the first wake) and the main thread; rounds without a clock step let
    // the chain end before the next sends, whose first may close the engine's 5 s window.
    // Otherwise a second's bytes fall on either side of that edge, and the window holds 4 to 6.
    SettleEngine(clock, 5, 0);
  }
  // What the server read in those 30 s of fake time, against the pace.
  PumpMain([] { return false; }, 200);
  const double rate = static_cast<double>(server.Count(143) - before) * filler.GetLength() / 30.0;
  EXPECT_NEAR(rate, pace, pace * 0.1);
  // The measured send rate (bits per second, over the last 5 s) is what left, not what the link
  // was offered: those 5 s held five of the link's seconds, each its whole budget.
  uint32 bits = 0;
  ASSERT_EQ(conf->GetOpt(3, &bits), 0);
  EXPECT_NEAR(bits, rate * 8, rate * 8 * 0.05);
}

TEST_F(ArmConfReconnectTest, NetworkNoticesAndOptions) {
  Open();
  sink.events.clear();
  // A channel join answered after the server's notices proves they were read.
  auto barrier = [&] { return RoundTrip(); };
  auto notice = [&](uint32 bw) {
    CUcSvrMcuBWReport report(bw, 0xFFFF, 0);
    server.m_links[static_cast<size_t>(LastCommandLink(server))]->Send(report);
  };
  clock.AdvanceMs(5);  // the tick of the bad notice is not 0
  notice(0x8000);
  ASSERT_TRUE(barrier());
  EXPECT_EQ(sink.events, std::vector<std::string>{"net 1 0"});
  EXPECT_NE(conf->GetBWLowTick(), 0u);
  notice(0x7FFF);
  ASSERT_TRUE(barrier());
  EXPECT_EQ(sink.events, (std::vector<std::string>{"net 1 0", "net 0 0"}));
  EXPECT_EQ(conf->GetBWLowTick(), 0u);
  // Without pacing the server's reports are not followed.
  uint8 on = 1;
  ASSERT_EQ(conf->SetOpt(2, &on), 0);
  EXPECT_EQ(conf->GetPaceBW(), 0xFFFFFFFFu);
  notice(0x9000);
  ASSERT_TRUE(barrier());
  EXPECT_EQ(sink.events.size(), 2u);

  // Options: the measured rates (forced while none is measured yet), the configuration text,
  // and 10004 for the rest.
  uint32 bits = 1;
  clock.AdvanceMs(1000);
  EXPECT_EQ(conf->GetOpt(3, &bits), 0);
  EXPECT_GT(bits, 0u);
  EXPECT_EQ(conf->GetOpt(4, &bits), 0);
  std::string text = "x";
  EXPECT_EQ(conf->GetOpt(5, &text), 0);
  EXPECT_EQ(text, "");
  for (uint32 id : {0u, 2u, 6u, 261u}) EXPECT_EQ(conf->GetOpt(id, &bits), RV_ERROR_NOT_IMPLEMENTED) << id;
  EXPECT_EQ(conf->SetOpt(9, &on), RV_ERROR_NOT_IMPLEMENTED);
  EXPECT_EQ(conf->SetOpt(261, &on), 0);
  EXPECT_EQ(conf->ICMPPing("h", nullptr, 0, 0), RV_ERROR_FAILURE);
  EXPECT_EQ(conf->ICMPPingStop("h"), RV_ERROR_FAILURE);
}

TEST_F(ArmConfReconnectTest, ThePaceListNoticeIsADefaultRoomResourceTheServerReads) {
  EXPECT_EQ(conf->Notify2SvrPaceListInfo(), RV_ERROR_FAILURE);  // no default room yet
  RoomScript script;
  script.Install(server);
  std::vector<std::string> updates;
  server.On(220, [&](CTestConferenceServer::Link&, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcUpdateResourceRoomRqst&>(pdu);
    for (uint16 i = 0; rq.GetUpdates() && i < rq.GetCount(); ++i) {
      const CUCUpdateResource& u = rq.GetUpdates()[i];
      updates.push_back(std::to_string(u.m_dwUpdateType) + " " + std::to_string(u.m_resource.m_wType) + " " +
                        std::to_string(u.m_resource.m_dwId) + " " + u.m_resource.m_strDesc + "=" +
                        std::to_string(u.m_resource.m_value.m_dwNumber));
    }
  });
  Open();
  CArmRoom* room = conf->GetDefaultRoom();
  ASSERT_TRUE(room);
  EXPECT_EQ(conf->Notify2SvrPaceListInfo(), RV_ERROR_WRONG_STATE);  // the room's own answer
  RoomSinkRecorder roomSink;
  ASSERT_EQ(room->Init(&roomSink), 0);
  ASSERT_EQ(room->Register(0, me), 0);
  ASSERT_TRUE(Pump([&] { return room->GetStatus() == CArmRoom::ROOM_REGISTERED; }));
  EXPECT_EQ(conf->Notify2SvrPaceListInfo(), 0);
  uint8 on = 1;
  ASSERT_EQ(conf->SetOpt(2, &on), 0);
  EXPECT_EQ(conf->Notify2SvrPaceListInfo(), 0);
  ASSERT_TRUE(Pump([&] { return updates.size() == 2; }));
  EXPECT_EQ(updates, (std::vector<std::string>{"2 6 4294967295 PaceListNotity=0", "2 6 4294967295 PaceListNotity=1"}));
}

// The same peer behind a python3 load-balancer stub, whose request log shows what the
// conference asked and reported.
class ArmConfReportsTest : public ArmConfReconnectTest {
 protected:
  void SetUp() override {
    REQUIRE_PEER("python3");
    ArmConfReconnectTest::SetUp();
    ASSERT_TRUE(stub.Start());
  }
  void TearDown() override {
    ArmConfReconnectTest::TearDown();
    stub.Stop();
  }
  std::string Request(const std::string& fragment) {
    std::string found;
    stub.Pump([&] {
      for (const std::string& r : stub.Requests())
        if (r.find(fragment) != std::string::npos) found = r;
      return !found.empty();
    });
    return found;
  }
  std::string Answer() const {
    return "<PingResult result=\"succeeded\" connectsvr=\"" + server.Address() +
           "\" ipowner=\"2\" idcid=\"bj\" hostid=\"h1\"/><conf><broadcast><errReportUrl>" + stub.Url("/err") +
           "</errReportUrl></broadcast></conf>";
  }
  SelectionStub stub;
};

TEST_F(ArmConfReportsTest, OrdersSteerTheNextQuestionAndTheReportsTravelEncoded) {
  param.m_strAlbAddr = stub.Url("");
  param.m_strConfID = "88&x=1";
  param.m_userRole = 1;
  param.m_llSiteID = 5;
  ASSERT_EQ(conf->Init(&sink, param, nullptr), 0);
  me.m_strUserName = "A&B =#\xC3\xA9";
  ASSERT_TRUE(stub.Answer(200, Answer()));
  ASSERT_EQ(conf->Ping(1), 0);
  ASSERT_TRUE(stub.Pump([&] { return !sink.With("ping 0").empty(); }));
  ASSERT_EQ(conf->Join(0, nullptr, 0, nullptr, &me), 0);
  ASSERT_TRUE(stub.Pump([&] { return conf->GetStatus() == CONF_OPEN; }));

  // A host's first 10 s tick tells the load balancer where it went, once.
  ASSERT_TRUE(stub.Answer(200, "ok"));
  clock.AdvanceMs(CArmConf::kSyncMs);
  HeartBeat();
  const std::string alb = Request("/albcmd/clientreport?");
  EXPECT_NE(alb.find("/albcmd/clientreport?confid=88%26x%3D1&userid=42&svr=127.0.0.2"), std::string::npos) << alb;
  EXPECT_NE(alb.find("&role=1&status=0"), std::string::npos) << alb;

  // Moved to host h9 by the server: the next question orders that host in the same data centre.
  ASSERT_EQ(SendReconnectOrder(server, kReconnectOtherIdc, "h9", 42), 0);
  ASSERT_TRUE(stub.Pump([&] { return !sink.With("leaveindication 8").empty(); }));
  ASSERT_TRUE(stub.Answer(200, Answer()));
  ASSERT_EQ(conf->Ping(1), 0);
  const std::string ping = Request("&sethostid=");
  EXPECT_NE(ping.find("&idc=bj&sethostid=h9&"), std::string::npos) << ping;
  ASSERT_TRUE(stub.Pump([&] { return sink.With("ping 0").size() == 2; }));

  // The re-join's request is followed by the reconnect report, every value encoded.
  ASSERT_EQ(conf->Join(0, nullptr, 0, nullptr, &me), 0);
  const std::string report = Request("/err/report?");
  EXPECT_NE(report.find("/err/report?siteid=5&confid=88%26x%3D1&userid=42&username=A%26B+%3D%23%C3%A9"
                        "&userrole=1&type=2&servicetype=0"),
            std::string::npos)
      << report;
  ASSERT_TRUE(stub.Pump([&] { return conf->GetStatus() == CONF_OPEN; }));
  size_t reports = 0;
  for (const std::string& r : stub.Requests()) reports += r.find("/err/report?") != std::string::npos;
  EXPECT_EQ(reports, 1u);
}

}  // namespace
}  // namespace corvane_test
