// The video module's session data from other attendees and the server: arbitrary bytes with an
// arbitrary data flag and sender, as a broadcast or a unicast. The module is registered once,
// with two other users' video and its own channel in the table. The first byte chooses: bit 0
// unicast, bits 1-2 the sender (the server, an attendee, a host, or the next 8 bytes), bit 3 the
// control flag 1 (else the next 2 bytes are the flag); the rest is the data. Whatever arrives,
// the module sends nothing, and forced parameters take effect only from the server or a host.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/modules/video/module_video.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/thread_manager.h"
#include "fuzz/fuzz_clock.h"
#include "engine/include/video_event.h"

namespace {

constexpr long long kMe = 5000000000;
constexpr long long kLee = 7;
constexpr long long kHost = 9;

int g_layers = 0;

// The application: counts the layer-size reports, has no camera.
class Application : public IVideoEvent {
 public:
  void OnVideoJoinConfirm(unsigned char) override {}
  void OnVideoCameraAvailiable(unsigned char) override {}
  void OnVideoCameraOpened() override {}
  void OnVideoCameraClosed() override {}
  void OnVideoCameraCurUnavailiable() override {}
  void OnVideoJoin(UserInfo*) override {}
  void OnVideoLeave(long long) override {}
  void OnVideoActived(UserInfo*, unsigned char) override {}
  void OnVideoDisplay(UserInfo*) override {}
  void OnVideoUndisplay(long long) override {}
  void OnVideoSyncDisplay(unsigned char, std::vector<long long>&) override {}
  void OnVideoData4Render(long long, int, int, unsigned int, float, void*, int) override {}
  void OnVideoLayersSizeChanged(int, int, int, int) override { ++g_layers; }
  void OnVideoPush2Pexip(long long) override {}
  int OnVideoStartCaptureVideo(IVideoDataSink*, const std::string&, int, int, int) override { return 0; }
  int OnVideoStopCaptureVideo() override { return 0; }
  int OnVideoNumberOfCaptureDevices() override { return 0; }
  unsigned char OnVideoGetDevice(int, std::string&, std::string&) override { return 0; }
};

struct Rig {
  corvane_test::RecordingSession session;
  Application app;
  ModuleVideo* video = nullptr;

  Rig() {
    fuzz_clock::UseFakeClock();
    CThreadManager::Instance();
    const RoomMaker* maker = GetRoomMaker();
    SetRoomMaker(nullptr);
    CorvaneImpl* facade = Singleton<CorvaneImpl>::instance();
    SetRoomMaker(maker);
    facade->SetVideoEvent(&app);
    UserMgr* users = Singleton<UserMgr>::instance();
    users->m_myInfo.llUserID = kMe;
    for (auto [id, role] : {std::pair{kMe, 8u}, std::pair{kLee, 8u}, std::pair{kHost, 1u}}) {
      CUCRosterInfo info;
      info.m_llUserId = static_cast<uint64>(id);
      info.m_dwRole = role;
      users->AddUser(info);
    }
    video = Singleton<ModuleVideo>::instance();
    video->Init(&session, nullptr, nullptr);
    CSimpleResource table[4];
    const char* names[4] = {"GEN_SESS_DEF_CHANN_A", "VIDEO_7", "VIDEO_9", "VIDEO_5000000000"};
    const long long owners[4] = {0, kLee, kHost, kMe};
    for (int i = 0; i < 4; ++i) {
      table[i].m_wType = 0;
      table[i].m_strDesc = names[i];
      table[i].m_dwValue = 0x303 + 0x100 * static_cast<DWORD>(i);
      table[i].m_llId = owners[i];
    }
    video->OnRegisterConfirm(0, table, 4, nullptr);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig* rig = new Rig;  // kept for the process, as the engine it holds
  if (size < 1 || size > 4096) return 0;
  const uint8_t mode = data[0];
  size_t at = 1;
  long long sender = 0;
  switch ((mode >> 1) & 3) {
    case 1:
      sender = kLee;
      break;
    case 2:
      sender = kHost;
      break;
    case 3:
      if (size - at < 8) return 0;
      memcpy(&sender, data + at, 8);
      at += 8;
      break;
    default:
      break;
  }
  DATAFLAG flag = 1;
  if (!(mode & 8)) {
    if (size - at < 2) return 0;
    flag = static_cast<DATAFLAG>(data[at] | data[at + 1] << 8);
    at += 2;
  }
  const size_t sentBefore = rig->session.calls.size();
  g_layers = 0;
  if (mode & 1)
    rig->video->OnUnicast(flag, sender, data + at, static_cast<DWORD>(size - at));
  else
    rig->video->OnBroadcast(flag, sender, 0x303, data + at, static_cast<DWORD>(size - at));
  fuzz_clock::Check(rig->session.calls.size() == sentBefore);
  const UserInfo* user = Singleton<UserMgr>::instance()->QueryUserById(sender);
  fuzz_clock::Check(g_layers == 0 || sender == 0 || (user && (user->dwRole & 3) != 0));
  return 0;
}
