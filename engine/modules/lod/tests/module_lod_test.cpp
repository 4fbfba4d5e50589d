// The media-file module over a recording session and a kernel stand-in that records what it is
// asked to open, start, skip and stop; the test plays the server by calling the confirmations.
#include <gtest/gtest.h>

#include "engine/modules/lod/lod_pdu.h"
#include "engine/modules/lod/module_lod.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/engine/module_fixture.h"

namespace {

using corvane_test::DefaultChannel;

// The value does not fit in 32 bits, so an owner narrowed to a DWORD on its way through an ID
// would no longer match.
constexpr long long kMe = 5000000000;
constexpr long long kLee = 7;
constexpr DWORD kDefaultChannel = 0x303;

// Each call becomes one line of text with its arguments, so a test can compare what was asked and
// in which order. Nothing is confirmed from here: a test calls the sink itself when it wants the
// server's answer.
struct FakeKernel : ILivedemandInterface {
  int Init(ILivedemandSink* s) override {
    sink = s;
    return 0;
  }
  int StartLiveOnDemand(const std::string& id, DWORD time, BOOL local, int loops) override {
    // The line puts the local flag before the loops: "start ID 1500 1 2" is a local file from
    // 1500, played twice.
    return Call("start " + id + " " + std::to_string(time) + " " + std::to_string(local) + " " + std::to_string(loops));
  }
  int StopLiveOnDemand(const std::string& id, DWORD time, BOOL local) override {
    return Call("stop " + id + " " + std::to_string(time) + " " + std::to_string(local));
  }
  int SkipLiveOnDemand(const std::string& id, DWORD time, BOOL local) override {
    return Call("skip " + id + " " + std::to_string(time) + " " + std::to_string(local));
  }
  int PauseLiveOnDemand(const std::string&, DWORD, BOOL, BOOL) override { return Call("pause"); }
  int ReceivedData(CDataPackage& data) override { return Call("data " + std::to_string(data.GetPackageLength())); }
  int SetOpt(MULTIFILE_OPT_TYPE option, void* arg) override {
    // The argument is read for this option alone, where its type is known; for other options just
    // the number is recorded.
    if (option == MULTIFILE_OPT_FILEINFO) {
      const auto* info = static_cast<_UcMultiMediafileInfo*>(arg);
      return Call("fileinfo " + std::to_string(info->m_wVideoWidth) + "x" + std::to_string(info->m_wVideoHeight) + "@" +
                  std::to_string(info->m_iVideoFps) + " codec " + std::to_string(info->m_iAudioCodecType));
    }
    return Call("opt " + std::to_string(option));
  }
  int GetOpt(MULTIFILE_OPT_TYPE, void*) override { return 0; }
  int Call(const std::string& line) {
    calls.push_back(line);
    // The line is stored before the result is chosen, so a refused start is recorded too. Other
    // calls answer 0 whatever startResult says.
    return line.rfind("start ", 0) == 0 ? startResult : 0;
  }
  int startResult = 0;  // what StartLiveOnDemand answers
  ILivedemandSink* sink = nullptr;
  std::vector<std::string> calls;
};

// A kernel maker is a plain function pointer, so its lambda can capture nothing and has to leave
// the new kernel in a global. The module owns the kernel, so this pointer is good only until the
// module is released.
FakeKernel* g_kernel = nullptr;

// Events are turned into text at once, because an item may be deleted right after its callback, as
// another owner's file is at its stop.
class LodApp : public ILodEvent {
 public:
  void OnLodJoinConfirm(unsigned char ok) override { Say("join " + std::to_string(ok)); }
  void OnLodFailed(const std::string& id) override { Say("failed " + id); }
  void OnLodStart(LiveodItem* item) override { Say("start " + Item(item)); }
  void OnLodSkip(LiveodItem* item) override { Say("skip " + Item(item)); }
  void OnLodPause(LiveodItem* item) override { Say("pause " + Item(item)); }
  void OnLodStop(LiveodItem* item) override { Say("stop " + Item(item)); }
  void OnLodPlaying(LiveodItem* item) override { Say("playing " + Item(item)); }
  void OnLodResourceAdd(LiveodItem* item) override { Say("add " + Item(item)); }
  void OnLodResourceRemove(const std::string& id) override { Say("remove " + id); }
  // Name, current time, total time and play times: "Movie@1500/90000x2" is at 1500 of 90000 and
  // plays twice.
  static std::string Item(const LiveodItem* item) {
    return item->name + "@" + std::to_string(item->currentTime) + "/" + std::to_string(item->totalTime) + "x" +
           std::to_string(item->playTimes);
  }
  void Say(const std::string& line) { events.push_back(line); }
  std::vector<std::string> events;
};

class LodModuleTest : public corvane_test::ModuleFixture {
 protected:
  void SetUp() override {
    MakeFacade();
    facade->SetLodEvent(&app);
    SetLocalUser(kMe);
    // Bit 1 lets the start confirmation write the playing resource; bit 2 lets ExceptionRollback
    // play the item on.
    Singleton<UserMgr>::instance()->m_myInfo.dwRole = 1 | 2;
    // The maker has to be in place before the first instance() call, which builds the module and
    // its kernel. It is reset straight after, so that a module built later does not get this
    // kernel by accident.
    ModuleLod::SetKernelMaker([]() -> ILivedemandInterface* { return g_kernel = new FakeKernel; });
    lod = Singleton<ModuleLod>::instance();
    ModuleLod::SetKernelMaker(nullptr);
    ASSERT_TRUE(lod->Init(&session, nullptr, nullptr));
    LodFeature feature;
    // These limits differ from the module's own 320x240 at 15, so a test can tell which of the two
    // reaches the kernel.
    feature.fps = 25;
    feature.width = 640;
    feature.height = 360;
    feature.codec = 104;
    LiveOnDemandInfo server;
    server.strUrl = "rtmp://srv/clip";
    server.strName = "Clip";
    feature.lods.push_back(server);
    // Passing the address selects the void* overload, not the one that takes a reference.
    lod->SetFeature(&feature);
    // The registration carries the default channel, the one Hear later broadcasts on.
    CSimpleResource def = DefaultChannel(kDefaultChannel);
    lod->OnRegisterConfirm(0, &def, 1, nullptr);
    // What set-up and registration caused is dropped, so a test sees just its own calls, updates
    // and events.
    session.calls.clear();
    session.sent.clear();
    app.events.clear();
    g_kernel->calls.clear();
  }
  void TearDown() override {
    // The module goes first, while the facade it reports through still exists.
    Singleton<ModuleLod>::release();
    facade->SetLodEvent(nullptr);
    ReleaseFacade();
  }
  // Expected IDs are built with the module's own encoder, so the tests do not depend on the layout
  // of the text.
  static std::string Id(VOD_TYPE type, long long owner, const std::string& name, const std::string& path) {
    std::string id;
    ILivedemandSink::EncodeID(id, type, owner, name, path, "", "", "");
    return id;
  }
  // The command is really encoded and enters through OnBroadcast, so decoding and the sender are
  // part of what is tested. Unless told otherwise it comes from kLee, not from the local user.
  void Hear(uint8 command, const std::string& id, DWORD time = 0, int loops = 1, long long from = kLee) {
    pdu_lod_cmd cmd(command, id, time, loops);
    CDataPackage pkg(cmd.PackageSize());
    ASSERT_TRUE(cmd.encode(pkg));
    const std::string bytes = pkg.FlattenPackage();
    lod->OnBroadcast(1, from, kDefaultChannel, reinterpret_cast<const BYTE*>(bytes.data()),
                     static_cast<DWORD>(bytes.size()));
  }
  // Leaves out the option calls that accompany a start, so starts can be counted alone.
  std::vector<std::string> Starts() const {
    std::vector<std::string> out;
    for (const std::string& c : g_kernel->calls)
      if (c.rfind("start ", 0) == 0) out.push_back(c);
    return out;
  }

