// The room over a recording meeting facade on the fake clock: the join as sent, the confirm
// codes and leave reasons as the application hears them, the room defaults of a first join,
// the gifts service, the re-join after a lost link (one timer, ended by a leave or by the
// engine's end), ejection, and the roster into the user list.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/room/room_impl.h"
#include "engine/room/room_media_hooks.h"
#include "engine/room/tests/room_test_support.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

namespace corvane_test {
namespace {

constexpr LONGLONG kMe = (LONGLONG{1} << 53) + 1;

CUCRosterUpdate Roster(uint32 kind, LONGLONG id, const std::string& name, uint32 role = 8, uint32 status = 0) {
  CUCRosterUpdate u;
  u.m_dwUpdateType = kind;
  u.m_roster.m_llUserId = static_cast<uint64>(id);
  u.m_roster.m_strUserName = name;
  u.m_roster.m_dwRole = role;
  u.m_roster.m_dwStatus = status;
  return u;
}

class RoomJoinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    facade = FacadeWithoutRoom();
    facade->SetRoomEvent(&log);
    room = std::make_unique<RoomImpl>(*facade, &meeting);
    facade->SetRoomPort(room.get());
    Config* config = Singleton<Config>::instance();
    config->m_myRoster.m_llUserId = static_cast<uint64>(kMe);
    config->m_myRoster.m_strUserName = "Ann";
    config->m_myRoster.m_dwRole = 1;
    config->m_myRoster.m_dwUserType = 11;
    config->m_initParam.strConfId = "8830021";
    config->m_initParam.strAlbAddress = "alb.example:80";
  }
  void TearDown() override {
    facade->SetRoomPort(nullptr);
    room.reset();
    facade.reset();
    Advance(100);
  }
  void Advance(int64_t ms) {
    clock.AdvanceMs(ms);
    HeartBeat();
  }
  // Join and confirm with the given code (and resources).
  void JoinWith(int code, std::vector<CSimpleResource> resources = {}) {
    ASSERT_TRUE(facade->Join());
    room->OnJoinConfirm(code, static_cast<DWORD>(resources.size()), resources.empty() ? nullptr : resources.data());
  }
  std::string Me() const { return std::to_string(kMe); }

  FakeClock clock;
  RoomEventLog log;
  FakeMeeting meeting;
  std::unique_ptr<CorvaneImpl> facade;
  std::unique_ptr<RoomImpl> room;
};

TEST_F(RoomJoinTest, TheJoinGoesOutWithTheConfiguredUserAndOptions) {
  room->m_strCurrentIDC = "sh";
  Singleton<Config>::instance()->m_bInvisibleUser = 1;
  ASSERT_TRUE(facade->Join());
  EXPECT_EQ(meeting.lastParam.m_strConfID, "8830021");
  EXPECT_EQ(meeting.lastParam.m_strAlbAddr, "alb.example:80");
  EXPECT_EQ(meeting.lastMe.m_strUserName, "Ann");
  EXPECT_EQ(meeting.isp, "sh");
  EXPECT_EQ(meeting.joins, std::vector<int>{11});  // host, invisible
  EXPECT_EQ(meeting.options, std::vector<int>{701});  // AAC supported
  EXPECT_EQ(room->MyUserInfo()->llUserID, kMe);
  meeting.joinResult = 10015;
  EXPECT_FALSE(facade->Join());
  EXPECT_EQ(meeting.options.size(), 1u);
  // Before a launch there is nothing to join.
  Singleton<Config>::instance()->m_initParam.strAlbAddress.clear();
  meeting.joinResult = 0;
  EXPECT_FALSE(facade->Join());
  EXPECT_EQ(meeting.joins.size(), 2u);
  EXPECT_TRUE(log.events.empty());
}

