// Test support of the audio module: an audio engine that records its commands and reports the
// device opened and closed from within StartMic and StopMic as the real one does, an audio event
// sink that writes each event as text, and a fixture that binds the module to a recording
// session under a facade of its own (no room), on the fake clock.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/modules/audio/module_audio.h"
#include "engine/room/module_features.h"
#include "engine/room/tests/recording_session.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"
#include "engine/sdk/tests/sdk_test_support.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/engine/module_fixture.h"
#include "tests/support/fake_clock.h"

namespace corvane_test {

// Create hands out the fixture's own object and Release only logs, so the engine outlives the
// module that uses it: a test can read the log after the module is gone, and sink, vad and mixer
// keep their values when a second module asks for an engine.
class FakeAudioEngine final : public IAudioEngine {
 public:
  // Must point at a live engine before a module asks for one, because Create and Release
  // dereference it unchecked.
  static inline FakeAudioEngine* current = nullptr;
  static IAudioEngine* Create() {
    current->calls.push_back("create");
    return current;
  }
  static void Release(void*) { current->calls.push_back("release"); }

  int Init(IAudioEngineSink* s, AUDIO_CODEC_PARAM param) override {
    sink = s;
    return Add("Init " + std::to_string(param));
  }
  int SetSrcId(DWORD ssrc) override { return Add("SetSrcId " + std::to_string(ssrc)); }
  int StartSpeaker() override { return Add("StartSpeaker"); }
  int StopSpeaker() override { return Add("StopSpeaker"); }
  int MuteSpeaker(BOOL mute) override { return Add("MuteSpeaker " + std::to_string(mute)); }
  int StartMic() override {
    calls.push_back("StartMic");
    // The sink is called before StartMic returns, so its handler runs inside the caller's own
    // command. The call is logged first, which puts whatever the handler asks of the engine after
    // "StartMic" in the list.
    if (startMicResult == 0 && sink) sink->OnMicDeviceStatusNotify(2);
    return startMicResult;
  }
  int StopMic() override {
    calls.push_back("StopMic");
    // Sent on every stop, even when no start came before it.
    if (sink) sink->OnMicDeviceStatusNotify(3);
    return 0;
  }
  int MuteMic(BOOL mute) override { return Add("MuteMic " + std::to_string(mute)); }
  int SetSpeakerVolume(WORD v) override { return Add("SetSpeakerVolume " + std::to_string(v)); }
  int SetMicVolume(WORD v) override { return Add("SetMicVolume " + std::to_string(v)); }
  int GetSpeakerVolume(WORD& v) override {
    // A fixed answer, unrelated to what was set: after SetSpeakerVolume(130) a reader still gets
    // 33, which shows that the number came from the engine and not from a remembered setting.
    v = 33;
    return 0;
  }
  int GetMicVolume(WORD& v) override {
    v = 44;
    return 0;
  }
  int SetAgcFlag(BOOL) override { return 0; }
  int GetAgcFlag(BOOL&) override { return 0; }
  // The flag is stored but not logged, so it shows up through GetVadFlag and never in a comparison
  // of calls; SetMixer does both.
  int SetVadFlag(BOOL on) override {
    vad = on;
    return 0;
  }
  int GetVadFlag(BOOL& on) override {
    on = vad;
    return 0;
  }
  int SetEcFlag(BOOL) override { return 0; }
  int GetEcFlag(BOOL&) override { return 0; }
  int SetNoiseFlag(BOOL) override { return 0; }
  int GetNoiseFlag(BOOL&) override { return 0; }
  int ReceivedData(WORD flag, CDataPackage& packet) override {
    // Flag and payload share one line: flag 1 with the bytes "ab" gives "ReceivedData 1 ab".
    return Add("ReceivedData " + std::to_string(flag) + " " + packet.FlattenPackage());
  }
  int SetMixer(BOOL on) override {
    mixer = on;
    return Add("SetMixer " + std::to_string(on));
  }
  int GetMixer(BOOL& on) override {
    on = mixer;
    return 0;
  }
  int FlashPlayerbuffer() override { return Add("FlashPlayerbuffer"); }

