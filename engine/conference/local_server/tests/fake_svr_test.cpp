// The in-process local server: its answers held against wire bytes written out here, its
// numbering of channels, rooms, nodes, file handles and tokens, its 500 ms tick on the fake
// clock, the loop-back of flagged messages and the order of the channel-join confirm.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/conference/arm_net.h"
#include "engine/conference/local_server/fake_svr.h"
#include "engine/conference/tests/conference_test_support.h"
#include "engine/pdu/conference_pdu.h"
#include "engine/pdu/mcu_pdu.h"
#include "engine/pdu/room_pdu.h"
#include "engine/pdu/session_pdu.h"
#include "engine/pdu/tests/pdu_test_support.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

namespace corvane_test {
namespace {

Wire Channel(const std::string& name, uint32_t number) {
  return Wire().u16(0).u32(0xFFFFFFFF).str(name).u32(number);
}

class FakeSvrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    net = new CArmNet("conf-1", &sink, 0);
    ASSERT_EQ(net->CreateCmdTransport(CNetAddress("127.0.0.1", 1110), ""), 0);
    ASSERT_EQ(net->IsFakeSvr(), 1);
  }
  void TearDown() override {
    net = nullptr;
    clock.AdvanceMs(1);
    HeartBeat();
  }
  void Tick() {
    clock.AdvanceMs(500);
    HeartBeat();
  }
  int Send(const std::string& bytes, uint16 flag = ARM_KIND_CMD) {
    BytesPackage p(bytes);
    return net->SendData(p.pkg(), flag);
  }
  template <class P>
  int SendPdu(P& pdu, uint16 flag = ARM_KIND_CMD) {
    return Send(Encoded(pdu), flag);
  }
  // The received answers decoded, in order.
  std::vector<CSmartPointer<CUcPduBase>> Answers() {
    std::vector<CSmartPointer<CUcPduBase>> out;
    for (const std::string& bytes : sink.received) out.push_back(Decoded(bytes));
    return out;
  }

  FakeClock clock;
  RecordingNetSink sink;
  CSmartPointer<CArmNet> net;
};

TEST_F(FakeSvrTest, AFreshServerAnswersTheFirstJoinWithItsFixedNumbersOnItsFirstTick) {
  CUcSvrJoinConfRqst join("conf-1", "name", "pw", 1, 2, 3, 4, IPOwner{}, ServiceType{}, "", "", 0, 0, 0, 100, 1, 0,
                          nullptr, 0, nullptr, 1, nullptr);
  ASSERT_EQ(SendPdu(join), 0);
  clock.AdvanceMs(499);
  HeartBeat();
  EXPECT_TRUE(sink.events.empty());  // nothing before the tick
  clock.AdvanceMs(1);
  HeartBeat();
  ASSERT_EQ(sink.events, std::vector<std::string>{"ready 0 1"});
  ASSERT_EQ(sink.received.size(), 1u);
  EXPECT_EQ(sink.receivedOn[0], 1);
  const Wire expected = Wire()
                            .u16(111)
                            .i32(0)
                            .u32(0x400100)
                            .u32(0x10000000)
                            .u32(0x10000000)
                            .u16(1)
                            .u32(0x400200)
                            .u32(0x400200)
                            .u16(4)
                            .u16(1)
                            .str("127.0.0.1:1110")
                            .wire(Channel("GEN_CONF_DEF_CHANN", 1))
                            .wire(Channel("GEN_ROOM_DEF_CHANN_GET_A", 2))
                            .wire(Channel("GEN_ROOM_DEF_CHANN_GET_V", 3))
                            .wire(Channel("GEN_ROOM_DEF_CHANN_A_SVR", 2))
                            .wire(Channel("GEN_ROOM_DEF_CHANN_A", 2));
  EXPECT_EQ(Hex(sink.received[0]), Hex(expected.bytes()));

  // The numbering goes on at 6: a created room gets the next four channels and its own.
  CUCResource asked;
  asked.m_wType = 0;
  asked.m_strDesc = "MINE";
  CUcSvrCreateRoomRqst create(0x400100, 0x10000000, 0x400100, 1, &asked);
  SendPdu(create);
  Tick();
  ASSERT_EQ(sink.received.size(), 2u);
  std::vector<CSmartPointer<CUcPduBase>> answers = Answers();
  auto* room = static_cast<CUcSvrCreateRoomRspn*>(answers[1].Get());
  ASSERT_EQ(room->GetType(), 115);
  EXPECT_EQ(room->GetRoomId(), 0x400300u);
  EXPECT_EQ(room->GetRoomNodeId(), 0x400100u);
  ASSERT_EQ(room->GetResNum(), 9);
  EXPECT_EQ(room->GetRes()[4].m_value.m_dwNumber, 6u);
  EXPECT_EQ(room->GetRes()[8].m_strDesc, "MINE");
  EXPECT_EQ(room->GetRes()[8].m_value.m_dwNumber, 10u);
}