TEST_F(RoomJoinTest, ConfirmCodesAreJoinsRefusalsOrReconnects) {
  struct Case {
    int code;
    std::string event;
  };
  const std::vector<Case> cases = {
      {0, "join 0 " + Me() + " 0"},   {9, "join 0 " + Me() + " 0"},    {0x1009, "join 0 " + Me() + " 1"},
      {0x100E, "join 3 " + Me() + " 1"}, {15, "join 2 " + Me() + " 0"}, {14, "join 3 " + Me() + " 0"},
      {5, "join 4 " + Me() + " 0"},   {17, "join 5 " + Me() + " 0"},   {19, "join 6 " + Me() + " 0"},
      {20, "join 7 " + Me() + " 0"},  {3, "join 8 " + Me() + " 0"},    {6, "join 8 " + Me() + " 0"},
      {1, "reconnecting"},            {21, "reconnecting"},            {-4, "reconnecting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    log.events.clear();
    JoinWith(c.code);
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.front(), c.event);
    EXPECT_EQ(room->IsJoined(), c.event.rfind("join 0", 0) == 0);
    EXPECT_EQ(room->Reactions().IsRejoinPending(), c.event == "reconnecting");
    EXPECT_EQ(room->Reactions().IsBandwidthRunning(), c.event.rfind("join 0", 0) == 0);
    room->OnLeaveIndication(10);  // back to not joined, re-join stopped
    room->Reactions().StopRejoin();
  }
}

TEST_F(RoomJoinTest, AFirstJoinWritesTheRoomDefaultsAndReportsThemInOrder) {
  Config* config = Singleton<Config>::instance();
  config->defaultPushWebUsercount = 1;
  config->defaultPushWebUserList = 1;
  config->m_padFlags = 3;
  config->m_strTelMeetingXml = "<telmeeting/>";
  CSimpleResource all;
  all.m_wType = 0;
  all.m_strDesc = "GEN_ROOM_DEF_CHANN_A";
  all.m_dwValue = 0x3F0;
  JoinWith(0, {all});
  EXPECT_EQ(log.events, (std::vector<std::string>{"join 0 " + Me() + " 0", "layout 0", "usercount 1",
                                                   "userlist 1", "remind 0 0 0"}));
  EXPECT_EQ(room->AllChannel(), 0x3F0u);
  std::vector<int> keys;
  for (const CUpdateResource& u : meeting.updates) keys.push_back(u.m_resource.m_wType);
  EXPECT_EQ(keys, (std::vector<int>{21, 28, 8, 10, 14, 27}));
  EXPECT_EQ(meeting.updates[0].m_resource.m_dwValue, 3u);
  EXPECT_EQ(meeting.updates[5].m_resource.m_strValue, "<telmeeting/>");
  EXPECT_EQ(room->QueryUserById(kMe), room->MyUserInfo());

  // A room that has its keys: read, not written; key 10 at 0 wins over the default.
  room->OnLeaveIndication(10);
  log.events.clear();
  meeting.updates.clear();
  std::vector<CSimpleResource> keysThere;
  for (uint16 key : {21, 28, 8, 10, 14, 27}) {
    CSimpleResource r;
    r.m_wType = key;
    r.m_dwValue = key == 8 ? 2 : 0;
    keysThere.push_back(r);
  }
  CSimpleResource remind;
  remind.m_wType = 38;
  remind.m_strValue = std::to_string((uint64_t{1} << 32) | 600);
  keysThere.push_back(remind);
  JoinWith(0, keysThere);
  EXPECT_EQ(log.events, (std::vector<std::string>{"join 0 " + Me() + " 0", "layout 2", "usercount 0",
                                                   "userlist 0", "remind 1 1 600"}));
  EXPECT_TRUE(meeting.updates.empty());
}

TEST_F(RoomJoinTest, AJoinLoadsThePrivilegeTableBeforeTheLocalUserEntersTheList) {
  Singleton<Config>::instance()->m_strPrivilegeXml =
      "<globalpriviledge><priviledge id=\"doc\" bit=\"3\"><role type=\"1\" granted=\"true\"/>"
      "<role type=\"8\" granted=\"false\"/></priviledge></globalpriviledge>";
  JoinWith(0);
  EXPECT_EQ(facade->GetMyUserInfo()->llPriviledge, 8);
  EXPECT_EQ(static_cast<LONGLONG>(Singleton<Config>::instance()->m_myRoster.m_llPrivilege), 8);
}

