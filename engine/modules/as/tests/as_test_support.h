// The sharing module's test rig: the module bound to a session that records its sends with their
// bytes, under a facade of its own (no room) whose sharing events the application stand-in
// records, with a synthetic desktop behind OnAsCaptureData. Sends can be handed back to the
// module's watching side (Loop), so one engine watches its own share.
//
// Threads: the test thread is the engine main thread; the application's capture answers come on
// the module's encode thread, so the stand-in locks.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/modules/as/module_as.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/tests/room_event_text.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/engine/module_fixture.h"
#include "tests/support/spin_until.h"
#include "tests/support/video/synthetic_camera.h"

namespace as_test {

constexpr long long kMe = 5000000000;
constexpr long long kLee = 7;    // an attendee
constexpr long long kHost = 9;   // a host
constexpr DWORD kDefaultChannel = 0x303;
constexpr DWORD kAsChannel = 0x710;

struct Sent {
  DWORD channel;
  DATAFLAG flag;
  std::string bytes;
};

class AsSession : public corvane_test::RecordingSession {
 public:
  int Multicast(DWORD channel, DATAFLAG flag, const BYTE* data, DWORD len, BOOL) override {
    std::lock_guard<std::mutex> hold(lock);
    if (refuse > 0) {
      --refuse;
      return 10001;
    }
    sends.push_back({channel, flag, std::string(reinterpret_cast<const char*>(data), len)});
    return 0;
  }
  std::vector<Sent> Take() {
    std::lock_guard<std::mutex> hold(lock);
    std::vector<Sent> out;
    out.swap(sends);
    return out;
  }
  size_t Count() {
    std::lock_guard<std::mutex> hold(lock);
    return sends.size();
  }
  std::mutex lock;
  std::vector<Sent> sends;
  int refuse = 0;
};

// A 24-bit bottom-up BGR desktop picture with the frame marks of counter n.
inline std::string Desktop(int width, int height, uint32_t n) {
  std::vector<uint8_t> bgra(static_cast<size_t>(width) * height * 4);
  corvane_test::DrawBgra(bgra.data(), width, height, 0, {n, n * 10});
  std::string bgr(static_cast<size_t>(width) * height * 3, '\0');
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        bgr[(static_cast<size_t>(height - 1 - y) * width + x) * 3 + c] =
            static_cast<char>(bgra[(static_cast<size_t>(y) * width + x) * 4 + c]);
  return bgr;
}

struct Picture {
  std::string bytes;
  int width;
  int height;
};

class AsApp : public IAsEvent {
 public:
  void OnAsJoinConfirm(unsigned char ok) override { Say("join " + std::to_string(ok)); }
  void OnAsBegin(long long owner) override { Say("begin " + std::to_string(owner)); }
  void OnAsData(unsigned char* data, unsigned int len, int width, int height) override {
    std::lock_guard<std::mutex> hold(lock);
    pictures.push_back({std::string(reinterpret_cast<const char*>(data), len), width, height});
  }
  void OnAsEnd() override { Say("end"); }
  int OnAsCaptureData(std::string& data, int& width, int& height) override {
    std::lock_guard<std::mutex> hold(lock);
    ++captures;
    if (!give) return 0;
    width = desktopWidth;
    height = desktopHeight;
    data = Desktop(width, height, ++counter);
    if (shortBy) data.resize(data.size() - shortBy);
    return 1;
  }
  int OnAsQueryFps() override { return fps; }
  int OnAsPushModeBegin(void* stamp) override { return Push("push begin", stamp); }
  int OnAsPushModeEnd(void* stamp) override { return Push("push end", stamp); }
  int OnAsPushModeForceKey(void* stamp) override { return Push("push key", stamp); }

  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> hold(lock);
    return events;
  }
  size_t PictureCount() {
    std::lock_guard<std::mutex> hold(lock);
    return pictures.size();
  }
  int Captures() {
    std::lock_guard<std::mutex> hold(lock);
    return captures;
  }

  std::mutex lock;
  std::vector<std::string> events;
  std::vector<Picture> pictures;
  int desktopWidth = 320;
  int desktopHeight = 240;
  bool give = true;
  size_t shortBy = 0;
  uint32_t counter = 0;
  int captures = 0;
  int fps = 0;
  int pushAnswer = 1;

 private:
  void Say(const std::string& line) {
    std::lock_guard<std::mutex> hold(lock);
    events.push_back(line);
  }
  int Push(const std::string& what, void*) {
    Say(what);
    return pushAnswer;
  }
};

inline CSimpleResource Channel(const std::string& name, DWORD id) {
  CSimpleResource r;
  r.m_wType = 0;
  r.m_strDesc = name;
  r.m_dwValue = id;
  return r;
}

class AsModuleTest : public corvane_test::ModuleFixture {
 protected:
  void SetUp() override {
    MakeFacade();
    facade->SetAsEvent(&app);
    facade->SetRoomEvent(&room);
    SetLocalUser(kMe);
    AddUser(kLee, 8);
    AddUser(kHost, 1);
    as = Singleton<ModuleAs>::instance();
    ASSERT_TRUE(as->Init(&session, nullptr, nullptr));
  }
  void TearDown() override {
    Singleton<ModuleAs>::release();
    HeartBeat();
    facade->SetAsEvent(nullptr);
    facade->SetRoomEvent(nullptr);
    ReleaseFacade();
    isAsHardwareDecode = 0;
  }
  void Register(bool withChannel = true, int result = 0) {
    std::vector<CSimpleResource> resources{Channel("GEN_SESS_DEF_CHANN_A", kDefaultChannel)};
    if (withChannel) resources.push_back(Channel("APPSHARE", kAsChannel));
    as->OnRegisterConfirm(result, resources.data(), static_cast<DWORD>(resources.size()), nullptr);
  }
  void Hear(const std::string& bytes, long long from, DATAFLAG flag) {
    as->OnBroadcast(flag, from, kAsChannel, reinterpret_cast<const BYTE*>(bytes.data()),
                    static_cast<DWORD>(bytes.size()));
  }
  // Hands the stream information and frames sent so far to the watching side; returns them.
  std::vector<Sent> Loop() {
    std::vector<Sent> sent = session.Take();
    for (const Sent& s : sent)
      if (s.channel == kAsChannel) Hear(s.bytes, kLee, s.flag);
    looped.insert(looped.end(), sent.begin(), sent.end());
    return sent;
  }
  // Pumps the main thread (looping the sends back) until done holds.
  template <class Done>
  bool PumpUntil(Done&& done) {
    return corvane_test::spinUntil(corvane_test::kSpinDeadline, done, [this] {
      HeartBeat();
      Loop();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  }
  std::vector<Sent> Frames() const {
    std::vector<Sent> out;
    for (const Sent& s : looped)
      if (s.flag == kAsKeyFrameFlag || s.flag == kAsFrameFlag) out.push_back(s);
    return out;
  }

  ModuleAs* as = nullptr;
  AsSession session;
  AsApp app;
  std::vector<std::string> roomLines;
  corvane_test::RoomEventText room{[this](const std::string& l) { roomLines.push_back(l); }};
  std::vector<Sent> looped;
};

// Little-endian bytes written independently of the module's codecs.
struct Bytes {
  std::string b;
  Bytes& u8(unsigned v) {
    b.push_back(static_cast<char>(v & 0xFF));
    return *this;
  }
  Bytes& u16(unsigned v) { return u8(v).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& raw(const std::string& s) {
    b += s;
    return *this;
  }
};

}  // namespace as_test
