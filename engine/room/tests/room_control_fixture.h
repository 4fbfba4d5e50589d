// The room joined over a recording meeting facade on the fake clock, for the tests of the
// room's controls and services: the application's events as text lines, the media switches
// the user-control commands reach, and helpers that put users into the list and hand the room
// data as another client or the server would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/room/room_impl.h"
#include "engine/room/room_media_hooks.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/tests/room_event_text.h"
#include "engine/room/tests/room_test_support.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"

namespace corvane_test {

// The audio and video modules' switches as text.
class RecordingMedia : public IRoomMediaControl {
 public:
  BOOL MicOpen() override { return Add("mic open"); }
  BOOL MicClose() override { return Add("mic close"); }
  BOOL OpenCamera() override { return Add("camera open"); }
  BOOL CloseCamera() override { return Add("camera close"); }
  void OnUnRegisterByRoom(int reason) override { Add("unregister " + std::to_string(reason)); }
  std::vector<std::string> calls;

 private:
  BOOL Add(const std::string& call) {
    calls.push_back(call);
    return TRUE;
  }
};

class RoomControlTest : public ::testing::Test {
 protected:
  static constexpr LONGLONG kMe = 4711;
  static constexpr LONGLONG kHost = 11;
  static constexpr LONGLONG kPresenter = 12;
  static constexpr LONGLONG kAttendee = 22;
  static constexpr LONGLONG kWebUser = 33;
  static constexpr DWORD kAll = 0x3F0;

  void SetUp() override {
    facade = FacadeWithoutRoom();
    facade->SetRoomEvent(&events);
    facade->SetChatEvent(&events);
    facade->SetHongbaoEvent(&events);
    facade->SetMedalPraiseEvent(&events);
    room = std::make_unique<RoomImpl>(*facade, &meeting);
    facade->SetRoomPort(room.get());
    SetRoomMediaControl(&media);
    Config* config = Singleton<Config>::instance();
    config->m_myRoster.m_llUserId = static_cast<uint64>(kMe);
    config->m_myRoster.m_strUserName = "Ann";
    config->m_initParam.llUserId = kMe;
    config->m_initParam.llSiteId = 5;
    config->m_initParam.strConfId = "8830021";
    config->m_initParam.strAlbAddress = "alb.example:80";
  }
  void TearDown() override {
    SetRoomMediaControl(nullptr);
    facade->SetRoomPort(nullptr);
    room.reset();
    facade.reset();
    clock.AdvanceMs(100);
    HeartBeat();
  }

  // Joins with the local role; the other users of the room follow; what the join sent and
  // reported is forgotten.
  void Join(DWORD role) {
    CSimpleResource all;
    all.m_wType = 0;
    all.m_strDesc = "GEN_ROOM_DEF_CHANN_A";
    all.m_dwValue = kAll;
    JoinAs(*facade, *room, static_cast<LONGLONG>(Singleton<Config>::instance()->m_myRoster.m_llUserId), role, 1, &all);
    ASSERT_TRUE(room->IsJoined());
    AddUser(kHost, "Hal", 1);
    AddUser(kPresenter, "Pia", 2);
    AddUser(kAttendee, "Abe", 8);
    AddUser(kWebUser, "Wes", 8 | 0x10);
    Forget();
  }
  void AddUser(LONGLONG id, const std::string& name, DWORD role) { AddRosterUser(*room, id, name, role); }
  void Forget() {
    meeting.sent.clear();
    meeting.updates.clear();
    seen.clear();
    media.calls.clear();
  }
  // Moves the fake clock on and runs the main thread's timers.
  void Advance(int64_t ms) {
    clock.AdvanceMs(ms);
    HeartBeat();
  }
  // Room data as a client sends it to this one, and as the server sends it.
  void FromUser(LONGLONG sender, DATAFLAG flag, const std::string& bytes) {
    room->OnUnicast(flag, sender, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  }
  void FromServer(DATAFLAG flag, const std::string& bytes) {
    room->OnSvrData(flag, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  }
  // The resource entries sent, as "key=value" (the text when there is one).
  std::vector<std::string> Updates() const {
    std::vector<std::string> out;
    for (const CUpdateResource& u : meeting.updates)
      out.push_back(std::to_string(u.m_resource.m_wType) + "=" +
                    (u.m_resource.m_strValue.empty() ? std::to_string(u.m_resource.m_dwValue)
                                                     : u.m_resource.m_strValue));
    return out;
  }
  // A resource change from the server, in the numeric or the text form.
  void ServerResource(uint16 key, DWORD value, const std::string& text = {}, LONGLONG owner = 0) {
    CUpdateResource u;
    u.m_dwUpdateType = UT_MODIFY;
    u.m_resource.m_wType = key;
    u.m_resource.m_dwValue = value;
    u.m_resource.m_strValue = text;
    u.m_resource.m_llId = owner;
    room->Resources().resources.Append(u.m_resource);
    room->OnResourceUpdate(1, &u);
  }
  static std::string Decl() { return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"; }
  static std::string N(long long v) { return std::to_string(v); }

  FakeClock clock;
  std::vector<std::string> seen;
  RoomEventText events{[this](const std::string& line) { seen.push_back(line); }};
  FakeMeeting meeting;
  RecordingMedia media;
  RecordingSession doc;  // the document module's session, when a test announces it
  std::unique_ptr<CorvaneImpl> facade;
  std::unique_ptr<RoomImpl> room;
};

}  // namespace corvane_test
