// The meeting facade against the in-process local server on the fake clock: direct mode joins,
// the room registers and the join reaches the engine's room with the announced resources; leave
// and destroy; the conference environment; the room's registration rules; roster and ID
// conversion; the events of the room's messages, with converted IDs.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/meeting.h"
#include "engine/conference/simple_conf_wrapper.h"
#include "engine/conference/tests/gcc_sink_recorder.h"
#include "engine/conference/tests/meeting_sink_recorder.h"
#include "engine/conference/wcc_env.h"
#include "engine/net/tests/net_test_util.h"
#include "engine/pdu/room_pdu.h"
#include "engine/gifts/hongbao_imp.h"
#include "engine/upload/upload_service.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

namespace corvane_test {
namespace {

constexpr int64 kBig = (int64{1} << 53) + 7;  // beyond a double's exact integers
constexpr int64 kMe = (int64{1} << 53) + 9;   // the local user, whom the local server lists
constexpr int64 kNegative = -4200000000001;


class MeetingLocalTest : public ::testing::Test {
 protected:
  void SetUp() override { CThreadManager::Instance(); }
  void TearDown() override {
    if (meeting) DestroyMeeting(meeting, 0);
    meeting = nullptr;
    Tick();
    Drain();  // closes still queued on the network thread, e.g. of a ping under way, run now
  }
  void Tick() {
    clock.AdvanceMs(500);
    HeartBeat();
  }
  CSimpleConfWrapper* Facade() { return static_cast<CSimpleConfWrapper*>(meeting); }
  CArmConf* Conf() { return static_cast<CArmConf*>(Facade()->GetConf()); }
  CArmRoom* Room() { return static_cast<CArmRoom*>(Facade()->GetRoom()); }

  // Direct mode against the local server, joined and registered.
  void JoinLocal() {
    meeting = CreateMeeting(0, 0);
    ASSERT_TRUE(meeting);
    param.m_strConfID = "8830021";
    param.m_strConfPassword = "Pw-7f3a9-secret";
    param.m_strAlbAddr = "127.0.0.1:1110";
    param.m_llUserID = kMe;
    me.m_llUserId = static_cast<uint64>(kMe);
    me.m_strUserName = "Ann";
    ASSERT_EQ(meeting->Init(param, 0, nullptr, me, &sink), 0);
    ASSERT_EQ(meeting->Join(ROLE_HOST, 0), 0);
    for (int i = 0; i < 6 && sink.With("join").empty(); ++i) Tick();
    ASSERT_EQ(sink.With("join"), std::vector<std::string>{"join 0 n=4"});
    ASSERT_TRUE(Room());
  }
  // A message of the room as the conference dispatches it.
  template <class P>
  void Deliver(P&& pdu) {
    Room()->OnChannelData(pdu);
  }

