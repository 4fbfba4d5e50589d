// Meeting modules over real module sessions: the whole engine joins the scripted conference
// peer (through the load-balancer stub) and the peer announces sessions. Test modules derived
// from the module base, registered as every module registers, are made and bound by the room's
// session notice; their sends to a channel, to a user and to both servers reach the peer with
// their bytes and flags; the file-block cache carries a page to the peer's store and back; a
// re-join binds the same module to the new session.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/modules/base/module_base.h"
#include "engine/modules/base/module_registration.h"
#include "engine/room/tests/room_test_support.h"
#include "engine/sdk/config.h"
#include "engine/include/corvane.h"
#include "engine/sdk/singleton.h"
#include "engine/selection/tests/selection_test_support.h"
#include "tools/test_conference_server/file_block_store.h"
#include "tools/test_conference_server/peer_pump.h"
#include "tools/test_conference_server/room_script.h"
#include "tools/test_conference_server/roster_script.h"
#include "tools/test_conference_server/session_relay.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {
namespace {

constexpr long long kMe = 5000000000;
constexpr long long kLee = 7;
constexpr uint32 kLeeNode = 0x500101;
constexpr uint16 kDocs = 3;
constexpr uint16 kChat = 4;

std::string Text(const BYTE* data, DWORD len) {
  return std::string(reinterpret_cast<const char*>(data), len);
}

// A chat-like module: what it was handed and what reached it.
class TalkModule : public ModuleBase {
 public:
  virtual void SetFeature(void* feature) { features.push_back(*static_cast<std::string*>(feature)); }
  void OnRegisterConfirm(int result, const CSimpleResource* res, DWORD count, IFileBlock* block) override {
    ModuleBase::OnRegisterConfirm(result, res, count, block);
    ++confirms;
  }
  void OnBroadcast(DATAFLAG flag, LONGLONG sender, DWORD channel, const BYTE* data, DWORD len) override {
    heard.push_back(std::to_string(flag) + " " + std::to_string(sender) + " " + std::to_string(channel) + " " +
                    Text(data, len));
  }
  std::vector<std::string> features;
  std::vector<std::string> heard;
  int confirms = 0;
};

// A document-like module: moves pages through the file-block cache.
class PageModule : public ModuleBase, public IFileBlockSink {
 public:
  virtual void SetFeature(void*) { ++features; }
  void OnAllocFileHandle(DWORD, DWORD) override {}
  void OnSendCacheData(DWORD file, DWORD block, int result) override {
    stored.push_back(std::to_string(file) + ":" + std::to_string(block) + " " + std::to_string(result));
  }
  void OnRequestCacheData(DWORD file, DWORD block, const BYTE* data, DWORD len) override {
    pages.push_back(std::to_string(file) + ":" + std::to_string(block) + " " + Text(data, len));
  }
  int features = 0;
  std::vector<std::string> stored;
  std::vector<std::string> pages;
};

// A video module, which this configuration leaves off.
class CameraModule : public ModuleBase {
 public:
  virtual void SetFeature(void*) {}
};

const RoomModuleRegistration<TalkModule> g_talk(kChat);
const RoomModuleRegistration<PageModule> g_pages(kDocs);
const RoomModuleRegistration<CameraModule> g_camera(2);

std::string LaunchIni(const std::string& alb) {
  return "ConfID=8830021\nConfName=Physics\nGlobalUserID=" + std::to_string(kMe) +
         "\nOwnerSiteID=42\nUserName=Kim\nUserRole=1\nALBAddress=" + alb + "\n[IDC]\ncount=0\n";
}

class ModulePeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PEER("python3");
    CThreadManager::Instance();
    ASSERT_TRUE(alb.Start());
    ASSERT_EQ(server.Start("127.0.0.2"), 0);
    script.m_roster = {RosterEntry(0, script.m_userId, kMe, "Kim", 1), RosterEntry(0, kLeeNode, kLee, "Lee")};
    script.Install(server);
    relay.Install(server);
    store.Install(server);
    routine = static_cast<IRoutine*>(RoutineInstance(nullptr));
    routine->SetRoomEvent(&log);
    ASSERT_TRUE(routine->InitWithParam(LaunchIni(alb.Url(""))));
    Singleton<Config>::instance()->m_strIcon = "[smile]";
    JoinPeer();
  }
  void TearDown() override {
    if (routine) {
      routine->SetRoomEvent(nullptr);
      RoutineRelease();
    }
    bSwf = 0;
    server.DropAll();
    server.Stop();
    SettleEngine(clock, 30);
    alb.Stop();
  }
  bool Pump(const std::function<bool()>& pred) { return alb.Pump(pred, &clock, 100); }
  void JoinPeer() {
    ASSERT_TRUE(alb.Answer(200, "<PingResult result=\"succeeded\" connectsvr=\"tcp://" + server.Address() +
                                    "\" topsvr=\"https://top:443\" ipowner=\"2\" idcid=\"bj\" hostid=\"h1\"/>"));
    ASSERT_TRUE(routine->Join());
    ASSERT_TRUE(Pump([&] { return log.With("userjoin").size() >= 2; }));
  }
  // Announces the sessions and waits until the chat and document modules are ready.
  void Announce() {
    ASSERT_EQ(relay.Announce(script.m_userId, {2, kDocs, kChat}), 0);
    ASSERT_TRUE(Pump([&] { return Talk() && Talk()->IsReady() && Pages() && Pages()->IsReady(); }));
  }
  static TalkModule* Talk() { return Singleton<TalkModule>::existing(); }
  static PageModule* Pages() { return Singleton<PageModule>::existing(); }
  // What reached the peer's sessions, by bytes.
  std::map<std::string, SessionRelay::Data> Arrived() const {
    std::map<std::string, SessionRelay::Data> out;
    for (const SessionRelay::Data& d : relay.m_data) out[d.bytes] = d;
    return out;
  }

  FakeClock clock;
  SelectionStub alb;
  CTestConferenceServer server;
  RoomScript script;
  SessionRelay relay;
  FileBlockStore store;
  RoomEventLog log;
  IRoutine* routine = nullptr;
};

