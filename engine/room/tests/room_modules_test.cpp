// The room's side of the meeting modules and of the room-wide resource keys, over a recording
// meeting facade: which announced session types bind a module under which configuration
// switch, the feature record each module is handed, re-announcements, the order in which the
// room's end deletes the modules, and the application events that resource updates raise.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/room/module_features.h"
#include "engine/room/room_impl.h"
#include "engine/room/room_modules.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/tests/room_test_support.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"

namespace corvane_test {
namespace {

constexpr LONGLONG kModulesMe = 5000000000;

// What the registered modules were asked, in order, and which exist.
struct ModuleCalls {
  std::vector<std::string> calls;
  std::set<SessType> made;
  std::set<IMeetingSession*> sessions;
};
ModuleCalls g_modules;

std::string T(SessType type) {
  return std::to_string(type);
}

// The record a module of a type is handed, as text.
std::string Describe(SessType type, void* record) {
  switch (type) {
    case 1:
      return "codec=" + std::to_string(static_cast<AudioFeature*>(record)->codec);
    case 2: {
      const auto* v = static_cast<VideoFeature*>(record);
      return std::to_string(v->maxFps) + "fps " + std::to_string(v->maxWidth) + "x" + std::to_string(v->maxHeight) +
             " cams=" + std::to_string(v->maxCount) + " autoFpsOff=" + std::to_string(v->autoFpsOff) +
             " algo=" + std::to_string(v->algorithm) + " zeros=" +
             std::to_string(v->reserved1 + v->reserved2 + v->reserved3 + v->reserved4);
    }
    case 3: {
      const auto* d = static_cast<DocFeature*>(record);
      std::string saved;
      for (const auto& [id, name] : d->savedOnServer) saved += " " + id + "=" + name;
      return "docs=" + std::to_string(d->maxCount) + " text='" + d->text + "' r=" + std::to_string(d->reserved) + saved;
    }
    case 4:
      return "icon=" + *static_cast<std::string*>(record);
    case 6: {
      std::string out = "templates";
      for (const std::string& t : *static_cast<std::list<std::string>*>(record)) out += " " + t;
      return out;
    }
    case 7: {
      const auto* a = static_cast<AsFeature*>(record);
      return "double=" + std::to_string(a->doubleStream) + " fps=" + std::to_string(a->maxFps) +
             " scale=" + std::to_string(a->autoScale) + " comp=" + std::to_string(a->composition) + "@" +
             std::to_string(a->compositionFps);
    }
    case 8: {
      const auto* f = static_cast<FtFeature*>(record);
      return "files=" + std::to_string(f->maxCount) + " size=" + std::to_string(f->maxSize);
    }
    case 20: {
      const auto* l = static_cast<LodFeature*>(record);
      return "lods=" + std::to_string(l->lods.size()) + " relays=" + std::to_string(l->relays.size()) + " " +
             std::to_string(l->fps) + "fps " + std::to_string(l->width) + "x" + std::to_string(l->height) +
             " codec=" + std::to_string(l->codec);
    }
    default:
      return "unexpected record";
  }
}

template <SessType Type>
struct FakeModule {
  static BOOL Init(IMeetingSession* session, RoomImpl* room) {
    g_modules.made.insert(Type);
    g_modules.sessions.insert(session);
    g_modules.calls.push_back("init " + T(Type) + (room ? " room" : " no room"));
    return TRUE;
  }
  static void SetFeature(void* record) { g_modules.calls.push_back("feature " + T(Type) + " " + Describe(Type, record)); }
  static void Release() {
    if (g_modules.made.erase(Type)) g_modules.calls.push_back("release " + T(Type));
  }
  static bool Exists() { return g_modules.made.count(Type) != 0; }
  static constexpr RoomModuleEntry kEntry{&Init, &SetFeature, &Release, &Exists};
};

template <size_t... I>
void RegisterAll(std::index_sequence<I...>) {
  (SetRoomModule(static_cast<SessType>(I), &FakeModule<static_cast<SessType>(I)>::kEntry), ...);
}
template <size_t... I>
void UnregisterAll(std::index_sequence<I...>) {
  (SetRoomModule(static_cast<SessType>(I), nullptr), ...);
}

CSimpleResource Key(uint16 type, uint32 value, LONGLONG owner = 0, const std::string& text = "") {
  CSimpleResource r;
  r.m_wType = type;
  r.m_dwValue = value;
  r.m_llId = owner;
  r.m_strValue = text;
  return r;
}

class RoomModulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    g_modules = ModuleCalls();
    RegisterAll(std::make_index_sequence<kRoomModuleTypes>());
    facade = FacadeWithoutRoom();
    facade->SetRoomEvent(&log);
    room = std::make_unique<RoomImpl>(*facade, &meeting);
    facade->SetRoomPort(room.get());
    config = Singleton<Config>::instance();
    config->m_myRoster.m_llUserId = static_cast<uint64>(kModulesMe);
    config->m_initParam.strAlbAddress = "alb.example:80";
  }
  void TearDown() override {
    facade->SetRoomPort(nullptr);
    room.reset();
    facade.reset();
    UnregisterAll(std::make_index_sequence<kRoomModuleTypes>());
    clock.AdvanceMs(100);
    HeartBeat();
  }
  void Announce(const std::vector<SessType>& types) {
    for (SessType type : types) room->OnSessionIndication(type, &session, 0);
  }
  void Joined() {
    ASSERT_TRUE(facade->Join());
    room->OnJoinConfirm(0, 0, nullptr);
    log.events.clear();
  }
  void Update(const std::vector<CUpdateResource>& batch) {
    room->OnResourceUpdate(static_cast<DWORD>(batch.size()), batch.empty() ? nullptr : batch.data());
  }

