// The video module's test fixture: the module bound to a recording session, under a facade of
// its own (no room) whose video events are lines of text and whose settings are kept in a map,
// over the real video engine with the synthetic camera, the stepped worker threads and the fake
// clock. The local user is kMe; kLee (an attendee) and kHost (a host) are in the room user list.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/media/video/uc_video_engine.h"
#include "engine/modules/video/module_video.h"
#include "engine/modules/video/video_resources.h"
#include "engine/pdu/av_module_pdu.h"
#include "engine/room/tests/recording_session.h"
#include "engine/room/tests/room_event_text.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/engine/module_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/video/stepped_workers.h"
#include "tests/support/video/synthetic_camera.h"
#include "tools/meeting_client/video_event_text.h"

namespace video_module_test {

using corvane_test::RecordingSession;

constexpr long long kMe = 5000000000;  // beyond 32 bits
constexpr long long kLee = 7;
constexpr long long kHost = 9;
constexpr DWORD kDefaultChannel = 0x303;
constexpr DWORD kMyChannel = 0x901;
constexpr DWORD kLeeChannel = 0x902;
constexpr DWORD kHostChannel = 0x903;
inline const std::string kCamera = "cam-0";

// The application's settings: kept in a map, every write also a line.
class SettingsStore : public corvane_test::RoomEventText {
 public:
  explicit SettingsStore(std::vector<std::string>* lines)
      : RoomEventText([lines](const std::string& l) { lines->push_back(l); }) {}
  int OnSettingQuery(const std::string& key, int& value) override {
    auto it = ints.find(key);
    if (it == ints.end()) return 0;
    value = it->second;
    return 1;
  }
  unsigned char OnSettingQuery(const std::string& key, std::string& value) override {
    auto it = texts.find(key);
    if (it == texts.end()) return 0;
    value = it->second;
    return 1;
  }
  void OnSettingSet(const std::string& key, int value) override {
    ints[key] = value;
    RoomEventText::OnSettingSet(key, value);
  }
  void OnSettingSet(const std::string& key, const std::string& value) override {
    texts[key] = value;
    RoomEventText::OnSettingSet(key, value);
  }
  std::map<std::string, int> ints;
  std::map<std::string, std::string> texts;
};

inline CSimpleResource Channel(const std::string& name, DWORD id, long long owner = 0) {
  CSimpleResource r;
  r.m_wType = 0;
  r.m_strDesc = name;
  r.m_dwValue = id;
  r.m_llId = owner;
  return r;
}

inline CUpdateResource Update(DWORD kind, const CSimpleResource& r) {
  CUpdateResource u;
  u.m_dwUpdateType = kind;
  u.m_resource = r;
  return u;
}

// A key record as the server hands it on: the value, or (0xFFFFFFFF) the data text.
inline CSimpleResource Key(unsigned short type, DWORD value, const std::string& data = "", long long owner = 0) {
  CSimpleResource r;
  r.m_wType = type;
  r.m_dwValue = value;
  r.m_strValue = data;
  r.m_llId = owner;
  return r;
}

// Little-endian bytes, written independently of the module's codecs.
struct Bytes {
  std::string b;
  Bytes& u8(unsigned v) {
    b.push_back(static_cast<char>(v & 0xFF));
    return *this;
  }
  Bytes& u16(unsigned v) { return u8(v).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
};

class VideoModuleTest : public corvane_test::ModuleFixture {
 protected:
  void SetUp() override {
    ClearFirstSyncReportForTest();
    MakeFacade();
    facade->SetRoomEvent(&settings);
    facade->SetVideoEvent(&app);
    SetLocalUser(kMe);
    AddUser(kMe, 8);
    AddUser(kLee, 8);
    AddUser(kHost, 1);
    corvane_test::CameraSpec spec;
    spec.name = "Camera 0";
    spec.uniqueId = kCamera;
    rig.AddCamera(spec);
    video = Singleton<ModuleVideo>::instance();
    VideoFeature feature;
    feature.maxFps = 30;
    feature.maxWidth = 640;
    feature.maxHeight = 480;
    video->SetFeature(&feature);
    ASSERT_TRUE(video->Init(&session, nullptr, nullptr));
  }
  void TearDown() override {
    Singleton<ModuleVideo>::release();
    facade->SetVideoEvent(nullptr);
    facade->SetRoomEvent(nullptr);
    ReleaseFacade();
    Step();
  }
  void Step(int ms = 5) {
    clock.AdvanceMs(ms);
    workers.StepAll();
    HeartBeat();
  }
  // A registration result with the default channel and the given resources; the session's
  // calls and the events so far are forgotten unless keep.
  void Register(std::vector<CSimpleResource> resources = {}, bool keep = false) {
    resources.insert(resources.begin(), Channel("GEN_SESS_DEF_CHANN_A", kDefaultChannel));
    video->OnRegisterConfirm(0, resources.data(), static_cast<DWORD>(resources.size()), nullptr);
    if (keep) return;
    Forget();
  }
  void Forget() {
    session.calls.clear();
    session.sent.clear();
    events.clear();
  }
  void Announce(DWORD kind, const CSimpleResource& r) {
    CUpdateResource u = Update(kind, r);
    video->OnUpdateResource(1, &u);
  }
  // The local camera opened: the add request, the server's answer, capture running.
  void OpenMyCamera() {
    ASSERT_TRUE(video->OpenCamera());
    Announce(UT_ADD, Channel(VideoResources::ChannelName(kMe), kMyChannel, kMe));
    ASSERT_EQ(kMyChannel, video->MyVideoChannel());
  }
  void Hear(const std::string& bytes, long long from, DATAFLAG flag = 1) {
    video->OnBroadcast(flag, from, kDefaultChannel, reinterpret_cast<const BYTE*>(bytes.data()),
                       static_cast<DWORD>(bytes.size()));
  }
  template <class Pdu>
  static std::string Encoded(const Pdu& pdu) {
    CDataPackage package(static_cast<unsigned>(pdu.GetLength()));
    EXPECT_EQ(0, pdu.Encode(package));
    return package.FlattenPackage();
  }
  ::testing::AssertionResult Saw(const std::string& line) const {
    std::string all;
    for (const std::string& e : events) {
      if (e == line) return ::testing::AssertionSuccess();
      all += "\n  " + e;
    }
    return ::testing::AssertionFailure() << "no \"" << line << "\" among:" << all;
  }
  std::vector<std::string> Starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& e : events)
      if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    return out;
  }
  std::vector<std::string> Multicasts() const {
    std::vector<std::string> out;
    for (const std::string& c : session.calls)
      if (c.compare(0, 10, "multicast ") == 0) out.push_back(c);
    return out;
  }
  static std::string Multicast(DWORD channel, int flag, const std::string& bytes, int mark) {
    return "multicast " + std::to_string(channel) + " " + std::to_string(flag) + " " + bytes + " " +
           std::to_string(mark);
  }
  CUcVideoEngine* Engine() { return static_cast<CUcVideoEngine*>(video->Engine().Engine()); }

  corvane_test::FakeClock clock;
  corvane_test::SteppedWorkers workers;
  corvane_test::SyntheticCameraRig rig;
  RecordingSession session;  // outlives the module, which holds it
  std::vector<std::string> events;
  SettingsStore settings{&events};
  corvane_test::VideoEventText app{[this](const std::string& line) { events.push_back(line); }, &rig};
  ModuleVideo* video = nullptr;
};

}  // namespace video_module_test