TEST_F(RoomJoinTest, TheGiftsServiceIsAskedForOnlyWithAnAddress) {
  Config* config = Singleton<Config>::instance();
  JoinWith(0);
  EXPECT_TRUE(meeting.services.empty());
  config->m_strDashangApi = "https://tip.example/api";
  JoinWith(0);
  config->m_strHongbaoApi = "https://gift.example/api";
  JoinWith(0);
  config->m_strInteractApi = "https://interact.example/api";
  JoinWith(0);
  EXPECT_EQ(meeting.services, (std::vector<std::string>{"gifts https://tip.example/api", "gifts https://gift.example/api",
                                                        "gifts https://interact.example/api"}));
  EXPECT_EQ(meeting.giftsSink, static_cast<IHongBaoSink*>(room.get()));
}

TEST_F(RoomJoinTest, LeaveAndTheLeaveReasons) {
  EXPECT_TRUE(facade->Leave(0));  // never joined: nothing sent, nothing reported
  EXPECT_TRUE(meeting.leaves.empty());
  JoinWith(0);
  ASSERT_TRUE(facade->Leave(1));
  EXPECT_EQ(meeting.leaves, std::vector<BOOL>{1});
  room->OnLeaveConfirm(0);
  EXPECT_EQ(log.events.back(), "leave 0");
  EXPECT_FALSE(room->Reactions().IsBandwidthRunning());

  struct Case {
    int reason;
    std::string event;
  };
  const std::vector<Case> cases = {{10, "leave 1"}, {18, "leave 2"}, {20, "leave 4"}, {11, "leave 5"},
                                   {3, "leave 3"},  {7, "reconnecting"}, {8, "reconnecting"}, {13, "reconnecting"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    CSimpleResource r;
    r.m_wType = 17;
    JoinWith(0, {r});
    room->OnLeaveIndication(c.reason);
    EXPECT_EQ(log.events.back(), c.event);
    EXPECT_FALSE(room->IsJoined());
    EXPECT_TRUE(room->Resources().resources.empty());
    room->Reactions().StopRejoin();
  }
}

// The audio and the video module hear of a lost link (reasons 7, 8 and 13), audio first; any
// other leave reason reaches neither, and a slot without a module is skipped.
TEST_F(RoomJoinTest, ALostLinkUnregistersTheAudioModuleThenTheVideoModule) {
  struct Journal : IRoomMediaControl {
    Journal(std::vector<std::string>& calls, std::string name) : calls(calls), name(std::move(name)) {}
    BOOL MicOpen() override { return TRUE; }
    BOOL MicClose() override { return TRUE; }
    BOOL OpenCamera() override { return TRUE; }
    BOOL CloseCamera() override { return TRUE; }
    void OnUnRegisterByRoom(int reason) override { calls.push_back(name + " " + std::to_string(reason)); }
    std::vector<std::string>& calls;
    std::string name;
  };
  std::vector<std::string> calls;
  Journal audio(calls, "audio");
  Journal video(calls, "video");
  SetRoomMediaControl(RoomMediaSlot::kVideo, &video);
  SetRoomMediaControl(RoomMediaSlot::kAudio, &audio);
  for (int reason : {10, 3, 7, 8, 13}) {
    JoinWith(0);
    room->OnLeaveIndication(reason);
    room->Reactions().StopRejoin();
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"audio 7", "video 7", "audio 8", "video 8", "audio 13", "video 13"}));
  calls.clear();
  SetRoomMediaControl(RoomMediaSlot::kVideo, nullptr);
  JoinWith(0);
  room->OnLeaveIndication(8);
  room->Reactions().StopRejoin();
  SetRoomMediaControl(nullptr);
  EXPECT_EQ(calls, std::vector<std::string>{"audio 8"});
}

// A meeting that was left leaves nothing behind: the next join takes the channels and keys the
// server announces then, not the ones of the last meeting.
TEST_F(RoomJoinTest, AJoinAfterALeaveTakesTheChannelsAndKeysAnnouncedAnew) {
  CSimpleResource all;
  all.m_wType = 0;
  all.m_strDesc = "GEN_ROOM_DEF_CHANN_A";
  all.m_dwValue = 5;
  CSimpleResource layout;
  layout.m_wType = 8;
  layout.m_dwValue = 2;
  JoinWith(0, {all, layout});
  EXPECT_EQ(room->AllChannel(), 5u);
  ASSERT_TRUE(facade->Leave(0));
  room->OnLeaveConfirm(0);
  EXPECT_TRUE(room->Resources().resources.empty());
  all.m_dwValue = 9;
  layout.m_dwValue = 3;
  log.events.clear();
  JoinWith(0, {all, layout});
  EXPECT_EQ(room->AllChannel(), 9u);
  ASSERT_NE(room->Resources().FindKey(8), nullptr);
  EXPECT_EQ(room->Resources().FindKey(8)->m_dwValue, 3u);
  EXPECT_EQ(log.With("layout"), std::vector<std::string>{"layout 3"});
}