  FakeClock clock;
  RoomEventLog log;
  FakeMeeting meeting;
  RecordingSession session;
  std::unique_ptr<CorvaneImpl> facade;
  std::unique_ptr<RoomImpl> room;
  Config* config = nullptr;
};

TEST_F(RoomModulesTest, SessionNoticesBindTheEnabledModulesWithTheirFeatureRecords) {
  // Every switch off: documents and chat are bound all the same, nothing else.
  config->m_bDocEnable = 0;
  config->m_strIcon = "[smile]";
  config->m_docMaxCount = 5;
  config->DocServerSaved = {{"d1", "Plan.pdf"}};
  const std::vector<SessType> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 19, 20, 21, 300};
  Announce(all);
  EXPECT_EQ(g_modules.calls, (std::vector<std::string>{"init 3 room", "feature 3 docs=5 text='' r=0 d1=Plan.pdf",
                                                       "init 4 room", "feature 4 icon=[smile]"}));
  EXPECT_EQ(g_modules.made, (std::set<SessType>{3, 4}));

  // Every switch on: each enabled type gets its record from the configuration; questions and
  // broadcasts get none; the types without a module stay unbound.
  config->m_bAudioEnable = config->m_bVideoEnable = config->m_bQaEnable = config->m_bVoteEnable = 1;
  config->m_bAsEnable = config->m_bFtEnable = config->m_bBroadcastEnable = config->m_bLodEnable = 1;
  config->m_audioCodec = 97;
  config->m_videoMaxFps = 15;
  config->m_videoWidth = 640;
  config->m_videoHeight = 480;
  config->m_videoMaxCount = 6;
  config->m_bVideoAutoFps = 0;
  config->m_videoAlgorithm = 2;
  config->m_voteRecords = {"http://v/1", "http://v/2"};
  config->m_bAsDoubleStream = 1;
  config->m_asMaxFps = 10;
  config->m_bAsComposition = 1;
  config->m_asCompositionFps = 15;
  config->m_ftMaxCount = 3;
  config->m_ftMaxSize = 1 << 20;
  config->m_lodRecords.resize(2);
  config->m_relayRecords.resize(1);
  g_modules.calls.clear();
  Announce({1, 2, 5, 6, 7, 8, 16, 20, 9, 10, 17, 18, 19, 0});
  EXPECT_EQ(g_modules.calls,
            (std::vector<std::string>{"init 1 room", "feature 1 codec=97", "init 2 room",
                                      "feature 2 15fps 640x480 cams=6 autoFpsOff=1 algo=2 zeros=0", "init 5 room",
                                      "init 6 room", "feature 6 templates http://v/1 http://v/2", "init 7 room",
                                      "feature 7 double=1 fps=10 scale=0 comp=1@15", "init 8 room",
                                      "feature 8 files=3 size=1048576", "init 16 room", "init 20 room",
                                      "feature 20 lods=2 relays=1 15fps 640x480 codec=97"}));
  EXPECT_EQ(g_modules.sessions, std::set<IMeetingSession*>{&session});
  // Automatic frame rate on: the record says it is not off.
  config->m_bVideoAutoFps = 1;
  g_modules.calls.clear();
  Announce({2});
  EXPECT_EQ(g_modules.calls.back(), "feature 2 15fps 640x480 cams=6 autoFpsOff=0 algo=2 zeros=0");
}

