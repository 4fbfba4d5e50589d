// The server choice of the conference: the answer handling, the data-centre rules and the line
// choice by direct calls, and a whole join through a python3 load-balancer stub that names the
// in-process local server.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/tests/gcc_sink_recorder.h"
#include "engine/selection/tests/selection_test_support.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"

namespace corvane_test {
namespace {

const IPOwner kNone{};
IPOwner Owner(uint32 v) {
  return static_cast<IPOwner>(v);
}

class ArmConfServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    param.m_strConfID = "c&d=1";
    param.m_strConfName = "weekly";
    param.m_strConfPass = "pw";
    param.m_strMainIDC = "bj";
    param.m_serviceType = static_cast<ServiceType>(2);
    param.m_llUserID = 42;
    param.m_llSiteID = 7;
    param.m_dwSiteLicense = 1;
    conf = new CArmConf;
  }
  void TearDown() override {
    conf = nullptr;
    DrainEngine();
    clock.AdvanceMs(1);
    DrainEngine();
  }
  void InitWith(const std::list<CIDCPingInfo>* list = nullptr) { ASSERT_EQ(conf->Init(&sink, param, list), 0); }

  FakeClock clock;
  GccSinkRecorder sink;
  CConfInitParam param;
  CSmartPointer<CArmConf> conf;
};

TEST_F(ArmConfServerTest, AnAnswerSetsTheServerAndCountsRepeatedHosts) {
  InitWith();
  conf->OnPingResult(0, "tcp://10.0.0.1:443", "http://top:80", Owner(2), "bj", "", "h1");
  EXPECT_EQ(sink.events, std::vector<std::string>{"ping 0"});
  EXPECT_EQ(conf->GetStatus(), CONF_GETSVR);
  EXPECT_EQ(conf->GetCurrentSvr(), "tcp://10.0.0.1:443");
  EXPECT_EQ(conf->GetConnectSvr(), "10.0.0.1:443");
  EXPECT_EQ(conf->GetTopSvr(), "top:80");
  EXPECT_EQ(conf->GetSameSvrTryNum(), 1u);
  EXPECT_EQ(conf->GetParam().m_strIDCID, "bj");
  EXPECT_EQ(conf->GetISPNet(), Owner(2));
  // The re-join path answers from what it knows, without asking, and counts the same host.
  EXPECT_EQ(conf->Ping(0), 0);
  EXPECT_EQ(conf->Ping(0), 0);
  EXPECT_EQ(sink.With("ping 0").size(), 3u);
  EXPECT_EQ(conf->GetSameSvrTryNum(), 3u);
  EXPECT_FALSE(conf->GetPing());
  // Owner 0 leaves the data centre and the count alone; another host starts again at 1.
  conf->OnPingResult(0, "s2", "", kNone, "sh", "", "h2");
  EXPECT_EQ(conf->GetSameSvrTryNum(), 3u);
  EXPECT_EQ(conf->GetHostID(), "h1");
  EXPECT_EQ(conf->GetTopSvr(), "top:80");  // no top server named: the old one stays
  conf->OnPingResult(0, "s3", "", Owner(4), "sh", "", "h2");
  EXPECT_EQ(conf->GetSameSvrTryNum(), 1u);
  // Owner 128 is kept as the server's but not taken as the user's line.
  conf->OnPingResult(0, "s4", "", Owner(128), "gz", "", "h3");
  EXPECT_EQ(conf->GetISPNet(), Owner(128));
  EXPECT_EQ(conf->GetParam().m_ipOwner, Owner(4));
  EXPECT_EQ(conf->GetParam().m_strIDCID, "sh");
  IPOwner owner{};
  std::string idc;
  conf->GetCurrentISPNet(owner, idc);
  EXPECT_EQ(idc, "gz");
  EXPECT_EQ(owner, Owner(128));
}

TEST_F(ArmConfServerTest, AFailureKeepsPingingAndARefusedConfigurationChangesNothing) {
  InitWith();
  const std::string first =
      "<conf usernotify=\"false\"/><license site=\"5\" conf=\"6\"/><time end=\"1\"/><audio codec=\"3\"/>";
  conf->OnPingResult(77, "", "", kNone, "", first, "");
  EXPECT_EQ(sink.events, std::vector<std::string>{"ping 77"});
  EXPECT_EQ(conf->GetStatus(), CONF_INITED);
  EXPECT_EQ(conf->GetConfig(), first);
  EXPECT_EQ(conf->GetParam().m_dwSiteLicense, 5u);
  EXPECT_EQ(conf->GetAudioCodec(), 3);
  // Another codec: refused whole, the licence and the text stay as the first one left them.
  conf->OnPingResult(0, "s", "", kNone, "", "<license site=\"9\" conf=\"9\"/><time end=\"1\"/><audio codec=\"5\"/>", "");
  EXPECT_EQ(conf->GetConfig(), first);
  EXPECT_EQ(conf->GetParam().m_dwSiteLicense, 5u);
  EXPECT_EQ(conf->GetParam().m_dwConfLicense, 6u);
  EXPECT_EQ(conf->GetStatus(), CONF_GETSVR);  // the ping itself succeeded
}