TEST_F(ModulePeerTest, ASessionNoticeMakesAndBindsTheModulesItsConfigurationEnables) {
  Announce();
  TalkModule* talk = Talk();
  EXPECT_EQ(talk->features, std::vector<std::string>{"[smile]"});
  EXPECT_EQ(talk->DefaultChannel(), SessionRelay::SessionChannel(kChat));
  EXPECT_NE(talk->Room(), nullptr);
  EXPECT_FALSE(talk->HasFileBlock());
  EXPECT_FALSE(talk->RequestCacheData(6, 1, CRPriority{0}, 1));
  EXPECT_TRUE(Pages()->HasFileBlock());
  EXPECT_EQ(Pages()->features, 1);
  EXPECT_EQ(Pages()->DefaultChannel(), SessionRelay::SessionChannel(kDocs));
  EXPECT_EQ(Singleton<CameraModule>::existing(), nullptr);  // video is off in this meeting
  EXPECT_EQ(talk->QueryLLUserId(SessionRelay::SessionUserId(kLeeNode, kChat)), kLee);
}

TEST_F(ModulePeerTest, SendsReachThePeerWithTheirBytesAndFlags) {
  Announce();
  TalkModule* talk = Talk();
  const uint32 mine = SessionRelay::SessionUserId(script.m_userId, kChat);
  CDataPackage all(9, "to-all-ok", CDataPackage::DONT_DELETE, 9);
  CDataPackage lee(6, "to-lee", CDataPackage::DONT_DELETE, 6);
  CDataPackage root(7, "to-root", CDataPackage::DONT_DELETE, 7);
  CDataPackage mySvr(9, "to-my-svr", CDataPackage::DONT_DELETE, 9);
  EXPECT_EQ(talk->Broadcast(talk->DefaultChannel(), 0x4006, all, 1), 0);
  EXPECT_EQ(talk->Unicast(kLee, 1, lee), 0);
  EXPECT_TRUE(talk->Send2RootSvr(1, root, 0));
  EXPECT_TRUE(talk->Send2MySvr(1, mySvr, 1));
  ASSERT_TRUE(Pump([&] { return relay.m_data.size() >= 4; }));
  std::map<std::string, SessionRelay::Data> arrived = Arrived();
  struct Case {
    std::string bytes;
    uint32 dest;
    uint16 flag;
  };
  const std::vector<Case> cases = {{"to-all-ok", SessionRelay::SessionChannel(kChat), 0xC006},
                                   {"to-lee", SessionRelay::SessionUserId(kLeeNode, kChat), 1},
                                   {"to-root", SessionRelay::SessionRootId(kChat), 1},
                                   {"to-my-svr", SessionRelay::SessionSvrId(kChat), 0x8001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    ASSERT_EQ(arrived.count(c.bytes), 1u);
    EXPECT_EQ(arrived[c.bytes].sender, mine);
    EXPECT_EQ(arrived[c.bytes].dest, c.dest);
    EXPECT_EQ(arrived[c.bytes].flag, c.flag);
  }
  // The peer relays the channel's data to every member, the sender too, who hears it as from
  // itself; the flag's mark bit is the wire's.
  ASSERT_TRUE(Pump([&] { return !talk->heard.empty(); }));
  EXPECT_EQ(talk->heard.front(), "49158 " + std::to_string(kMe) + " " +
                                     std::to_string(SessionRelay::SessionChannel(kChat)) + " to-all-ok");
}

TEST_F(ModulePeerTest, PagesRoundTripThroughThePeersFileBlockStore) {
  Announce();
  PageModule* pages = Pages();
  // Stored by this client: the peer holds it whole and confirms it.
  const std::string page(40000, 'p');  // more than one piece
  EXPECT_TRUE(pages->SendCacheData(5, 1, page, 0));
  ASSERT_TRUE(Pump([&] { return !pages->stored.empty(); }));
  EXPECT_EQ(pages->stored, std::vector<std::string>{"5:1 0"});
  const FileBlockStore::Key mine{5, 1};
  ASSERT_EQ(store.m_blocks.count(mine), 1u);
  EXPECT_TRUE(store.m_blocks[mine].complete);
  EXPECT_EQ(store.m_blocks[mine].data, page);

  // Stored by another: asked for with the plain request while SWF pages are on, then with the
  // extended one after they are switched off; both arrive.
  store.Put(6, 1, "remote page one");
  store.Put(6, 2, "remote page two");
  EXPECT_TRUE(pages->RequestCacheData(6, 1, CRPriority{0}, 0));
  ASSERT_TRUE(Pump([&] { return pages->pages.size() >= 1; }));
  set_swfdoc_off();
  EXPECT_TRUE(pages->RequestCacheData(6, 2, CRPriority{2}, 0));
  ASSERT_TRUE(Pump([&] { return pages->pages.size() >= 2; }));
  EXPECT_EQ(pages->pages, (std::vector<std::string>{"6:1 remote page one", "6:2 remote page two"}));
  EXPECT_EQ(server.Count(1024), 1u);
  EXPECT_EQ(server.Count(1035), 1u);

  // A block the cache already holds comes back inside the request.
  const size_t before = pages->pages.size();
  EXPECT_TRUE(pages->RequestCacheData(6, 1, CRPriority{0}, 1));
  ASSERT_EQ(pages->pages.size(), before + 1);
  EXPECT_EQ(pages->pages.back(), "6:1 remote page one");
}

TEST_F(ModulePeerTest, AReJoinBindsTheSameModuleToTheNewSession) {
  Announce();
  TalkModule* talk = Talk();
  ASSERT_TRUE(alb.Answer(200, "<PingResult result=\"succeeded\" connectsvr=\"tcp://" + server.Address() +
                                  "\" topsvr=\"https://top:443\" ipowner=\"2\" idcid=\"bj\" hostid=\"h1\"/>"));
  server.DropAll();
  ASSERT_TRUE(Pump([&] { return log.With("join 0").size() >= 2 && log.With("userjoin").size() >= 4; }));
  // The old session is gone with the link: a send is refused, nothing crashes.
  CDataPackage late(4, "late", CDataPackage::DONT_DELETE, 4);
  EXPECT_NE(talk->Broadcast(talk->DefaultChannel(), 1, late, 0), 0);
  relay.m_data.clear();
  // The peer announces on its first link: the new command link, ahead of the dropped ones.
  std::stable_partition(server.m_links.begin(), server.m_links.end(), [](const auto& link) { return link->IsOpen(); });
  ASSERT_EQ(relay.Announce(script.m_userId, {kChat}), 0);
  ASSERT_TRUE(Pump([&] { return talk->confirms >= 2; }));
  EXPECT_EQ(Talk(), talk);
  EXPECT_EQ(talk->features.size(), 2u);
  EXPECT_TRUE(talk->IsReady());
  CDataPackage again(5, "again", CDataPackage::DONT_DELETE, 5);
  EXPECT_EQ(talk->Broadcast(talk->DefaultChannel(), 1, again, 0), 0);
  ASSERT_TRUE(Pump([&] { return Arrived().count("again") == 1; }));
}

}  // namespace
}  // namespace corvane_test