TEST_F(FakeSvrTest, NodeIdsCountFrom0x400100AndWrapAfter256) {
  CUCRosterInfo roster;
  CUcSvrRegisterRoomRqst reg(0x400100, 0x400200, 0x400200, 0, roster);
  for (int i = 0; i < 257; ++i) SendPdu(reg);
  Tick();
  std::vector<CSmartPointer<CUcPduBase>> answers = Answers();
  ASSERT_EQ(answers.size(), 257u);
  auto node = [&](size_t i) { return static_cast<CUcSvrRegisterRoomRspn*>(answers[i].Get())->GetUserId(); };
  EXPECT_EQ(node(0), 0x400100u);
  EXPECT_EQ(node(1), 0x400101u);
  EXPECT_EQ(node(256), 0x400100u);
  EXPECT_EQ(static_cast<CUcSvrRegisterRoomRspn*>(answers[0].Get())->GetRoomId(), 0x400200u);
  EXPECT_EQ(answers[0]->GetDstId(), 0x400100u);
}

// The local server's one participant is the room's roster: asked for it (either request), the
// room hears of the user it registered, on its all-users channel, with the room's user ID.
TEST_F(FakeSvrTest, ARoomsRosterIsTheUserRegisteredInIt) {
  CUcSvrJoinConfRqst join("conf-1", "name", "pw", 1, 2, 3, 4, IPOwner{}, ServiceType{}, "", "", 0, 0, 0, 100,
                          1, 0, nullptr, 0, nullptr, 1, nullptr);
  SendPdu(join);
  CUCRosterInfo me;
  me.m_llUserId = 42;
  me.m_dwRole = 1;
  me.m_strUserName = "Ann";
  CUcSvrRegisterRoomRqst reg(0x400100, 0x400200, 0x400200, 0, me);
  SendPdu(reg);
  CUcSvrRoomRosterApplyRq apply(0x400100, 0x400200);
  SendPdu(apply);
  CUcSvrRoomHighRosterApplyRq high(0x400100, 0x400200);
  SendPdu(high);
  CUcSvrRoomRosterApplyRq elsewhere(0x400100, 0x499900);  // nobody registered there
  SendPdu(elsewhere);
  Tick();
  std::vector<CSmartPointer<CUcPduBase>> answers = Answers();
  ASSERT_EQ(answers.size(), 4u);
  for (size_t i : {2u, 3u}) {
    auto* roster = static_cast<CUcRosterNotifyRoom*>(answers[i].Get());
    ASSERT_EQ(roster->GetType(), 231);
    EXPECT_EQ(roster->GetFirstId(), 0x10000000u);
    EXPECT_EQ(roster->GetDstId(), 2u);  // GEN_ROOM_DEF_CHANN_A_SVR
    ASSERT_EQ(roster->GetCount(), 1);
    const CUCRosterUpdate& entry = roster->GetUpdates()[0];
    EXPECT_EQ(entry.m_dwUpdateType, static_cast<uint32>(UT_ADD));
    EXPECT_EQ(entry.m_roster.m_llUserId, 42u);
    EXPECT_EQ(entry.m_roster.m_dwRole, 1u);
    EXPECT_EQ(entry.m_roster.m_strUserName, "Ann");
    EXPECT_EQ(entry.m_roster.m_dwFirst, 0x400100u);  // the user ID the registration answered
  }
}