TEST_F(ArmConfServerTest, TheProbesChoiceIsCorrectedByTheMainDataCentreRules) {
  struct Case {
    uint32 service;
    const char* idc;
    uint32 spend;
    const char* chosen;
    uint32 owner;
  };
  const Case cases[] = {
      {2, "sh", 2500, "bj", 2},  // slow and not the main one: the main data centre, owner kept
      {2, "sh", 2000, "sh", 2},  {2, "", 2500, "bj", 2}, {8, "bj", 100, "gz", 4},
      {8, "sh", 100, "sh", 2},   {9, "", 100, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.idc) + " " + std::to_string(c.service));
    CSmartPointer<CArmConf> one(new CArmConf);
    GccSinkRecorder events;
    CConfInitParam p = param;
    p.m_serviceType = static_cast<ServiceType>(c.service);
    ASSERT_EQ(one->Init(&events, p, nullptr), 0);
    std::list<CIDCPingInfo> list{{"", "gz", 4}, {"", "sh", 2}};
    one->SetPingInfo(list);  // no URLs: nothing to probe
    EXPECT_EQ(one->IsCheckingIDC(), 0);
    one->OnIDCResult(c.idc, Owner(2), c.spend);
    EXPECT_EQ(one->GetParam().m_strIDCID, c.chosen);
    EXPECT_EQ(one->GetParam().m_ipOwner, Owner(c.owner));
    EXPECT_EQ(one->GetStatus(), CONF_INITED);  // no ping was waiting
  }
}

TEST_F(ArmConfServerTest, ChoosingALine) {
  InitWith();
  std::list<CIDCPingInfo> list{{"", "bj", 1}, {"", "sh", 2}, {"", "sh", 4}};
  conf->SetPingInfo(list);
  EXPECT_EQ(conf->SetISPNet(Owner(0), "cd"), RV_ERROR_FAILURE);
  EXPECT_EQ(conf->SetISPNet(Owner(1), "sh"), RV_ERROR_FAILURE);  // no such line there
  EXPECT_EQ(conf->SetISPNet(Owner(4), "sh"), 0);
  EXPECT_EQ(conf->GetParam().m_strIDCID, "sh");
  EXPECT_EQ(conf->GetParam().m_ipOwner, Owner(4));
  EXPECT_EQ(conf->SetISPNet(Owner(0), "bj"), 0);  // owner 0 takes the entry's
  EXPECT_EQ(conf->GetParam().m_ipOwner, Owner(1));
  EXPECT_EQ(conf->GetStatus(), CONF_INITED);  // nothing was running: nothing restarts
  // The current data centre, or a server of owner 128: nothing changes.
  conf->OnPingResult(0, "s", "", Owner(128), "gz", "", "h");
  EXPECT_EQ(conf->SetISPNet(Owner(0), "sh"), 0);
  EXPECT_EQ(conf->GetParam().m_strIDCID, "bj");
  EXPECT_EQ(conf->SetISPNet(Owner(0), "gz"), 0);
  EXPECT_EQ(conf->GetStatus(), CONF_GETSVR);
}

TEST_F(ArmConfServerTest, APingThatCannotStartIsReportedAndTheNextOneMayStart) {
  param.m_strAlbAddr.clear();  // TP mode without an address: the ping cannot start
  InitWith();
  EXPECT_EQ(conf->Ping(0), 0);
  EXPECT_EQ(conf->GetStatus(), CONF_PINGING);
  EXPECT_EQ(conf->Ping(0), RV_ERROR_WRONG_STATE);  // one at a time
  DrainEngine();
  EXPECT_EQ(sink.events, std::vector<std::string>{"ping 10001"});
  EXPECT_FALSE(conf->GetPing());
  EXPECT_EQ(conf->Ping(0), 0);
  DrainEngine();
  EXPECT_EQ(sink.events.size(), 2u);
  // Outside the choice's states: refused.
  CSmartPointer<CArmConf> fresh(new CArmConf);
  EXPECT_EQ(fresh->Ping(0), RV_ERROR_WRONG_STATE);
}