TEST_F(RoomJoinTest, ALostLinkRejoinsAfterTwoSecondsWithOneTimer) {
  JoinWith(0);
  room->OnLeaveIndication(8);
  Advance(1500);
  room->OnLeaveIndication(8);  // a second loss restarts the wait, adds no second attempt
  EXPECT_EQ(log.With("reconnecting").size(), 2u);
  Advance(1500);
  EXPECT_EQ(meeting.joins.size(), 1u);
  Advance(600);
  EXPECT_EQ(meeting.joins.size(), 2u);
  Advance(10000);
  EXPECT_EQ(meeting.joins.size(), 2u);
  room->OnJoinConfirm(0x1000, 0, nullptr);
  EXPECT_EQ(log.With("join 0 " + Me() + " 1").size(), 1u);
  // A refused re-join is reported and ends the attempts.
  room->OnLeaveIndication(8);
  Advance(2100);
  room->OnJoinConfirm(14, 0, nullptr);
  EXPECT_EQ(log.events.back(), "join 3 " + Me() + " 0");
  Advance(10000);
  EXPECT_EQ(meeting.joins.size(), 3u);
  EXPECT_FALSE(room->Reactions().IsRejoinPending());
}

TEST_F(RoomJoinTest, LeavingEndsTheRejoinWhetherItWaitsOrRuns) {
  JoinWith(0);
  room->OnLeaveIndication(8);
  ASSERT_TRUE(facade->Leave(0));  // the re-join waits: it is dropped, the leave is reported
  EXPECT_EQ(log.events.back(), "leave 0");
  Advance(10000);
  EXPECT_EQ(meeting.joins.size(), 1u);

  // The re-join runs when the user leaves: its success is left again, reported once.
  JoinWith(0);
  room->OnLeaveIndication(13);
  Advance(2100);
  ASSERT_EQ(meeting.joins.size(), 3u);
  ASSERT_TRUE(facade->Leave(0));
  room->OnJoinConfirm(0, 0, nullptr);
  EXPECT_FALSE(room->IsJoined());
  EXPECT_EQ(meeting.leaves.size(), 1u);
  room->OnLeaveConfirm(0);
  EXPECT_EQ(log.With("leave").size(), 2u);
  // A reconnect code after the leave starts nothing.
  JoinWith(0);
  room->OnLeaveIndication(8);
  Advance(2100);
  ASSERT_TRUE(facade->Leave(0));
  room->OnJoinConfirm(1, 0, nullptr);
  Advance(10000);
  EXPECT_EQ(meeting.joins.size(), 5u);
  EXPECT_EQ(log.With("leave").size(), 3u);
}

TEST_F(RoomJoinTest, TheEngineEndingStopsAPendingRejoin) {
  JoinWith(0);
  room->OnLeaveIndication(8);
  ASSERT_TRUE(room->Reactions().IsRejoinPending());
  facade->SetRoomPort(nullptr);
  room.reset();  // the facade's end destroys the room with its timers
  Advance(5000);
  EXPECT_EQ(meeting.joins.size(), 1u);
}