TEST_F(FakeSvrTest, EachLeaveEndsItsTick) {
  CUcSvrLeaveConfRqst leave(0, 0x400100, 0x10000000, 1);
  SendPdu(leave);
  SendPdu(leave);
  BytesPackage echo(Wire().u16(1).bytes());
  net->SendData(echo.pkg(), 0x8001);
  Tick();
  ASSERT_EQ(sink.received.size(), 1u);  // the echo waits behind the second leave
  std::vector<CSmartPointer<CUcPduBase>> answers = Answers();
  auto* rspn = static_cast<CUcSvrLeaveConfRspn*>(answers[0].Get());
  ASSERT_EQ(rspn->GetType(), 113);
  EXPECT_EQ(rspn->GetLeaveId(), 0x400100u);
  EXPECT_EQ(rspn->GetFirstId(), 0x400100u);
  Tick();
  EXPECT_EQ(sink.received.size(), 2u);
  Tick();
  EXPECT_EQ(sink.received.size(), 3u);
}

TEST_F(FakeSvrTest, LoopBackComesBackOnceAndOtherDataIsDropped) {
  const std::string bytes = Wire().u16(1015).u32(1).u32(2).u16(1).raw("xyz").bytes();
  BytesPackage p(bytes);
  EXPECT_EQ(net->SendData(p.pkg(), 0x8001), 0);
  BytesPackage a(bytes);
  EXPECT_EQ(net->SendData(a.pkg(), 0x0104), 0);  // module data on the command link: dropped
  Tick();
  Tick();
  EXPECT_EQ(sink.received, std::vector<std::string>{bytes});
  EXPECT_EQ(net->GetLink(1)->CanSend(), 1);
}

TEST_F(FakeSvrTest, AudioOverALocalDataLinkIsDroppedAndTheLinkStaysWritable) {
  ASSERT_EQ(net->CreateDataTransport(CNetAddress("127.0.0.1", 1110), ""), 0);
  Tick();
  std::vector<std::string> events = sink.events;
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, (std::vector<std::string>{"ready 0 0", "ready 0 1"}));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Send("voice", 0x0002), 0);
  Tick();
  EXPECT_TRUE(sink.received.empty());
  EXPECT_EQ(net->CanSend(), 1);
}

TEST_F(FakeSvrTest, FileHandlesAndApplicationTokensCountOn) {
  CUcSvrSessAFHandleRqst handles(0x400101, 3, 5);
  SendPdu(handles);
  SendPdu(handles);
  // A file session (value 3) answers the applications of module type 517.
  CUcSvrRoomCreateSessRqst session(0x400100, 0x400200, 3, 0, nullptr);
  SendPdu(session);
  const std::string apply = Wire().u8(1).u16(517).u32(0).bytes();
  for (int i = 0; i < 256; ++i) {
    BytesPackage payload(apply);
    CUcSvrSessAppData data(0x400101, 3, 1, payload.pkg());
    SendPdu(data);
  }
  Tick();
  std::vector<CSmartPointer<CUcPduBase>> answers = Answers();
  ASSERT_EQ(answers.size(), 3u + 256u);
  EXPECT_EQ(static_cast<CUcSvrSessAFHandleRspn*>(answers[0].Get())->GetFirstHandle(), 1u);
  EXPECT_EQ(static_cast<CUcSvrSessAFHandleRspn*>(answers[1].Get())->GetFirstHandle(), 6u);
  EXPECT_EQ(static_cast<CUcSvrSessAFHandleRspn*>(answers[1].Get())->GetHandleNum(), 5u);
  auto* created = static_cast<CUcSvrRoomCreateSessRspn*>(answers[2].Get());
  ASSERT_EQ(created->GetType(), 228);
  EXPECT_EQ(created->GetThirdId(), 0x400100u);
  ASSERT_EQ(created->GetResNum(), 1);
  EXPECT_EQ(created->GetRes()[0].m_strDesc, "GEN_SESS_DEF_CHANN_A");
  std::vector<int> low;
  for (size_t i = 3; i < answers.size(); ++i) {
    auto* a = static_cast<CUcSvrSessAppData*>(answers[i].Get());
    ASSERT_EQ(a->GetType(), 1015);
    EXPECT_EQ(a->GetDstId(), 0x400101u);
    ASSERT_EQ(a->GetDataLength(), 7u);
    const std::string body = a->GetData()->FlattenPackage();
    EXPECT_EQ(body.substr(0, 3), Wire().u8(1).u16(517).bytes());
    low.push_back(static_cast<unsigned char>(body[3]));
  }
  EXPECT_EQ(low[0], 1);
  EXPECT_EQ(low[253], 254);
  EXPECT_EQ(low[254], 1);
}

