// The room's module sessions and notices on their own (no conference, so nothing is sent): a
// session notice before the first roster waits for it and a newer one replaces it; create and
// close responses; user data, tokens and records as the facade hears them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/conference/arm_room.h"
#include "engine/conference/tests/room_sink_recorder.h"
#include "engine/pdu/room_token_pdu.h"
#include "engine/pdu/session_pdu.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"

namespace corvane_test {
namespace {

// A session notice as the conference hands it on: decoded from its bytes.
CSmartPointer<CUcPduBase> Notice(const std::vector<CSessionInfo>& infos) {
  CDataPackage encoded(static_cast<unsigned>(14 * infos.size() + 1));
  for (const CSessionInfo& info : infos) info.Encode(encoded);
  CUcSvrRoomCreateSessNotify notice(0x10000000, 0x400115, static_cast<uint16>(infos.size()), encoded);
  CDataPackage wire(static_cast<unsigned>(notice.GetLength()));
  notice.Encode(wire);
  CDataPackage flat(static_cast<unsigned>(wire.GetPackageLength()));
  const std::string bytes = wire.FlattenPackage();
  flat.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  CUcPduBase* raw = nullptr;
  CUcPduBase::DecodePdu(flat, raw);
  return raw;
}

class ArmRoomSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    room = new CArmRoom(0x400200, 0x400201, 0, 0, nullptr, nullptr, 0x10000000);
    ASSERT_EQ(room->Init(&sink), 0);
  }
  void TearDown() override {
    room = nullptr;
    Turn();
  }
  // One pass of the main thread's timers (a zero delay still waits for the queue's next slot).
  void Turn() {
    clock.AdvanceMs(100);
    HeartBeat();
  }
  void Roster() {
    CUcRosterNotifyRoom roster(0x10000000, 0x3F0, 0, nullptr);
    room->OnChannelData(roster);
  }

  FakeClock clock;
  RoomSinkRecorder sink;
  CSmartPointer<CArmRoom> room;
};

TEST_F(ArmRoomSessionTest, SessionNoticeWaitsForTheFirstRoster) {
  room->OnChannelData(*Notice({CSessionInfo(0x40011A, 0x20000002, 0x30000002, 2)}));
  room->OnChannelData(*Notice({CSessionInfo(0x40011A, 0x20000002, 0x30000002, 2),
                               CSessionInfo(0x40011F, 0x20000007, 0x30000007, 7)}));
  EXPECT_TRUE(room->IsSessionNoticeHeld());
  Turn();
  EXPECT_TRUE(sink.events.empty());
  Roster();
  EXPECT_EQ(sink.events, std::vector<std::string>{"roster 0"});  // announced on the next turn
  Turn();
  EXPECT_EQ(sink.events, (std::vector<std::string>{"roster 0", "create 2 4194586 536870914 0",
                                                   "create 7 4194591 536870919 1"}));
  ASSERT_EQ(room->SessionCount(), 2u);
  EXPECT_EQ(room->GetSession(7)->GetRootSvrID(), 0x30000007u);
  EXPECT_EQ(room->GetSession(7)->GetSvrID(), 0x20000007u);
  // After the roster a notice is announced at once; a known type makes no new session.
  CArmSession* seven = room->GetSession(7);
  room->OnChannelData(*Notice({CSessionInfo(0x40011F, 0x20000077, 0x30000077, 7)}));
  EXPECT_EQ(sink.events.back(), "create 7 4194591 536871031 1");
  EXPECT_EQ(room->GetSession(7), seven);
  IUCSession* attached = nullptr;
  EXPECT_EQ(room->AttachUser(7, attached), 0);
  EXPECT_EQ(attached, static_cast<IUCSession*>(seven));
  attached->ReleaseReference();
  EXPECT_EQ(room->AttachUser(9, attached), RV_ERROR_NOT_FOUND);
  EXPECT_EQ(attached, nullptr);
}

TEST_F(ArmRoomSessionTest, CreateAndCloseResponses) {
  CUcSvrRoomCreateSessRspn made(0x10000000, 0x400115, 0x400115, 0, 5, {}, 0x20000005, 0x30000005);
  CUcSvrRoomCreateSessRspn refused(0x10000000, 0x400115, 0x400115, 3, 6, {}, 0x20000006, 0x30000006);
  room->OnChannelData(made);
  room->OnChannelData(refused);
  EXPECT_NE(room->GetSession(5), nullptr);
  EXPECT_EQ(room->GetSession(6), nullptr);
  CUcRoomSvrDestorySessRspn closed(0x10000009, 0x400115, 0, 5, 4);
  room->OnChannelData(closed);
  EXPECT_EQ(room->GetSession(5), nullptr);
  EXPECT_EQ(sink.events, (std::vector<std::string>{"createconfirm 0 5 536870917", "createconfirm 3 6 536870918",
                                                   "close 5 4 268435465"}));
  // Without registration nothing is sent.
  EXPECT_EQ(room->CreateSession(8, nullptr, 0), RV_ERROR_WRONG_STATE);
  EXPECT_EQ(room->CloseSession(8, 0), RV_ERROR_WRONG_STATE);
  CDataPackage data(0);
  EXPECT_EQ(room->SendData(0x3F0, 1, data, true), RV_ERROR_WRONG_STATE);
}

TEST_F(ArmRoomSessionTest, UserDataTokensAndRecords) {
  CUcSvrRoomUserData_Rspn number(0, 0x400115, "roomuserdata_value_n", "-12");
  CUcSvrRoomUserData_Rspn empty(0, 0x400115, "roomuserdata_value_e", "");
  CUcSvrRoomUserData_Rspn bare(0, 0x400115, "roomuserdata_value_", "5");
  CUcSvrRoomUserData_Rspn text(0, 0x400115, "topic", "q");
  CUcSvrRoomToken_Rspn otherFailed(0, 0x400115, 7, 0x500115, 0, "pen", 1, "");
  CUcSvrRoomToken_Rspn other(0, 0x400115, 0, 0x500115, 0, "mic", 1, "");
  CUcSvrRoomRecord_Rspn stop(0, 0x400115, 0x500115, STOP);
  CUcSvrRoomRecord_Rspn start(0, 0x400115, 0x500115, START);
  for (CUcPduBase* pdu : std::vector<CUcPduBase*>{&number, &empty, &bare, &text, &otherFailed, &other, &stop, &start})
    room->OnChannelData(*pdu);
  EXPECT_EQ(sink.events, (std::vector<std::string>{"number n=-12", "number e=0", "number =5", "text topic=q",
                                                   "token 5243157 mic", "record 1 5243157"}));
  int64 userId = 0;
  EXPECT_EQ(room->InvitePhone("00+100-86", userId, ""), RV_ERROR_WRONG_STATE);  // derived, then no link
  EXPECT_EQ(userId, 10086);
  EXPECT_EQ(room->Record(NONE, 0), RV_ERROR_FAILURE);
  EXPECT_EQ(room->DetachRecorder(), RV_ERROR_WRONG_STATE);
}

}  // namespace
}  // namespace corvane_test