TEST_F(RoomModulesTest, ARepeatedNoticeRebindsTheSameModuleAndTheRoomsEndDeletesThemInOrder) {
  // A video notice with video off makes nothing.
  Announce({2});
  EXPECT_TRUE(g_modules.made.empty());
  // Join and re-join announce chat twice: one module, bound twice, never deleted by a notice.
  Announce({4, 4});
  EXPECT_EQ(g_modules.calls, (std::vector<std::string>{"init 4 room", "feature 4 icon=", "init 4 room",
                                                       "feature 4 icon="}));
  config->m_bAudioEnable = config->m_bVideoEnable = config->m_bQaEnable = config->m_bVoteEnable = 1;
  config->m_bAsEnable = config->m_bFtEnable = config->m_bBroadcastEnable = config->m_bLodEnable = 1;
  Announce({1, 2, 3, 5, 6, 7, 8, 16, 20});
  EXPECT_EQ(g_modules.made.size(), 10u);
  g_modules.calls.clear();
  facade->SetRoomPort(nullptr);
  room.reset();
  EXPECT_EQ(g_modules.calls, (std::vector<std::string>{"release 5", "release 3", "release 4", "release 6",
                                                       "release 20", "release 8", "release 16", "release 1",
                                                       "release 2", "release 7"}));
  EXPECT_TRUE(g_modules.made.empty());
}

TEST_F(RoomModulesTest, ResourceUpdatesRaiseTheRoomEventsOfTheKeysThatChanged) {
  Joined();  // the join wrote layout 0 and both web switches off
  struct Case {
    std::vector<CUpdateResource> batch;
    std::vector<std::string> events;
  };
  const std::string remindOff = "remind 0 0 0";
  const std::vector<Case> cases = {
      // Nothing at all still says the record reminder.
      {{}, {remindOff}},
      // The lock and the web settings, each reported once as it changes.
      {{{UT_ADD, Key(17, 1)}, {UT_MODIFY, Key(8, 2)}, {UT_MODIFY, Key(10, 1)}},
       {"OnRoomLock(1)", "layout 2", "usercount 1", remindOff}},
      // The same values again: only the reminder.
      {{{UT_MODIFY, Key(8, 2)}, {UT_MODIFY, Key(17, 1)}}, {remindOff}},
      // The user list shown; the room unlocked; an unknown kind of update changes nothing.
      {{{UT_MODIFY, Key(14, 7)}, {UT_MODIFY, Key(17, 0)}, {9, Key(8, 4)}}, {"OnRoomLock(0)", "userlist 1", remindOff}},
      // The reminder key's 64 bits: assistant in the high half, the interval in the low one.
      {{{UT_ADD, Key(38, 0xFFFFFFFF, 0, std::to_string((1ULL << 32) | 600))}}, {"remind 1 1 600"}},
      // The layout key gone: layout 0.
      {{{UT_REMOVE, Key(8, 2)}}, {"layout 0", "remind 1 1 600"}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    log.events.clear();
    Update(cases[i].batch);
    EXPECT_EQ(log.events, cases[i].events);
  }
  EXPECT_FALSE(room->IsLocked());
}

TEST_F(RoomModulesTest, TheRoomTokenTheLocalUserHoldsIsNotTakenFromTheServer) {
  Joined();
  Update({{UT_ADD, Key(30, 1, 77)}});  // another user's token
  ASSERT_NE(room->Resources().FindKey(30), nullptr);
  EXPECT_EQ(room->Resources().FindKey(30)->m_llId, 77);
  Update({{UT_MODIFY, Key(30, 2, kModulesMe)}, {UT_ADD, Key(17, 1, kModulesMe)}});  // own token skipped, the lock taken
  EXPECT_EQ(room->Resources().FindKey(30)->m_dwValue, 1u);
  EXPECT_TRUE(room->IsLocked());
  Update({{UT_REMOVE, Key(30, 1, kModulesMe)}});
  EXPECT_NE(room->Resources().FindKey(30), nullptr);
}

}  // namespace
}  // namespace corvane_test