TEST_F(FakeSvrTest, TheChannelJoinConfirmNamesTheChannelFirstAndTheUserAsDestination) {
  CUcSvrMcuJoinChannRqst join(0x400100, 7);
  SendPdu(join);
  Tick();
  ASSERT_EQ(sink.received.size(), 1u);
  EXPECT_EQ(Hex(sink.received[0]), Hex(Wire().u16(20211).u32(7).u32(0x400100).i32(0).bytes()));
  std::vector<CSmartPointer<CUcPduBase>> answers = Answers();
  auto* rspn = static_cast<CUcSvrMcuJoinChannRspn*>(answers[0].Get());
  EXPECT_EQ(rspn->GetFirstId(), 7u);
  EXPECT_EQ(rspn->GetDstId(), 0x400100u);
}

TEST_F(FakeSvrTest, SessionsKeepTheirChannelsForRegistrationAndVideoIsAnnounced) {
  CUCResource asked[2];
  asked[0].m_wType = 0;
  asked[0].m_strDesc = "A_LIVE";
  asked[1].m_wType = 5;  // not a channel: left out
  CUcSvrRoomCreateSessRqst create(0x400100, 0x400200, 1, 2, asked);
  SendPdu(create);
  CUcSvrSessRegistRqst reg(0x400100, 1, 0x10000000);
  SendPdu(reg);
  CUcSvrSessRegistRqst unknown(0x400100, 9, 0x10000000);
  SendPdu(unknown);
  CUCUpdateResource upd[2];
  upd[0].m_dwUpdateType = 0;
  upd[0].m_resource.m_wType = 0;
  upd[0].m_resource.m_strDesc = "VIDEO_1";
  upd[1].m_dwUpdateType = 1;
  CUcSvrSessUpdateResourceRqst update(0x400102, 1, 2, upd);
  SendPdu(update);
  LogCapture log;
  Tick();
  std::vector<CSmartPointer<CUcPduBase>> answers = Answers();
  ASSERT_EQ(answers.size(), 5u);
  auto* created = static_cast<CUcSvrRoomCreateSessRspn*>(answers[0].Get());
  ASSERT_EQ(created->GetResNum(), 3);
  EXPECT_EQ(created->GetRes()[1].m_strDesc, "VOIP_SPEAKER");
  EXPECT_EQ(created->GetRes()[2].m_value.m_dwNumber, 3u);
  auto* registered = static_cast<CUcSvrSessRegisterRspn*>(answers[1].Get());
  EXPECT_EQ(registered->GetResNum(), 3);
  EXPECT_EQ(registered->GetSessUserId(), 0x400101u);
  EXPECT_EQ(static_cast<CUcSvrSessRegisterRspn*>(answers[2].Get())->GetResNum(), 0);
  EXPECT_EQ(log.Count("it != m_session_reses.end()"), 1u);
  auto* updated = static_cast<CUcSvrSessUpdateResourceRspn*>(answers[3].Get());
  ASSERT_EQ(updated->GetCount(), 2);
  EXPECT_EQ(updated->GetUpdates()[0].m_resource.m_value.m_dwNumber, 4u);
  auto* video = static_cast<CUcSvrSessionVideoSubChangNotify*>(answers[4].Get());
  ASSERT_EQ(video->GetType(), 1030);
  EXPECT_EQ(video->GetChannelId(), 4u);
  EXPECT_EQ(video->GetDstId(), 0x400102u);
  EXPECT_EQ(video->GetSubscribed(), 1);
}

TEST_F(FakeSvrTest, AnUndecodableRequestIsLoggedAndTheTickGoesOn) {
  LogCapture log;
  Send(Wire().u16(110).u8(1).bytes());  // cut short
  Send(Wire().u16(60000).bytes());      // unknown type
  CUcSvrMcuJoinChannRqst join(1, 2);
  SendPdu(join);
  Tick();
  EXPECT_EQ(log.Count("CFakeSvr::OnRecvData, can't decode the data,rv = "), 2u);
  ASSERT_EQ(sink.received.size(), 1u);
}

}  // namespace
}  // namespace corvane_test