TEST_F(RoomJoinTest, TimersAndEjection) {
  JoinWith(0);
  Advance(3000);
  Advance(3000);
  EXPECT_EQ(log.bandwidthReports, 2);
  room->Reactions().OnRoomEjected(1);
  EXPECT_EQ(log.events.back(), "leave 4");
  EXPECT_EQ(meeting.leaves.size(), 1u);
  room->OnLeaveConfirm(0);  // the ejection was reported already
  EXPECT_EQ(log.With("leave").size(), 1u);
  Advance(9000);
  EXPECT_EQ(log.bandwidthReports, 2);
  JoinWith(0);
  ASSERT_TRUE(facade->Leave(0));
  room->OnLeaveConfirm(0);
  EXPECT_EQ(log.With("leave"), (std::vector<std::string>{"leave 4", "leave 0"}));

  // A roll call's deadline; an answer in time stops it.
  room->Reactions().OnRoomRollcall(0);
  EXPECT_EQ(log.events.back(), "rollcall 0");
  EXPECT_FALSE(facade->RoomRollcallAck());  // the answer itself comes with the roll call
  Advance(1000);
  for (const std::thread::id& id : log.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(RoomJoinTest, TheRosterFillsTheUserListAndAStaleChangeCostsNothingElse) {
  JoinWith(0);
  log.events.clear();
  std::vector<CUCRosterUpdate> batch = {Roster(0, 7, "A"), Roster(2, 8, "B"), Roster(0, 9, "C"),
                                        Roster(2, 7, "A2"), Roster(1, 12345, ""), Roster(4, 7, "X")};
  {
    LogCapture records;
    room->OnRoster(static_cast<DWORD>(batch.size()), batch.data());
    // One record for the change and one for each user in it, in these words; the per-user ones
    // stay although they are most of a large change's cost (bench/room_bench).
    const std::vector<std::string> expected = {"RoomImpl::OnRoster, dwNumber=6]",
                                               "RoomImpl::OnRoster UT_ADD m_dwUserID =7,UserName =A]",
                                               "RoomImpl::OnRoster UT_MODIFY m_dwUserID =8 UserName =B]",
                                               "RoomImpl::OnRoster UT_MODIFY, user not find, m_dwUserID =8]",
                                               "RoomImpl::OnRoster UT_ADD m_dwUserID =9,UserName =C]",
                                               "RoomImpl::OnRoster UT_MODIFY m_dwUserID =7 UserName =A2]",
                                               "RoomImpl::OnRoster UT_REMOVE m_dwUserID =12345 UserName =]"};
    std::vector<std::string> got;
    for (const std::string& line : records.Matching("RoomImpl::OnRoster")) {
      const std::string body = LogCapture::Body(line);
      got.push_back(body.substr(body.rfind('[') + 1));
    }
    EXPECT_EQ(got, expected);
  }
  EXPECT_EQ(log.events, (std::vector<std::string>{"userjoin 7 A", "userjoin 9 C", "userupdate 7 A2 0",
                                                   "userleave 12345"}));
  EXPECT_EQ(facade->GetUserInfoByID(9)->strUserName, "C");
  EXPECT_EQ(facade->GetUserInfoByID(8), nullptr);

  // The local user: the embedded record, its privilege from its role, the same pointer again.
  UserInfo* me = facade->GetMyUserInfo();
  std::vector<CUCRosterUpdate> mine = {Roster(0, kMe, "Ann", 2)};
  room->OnRoster(1, mine.data());
  EXPECT_EQ(facade->GetUserInfoByID(kMe), me);
  EXPECT_EQ(me->dwRole, 2u);
  mine[0].m_dwUpdateType = 1;
  room->OnRoster(1, mine.data());
  EXPECT_EQ(facade->GetUserInfoByID(kMe), nullptr);
  EXPECT_EQ(facade->GetMyUserInfo()->strUserName, "Ann");

  // A rename sends the record as it is with the new name and data; unknown users fail.
  EXPECT_FALSE(facade->RoomRename(8, "B", ""));
  std::vector<CUCRosterUpdate> status = {Roster(2, 9, "C", 4, 0x8001)};
  room->OnRoster(1, status.data());
  ASSERT_TRUE(facade->RoomRename(9, "C\xED\xA0\xBD\xED\xB8\x80", "data"));
  ASSERT_EQ(meeting.renames.size(), 1u);
  EXPECT_EQ(meeting.renames[0].m_strUserName, "C*");
  EXPECT_EQ(meeting.renames[0].m_strUserData, "data");
  EXPECT_EQ(meeting.renames[0].m_dwRole, 4u);
  EXPECT_EQ(meeting.renames[0].m_dwStatus, 0x8001u);
  EXPECT_EQ(facade->GetUserInfoByID(9)->strUserName, "C");  // changed when the server says so
}

}  // namespace
}  // namespace corvane_test