  // Calls of one name.
  size_t Count(const std::string& call) const {
    size_t n = 0;
    // The whole line has to match, arguments included: after SetMicVolume(120), "SetMicVolume 120"
    // counts 1 and "SetMicVolume" counts 0.
    for (const std::string& c : calls) n += c == call;
    return n;
  }

  IAudioEngineSink* sink = nullptr;
  // Set it to nonzero to make StartMic fail; the call is still logged, but no device status is
  // reported.
  int startMicResult = 0;
  BOOL vad = 0;
  BOOL mixer = 0;
  std::vector<std::string> calls;

 private:
  int Add(const std::string& call) {
    calls.push_back(call);
    return 0;
  }
};

class AudioEventLog final : public IAudioEvent {
 public:
  void OnAudioJoinConfirm(unsigned char ok) override { Add("join " + std::to_string(ok)); }
  void OnAudioMicAvailable(unsigned char a) override { Add("mic available " + std::to_string(a)); }
  void OnAudioMicOpened() override { Add("mic opened"); }
  void OnAudioMicClosed() override { Add("mic closed"); }
  void OnAudioMicLevel(unsigned short level) override { Add("mic level " + std::to_string(level)); }
  void OnAudioMicVolume(unsigned short v) override { Add("mic volume " + std::to_string(v)); }
  void OnAudioSpeakerAvailable(unsigned char a) override { Add("speaker available " + std::to_string(a)); }
  void OnAudioMicCurUnavailable(unsigned char) override { Add("mic gone"); }
  void OnAudioSpeakerOpened() override { Add("speaker opened"); }
  void OnAudioSpeakerClosed() override { Add("speaker closed"); }
  void OnAudioSpeakerLevel(unsigned short level) override { Add("speaker level " + std::to_string(level)); }
  void OnAudioSpeakerLevel(unsigned short level, long long user) override {
    // The user is part of the text, so the two overloads stay apart: "speaker level 7" against
    // "speaker level 7 of 42".
    Add("speaker level " + std::to_string(level) + " of " + std::to_string(user));
  }
  void OnAudioSpeakerVolume(unsigned short v) override { Add("speaker volume " + std::to_string(v)); }
  void OnAudioStreamPlayStatus(AudioStreamStatus s) override { Add("stream " + std::to_string(s)); }

  std::vector<std::string> events;
  // The thread that delivered the latest event, for tests that care where the application is
  // called; earlier events' threads are not kept.
  std::thread::id lastThread;

