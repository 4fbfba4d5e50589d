// The pair of conference links: routing by send flag, the command and voice queues, the send
// cache before the data link exists, loss, writability and the local-server address rule. The
// links run over fake TP connections that the test completes and throttles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/conference/arm_net.h"
#include "engine/conference/arm_transport.h"
#include "engine/conference/tests/conference_test_support.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"

namespace corvane_test {
namespace {

class ArmNetTest : public ::testing::Test {
 protected:
  void SetUp() override { CThreadManager::Instance(); }
  void TearDown() override {
    net = nullptr;
    HeartBeat();  // the deferred delete
  }

  // Both links up; the data link over TCP unless udpData.
  void Open(bool udpData = false) {
    net = new CArmNet("conf-1", &sink, 0, &factory);
    ASSERT_EQ(net->CreateCmdTransport(CNetAddress("10.1.2.3", 1110), ""), 0);
    factory.Last()->Complete(0, cmd.Get());
    dataConn = new FakeConnection(udpData ? 0x40002 : 0x10001);
    ASSERT_EQ(net->CreateDataTransport(CNetAddress("10.1.2.3", 1110), ""), 0);
    factory.Last()->Complete(0, dataConn.Get());
  }

  int Send(const std::string& bytes, uint16 flag) {
    std::unique_ptr<CDataPackage, void (*)(CDataPackage*)> p(Package(bytes),
                                                             [](CDataPackage* q) { q->DestroyPackage(); });
    return net->SendData(*p, flag);
  }

