// What the media-file module receives, against the real media-file kernel: the first byte
// chooses the way in (bit 0 unicast) and the sender, the rest is the data (a media-file command
// or a server message for the kernel). The local user has listed one file. Whatever the bytes:
// nothing faults or leaks, and no received command makes the kernel open another path than the
// listed one (the kernel reports the open it tried through OnFileInit).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/modules/lod/module_lod.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "fuzz/fuzz_clock.h"

namespace {

using fuzz_clock::Check;

std::string g_listed;

struct Items : ILodEvent {
  void OnLodJoinConfirm(unsigned char) override {}
  void OnLodFailed(const std::string&) override {}
  void OnLodStart(LiveodItem* item) override { Check(item != nullptr); }
  void OnLodSkip(LiveodItem* item) override { Check(item != nullptr); }
  void OnLodPause(LiveodItem* item) override { Check(item != nullptr); }
  void OnLodStop(LiveodItem* item) override { Check(item != nullptr); }
  void OnLodPlaying(LiveodItem* item) override { Check(item != nullptr); }
  void OnLodResourceAdd(LiveodItem* item) override { Check(item != nullptr); }
  void OnLodResourceRemove(const std::string&) override {}
};

// Counts what the kernel is asked to start locally: only the listed file may be.
struct Counting : ILivedemandInterface {
  explicit Counting(ILivedemandInterface* real) : real(real) {}
  ~Counting() override { DestroyLiveOnDemandInterface(real); }
  int Init(ILivedemandSink* sink) override { return real->Init(sink); }
  int StartLiveOnDemand(const std::string& id, DWORD time, BOOL local, int loops) override {
    if (local) Check(id == g_listed);
    return real->StartLiveOnDemand(id, time, local, loops);
  }
  int StopLiveOnDemand(const std::string& id, DWORD time, BOOL local) override {
    return real->StopLiveOnDemand(id, time, local);
  }
  int SkipLiveOnDemand(const std::string& id, DWORD time, BOOL local) override {
    return real->SkipLiveOnDemand(id, time, local);
  }
  int PauseLiveOnDemand(const std::string& id, DWORD time, BOOL local, BOOL pause) override {
    return real->PauseLiveOnDemand(id, time, local, pause);
  }
  int ReceivedData(CDataPackage& data) override { return real->ReceivedData(data); }
  int SetOpt(MULTIFILE_OPT_TYPE option, void* arg) override { return real->SetOpt(option, arg); }
  int GetOpt(MULTIFILE_OPT_TYPE option, void* arg) override { return real->GetOpt(option, arg); }
  ILivedemandInterface* real;
};

struct Setup {
  corvane_test::RecordingSession session;
  Items items;
  ModuleLod* lod = nullptr;
  Setup() {
    fuzz_clock::UseFakeClock();
    CThreadManager::Instance();
    const RoomMaker* maker = GetRoomMaker();
    SetRoomMaker(nullptr);
    Singleton<CorvaneImpl>::instance()->SetLodEvent(&items);
    SetRoomMaker(maker);
    Singleton<UserMgr>::instance()->m_myInfo.llUserID = 5;
    ModuleLod::SetKernelMaker([]() -> ILivedemandInterface* { return new Counting(CreateLiveOnDemandInterface()); });
    lod = Singleton<ModuleLod>::instance();
    ModuleLod::SetKernelMaker(nullptr);
    lod->Init(&session, nullptr, nullptr);
    CSimpleResource def;
    def.m_wType = 0;
    def.m_strDesc = "GEN_SESS_DEF_CHANN_A";
    def.m_dwValue = 0x303;
    lod->OnRegisterConfirm(0, &def, 1, nullptr);
    lod->AddLocalLodItem("clip", "/nonexistent/clip.mp4");
    g_listed = lod->Items().back()->id;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < 1 || size > (1u << 16)) return 0;
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto* bytes = reinterpret_cast<const BYTE*>(body.data());
  const long long sender = (data[0] & 2) ? 0 : 7;
  if (data[0] & 1)
    setup.lod->OnUnicast(1, sender, bytes, static_cast<DWORD>(body.size()));
  else
    setup.lod->OnBroadcast(1, sender, 0x303, bytes, static_cast<DWORD>(body.size()));
  HeartBeat();
  return 0;
}