 private:
  void Add(const std::string& e) {
    events.push_back(e);
    lastThread = std::this_thread::get_id();
  }
};

constexpr DWORD kSpeakChannel = 0x101;
constexpr DWORD kListenChannel = 0x102;
constexpr DWORD kLodChannel = 0x103;
constexpr LONGLONG kUnknown = AudioEngine::kUnknownSpeaker;

inline CSimpleResource Channel(const std::string& name, DWORD id) {
  CSimpleResource r;
  r.m_wType = 0;
  r.m_strDesc = name;
  r.m_dwValue = id;
  return r;
}
// Two channels by default, speak before listen. AudioRoomTest passes this list with a literal
// count of 2, so a change to the default length must be made there too.
inline std::vector<CSimpleResource> AllChannels(bool lod = false) {
  std::vector<CSimpleResource> all{Channel("VOIP_SPEAKER", kSpeakChannel), Channel("VOIP_LISTEN", kListenChannel)};
  if (lod) all.push_back(Channel("A_LIVE_ON_DEMAND", kLodChannel));
  return all;
}

class AudioModuleTest : public corvane_test::ModuleFixture {
 protected:
  void SetUp() override {
    // The engine and its maker are in place before the singleton is created, since Create returns
    // whatever current points to.
    FakeAudioEngine::current = &engine;
    SetAudioEngineMaker(&kMaker);
    MakeFacade();
    facade->SetAuidoEvent(&audio);
    facade->SetRoomEvent(&room);
    ClearAllowLodWithMicForTest();
    module = Singleton<ModuleAudio>::instance();
    AudioFeature feature{106};
    module->SetFeature(&feature);
    ASSERT_TRUE(module->Init(&session, nullptr, nullptr));
    // Setting up the module leaves lines in the log; dropping them lets each test compare calls
    // from an empty list.
    engine.calls.clear();
  }
  void TearDown() override {
    // The module goes first, while the maker, the event sinks and the facade it was set up with
    // are still in place.
    Singleton<ModuleAudio>::release();
    SetAudioEngineMaker(nullptr);
    ClearAllowLodWithMicForTest();
    facade->SetAuidoEvent(nullptr);
    facade->SetRoomEvent(nullptr);
    ReleaseFacade();
    Advance(100);
  }
  void Advance(int64_t ms) {
    clock.AdvanceMs(ms);
    // One beat however large ms is: Advance(1000) is not ten times Advance(100), so a test of
    // repeated ticks has to call it repeatedly.
    HeartBeat();
  }
  // A successful registration (or the result given) with these channels; what the session,
  // the engine and the application saw so far is forgotten.
  void Register(const std::vector<CSimpleResource>& channels = AllChannels(), int result = 0) {
    // Needs a sink in the session, so Init comes first. To check what the registration itself
    // causes, call the sink directly as here, because Forget erases it.
    session.sink->OnRegisterConfirm(result, channels.data(), static_cast<DWORD>(channels.size()), nullptr);
    Forget();
  }
  // The session ends and a new registration comes with these channels.
  void Reregister(const std::vector<CSimpleResource>& channels) {
    session.sink->OnUnRegister(0);
    // A failed assertion returns from this helper only: Register is skipped, but the calling test
    // runs on.
    ASSERT_TRUE(module->Init(&session, nullptr, nullptr));
    Register(channels);
  }
  void Forget() {
    session.sent.clear();
    session.calls.clear();
    engine.calls.clear();
    audio.events.clear();
  }
  // The channel updates sent so far, as "join NAME" and "leave NAME", and forgets them.
  std::vector<std::string> Updates() {
    std::vector<std::string> out;
    for (const CUpdateResource& u : session.sent) {
      const uint32 kind = u.m_dwUpdateType;
      // Kind 3 on VOIP_LISTEN reads "join VOIP_LISTEN" and kind 4 "leave VOIP_LISTEN"; another
      // number is spelled out, as in "kind 5 VOIP_LISTEN", so an unexpected update shows in the
      // failure text.
      out.push_back((kind == 3 ? "join " : kind == 4 ? "leave " : "kind " + std::to_string(kind) + " ") +
                    u.m_resource.m_strDesc);
    }
    session.sent.clear();
    return out;
  }
  // The session's multicasts so far.
  std::vector<std::string> Multicasts() const {
    std::vector<std::string> out;
    // Matches the prefix only, and unlike Updates clears nothing, so a second call returns the
    // same lines again.
    for (const std::string& c : session.calls)
      if (c.rfind("multicast", 0) == 0) out.push_back(c);
    return out;
  }
  void Update(uint32 kind, const CSimpleResource& resource) {
    CUpdateResource u;
    u.m_dwUpdateType = kind;
    u.m_resource = resource;
    // The update is a local passed by address, valid only until this call returns.
    module->OnUpdateResource(1, &u);
  }

  // Static because SetAudioEngineMaker is given its address, which must stay valid beyond a single
  // fixture object.
  static constexpr AudioEngineMaker kMaker{&FakeAudioEngine::Create, &FakeAudioEngine::Release};
  FakeClock clock;
  FakeAudioEngine engine;
  AudioEventLog audio;
  RecordingRoomEvent room;
  RecordingSession session;
  // Borrowed from the singleton. A test that releases the module must fetch the instance again
  // before using this pointer.
  ModuleAudio* module = nullptr;
};

}  // namespace corvane_test