  ModuleLod* lod = nullptr;
  corvane_test::RecordingSession session;
  LodApp app;
};

TEST(LodMessages, CommandLayout) {
  pdu_lod_cmd cmd(LOD_CMD_SKIP, "abc", 5000, -1);
  CDataPackage pkg(cmd.PackageSize());
  ASSERT_TRUE(cmd.encode(pkg));
  // After the two leading bytes and 0x0E comes the command (3, skip), then the text length 3 in
  // two bytes, "abc", 5000 as 88 13 00 00 and -1 as four FF bytes: 4 + 2 + 3 + 4 + 4 = 17. The
  // length is given because the literal holds zero bytes, and the literal is split before "abc"
  // because its letters would otherwise be read as part of the hex escape.
  EXPECT_EQ(std::string("\x01\x01\x0E\x03\x03\x00" "abc" "\x88\x13\x00\x00\xFF\xFF\xFF\xFF", 17),
            pkg.FlattenPackage());
}

TEST_F(LodModuleTest, RegistrationAnnouncesConfiguredItemsAndTheirKey) {
  // The fixture's module has already registered, so a new one is needed to watch a first
  // registration from the start.
  Singleton<ModuleLod>::release();
  ModuleLod::SetKernelMaker([]() -> ILivedemandInterface* { return g_kernel = new FakeKernel; });
  lod = Singleton<ModuleLod>::instance();
  ModuleLod::SetKernelMaker(nullptr);
  lod->Init(&session, nullptr, nullptr);
  LodFeature feature;
  LiveOnDemandInfo server;
  server.strUrl = "rtmp://srv/clip";
  server.strName = "Clip";
  feature.lods.push_back(server);
  RelayInfo relay;
  relay.strConfId = "c1";
  relay.strSiteId = "s1";
  relay.strName = "Other";
  relay.strServiceType = "t";
  feature.relays.push_back(relay);
  lod->SetFeature(&feature);
  session.sent.clear();
  // No resources come with this confirmation, so the module must do without a default channel
  // here.
  lod->OnRegisterConfirm(0, nullptr, 0, nullptr);
  ASSERT_EQ(3u, session.sent.size());  // resource 16, then the two items in one update
  EXPECT_EQ(ModuleLod::kPlayingKey, session.sent[0].m_resource.m_wType);
  EXPECT_EQ(33, session.sent[1].m_resource.m_wType);
  // A file the server plays has no user behind it; its ID is encoded with owner -1.
  EXPECT_EQ(Id(VOD_TYPE_SERVER, -1, "Clip", "rtmp://srv/clip"), session.sent[1].m_resource.m_strValue);
  EXPECT_EQ(0xFFFFFFFFu, session.sent[2].m_resource.m_dwValue);
  EXPECT_EQ(2u, lod->Items().size());
  EXPECT_EQ("join 1", app.events.back());
  EXPECT_EQ("opt 4", g_kernel->calls.front());
}

// A file I share is started from another client through a command; the kernel gets the item's
// own ID and the module's limits.
TEST_F(LodModuleTest, OwnFileStartedByAnotherParticipant) {
  ASSERT_TRUE(lod->AddLocalLodItem("Movie", "/home/me/movie.mp4"));
  // The fixture's server clip is already listed, so the size is compared with this one and not
  // with a fixed number.
  const size_t listed = lod->Items().size();
  // The same file again is the same item, announced again for the user who asked to show it.
  EXPECT_TRUE(lod->AddLocalLodItem("Movie", "/home/me/movie.mp4"));
  EXPECT_EQ((std::vector<std::string>{"add Movie@0/0x1", "add Movie@0/0x1"}), app.events);
  EXPECT_EQ(listed, lod->Items().size());
  const std::string id = Id(VOD_TYPE_LOCAL, kMe, "Movie", "/home/me/movie.mp4");
  Hear(LOD_CMD_START, id, 1500, 2);
  // The file information must reach the kernel before the start. Size and rate are the module's
  // play parameters, 320x240 at 15, not the feature's 640x360 at 25, while codec 104 does come
  // from the feature. The 1 after the time marks the file as local.
  EXPECT_EQ((std::vector<std::string>{"fileinfo 320x240@15 codec 104", "start " + id + " 1500 1 2"}), g_kernel->calls);
  // The server's confirmation starts it everywhere.
  g_kernel->sink->OnStartLiveOnDemandConfirm(0, id, 90000, 2, 1500);
  EXPECT_EQ("start Movie@1500/90000x2", app.events.back());
  EXPECT_EQ(1, lod->State());
  Hear(LOD_CMD_START, id);  // already playing: ignored
  EXPECT_EQ(1u, Starts().size());
  g_kernel->sink->OnPlayLiveStatus(id, 2000);
  EXPECT_EQ("playing Movie@2000/90000x2", app.events.back());
  Hear(LOD_CMD_SKIP, lod->Items().back()->id, 5000);
  EXPECT_EQ("skip " + id + " 5000 1", g_kernel->calls.back());
  g_kernel->sink->OnSkipLiveOnDemandConfirm(0, id, 5000);
  EXPECT_EQ("skip Movie@5000/90000x2", app.events.back());
}

// Another client's ID that names any path (or only a URL part of one of mine) makes the kernel
// open nothing.
TEST_F(LodModuleTest, ForgedIdsOpenNothing) {
  ASSERT_TRUE(lod->AddLocalLodItem("Movie", "/home/me/movie.mp4"));
  // These IDs name the local user as owner, so the owner alone would let them through; what stops
  // them is that no such item is listed.
  Hear(LOD_CMD_START, Id(VOD_TYPE_LOCAL, kMe, "x", "/etc/passwd"));
  Hear(LOD_CMD_START, "/etc/passwd");
  Hear(LOD_CMD_STOP, Id(VOD_TYPE_LOCAL, kMe, "x", "/etc/passwd"));
  Hear(LOD_CMD_SKIP, Id(VOD_TYPE_LOCAL, kMe, "x", "/etc/shadow"), 1);
  // Not even the file information may be set, so the whole record is checked and not just the
  // starts.
  EXPECT_TRUE(g_kernel->calls.empty());
  // A URL part of my own item finds it, but the kernel gets the item's stored ID.
  Hear(LOD_CMD_START, "/home/me/movie.mp4");
  ASSERT_EQ(1u, Starts().size());
  EXPECT_EQ("start " + Id(VOD_TYPE_LOCAL, kMe, "Movie", "/home/me/movie.mp4") + " 0 1 1", Starts()[0]);
  // A file announced by someone else is not mine to start, whatever its ID says.
  g_kernel->sink->OnStartLiveOnDemandConfirm(0, Id(VOD_TYPE_LOCAL, kLee, "Theirs", "/x.mp4"), 1, 1, 0);
  Hear(LOD_CMD_START, Id(VOD_TYPE_LOCAL, kLee, "Theirs", "/x.mp4"));
  EXPECT_EQ(1u, Starts().size());
  // The received text is passed to the application as it is; no item needs to match it.
  Hear(LOD_CMD_FAILED, "anything");
  EXPECT_EQ("failed anything", app.events.back());
}

// A file of mine the kernel cannot open: the start is refused and reported as failed.
TEST_F(LodModuleTest, AnOwnFileTheKernelCannotStartFails) {
  ASSERT_TRUE(lod->AddLocalLodItem("Bad", "/home/me/bad.mp4"));
  const std::string id = Id(VOD_TYPE_LOCAL, kMe, "Bad", "/home/me/bad.mp4");
  g_kernel->startResult = 10001;
  // The refusal is known at once, so PlayLod returns FALSE and raises the event without waiting
  // for a confirmation.
  EXPECT_FALSE(lod->PlayLod(id, 0, 1));
  EXPECT_EQ("failed " + id, app.events.back());
  g_kernel->startResult = 0;
  EXPECT_TRUE(lod->PlayLod(id, 0, 1));
  // The last event is still the one from the refused start, so the accepted one has raised none so
  // far.
  EXPECT_EQ("failed " + id, app.events.back()) << "a start that went out waits for its confirmation";
}

TEST_F(LodModuleTest, CommandsForOtherOwnersTravelAsMessages) {
  const std::string theirs = Id(VOD_TYPE_LOCAL, kLee, "Theirs", "/x.mp4");
  EXPECT_FALSE(lod->PlayLod(theirs, 0, 1)) << "not listed";
  // The confirmation is what puts another owner's file in this client's list; after it PlayLod
  // accepts the same ID.
  g_kernel->sink->OnStartLiveOnDemandConfirm(0, theirs, 60000, 1, 0);
  EXPECT_EQ("start Theirs@0/60000x1", app.events.back());
  session.calls.clear();
  ASSERT_TRUE(lod->PlayLod(theirs, 3000, 2));
  ASSERT_TRUE(lod->SkipLod(theirs, 4000));
  // No confirmation or status has moved the item, so its time is still 0 in spite of the skip to
  // 4000. The pause travels with 1, because a stop with played time 0 would be taken as a real
  // stop.
  ASSERT_TRUE(lod->PauseLod(theirs));  // current time 0: played time 1
  EXPECT_FALSE(lod->StopLod("other"));
  // Start, skip and pause give three messages; the refused stop of an unlisted ID sends none.
  ASSERT_EQ(3u, session.calls.size());
  EXPECT_NE(std::string::npos, session.calls[0].find(std::string("\x01\x01\x0E\x01", 4)));
  // The played time 1 and the play times 2 follow each other as little-endian four-byte numbers.
  // The 2 was given to PlayLod; the confirmation before it had said 1.
  EXPECT_NE(std::string::npos, session.calls[2].find(std::string("\x01\x00\x00\x00\x02\x00\x00\x00", 8)));
  // The file lies on its owner's disk, so this client's kernel is not asked to start it.
  EXPECT_TRUE(Starts().empty());
  // Stopped with played time 0: the stop event, then another's file leaves the list.
  g_kernel->sink->OnStopLiveOnDemandConfirm(0, theirs, 0, 60000);
  EXPECT_EQ("stop Theirs@0/60000x2", app.events.back());
  EXPECT_EQ(nullptr, lod->QueryLOD(theirs));
}

TEST_F(LodModuleTest, PauseResumeStopAndTheKey) {
  const std::string server = Id(VOD_TYPE_SERVER, -1, "Clip", "rtmp://srv/clip");
  ASSERT_TRUE(lod->PlayLod(server, 0, -1));
  // The 0 before the loops says the file is not local; -1 is passed on unchanged as the number of
  // loops.
  EXPECT_EQ("start " + server + " 0 0 -1", Starts().back());
  g_kernel->sink->OnStartLiveOnDemandConfirm(0, server, 80000, -1, 0);
  EXPECT_EQ(1u, lod->Playing());
  // The pause below takes its 7000 from this report, as PauseLod is given no time.
  g_kernel->sink->OnPlayLiveStatus(server, 7000);
  ASSERT_TRUE(lod->PauseLod(server));
  EXPECT_EQ("stop " + server + " 7000 0", g_kernel->calls.back());
  // A played time of 7000 makes this a pause: state 3, with the item still current.
  g_kernel->sink->OnStopLiveOnDemandConfirm(0, server, 7000, 80000);
  EXPECT_EQ(3, lod->State());
  EXPECT_EQ("pause Clip@7000/80000x-1", app.events.back());
  EXPECT_EQ(0u, lod->Playing());
  // Resumed from where it paused.
  ASSERT_TRUE(lod->PlayLod(server, 0, -1));
  // PlayLod was given 0, yet a paused item starts from its own position, 7000.
  EXPECT_EQ("start " + server + " 7000 0 -1", Starts().back());
  g_kernel->sink->OnStartLiveOnDemandConfirm(0, server, 80000, -1, 7000);
  // A stop for another item changes neither item nor state.
  g_kernel->sink->OnStopLiveOnDemandConfirm(0, "other", 0, 1);
  EXPECT_EQ(1, lod->State());
  ASSERT_TRUE(lod->StopLod(server));
  g_kernel->sink->OnStopLiveOnDemandConfirm(0, server, 0, 80000);
  EXPECT_EQ(2, lod->State());
  EXPECT_EQ(nullptr, lod->CurrentItem());
  ASSERT_NE(nullptr, lod->QueryLOD(server)) << "a server item stays listed";
  int keys = 0;
  for (const CUpdateResource& u : session.sent) keys += u.m_resource.m_wType == ModuleLod::kPlayingKey;
  // At least the start, the pause, the second start and the final stop write the resource.
  EXPECT_GE(keys, 4);
}

// Link loss stops the current item where it was; the presenter's client starts it again there.
TEST_F(LodModuleTest, ExceptionStopAndRollback) {
  const std::string server = Id(VOD_TYPE_SERVER, -1, "Clip", "rtmp://srv/clip");
  ASSERT_TRUE(lod->PlayLod(server, 0, 1));
  g_kernel->sink->OnStartLiveOnDemandConfirm(0, server, 80000, 1, 0);
  g_kernel->sink->OnPlayLiveStatus(server, 12000);
  // Losing the registration runs ExceptionStop, which stops the kernel at 12000 and sets the flag
  // the roll-back looks for.
  lod->OnUnRegister(0);
  EXPECT_TRUE(lod->InException());
  EXPECT_EQ("stop " + server + " 12000 0", g_kernel->calls.back());
  // The application is told the item is gone, but the module must keep the current item, from
  // which the roll-back takes ID, time and play times.
  EXPECT_EQ("remove " + server, app.events.back());
  // Without a registered session the kernel's data is refused with -1.
  EXPECT_EQ(-1, lod->OnSendLiveData(*std::make_unique<CDataPackage>(4).get(), 1));
  // The empty ID makes this stop confirmation the signal to play on; the times in it are not used.
  g_kernel->sink->OnStopLiveOnDemandConfirm(0, "", 0, 0);
  EXPECT_EQ("start " + server + " 12000 0 1", Starts().back());
  EXPECT_FALSE(lod->InException());
}

TEST_F(LodModuleTest, StartOfMyRemovedFileIsStoppedAndItemsAndParameters) {
  ASSERT_TRUE(lod->AddLocalLodItem("Movie", "/m.mp4"));
  const std::string id = lod->Items().back()->id;
  ASSERT_TRUE(lod->RemoveLodItem(id));
  EXPECT_EQ("remove " + id, app.events.back());
  app.events.clear();
  // A start that was under way when the file was removed is confirmed late. The ID names the local
  // user but is not listed, so the kernel is told to stop it from 0 as a local file and the
  // application hears nothing.
  g_kernel->sink->OnStartLiveOnDemandConfirm(0, id, 1000, 1, 0);
  EXPECT_TRUE(app.events.empty());
  EXPECT_EQ("stop " + id + " 0 1", g_kernel->calls.back());
  // Removing an unknown ID counts as success and raises no event.
  EXPECT_TRUE(lod->RemoveLodItem("nothing"));
  EXPECT_TRUE(app.events.empty());
  // Sizes and rates of 0 or below leave the old values in place, so 320x240 at 15 remains; the
  // wide-rate flag is taken over.
  lod->SetPlayParam(0, -5, 0, 1);
  int w = 0, h = 0, fps = 0;
  BYTE wide = 0;
  lod->GetPlayParam(w, h, fps, wide);
  EXPECT_EQ((std::vector<int>{320, 240, 15, 1}), (std::vector<int>{w, h, fps, wide}));
  // A failed start is reported with the ID as given, without an item of that name in the list.
  g_kernel->sink->OnStartLiveOnDemandConfirm(5, "x", 0, 0, 0);
  EXPECT_EQ("failed x", app.events.back());
}

}  // namespace

namespace {

// Before any feature record the module takes the configuration's own limits and plays nothing.
TEST(LodModuleStart, LimitsComeFromTheConfigurationUntilTheFeatureRecord) {
  CThreadManager::Instance();
  // The limits are set before the module is built, since without a feature record it takes them
  // from here. The fixture is not used because its set-up hands the module such a record.
  Config* config = Singleton<Config>::instance();
  config->m_videoWidth = 640;
  config->m_videoHeight = 360;
  config->m_videoMaxFps = 12;
  config->m_audioCodec = 106;
  ModuleLod::SetKernelMaker([]() -> ILivedemandInterface* { return g_kernel = new FakeKernel; });
  ModuleLod* lod = Singleton<ModuleLod>::instance();
  ModuleLod::SetKernelMaker(nullptr);
  EXPECT_EQ(0u, lod->Playing());
  EXPECT_EQ(640, lod->Feature().width);
  EXPECT_EQ(360, lod->Feature().height);
  EXPECT_EQ(12, lod->Feature().fps);
  EXPECT_EQ(106u, lod->Feature().codec);
  Singleton<ModuleLod>::release();
  // Releasing the configuration keeps these limits from reaching tests that run later in the same
  // process.
  Singleton<Config>::release();
}

}  // namespace