class ArmConfLoadBalancerTest : public ArmConfServerTest {
 protected:
  void SetUp() override {
    REQUIRE_PEER("python3");
    ArmConfServerTest::SetUp();
    ASSERT_TRUE(stub.Start());
    param.m_strAlbAddr = stub.Url("");
  }
  void TearDown() override {
    ArmConfServerTest::TearDown();
    stub.Stop();
  }
  bool PumpEvents(size_t n) {
    return stub.Pump([&] { return sink.events.size() >= n; }, &clock, 100);
  }
  SelectionStub stub;
};

TEST_F(ArmConfLoadBalancerTest, AWholeJoinThroughTheLoadBalancerToTheLocalServer) {
  InitWith();
  ASSERT_TRUE(stub.Answer(200,
                          "<PingResult result=\"succeeded\" connectsvr=\"127.0.0.1\" topsvr=\"https://top:443\" "
                          "ipowner=\"2\" idcid=\"bj\" hostid=\"h1\"/><conf><broadcast><errReportUrl>http://r.example/e"
                          "</errReportUrl></broadcast><license site=\"30\" conf=\"20\" panelist=\"2\"/></conf>"));
  ASSERT_EQ(conf->Ping(1), 0);
  ASSERT_TRUE(PumpEvents(1));
  EXPECT_EQ(sink.events, std::vector<std::string>{"ping 0"});
  ASSERT_EQ(stub.Requests().size(), 1u);
  const std::string& request = stub.Requests()[0];
  EXPECT_NE(request.find("/albcmd/createping?siteid=7&userid=42&confid=c%26d%3D1&servicetype=2&mainidc=bj"
                         "&ishost=true"),
            std::string::npos)
      << request;
  EXPECT_NE(conf->GetParam().m_dwConfFlag & 0x10u, 0u);
  EXPECT_EQ(conf->GetErrReport(), "http://r.example/e/");
  EXPECT_EQ(conf->GetParam().m_dwSiteLicense, 30u);

  // Twice more the known server, without a question.
  ASSERT_EQ(conf->Ping(1), 0);
  ASSERT_EQ(conf->Ping(1), 0);
  EXPECT_EQ(conf->GetSameSvrTryNum(), 3u);
  ASSERT_EQ(conf->Join(0, nullptr, 0, nullptr, nullptr), 0);
  ASSERT_TRUE(stub.Pump([&] { return conf->GetStatus() == CONF_OPEN; }, &clock, 500));
  EXPECT_EQ(conf->GetNet()->IsFakeSvr(), 1);
  EXPECT_EQ(sink.With("join 0").size(), 1u);
  ASSERT_EQ(conf->Leave(0, 0), 0);
  ASSERT_TRUE(stub.Pump([&] { return !sink.With("leaveconfirm").empty(); }, &clock, 500));
  EXPECT_EQ(conf->GetCurrentSvr(), "");

  // Joined afresh: the same host three times in a row is left out of the next question.
  sink.events.clear();
  InitWith();
  ASSERT_TRUE(stub.Answer(200, "<PingResult result=\"failed\" reason=\"12\"/>"));
  ASSERT_EQ(conf->Ping(0), 0);
  ASSERT_TRUE(PumpEvents(1));
  EXPECT_EQ(sink.events, std::vector<std::string>{"ping 12"});
  ASSERT_EQ(stub.Requests().size(), 2u);
  EXPECT_NE(stub.Requests()[1].find("&idc=bj&excepthostid=h1&"), std::string::npos) << stub.Requests()[1];
  EXPECT_EQ(conf->GetStatus(), CONF_PINGING);
}

TEST_F(ArmConfLoadBalancerTest, TheDataCentreProbeRunsFirstAndSteersThePing) {
  std::list<CIDCPingInfo> list{{stub.Url("/dc/sh"), "sh", 2}, {stub.Url("/dc/gz"), "gz", 4}};
  ASSERT_TRUE(stub.Command("hold gz"));
  InitWith(&list);
  EXPECT_EQ(conf->IsCheckingIDC(), 1);
  ASSERT_TRUE(stub.Answer(200, "<PingResult result=\"succeeded\" connectsvr=\"10.1.1.1:80\"/>"));
  ASSERT_EQ(conf->Ping(0), 0);  // waits for the probe
  EXPECT_EQ(conf->GetStatus(), CONF_PINGING);
  ASSERT_TRUE(PumpEvents(1));
  EXPECT_EQ(sink.events, std::vector<std::string>{"ping 0"});
  ASSERT_TRUE(stub.Command("free gz"));
  std::string ping;
  for (const std::string& r : stub.Requests())
    if (r.find("/albcmd/") != std::string::npos) ping = r;
  EXPECT_NE(ping.find("&idc=sh&ipowner=2&"), std::string::npos) << ping;
  EXPECT_EQ(conf->GetStatus(), CONF_GETSVR);
}

}  // namespace
}  // namespace corvane_test