  FakeConnectorFactory factory;
  RecordingNetSink sink;
  CSmartPointer<FakeConnection> cmd{new FakeConnection(0x10001)};
  CSmartPointer<FakeConnection> dataConn;
  CSmartPointer<CArmNet> net;
};

TEST_F(ArmNetTest, EachSendFlagGoesToTheLinkItNames) {
  struct Case {
    uint16 flag;
    bool udpData;  // reliable-UDP data link keeps audio and video on one link
    uint8 noPace;
    const char* link;  // "cmd", "data" or the result code when refused
    int wireFlag;      // the kind the link was handed, seen through UDP delivery or -1
  };
  const Case cases[] = {
      {0x0001, true, 0, "cmd", -1},  {0x0006, true, 0, "cmd", -1},  {0x0007, true, 0, "cmd", -1},
      {0x000C, true, 0, "cmd", -1},  {0x0004, true, 0, "data", -1}, {0x0009, true, 0, "data", -1},
      {0x000A, true, 0, "data", -1}, {0x0002, true, 0, "data", -1}, {0x0003, true, 0, "data", -1},
      {0x0102, true, 0, "cmd", -1},  {0x000B, true, 0, "data", -1},
      // A TCP data link carries voice only; everything else goes on the command link.
      {0x0002, false, 0, "data", -1}, {0x0002, false, 1, "cmd", -1}, {0x0001, false, 0, "cmd", -1},
      {0x0004, false, 0, "cmd", -1},  {0x4004, false, 0, "cmd", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flag=" << c.flag << " udp=" << c.udpData << " noPace=" << int(c.noPace));
    cmd = new FakeConnection(0x10001);
    Open(c.udpData);
    net->SetNoPaceList(c.noPace);
    EXPECT_EQ(net->IsAVInSingleTransport(), c.udpData ? 1 : 0);
    ASSERT_EQ(Send("m", c.flag), 0);
    const bool onCmd = std::string(c.link) == "cmd";
    EXPECT_EQ(cmd->m_sent.size(), onCmd ? 1u : 0u);
    EXPECT_EQ(dataConn->m_sent.size(), onCmd ? 0u : 1u);
    net = nullptr;
    HeartBeat();
  }
}

TEST_F(ArmNetTest, TheBindFlagGoesOnTheDataLinkAndNeedsIt) {
  net = new CArmNet("conf-1", &sink, 0, &factory);
  ASSERT_EQ(net->CreateCmdTransport(CNetAddress("10.1.2.3", 1110), ""), 0);
  factory.Last()->Complete(0, cmd.Get());
  EXPECT_EQ(Send("bind", ARM_KIND_BIND), RV_ERROR_WRONG_STATE);
  dataConn = new FakeConnection(0x10001);
  ASSERT_EQ(net->CreateDataTransport(CNetAddress("10.1.2.3", 1110), ""), 0);
  factory.Last()->Complete(0, dataConn.Get());
  EXPECT_EQ(Send("bind", ARM_KIND_BIND), 0);
  EXPECT_EQ(dataConn->Bytes(), std::vector<std::string>{"bind"});
  EXPECT_TRUE(cmd->m_sent.empty());
}

TEST_F(ArmNetTest, ForcedDataWaitsInTheSendCacheAndFollowsTheBindInOrder) {
  net = new CArmNet("conf-1", &sink, 0, &factory);
  ASSERT_EQ(net->CreateCmdTransport(CNetAddress("10.1.2.3", 1110), ""), 0);
  factory.Last()->Complete(0, cmd.Get());
  EXPECT_EQ(Send("voice", 0x0002), RV_ERROR_FAILURE);  // unforced data before the data link
  EXPECT_EQ(Send("a", 0x4005), 0);
  EXPECT_EQ(Send("b", 0x0104), 0);
  EXPECT_EQ(Send("c", 0x4009), 0);
  EXPECT_EQ(net->SendCacheSize(), 3u);
  sink.onReady = [&](int result, uint8 bCmd) {
    if (result == 0 && bCmd == 0) {
      EXPECT_EQ(Send("bind", ARM_KIND_BIND), 0);
    }
  };
  dataConn = new FakeConnection(0x40002);
  ASSERT_EQ(net->CreateDataTransport(CNetAddress("10.1.2.3", 1110), ""), 0);
  factory.Last()->Complete(0, dataConn.Get());
  EXPECT_EQ(dataConn->Bytes(), (std::vector<std::string>{"bind", "a", "b", "c"}));
  EXPECT_EQ(net->SendCacheSize(), 0u);
}

TEST_F(ArmNetTest, AFailedDataLinkKeepsTheCacheForTheNextAttempt) {
  net = new CArmNet("conf-1", &sink, 0, &factory);
  ASSERT_EQ(net->CreateCmdTransport(CNetAddress("10.1.2.3", 1110), ""), 0);
  factory.Last()->Complete(0, cmd.Get());
  EXPECT_EQ(Send("a", 0x4005), 0);
  ASSERT_EQ(net->CreateDataTransport(CNetAddress("10.1.2.3", 1110), ""), 0);
  factory.Last()->Complete(RV_ERROR_TIMEOUT, nullptr);
  EXPECT_FALSE(net->HasLink(0));
  EXPECT_EQ(sink.events.back(), "ready 10014 0");
  EXPECT_EQ(net->SendCacheSize(), 1u);
}

TEST_F(ArmNetTest, TheCommandQueueAndTheSendCacheAreBounded) {
  Open();
  net->SetQueueLimits(3, 2);
  cmd->m_room = 0;  // the command link takes nothing
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Send("c" + std::to_string(i), 0x0001), RV_ERROR_NOT_IMPLEMENTED);
  EXPECT_EQ(Send("c3", 0x0001), RV_ERROR_FAILURE);
  auto* link = static_cast<CArmTransport*>(net->GetLink(1));
  EXPECT_EQ(link->CmdQueueSize(), 3u);
  // Queued commands go out in order once the link drains.
  cmd->Drain();
  EXPECT_EQ(cmd->Bytes(), (std::vector<std::string>{"c0", "c1", "c2"}));

  CSmartPointer<CArmNet> second(new CArmNet("conf-2", &sink, 0, &factory));
  second->SetQueueLimits(0, 2);
  second->CreateCmdTransport(CNetAddress("10.1.2.3", 1110), "");
  CSmartPointer<FakeConnection> c2(new FakeConnection);
  factory.Last()->Complete(0, c2.Get());
  std::unique_ptr<CDataPackage, void (*)(CDataPackage*)> p(Package("x"), [](CDataPackage* q) { q->DestroyPackage(); });
  EXPECT_EQ(second->SendData(*p, 0x4005), 0);
  EXPECT_EQ(second->SendData(*p, 0x4005), 0);
  EXPECT_EQ(second->SendData(*p, 0x4005), RV_ERROR_FAILURE);
  EXPECT_EQ(second->SendCacheSize(), 2u);
}

TEST_F(ArmNetTest, VoiceDiscardKeepsTheQueueNearThirtyUnderASenderThatOutrunsTheLink) {
  Open();
  dataConn->m_room = 0;
  auto* link = static_cast<CArmTransport*>(net->GetLink(0));
  size_t longest = 0;
  for (int i = 0; i < 1000; ++i) {
    EXPECT_EQ(Send("v" + std::to_string(i), 0x0002), RV_ERROR_NOT_IMPLEMENTED);
    longest = std::max(longest, link->VoipQueueSize());
  }
  EXPECT_LE(longest, CArmTransport::kVoipQueueDiscardAt);
  EXPECT_EQ(link->GetDiscardVoIPNum(), 1000u - CArmTransport::kVoipQueueDiscardAt);
  // The first discard takes the oldest packet, the next one ten places further.
  dataConn->Drain();
  const std::vector<std::string> out = dataConn->Bytes();
  ASSERT_EQ(out.size(), CArmTransport::kVoipQueueDiscardAt);
  EXPECT_EQ(out.back(), "v999");
  // Writable again: the data link's OnSend, then the command link's.
  ASSERT_GE(sink.events.size(), 2u);
  EXPECT_EQ(sink.events[sink.events.size() - 2], "send 0");
  EXPECT_EQ(sink.events.back(), "send 1");
}

TEST_F(ArmNetTest, TheFirstDiscardsTakeTheOldestThenEveryTenth) {
  Open();
  dataConn->m_room = 0;
  for (int i = 0; i < 32; ++i) Send("v" + std::to_string(i), 0x0002);
  dataConn->Drain();
  const std::vector<std::string> out = dataConn->Bytes();
  ASSERT_EQ(out.size(), 30u);
  // v0 went first (index 0), then v11 (index 10 of v1..v30).
  EXPECT_EQ(out[0], "v1");
  EXPECT_EQ(std::count(out.begin(), out.end(), "v11"), 0);
  EXPECT_EQ(std::count(out.begin(), out.end(), "v10"), 1);
}

TEST_F(ArmNetTest, ACommandIsSentWhileVoiceStillWaits) {
  Open();
  dataConn->m_room = 0;
  Send("v0", 0x0002);
  Send("v1", 0x0002);
  dataConn->m_room = 1;
  auto* data = net->GetLink(0);
  std::unique_ptr<CDataPackage, void (*)(CDataPackage*)> p(Package("cmd"), [](CDataPackage* q) { q->DestroyPackage(); });
  EXPECT_EQ(data->SendData(*p, ARM_KIND_CMD), 0);
  EXPECT_EQ(dataConn->Bytes(), std::vector<std::string>{"cmd"});
  EXPECT_TRUE(data->Buffered(0));
}

TEST_F(ArmNetTest, LosingTheCommandLinkDropsBothLosingTheDataLinkOnlyItself) {
  Open();
  dataConn->m_sink->OnDisconnect(20001, dataConn.Get());
  EXPECT_FALSE(net->HasLink(0));
  EXPECT_TRUE(net->HasLink(1));
  EXPECT_EQ(sink.events.back(), "over 20001 0");
  cmd->m_sink->OnDisconnect(20002, cmd.Get());
  EXPECT_FALSE(net->HasLink(1));
  EXPECT_EQ(sink.events.back(), "over 20002 1");
}

TEST_F(ArmNetTest, OnReliableUdpTheSpeakerNumberChoosesVoiceLifetime) {
  for (uint8 longLife : {0, 1}) {
    net = new CArmNet("conf-1", &sink, longLife, &factory);
    net->CreateCmdTransport(CNetAddress("10.1.2.3", 1110), "");
    factory.Last()->Complete(0, cmd.Get());
    dataConn = new FakeConnection(0x40002);
    net->CreateDataTransport(CNetAddress("10.1.2.3", 1110), "");
    factory.Last()->Complete(0, dataConn.Get());
    Send("v", 0x0002);
    net->SetSpeakerNum(2);
    Send("v", 0x0002);
    Send("f", 0x4002);  // forced: fully reliable in any case
    ASSERT_EQ(dataConn->m_sent.size(), 3u);
    EXPECT_EQ(dataConn->m_sent[0].dataFlag, DF_RELIABLE);
    EXPECT_EQ(dataConn->m_sent[1].dataFlag, 2);
    EXPECT_EQ(dataConn->m_sent[1].ttl, longLife ? 5000 : 750);
    EXPECT_EQ(dataConn->m_sent[1].channel, 1);
    EXPECT_EQ(dataConn->m_sent[2].dataFlag, DF_RELIABLE);
    net = nullptr;
    HeartBeat();
  }
}

TEST_F(ArmNetTest, TheTcpTypeGoesThroughTheProxyOnWebPorts) {
  for (uint16 port : {80, 443, 8080, 1110, 0}) {
    EXPECT_EQ(CArmTransport::TcpTypeFor(CNetAddress("10.0.0.1", port)),
              (port == 80 || port == 443 || port == 8080) ? 0x10021u : 0x10001u)
        << port;
  }
}

TEST_F(ArmNetTest, OnlyTheExactText127001MeansTheLocalServer) {
  CNetAddress resolved;
  resolved.SetIpAddrByString("127.0.0.2");
  CNetAddress loopbackIp;
  loopbackIp.SetIpAddrByString("127.0.0.1");
  EXPECT_TRUE(CArmNet::IsLocalServerAddress(CNetAddress("127.0.0.1", 1110)));
  EXPECT_TRUE(CArmNet::IsLocalServerAddress(loopbackIp));
  for (const CNetAddress& a : {CNetAddress("127.0.0.01", 1110), CNetAddress("localhost", 1110), resolved,
                               CNetAddress("127.0.0.2", 1110), CNetAddress(" 127.0.0.1", 1110)}) {
    EXPECT_FALSE(CArmNet::IsLocalServerAddress(a)) << a.GetWholeAddress();
    // Such an address is reached over the network.
    net = new CArmNet("conf-1", &sink, 0, &factory);
    const size_t before = factory.m_types.size();
    EXPECT_EQ(net->CreateCmdTransport(a, ""), 0);
    EXPECT_EQ(factory.m_types.size(), before + 1);
    EXPECT_EQ(net->IsFakeSvr(), 0);
    net = nullptr;
    HeartBeat();
  }
  net = new CArmNet("conf-1", &sink, 0, &factory);
  EXPECT_EQ(net->CreateCmdTransport(CNetAddress("127.0.0.1", 1110), ""), 0);
  EXPECT_EQ(net->IsFakeSvr(), 1);
  EXPECT_EQ(factory.m_types.size(), 5u);
}

TEST_F(ArmNetTest, ASecondCommandLinkIsRefusedAndAFactoryRefusalIsPassedOn) {
  net = new CArmNet("conf-1", &sink, 0, &factory);
  EXPECT_EQ(net->CreateCmdTransport(CNetAddress("10.1.2.3", 1110), ""), 0);
  EXPECT_EQ(factory.Last()->m_text, "conf-1");
  EXPECT_EQ(net->CreateCmdTransport(CNetAddress("10.1.2.3", 1110), ""), RV_ERROR_WRONG_STATE);
  factory.m_refuse = RV_ERROR_NOT_IMPLEMENTED;
  EXPECT_EQ(net->CreateDataTransport(CNetAddress("10.1.2.3", 1110), ""), RV_ERROR_NOT_IMPLEMENTED);
  EXPECT_FALSE(net->HasLink(0));
}

}  // namespace
}  // namespace corvane_test
