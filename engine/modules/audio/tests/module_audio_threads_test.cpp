// The module's two other threads: device reports made off the engine main thread (a hot-plug)
// are handled on it at its next heartbeat, and the engine's sending path reads the send flags
// while the main thread changes them, and sends while the room's end releases the module (run
// under ThreadSanitizer).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "engine/modules/audio/tests/audio_test_support.h"

namespace corvane_test {
namespace {

using Lines = std::vector<std::string>;

TEST_F(AudioModuleTest, ADeviceReportFromAnotherThreadIsHandledOnTheMainThread) {
  Register();
  std::thread plug([this] {
    engine.sink->OnMicDeviceStatusNotify(0);
    engine.sink->OnSpeakerDeviceStatusNotify(4);
    engine.sink->OnSpeakerDeviceStatusNotify(1);
  });
  plug.join();
  // Nothing acted on the device manager's thread.
  EXPECT_TRUE(audio.events.empty());
  HeartBeat();
  EXPECT_EQ(audio.events, (Lines{"mic available 1", "speaker available 0"}));
  EXPECT_EQ(audio.lastThread, std::this_thread::get_id());
}

// A session whose sends and updates may come from two threads.
class LockedSession : public RecordingSession {
 public:
  int UpdateResource(DWORD count, CUpdateResource* list) override {
    std::lock_guard<std::mutex> hold(lock);
    return RecordingSession::UpdateResource(count, list);
  }
  int Multicast(DWORD channel, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark) override {
    std::lock_guard<std::mutex> hold(lock);
    ++multicasts;
    return RecordingSession::Multicast(channel, flag, data, len, mark);
  }
  std::mutex lock;
  int multicasts = 0;
};

TEST_F(AudioModuleTest, TheSendingPathReadsTheSendFlagsWhileTheMainThreadChangesThem) {
  LockedSession locked;
  session.sink->OnUnRegister(0);
  ASSERT_TRUE(module->Init(&locked, nullptr, nullptr));
  const std::vector<CSimpleResource> channels = AllChannels();
  locked.sink->OnRegisterConfirm(0, channels.data(), 2, nullptr);
  std::atomic<bool> done{false};
  std::thread sender([this, &done] {
    CDataPackage packet(3, "rtp", CDataPackage::DONT_DELETE, 3);
    for (int i = 0; i < 2000 && !done.load(); ++i) {
      EXPECT_TRUE(module->SendVoipData(packet));
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  for (int i = 0; i < 200; ++i) {
    module->MuteMic(i % 2);
    module->OnRoomBackGround(i % 3 == 0);
  }
  done = true;
  sender.join();
  // Unmuted and in the foreground at the end: the next packet goes out.
  module->MuteMic(0);
  module->OnRoomBackGround(0);
  const int before = locked.multicasts;
  CDataPackage packet(3, "rtp", CDataPackage::DONT_DELETE, 3);
  EXPECT_TRUE(module->SendVoipData(packet));
  EXPECT_EQ(locked.multicasts, before + 1);
  locked.sink->OnUnRegister(0);
}

// A lost link ends the session on the main thread while the engine's sending path still sends.
TEST_F(AudioModuleTest, TheSendingPathSendsWhileTheSessionComesAndGoes) {
  LockedSession locked;
  session.sink->OnUnRegister(0);
  const std::vector<CSimpleResource> channels = AllChannels();
  std::atomic<bool> done{false};
  std::thread sender([this, &done] {
    CDataPackage packet(3, "rtp", CDataPackage::DONT_DELETE, 3);
    // A packet every 0.2 ms: the engine sends one every 20 ms or more.
    while (!done.load()) {
      module->SendVoipData(packet);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(module->Init(&locked, nullptr, nullptr));
    locked.sink->OnRegisterConfirm(0, channels.data(), 2, nullptr);
    HeartBeat();
    locked.sink->OnUnRegister(7);
  }
  done = true;
  sender.join();
  HeartBeat();  // sends posted before the end reach no session
  ASSERT_TRUE(module->Init(&locked, nullptr, nullptr));
  locked.sink->OnRegisterConfirm(0, channels.data(), 2, nullptr);
  const int before = locked.multicasts;
  CDataPackage packet(3, "rtp", CDataPackage::DONT_DELETE, 3);
  EXPECT_TRUE(module->SendVoipData(packet));
  EXPECT_EQ(locked.multicasts, before + 1);
  locked.sink->OnUnRegister(0);
}

// The engine's sending path, on a thread of its own, sends until the engine is given back; the
// giving back waits for 20 more packets first, so some surely come while the room's end is
// releasing the module.
struct SendingPath {
  static inline SendingPath* current = nullptr;
  static void Release(void* engine) {
    const int at = current->sent.load(std::memory_order_relaxed);
    while (current->sent.load(std::memory_order_relaxed) < at + 20) std::this_thread::yield();
    current->stop.store(true, std::memory_order_relaxed);
    current->thread.join();
    FakeAudioEngine::Release(engine);
  }
  std::atomic<int> sent{0};
  std::atomic<bool> stop{false};
  std::thread thread;
};

TEST_F(AudioModuleTest, TheSendingPathSendsWhileTheRoomsEndReleasesTheModule) {
  Register();
  ASSERT_TRUE(module->MicOpen());
  ASSERT_NE(nullptr, engine.sink);
  SendingPath path;
  SendingPath::current = &path;
  IAudioEngineSink* sink = engine.sink;
  path.thread = std::thread([sink, &path] {
    CDataPackage packet(3, "rtp", CDataPackage::DONT_DELETE, 3);
    while (!path.stop.load(std::memory_order_relaxed)) {
      sink->OnMicData(packet);
      path.sent.fetch_add(1, std::memory_order_relaxed);
    }
  });
  static constexpr AudioEngineMaker kSending{&FakeAudioEngine::Create, &SendingPath::Release};
  SetAudioEngineMaker(&kSending);
  Singleton<ModuleAudio>::release();
  module = nullptr;
  EXPECT_FALSE(path.thread.joinable()) << "the engine was given back";
  EXPECT_EQ(1u, engine.Count("release"));
  HeartBeat();  // the packets posted meanwhile find no module
  SendingPath::current = nullptr;
}

}  // namespace
}  // namespace corvane_test