  FakeClock clock;
  MeetingSinkRecorder sink;
  CMeetInitParam param;
  CUCRosterInfo me;
  IMeeting* meeting = nullptr;
};

TEST_F(MeetingLocalTest, DirectModeJoinsTheLocalServerLeavesAndDestroys) {
  LogCapture log;
  JoinLocal();
  // The configuration comes first (none from a local server), then the join with the room's
  // resources as the local server announced them: the channel descriptions, no owners.
  EXPECT_EQ(sink.events.front(), "config 0 ");
  ASSERT_EQ(sink.joinResources.size(), 4u);
  EXPECT_EQ(sink.joinResources[0].m_strDesc, "GEN_ROOM_DEF_CHANN_GET_A");
  for (const CSimpleResource& r : sink.joinResources) EXPECT_EQ(r.m_llId, 0);
  EXPECT_EQ(Room()->GetStatus(), CArmRoom::ROOM_REGISTERED);
  EXPECT_NE(Room()->GetChannelAll(), 0xFFFFFFFFu);
  EXPECT_EQ(Conf()->GetRole(), static_cast<uint32>(ROLE_HOST));
  EXPECT_EQ(Facade()->GetUserInfo().m_dwFirst, Conf()->GetNodeID());
  // The two fixed join resources: codec 0 and the notify-user flag.
  ASSERT_EQ(Facade()->GetJoinRes().size(), 2u);
  EXPECT_EQ(Facade()->GetJoinRes()[0].m_wType, 22);
  EXPECT_EQ(Facade()->GetJoinRes()[1].m_value.m_dwNumber, 1u);

  ASSERT_EQ(meeting->Leave(0), 0);
  for (int i = 0; i < 6 && sink.With("leaveconfirm").empty(); ++i) Tick();
  EXPECT_EQ(sink.Last(), "leaveconfirm 0");
  EXPECT_FALSE(Facade()->GetRoom());
  EXPECT_EQ(meeting->Lock(1), RV_ERROR_NOT_OPEN);
  EXPECT_EQ(log.Text().find(param.m_strConfPassword), std::string::npos);
  DestroyMeeting(meeting, 0);
  meeting = nullptr;
  EXPECT_FALSE(IsWCCEnvReady());
}

// With no server there is no one else: the local user, as it registered, is the room's roster.
TEST_F(MeetingLocalTest, TheLocalServersRosterAnnouncesTheLocalUser) {
  JoinLocal();
  for (int i = 0; i < 4 && sink.With("roster").empty(); ++i) Tick();
  EXPECT_EQ(sink.With("roster"), std::vector<std::string>{"roster 0:" + std::to_string(kMe)});
}

// A completed leave ends the connection's part (it lets the facade go): the next Init takes a
// new connection and the join works again, without the refusal of a second Init.
TEST_F(MeetingLocalTest, AfterALeaveTheNextInitTakesANewConnectionThatJoins) {
  LogCapture log;
  JoinLocal();
  ASSERT_EQ(meeting->Leave(0), 0);
  for (int i = 0; i < 6 && sink.With("leaveconfirm").empty(); ++i) Tick();
  ASSERT_EQ(sink.Last(), "leaveconfirm 0");
  EXPECT_EQ(Conf()->GetSink(), nullptr);
  ASSERT_EQ(meeting->Init(param, 0, nullptr, me, &sink), 0);
  EXPECT_EQ(Conf()->GetSink(), static_cast<IGCCSink*>(Facade()));
  ASSERT_EQ(meeting->Join(ROLE_HOST, 0), 0);
  for (int i = 0; i < 6 && sink.With("join").size() < 2; ++i) Tick();
  EXPECT_EQ(sink.With("join"), (std::vector<std::string>{"join 0 n=4", "join 0 n=4"}));
  EXPECT_TRUE(Room());
  EXPECT_EQ(log.Text().find("m_conf.Get() == NULL"), std::string::npos);
  // In the meeting the connection is alive: Init is refused as before.
  EXPECT_EQ(meeting->Init(param, 0, nullptr, me, &sink), RV_ERROR_ALREADY_OPEN);
  ASSERT_EQ(meeting->Leave(0), 0);
  for (int i = 0; i < 6 && sink.With("leaveconfirm").size() < 2; ++i) Tick();
  EXPECT_EQ(sink.Last(), "leaveconfirm 0");
}

TEST_F(MeetingLocalTest, InitTwiceJoinBeforeInitAndQueryModeStartsTheServerChoice) {
  meeting = CreateMeeting(0, 0);
  EXPECT_EQ(meeting->Join(ROLE_HOST, 0), RV_ERROR_NOT_OPEN);
  EXPECT_EQ(meeting->Leave(0), RV_ERROR_NOT_OPEN);
  param.m_strAlbAddr = "127.0.0.1:1110";
  ASSERT_EQ(meeting->Init(param, 0, nullptr, me, &sink), 0);
  EXPECT_EQ(meeting->Init(param, 0, nullptr, me, &sink), RV_ERROR_ALREADY_OPEN);
  uint32 codec = 97;
  EXPECT_EQ(meeting->SetOpt(MEETING_OPT_AUDIO_CODEC, &codec), 0);
  codec = 0;
  EXPECT_EQ(meeting->GetOpt(MEETING_OPT_AUDIO_CODEC, &codec), 0);
  EXPECT_EQ(codec, 97u);
  DestroyMeeting(meeting, 0);

  // In query mode the join starts by asking the load balancer for a server.
  meeting = CreateMeeting(0, 1);
  ASSERT_EQ(meeting->Init(param, 0, nullptr, me, &sink), 0);
  EXPECT_EQ(meeting->Join(static_cast<UserRole>(0), 0), 0);
}

TEST_F(MeetingLocalTest, FailedServerQueriesAreRetriedABoundedNumberOfTimesThenReported) {
  meeting = CreateMeeting(1, 1);
  param.m_strAlbAddr = "127.0.0.1:1110";
  ASSERT_EQ(meeting->Init(param, 0, nullptr, me, &sink), 0);
  Facade()->SetQueryRetryLimit(2);
  Facade()->OnPingConfirm(2);
  EXPECT_TRUE(Facade()->IsRetryScheduled());
  EXPECT_TRUE(sink.events.empty());
  Facade()->OnPingConfirm(2);
  EXPECT_TRUE(sink.events.empty());
  Facade()->OnPingConfirm(2);  // the third failure in a row is reported
  EXPECT_EQ(sink.events, std::vector<std::string>{"join 2 n=0"});
  Facade()->OnPingConfirm(4);  // the codes of a definite refusal are reported at once
  EXPECT_EQ(sink.Last(), "join 4 n=0");
}

// The configuration names the codec "codec" (as its parser and the audio module read it).
TEST_F(MeetingLocalTest, TheMeetingConfigurationsCodecGatesTheJoin) {
  struct Case {
    std::string config;
    uint8 aac;
    uint32 presetCodec;
    bool joins;
    uint32 codec;
    uint32 notify;
  };
  const std::vector<Case> cases = {
      {"<conf usernotify=\"false\"><audio codec=\"106\"/></conf>", 0, 0, false, 106, 1},
      {"<conf usernotify=\"false\"><audio codec=\"106\"/></conf>", 1, 0, true, 106, 0},
      {"<conf usernotify=\"FALSE\"><audio codec=\"97\"/></conf>", 0, 0, true, 97, 1},
      {"<conf usernotify=\"false\"><audio codec=\"106\"/></conf>", 0, 97, true, 97, 1},  // preset: not read
      {"<conf><audio code=\"106\"/></conf>", 0, 0, true, 0, 1},  // no "codec": no gate
      {"", 0, 0, true, 0, 1},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    meeting = CreateMeeting(1, 1);
    param.m_strAlbAddr = "127.0.0.1:1110";
    ASSERT_EQ(meeting->Init(param, 0, nullptr, me, &sink), 0);
    uint8 aac = cases[i].aac;
    meeting->SetOpt(MEETING_OPT_SUPPORT_AAC, &aac);
    if (cases[i].presetCodec) {
      uint32 preset = cases[i].presetCodec;
      meeting->SetOpt(MEETING_OPT_AUDIO_CODEC, &preset);
    }
    Conf()->SetMeetingConfig(cases[i].config);
    uint8 direct = 1;
    Conf()->SetOpt(0, &direct);  // a server is known, as after a successful query
    sink.events.clear();
    Facade()->OnPingConfirm(0);
    if (cases[i].joins) {
      EXPECT_EQ(Conf()->GetStatus(), CONF_CONNECTING);
      EXPECT_TRUE(sink.events.empty());
    } else {
      EXPECT_EQ(Conf()->GetStatus(), CONF_GETSVR);  // nothing went to the server
      EXPECT_EQ(sink.events, std::vector<std::string>{"join 17 n=0"});
    }
    EXPECT_EQ(Facade()->GetJoinRes()[0].m_value.m_dwNumber, cases[i].codec);
    EXPECT_EQ(Facade()->GetJoinRes()[1].m_value.m_dwNumber, cases[i].notify);
    DestroyMeeting(meeting, 0);
    meeting = nullptr;
    Tick();
  }
}

TEST_F(MeetingLocalTest, DestroyFromAnotherThreadIsHandedToTheOwner) {
  meeting = CreateMeeting(1, 0);
  std::thread other([this] { DestroyMeeting(meeting, 0); });
  other.join();
  HeartBeat();  // the owner thread runs the handed-over teardown; ASan holds the leak check
  meeting = nullptr;
  DestroyMeeting(nullptr, 0);
}

TEST(WccEnvTest, TheEnvironmentIsMadeOnceAndTheFactoryNeedsIt) {
  CThreadManager::Instance();
  ClearWCCEnv();
  IGCCInterface* conf = reinterpret_cast<IGCCInterface*>(0x1);
  EXPECT_EQ(CreateWCC(&conf), RV_ERROR_WRONG_STATE);
  EXPECT_EQ(conf, reinterpret_cast<IGCCInterface*>(0x1));
  EXPECT_EQ(InitWCCEnv(nullptr), 0);
  EXPECT_EQ(InitWCCEnv(nullptr), 0);
  ASSERT_EQ(CreateWCC(&conf), 0);
  conf->AddReference();
  conf->ReleaseReference();
  EXPECT_EQ(ClearWCCEnv(), 0);
  EXPECT_EQ(ClearWCCEnv(), 0);
  EXPECT_FALSE(IsWCCEnvReady());
}

TEST_F(MeetingLocalTest, RoomRegistrationRulesAndCommandStates) {
  JoinLocal();
  CArmRoom* room = Room();
  EXPECT_EQ(room->Init(Facade()), RV_ERROR_WRONG_STATE);
  EXPECT_EQ(room->Register(0, me), RV_ERROR_WRONG_STATE);
  uint32 type1 = 5;
  EXPECT_EQ(room->GetOpt(ROOM_OPT_TYPE1_RES, &type1), 0);
  EXPECT_EQ(type1, 0u);
  // Channel additions and removals are the room's own; a type-1 resource is remembered.
  CUCUpdateResource ups[3];
  ups[0].m_dwUpdateType = 3;
  ups[0].m_resource.m_wType = 0;
  ups[0].m_resource.m_value.m_dwNumber = 900;
  ups[0].m_resource.m_strDesc = "extra";
  ups[1].m_dwUpdateType = 4;
  ups[1].m_resource.m_wType = 0;
  ups[1].m_resource.m_value.m_dwNumber = 900;
  ups[2].m_resource.m_wType = 1;
  ups[2].m_resource.m_value.m_dwNumber = 77;
  EXPECT_EQ(room->UpdateResource(ups, 3), 0);
  EXPECT_EQ(room->GetOpt(ROOM_OPT_TYPE1_RES, &type1), 0);
  EXPECT_EQ(type1, 77u);
  EXPECT_EQ(room->SetOpt(999, &type1), RV_ERROR_NOT_IMPLEMENTED);
  // A register response that failed returns the room to initialised and still reaches the sink.
  CUcSvrRegisterRoomRspn refused(0, 0, 5, 0, room->GetRoomID(), {}, {});
  room->HandleRegisterConfirm(refused);
  EXPECT_EQ(room->GetStatus(), CArmRoom::ROOM_INITED);
  EXPECT_EQ(sink.Last(), "join 5 n=0");
  EXPECT_EQ(room->Lock(1), RV_ERROR_WRONG_STATE);
  // Status and order go out in any state.
  EXPECT_EQ(room->SetStatus(1, 0x500115), 0);
  EXPECT_EQ(room->SetOrder(2, 0x500115), 0);
}

TEST_F(MeetingLocalTest, RosterBatchesFillTheIdMapsAndAnUnknownIdDoesNotEndTheBatch) {
  JoinLocal();
  CSimpleConfWrapper* f = Facade();
  std::vector<CUCRosterUpdate> batch = {RosterUpdate(0, 0x500101, kBig), RosterUpdate(0, 0x600201, kNegative),
                                        RosterUpdate(1, 0x700301, 99),  // never announced
                                        RosterUpdate(2, 0x800401, 55), RosterUpdate(0, 0x500101, kBig)};
  f->OnRoster(static_cast<DWORD>(batch.size()), batch.data());
  EXPECT_EQ(sink.Last(), "roster 0:" + std::to_string(kBig) + " 0:" + std::to_string(kNegative) + " 2:55");
  // Round trips, the low byte of a node ignored, IDs below 4096 never resolved.
  EXPECT_EQ(f->GetGlobalIDByUserID(0x5001FF), kBig);
  EXPECT_EQ(f->GetUserIDByGlobalID(kBig), 0x500115u);
  EXPECT_EQ(f->GetGlobalIDByUserID(f->GetUserIDByGlobalID(kNegative)), kNegative);
  EXPECT_EQ(f->GetGlobalIDByUserID(4095), 0);
  EXPECT_EQ(f->GetUserIDByGlobalID(12345), 0u);

  // A reconnect on a new node is silent; the old node's leave then reports nothing.
  std::vector<CUCRosterUpdate> back = {RosterUpdate(0, 0x510101, kBig), RosterUpdate(1, 0x500101, kBig)};
  f->OnRoster(2, back.data());
  EXPECT_EQ(sink.Last(), "roster");
  EXPECT_EQ(f->GetUserIDByGlobalID(kBig), 0x510115u);
  EXPECT_EQ(f->GetGlobalIDByUserID(0x500101), kBig);  // the left node still resolves
  // A server node drops everyone in its range (bits 22 to 31): 0x400000-0x7FFFFF, which holds
  // the local user (0x400115, from the local server's roster) as well here.
  std::vector<CUCRosterUpdate> drop = {RosterUpdate(5, 0x400000, 0)};
  f->OnRoster(1, drop.data());
  EXPECT_EQ(sink.Last(), "roster 1:" + std::to_string(kMe) + " 1:" + std::to_string(kBig) +
                             " 1:" + std::to_string(kNegative));
  EXPECT_EQ(f->GetUserIDByGlobalID(55), 0x800415u);
  EXPECT_EQ(f->GetUserIDByGlobalID(kBig), 0u);
  EXPECT_EQ(f->GetGlobalIDByUserID(0x600201), kNegative);
  f->OnRoster(0, nullptr);
  EXPECT_EQ(sink.Last(), "roster");
}

TEST_F(MeetingLocalTest, ResourcesConvertBothWays) {
  JoinLocal();
  CSimpleConfWrapper* f = Facade();
  std::vector<CUCRosterUpdate> batch = {RosterUpdate(0, 0x500101, kNegative)};
  f->OnRoster(1, batch.data());
  CSimpleResource in[3];
  in[0].m_llId = kNegative;
  in[0].m_wType = 7;
  in[0].m_strDesc = "cam";
  in[0].m_dwValue = 3;
  in[1].m_llId = 0;
  in[2].m_llId = kBig;  // not present
  in[2].m_dwValue = 0xFFFFFFFF;
  in[2].m_strValue = "text";
  CUCResource mid[3];
  f->Resource2Platform(in, 3, mid);
  EXPECT_EQ(mid[0].m_dwId, 0x500115u);
  EXPECT_EQ(mid[1].m_dwId, 0u);
  EXPECT_EQ(mid[2].m_dwId, 0u);
  EXPECT_EQ(mid[2].m_value.m_strText, "text");
  mid[1].m_dwId = 0xFFFFFFFF;
  CSimpleResource out[3];
  f->Resource2Simple(mid, 3, out);
  EXPECT_EQ(out[0].m_llId, kNegative);
  EXPECT_EQ(out[0].m_strDesc, "cam");
  EXPECT_EQ(out[0].m_dwValue, 3u);
  EXPECT_EQ(out[1].m_llId, 0);
  CUpdateResource up[1];
  up[0].m_dwUpdateType = 2;
  up[0].m_resource = in[0];
  CUCUpdateResource upMid[1];
  f->ResourceUpdate2Platform(up, 1, upMid);
  EXPECT_EQ(upMid[0].m_resource.m_dwId, 0x500115u);
  CUpdateResource upBack[1];
  f->ResourceUpdate2Simple(upMid, 1, upBack);
  EXPECT_EQ(upBack[0].m_dwUpdateType, 2u);
  EXPECT_EQ(upBack[0].m_resource.m_llId, kNegative);
}

// Incoming room messages and the sink call each gives, IDs converted (host 0x500101 -> kBig,
// attendee 0x600201 -> 77; 0x900901 unknown).
TEST_F(MeetingLocalTest, RoomMessagesReachTheSinkWithGlobalIds) {
  JoinLocal();
  std::vector<CUCRosterUpdate> batch = {RosterUpdate(0, 0x500101, kBig, ROLE_HOST), RosterUpdate(0, 0x600201, 77)};
  Deliver(CUcRosterNotifyRoom(0x10000000, Room()->GetChannelAll(), 2, new CUCRosterUpdate[2]{batch[0], batch[1]}));
  EXPECT_EQ(sink.Last(), "roster 0:" + std::to_string(kBig) + " 0:77");
  const std::string big = std::to_string(kBig);
  const uint32 me_ = Room()->GetUserID();
  struct Case {
    std::function<void()> deliver;
    std::string expected;  // empty: nothing reaches the sink
  };
  std::vector<Case> cases = {
      {[&] { Deliver(CUcSvrSetUserRoleRoomRspn(0x500101, 0, 0x500101, 0x600201, ROLE_PRESENTER)); },
       "role 77 2 " + big},
      {[&] { Deliver(CUcSvrSetUserRoleRoomRspn(0x100, 0, 0x100, 0x600201, ROLE_HOST)); }, "role 77 1 0"},
      {[&] { Deliver(CUcSvrSetUserRoleRoomRspn(0x500101, 0, 0x500101, 0x900901, ROLE_HOST)); }, ""},
      {[&] { Deliver(CUcSvrSetUserPriRoomRspn(0x500101, 0, 0x600201, int64{1} << 40)); },
       "priv 77 " + big + " " + std::to_string(int64{1} << 40)},
      {[&] { Deliver(CUcUserStatusRoomRspn(0x600201, 0, 0x600201, 9)); }, "status 77 77 9"},
      {[&] { Deliver(CUcSvrSetUserSortRoomRspn(0, 0, 0x500101, 0x600201, -3)); }, "order 77 " + big + " -3"},
      {[&] { Deliver(CUcSvrRoomLockRspn(0x500101, 0, 1)); }, "lock " + big + " 1"},
      {[&] { Deliver(CUcSvrRoomLockRspn(0x900901, 0, 0)); }, "lock 0 0"},
      {[&] { Deliver(CUcRoomEjectUserRqst(0x500101, 0x600201, 0x600201)); }, "eject 77 " + big},
      {[&] { Deliver(CUcRoomEjectUserRqst(0x500101, 0x900901, 0x900901)); }, ""},
      {[&] { Deliver(CUcSvrRoomEjectUser_rqst(0x500101, 0, 0x600201, 0, 4)); }, "ejectex 77 " + big + " 4"},
      {[&] { Deliver(CUcSvrRoomUserNum(0, 0, 12)); }, "usernum 12"},
      {[&] { Deliver(CUcSvrRoomRoleNotify(0, 0, 1, 2)); }, ""},
      {[&] { Deliver(CUcSvrRoomEjectUserRspn(0, 0, 0x600201)); }, ""},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const size_t before = sink.events.size();
    cases[i].deliver();
    if (cases[i].expected.empty())
      EXPECT_EQ(sink.events.size(), before) << i;
    else
      EXPECT_EQ(sink.Last(), cases[i].expected) << i;
  }
  (void)me_;
}

TEST_F(MeetingLocalTest, AnEjectionOfUsObeysHostsAndServersAndDropsAttendees) {
  LogCapture log;
  JoinLocal();
  const uint32 self = Room()->GetUserID();
  std::vector<CUCRosterUpdate> batch = {RosterUpdate(0, 0x500101, kBig, ROLE_HOST), RosterUpdate(0, 0x600201, 77),
                                        RosterUpdate(0, self, 1234, 8)};
  Deliver(CUcRosterNotifyRoom(0, Room()->GetChannelAll(), 3, new CUCRosterUpdate[3]{batch[0], batch[1], batch[2]}));
  const size_t before = sink.events.size();
  Deliver(CUcRoomEjectUserRqst(0x600201, self, self));  // an attendee: dropped
  Deliver(CUcSvrRoomEjectUser_rqst(0x600201, 0, self, 0, 3));
  EXPECT_EQ(sink.events.size(), before);
  EXPECT_NE(log.Text().find("eject from a user without the right dropped"), std::string::npos);
  Deliver(CUcRoomEjectUserRqst(0x500101, self, self));  // the host: obeyed
  EXPECT_EQ(sink.Last(), "eject 1234 " + std::to_string(kBig));
  Deliver(CUcSvrRoomEjectUser_rqst(Conf()->GetSvrNodeID(), 0, self, 0, 6));  // the server: obeyed
  EXPECT_EQ(sink.Last(), "ejectex 1234 0 6");
  // A presenter may too; after the host leaves, it may not.
  std::vector<CUCRosterUpdate> change = {RosterUpdate(2, 0x600201, 77, ROLE_PRESENTER), RosterUpdate(1, 0x500101, kBig)};
  Deliver(CUcRosterNotifyRoom(0, Room()->GetChannelAll(), 2, new CUCRosterUpdate[2]{change[0], change[1]}));
  Deliver(CUcRoomEjectUserRqst(0x600201, self, self));
  EXPECT_EQ(sink.Last(), "eject 1234 77");
  const size_t after = sink.events.size();
  Deliver(CUcRoomEjectUserRqst(0x500101, self, self));
  EXPECT_EQ(sink.events.size(), after);
}

TEST_F(MeetingLocalTest, FacadeEventsOfTheConferenceAndTheRoom) {
  JoinLocal();
  CSimpleConfWrapper* f = Facade();
  std::vector<CUCRosterUpdate> batch = {RosterUpdate(0, 0x500101, kBig)};
  f->OnRoster(1, batch.data());
  const std::string big = std::to_string(kBig);
  struct Case {
    std::function<void()> event;
    std::string expected;
  };
  CDataPackage data(3, "abc", CDataPackage::DONT_DELETE, 3);
  std::vector<Case> cases = {
      {[&] { f->OnNetStatus(IGCCSink::NET_GOOD, 1); }, "net 80 1"},
      {[&] { f->OnNetStatus(IGCCSink::NET_BAD, 1); }, "net 20 1"},
      {[&] { f->OnNetStatus(IGCCSink::NET_STILL_BAD, 0); }, "net 20 0"},
      {[&] { f->OnReceiveData(1022, 0x500101, 5, data); }, "broadcast 5 " + big + " 1022 abc"},
      {[&] { f->OnReceiveData(1023, 0x900901, 6, data); }, "unicast 6 0 abc"},
      {[&] { f->OnPublish(START, 0x500101); }, "publish 1 " + big},
      {[&] { f->OnRecord(START, 0x500101); }, "record 1 " + big + "  "},
      {[&] { f->OnRecordStop("http://r/1", "R1"); }, "record 2 0 R1 http://r/1"},
      {[&] { f->OnSetUserData("k", "v"); }, "userdata k=v"},
      {[&] { f->OnSetUserData("n", int64{-5}); }, "userdata n=#-5"},
      {[&] { f->OnTokenSetConfirm(0, "t", "d", 1); }, "tokenconfirm 0 t d 1"},
      {[&] { f->OnTokenSetIndication(0x500101, "t", "d", 0); }, "token " + big + " t d 0"},
      {[&] { f->OnBroadConfig("<c/>"); }, "config 1 <c/>"},
      {[&] { f->OnBroadMsgEx("<m/>"); }, "broadmsg <m/>"},
      {[&] { f->OnTelSysStatus(1); }, "telsys 1"},
      {[&] { f->OnTelCallStatus("123", 2, 3); }, "telcall 123 2 3"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    cases[i].event();
    EXPECT_EQ(sink.Last(), cases[i].expected) << i;
  }
  CUCUpdateResource ups[1];
  ups[0].m_dwUpdateType = 3;
  ups[0].m_resource.m_wType = 4;
  ups[0].m_resource.m_dwId = 0x500101;
  f->OnResourceUpdate(1, ups);
  EXPECT_EQ(sink.Last(), "resources 3:4:" + big);
  const size_t before = sink.events.size();
  f->OnSessionCreateIndication(21, 0, 0, 0);
  EXPECT_EQ(sink.events.size(), before);
  // A type the room holds no session of still gets its facade, which answers without one.
  f->OnSessionCreateIndication(1, 0, 0, 0);
  EXPECT_EQ(sink.Last(), "session 1 0");
  EXPECT_EQ(sink.events.size(), before + 1);
}

TEST_F(MeetingLocalTest, CommandsNeedTheRoomAndAKnownGlobalId) {
  meeting = CreateMeeting(1, 0);
  EXPECT_EQ(meeting->SetISPNet("idc"), RV_ERROR_WRONG_STATE);
  EXPECT_EQ(meeting->Lock(1), RV_ERROR_NOT_OPEN);
  EXPECT_EQ(meeting->UpdateResource(nullptr, 0), RV_ERROR_NOT_OPEN);
  DestroyMeeting(meeting, 0);
  meeting = nullptr;
  JoinLocal();
  EXPECT_EQ(meeting->SetUserRole(ROLE_HOST, 99), RV_ERROR_NOT_FOUND);
  EXPECT_EQ(meeting->SetUserPriviledge(1, 99), RV_ERROR_NOT_FOUND);
  EXPECT_EQ(meeting->SetStatus(1, 99), RV_ERROR_NOT_FOUND);
  EXPECT_EQ(meeting->SetOrder(1, 99), RV_ERROR_NOT_FOUND);
  EXPECT_EQ(meeting->Unicast(99, 1, reinterpret_cast<const BYTE*>("x"), 1), RV_ERROR_NOT_FOUND);
  LogCapture log;
  EXPECT_EQ(meeting->EjectUser(99), RV_ERROR_FAILURE);
  EXPECT_NE(log.Text().find("CSimpleConfWrapper::EjectUser can not find llGlobalUserID=99"), std::string::npos);
  EXPECT_EQ(meeting->EjectUserEx(99, 1), RV_ERROR_FAILURE);
  EXPECT_EQ(meeting->UpdateResource(nullptr, 0), 0);
  // The room's data, token, user-data, publishing, recording and telephone commands go out.
  const BYTE bytes[] = {1, 2};
  EXPECT_EQ(meeting->Multicast(5, 1, bytes, 2, 1), 0);
  EXPECT_EQ(meeting->Send2Svr(1, 1, bytes, 2, 0), 0);
  EXPECT_EQ(meeting->Publish(START, 1), 0);
  EXPECT_EQ(meeting->Record(START, 1), 0);
  EXPECT_EQ(meeting->Record(NONE, 1), RV_ERROR_FAILURE);
  EXPECT_EQ(meeting->SetToken("t", 1, "d", 0), 0);
  EXPECT_EQ(meeting->SetUserData("k", "v"), 0);
  EXPECT_EQ(meeting->SetUserData("k", int64{3}), 0);
  EXPECT_EQ(meeting->InvitePhone("n", kBig, "123"), 0);
  EXPECT_EQ(meeting->CancelPhone("123"), 0);
  EXPECT_EQ(meeting->CancelPhone(""), RV_ERROR_FAILURE);
  EXPECT_EQ(meeting->Lock(1), 0);
  EXPECT_EQ(Room()->IsLocked(), 1);
}

// Sinks of the room's services that are never answered here.
class SilentGifts : public IHongBaoSink {
 public:
  void OnQueryBalance(int, unsigned int) override {}
  void OnCreateHongbaoResult(int, const std::string&) override {}
  void OnGrabHongbao(int, const std::string&, unsigned int) override {}
  void OnQueryHongbaoList(const std::list<CHongbaoInfo>&) override {}
  void OnQueryHongbaoGrabList(const std::string&, const std::list<CGrabInfo>&) override {}
  void OnQuerySelfGrabList(const std::list<CUserGrabInfo>&) override {}
  void OnQueryTipTotalAmount(int, unsigned int) override {}
  void OnQueryTipTopList(int, const std::list<CTipInfo>&) override {}
  void OnSetPraiseInfo(int, const std::string&, CPraiseUserInfo&) override {}
  void OnGetPraiseInfo(int, const std::string&, CPraiseUserInfo&) override {}
  void OnSendPraise(int, const std::string&, CPraiseUserInfo&) override {}
  void OnGetPraiseTotal(int, const std::string&, unsigned int) override {}
  void OnGetPraiseRecvList(int, const std::string&, const std::list<CPraiseInfo>&) override {}
};
class SilentUploads : public IUploadServiceSink {
 public:
  void OnUploadStatus(const std::string&, int, int) override {}
};

TEST_F(MeetingLocalTest, TheRoomsGiftsClientAndTheUploadServiceCarryTheMeetingsIdentity) {
  param.m_llSiteID = 42;
  param.m_serviceType = 3;
  JoinLocal();
  if (HasFatalFailure()) return;
  SilentGifts gifts, other;
  IHongBao* api = meeting->CreateHongbao("http://gifts.example/api", &gifts);
  ASSERT_TRUE(api);
  auto* client = static_cast<CHongbaoImp*>(api);
  EXPECT_EQ(client->GetAddress(), "http://gifts.example/api/");
  EXPECT_EQ(client->GetConfId(), "8830021");
  EXPECT_EQ(client->GetSiteId(), 42);
  EXPECT_EQ(client->GetUserId(), kMe);
  // One client for the meeting, whatever is asked next; a room made later in this meeting (a
  // fail-over's) takes it over, one of another meeting makes its own.
  EXPECT_EQ(meeting->CreateHongbao("http://elsewhere", &other), api);
  CSmartPointer<CArmRoom> next(new CArmRoom(9, 9, 0, 0, nullptr, Conf(), 0));
  IHongBao* adopted = nullptr;
  EXPECT_EQ(next->GetHongbaoAPI("http://elsewhere", &other, adopted), 0);
  EXPECT_EQ(adopted, api);
  GccSinkRecorder gcc;
  CSmartPointer<CArmConf> otherConf(new CArmConf());
  CConfInitParam otherParam;
  otherParam.m_strConfID = "9990001";
  otherParam.m_llUserID = kBig;
  ASSERT_EQ(otherConf->Init(&gcc, otherParam, nullptr), 0);
  {
    CSmartPointer<CArmRoom> foreign(new CArmRoom(9, 9, 0, 0, nullptr, otherConf.Get(), 0));
    IHongBao* own = nullptr;
    EXPECT_EQ(foreign->GetHongbaoAPI("http://gifts.example/api", &other, own), 0);
    ASSERT_TRUE(own);
    EXPECT_NE(own, api);
    EXPECT_EQ(static_cast<CHongbaoImp*>(own)->GetConfId(), "9990001");
  }

  // The upload service is the caller's, made with the launch identity and the given server.
  SilentUploads uploads;
  IUploadService* service = meeting->CreateUploadService("http://up.example:8080", &uploads);
  ASSERT_TRUE(service);
  auto* upload = static_cast<CUploadService*>(service);
  EXPECT_EQ(upload->GetSink(), &uploads);
  EXPECT_EQ(upload->GetAlbAddress(), "127.0.0.1:1110");
  EXPECT_EQ(upload->GetUserId(), kMe);
  EXPECT_EQ(upload->GetSiteId(), 42);
  EXPECT_EQ(upload->GetConfId(), "8830021");
  EXPECT_EQ(upload->GetUploadSvr(), "http://up.example:8080/nodes/pick?role=ul");
  meeting->DestroyUploadService(service);
  meeting->DestroyUploadService(nullptr);
}

}  // namespace
}  // namespace corvane_test
