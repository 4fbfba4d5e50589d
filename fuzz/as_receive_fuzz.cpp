// What the desktop-sharing module receives: the first byte chooses the mode (bit 0: hardware
// decoding), then messages follow, each a flag byte (bit 0: key frame flag, bit 1: from the
// host, bit 2: unicast), a 16-bit little-endian length and the bytes. Whatever the bytes: nothing
// faults, leaks or reads past a message, the decode thread keeps up, and receiving sends nothing
// (the local user never shares here).
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/modules/as/module_as.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"
#include "fuzz/fuzz_clock.h"

namespace {

using fuzz_clock::Check;

constexpr DWORD kAsChannel = 0x710;

struct Pictures : IAsEvent {
  void OnAsJoinConfirm(unsigned char) override {}
  void OnAsBegin(long long) override {}
  void OnAsData(unsigned char* data, unsigned int len, int, int) override {
    // Every byte handed out must be readable.
    unsigned sum = 0;
    for (unsigned i = 0; i < len; ++i) sum += data[i];
    g_sink = sum;
  }
  void OnAsEnd() override {}
  int OnAsCaptureData(std::string&, int&, int&) override { return 0; }
  int OnAsQueryFps() override { return 0; }
  int OnAsPushModeBegin(void*) override { return 0; }
  int OnAsPushModeEnd(void*) override { return 0; }
  int OnAsPushModeForceKey(void*) override { return 0; }
  static inline volatile unsigned g_sink = 0;
};

// A message the decode thread handles after everything posted before it. It lives on the
// fuzzer's stack, so it is done only at OnDestory, the queue's last touch of it.
struct Barrier : IMsg {
  int OnMsgHandled() override { return 0; }
  void OnDestory() override {
    std::lock_guard<std::mutex> hold(lock);
    done = true;
    cv.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> hold(lock);
    cv.wait(hold, [this] { return done; });
  }
  std::mutex lock;
  std::condition_variable cv;
  bool done = false;
};

struct Setup {
  corvane_test::RecordingSession session;
  Pictures pictures;
  ModuleAs* as = nullptr;

  Setup() {
    fuzz_clock::UseFakeClock();
    CThreadManager::Instance();
    const RoomMaker* maker = GetRoomMaker();
    SetRoomMaker(nullptr);
    Singleton<CorvaneImpl>::instance()->SetAsEvent(&pictures);
    SetRoomMaker(maker);
    UserMgr* users = Singleton<UserMgr>::instance();
    users->m_myInfo.llUserID = 5;
    CUCRosterInfo host;
    host.m_llUserId = 9;
    host.m_dwRole = 1;
    users->AddUser(host);
    as = Singleton<ModuleAs>::instance();
    as->Init(&session, nullptr, nullptr);
    CSimpleResource channels[2];
    channels[0].m_wType = channels[1].m_wType = 0;
    channels[0].m_strDesc = "GEN_SESS_DEF_CHANN_A";
    channels[0].m_dwValue = 0x303;
    channels[1].m_strDesc = "APPSHARE";
    channels[1].m_dwValue = kAsChannel;
    as->OnRegisterConfirm(0, channels, 2, nullptr);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < 1 || size > (1u << 18)) return 0;
  set_as_hardware_decode(data[0] & 1);
  setup.session.calls.clear();
  size_t pos = 1;
  while (pos + 3 <= size) {
    const uint8_t flags = data[pos];
    const size_t len = std::min<size_t>(data[pos + 1] | (data[pos + 2] << 8), size - pos - 3);
    pos += 3;
    // The message in a buffer of its own, so that a read past it is caught.
    const std::string message(reinterpret_cast<const char*>(data + pos), len);
    const auto* bytes = reinterpret_cast<const BYTE*>(message.data());
    const DATAFLAG flag = (flags & 1) ? 4 : 5;
    const long long sender = (flags & 2) ? 9 : 7;
    if (flags & 4)
      setup.as->OnUnicast(flag, sender, bytes, static_cast<DWORD>(len));
    else
      setup.as->OnBroadcast(flag, sender, kAsChannel, bytes, static_cast<DWORD>(len));
    pos += len;
  }
  Barrier barrier;
  setup.as->DecodeThread()->GetMsgQueue()->Post(&barrier, IMsgQueue::MP_NORMAL);
  barrier.Wait();
  HeartBeat();
  Check(setup.session.calls.empty());
  Check(setup.as->PendingFrames() == 0);
  return 0;
}
