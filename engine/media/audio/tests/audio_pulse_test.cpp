// The audio engine over a pulseaudio server the test starts itself: while the engine plays and
// captures on its own engine thread, a null sink loaded with pactl is reported as a speaker
// that came (status 0), and unloading the sink in use as the speaker in use gone (status 4),
// both on the engine thread, through the enumerators and the speaker list.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/quiet_audio_engine_sink.h"
#include "engine/media/audio/uc_audio_engine.h"
#include "engine/outside/voe/tests/pulse_server.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"
#include "engine/media/kernel/av_device_enum.h"

namespace {

// Runs a function on an engine thread and waits for it.
class CCallMsg : public IMsg {
 public:
  explicit CCallMsg(std::function<void()> call) : m_call(std::move(call)) {}
  int OnMsgHandled() override {
    m_call();
    return 0;
  }

 private:
  std::function<void()> m_call;
};

// The device states the engine reports, with whether each came on the engine thread.
struct StatusSink : corvane_test::QuietAudioEngineSink {
  CThreadWrapper* engineThread = nullptr;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> notices;
  bool offThread = false;
  void Note(const std::string& notice) {
    std::lock_guard<std::mutex> guard(mutex);
    notices.push_back(notice);
    if (CThreadManager::Instance()->GetCurrentThread() != engineThread) offThread = true;
    changed.notify_all();
  }
  void OnSpeakerDeviceStatusNotify(WORD s) override { Note("speaker " + std::to_string(s)); }
  void OnMicDeviceStatusNotify(WORD s) override { Note("mic " + std::to_string(s)); }
  bool WaitFor(const std::string& notice, size_t from) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] {
      for (size_t i = from; i < notices.size(); ++i)
        if (notices[i] == notice) return true;
      return false;
    });
  }
  size_t Count() {
    std::lock_guard<std::mutex> guard(mutex);
    return notices.size();
  }
  std::vector<std::string> Since(size_t from) {
    std::lock_guard<std::mutex> guard(mutex);
    return std::vector<std::string>(notices.begin() + static_cast<std::ptrdiff_t>(from), notices.end());
  }
};

CUcAudioEngine* g_engine = nullptr;

class AudioEnginePulsePeer : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(server.Start(dir, {"module-null-sink sink_name=room rate=48000 channels=2",
                                               "module-null-sink sink_name=far rate=48000 channels=2",
                                               "module-remap-source source_name=headset master=far.monitor"}));
    if (IsSkipped()) return;
    // The enumerators the device lists ask for, as the multimedia manager binds them.
    IAvDeviceEnum::Makers enums;
    enums.create = [](unsigned char kind, IDeviceNotify* notify) -> IAvDeviceEnum* {
      return g_engine->CreateAudioEnum(kind, notify);
    };
    enums.destroy = [](IAvDeviceEnum* e, unsigned char) { g_engine->DeleteAudioEnum(e); };
    IAvDeviceEnum::SetMakers(enums);
    ASSERT_EQ(0, CThreadManager::Instance()->CreateTaskThread(thread, TRUE));
    sink.engineThread = thread;
  }
  void TearDown() override {
    if (thread) {
      OnEngineThread([] {
        delete g_engine;
        g_engine = nullptr;
      });
      thread->Stop(nullptr);
      thread->Join(static_cast<DWORD>(-1));
      thread->Destory(0);
    }
    IAvDeviceEnum::SetMakers({});
  }
  void OnEngineThread(std::function<void()> call) { thread->GetMsgQueue()->Send(new CCallMsg(std::move(call))); }

  voe_test::ScratchDir dir;
  voe_test::PulseServer server;
  CThreadWrapper* thread = nullptr;
  StatusSink sink;
};

TEST_F(AudioEnginePulsePeer, ASinkLoadedAndTheSinkInUseUnloadedReachTheEngineThread) {
  std::string inUse;
  int rc = -1;
  OnEngineThread([&] {
    g_engine = new CUcAudioEngine(nullptr, nullptr);
    rc = g_engine->Init(&sink, AUDIO_CODEC_PARAM_SPEEX16);
    if (rc == 0) rc = g_engine->StartSpeaker();
    if (rc == 0) rc = g_engine->StartMic();
    if (g_engine->CurrentSpeaker()) inUse = g_engine->CurrentSpeaker()->UniqueName();
  });
  ASSERT_EQ(0, rc);
  ASSERT_TRUE(inUse == "room" || inUse == "far") << inUse;

  size_t mark = sink.Count();
  media_interop::ProgramResult loaded = server.Pactl({"load-module", "module-null-sink", "sink_name=extra"});
  ASSERT_EQ(0, loaded.status) << loaded.err;
  EXPECT_TRUE(sink.WaitFor("speaker 0", mark)) << "a speaker came";
  int speakers = 0;
  OnEngineThread([&] { speakers = g_engine->DeviceCount(2); });
  EXPECT_EQ(3, speakers);

  // The module that made the sink in use, from the server's own list.
  media_interop::ProgramResult modules = server.Pactl({"list", "short", "modules"});
  ASSERT_EQ(0, modules.status) << modules.err;
  std::string module;
  std::istringstream lines(modules.out);
  for (std::string line; std::getline(lines, line);)
    if (line.find("sink_name=" + inUse + " ") != std::string::npos) module = line.substr(0, line.find('\t'));
  ASSERT_FALSE(module.empty()) << modules.out;
  mark = sink.Count();
  ASSERT_EQ(0, server.Pactl({"unload-module", module}).status);
  EXPECT_TRUE(sink.WaitFor("speaker 4", mark)) << "the speaker in use went";
  bool cleared = false;
  OnEngineThread([&] {
    cleared = g_engine->CurrentSpeaker() == nullptr;
    speakers = g_engine->DeviceCount(2);
  });
  EXPECT_TRUE(cleared);
  EXPECT_EQ(2, speakers);
  // Two speakers are left: no "no device".
  for (const std::string& notice : sink.Since(mark)) EXPECT_NE("speaker 1", notice);
  EXPECT_FALSE(sink.offThread) << "every notice on the engine thread";
}

}  // namespace
