// The audio module over the real audio engine and a pulseaudio server of the test's own: with
// the microphone open, a source plugged in (pactl) is reported to the application as a
// microphone available, on the engine main thread (the thread that runs the heartbeat), which
// alone may touch the room's status and the facade.
#include <gtest/gtest.h>

#include <thread>

#include "engine/modules/audio/tests/audio_test_support.h"
#include "engine/outside/voe/tests/pulse_server.h"
#include "tests/support/spin_until.h"

namespace corvane_test {
namespace {

using Lines = std::vector<std::string>;

class AudioModulePulsePeer : public AudioModuleTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(server.Start(dir, {"module-null-sink sink_name=room rate=48000 channels=2",
                                               "module-remap-source source_name=headset master=room.monitor"}));
    if (IsSkipped()) return;
    AudioModuleTest::SetUp();
    // The process's real engine, the multimedia manager's.
    Singleton<ModuleAudio>::release();
    SetAudioEngineMaker(nullptr);
    module = Singleton<ModuleAudio>::instance();
    AudioFeature speex{97};
    module->SetFeature(&speex);
    ASSERT_TRUE(module->Init(&session, nullptr, nullptr));
  }
  void TearDown() override {
    if (!module) return;
    module->MicClose();
    AudioModuleTest::TearDown();
  }
  // Runs the heartbeat until the event came.
  bool WaitFor(const std::string& event) {
    return spinUntil(kSpinDeadline, [&] {
      HeartBeat();
      for (const std::string& e : audio.events)
        if (e == event) return true;
      return false;
    });
  }

  voe_test::ScratchDir dir;
  voe_test::PulseServer server;
};

TEST_F(AudioModulePulsePeer, ASourcePluggedInIsReportedOnTheMainThread) {
  Register();
  ASSERT_TRUE(module->MicOpen());
  ASSERT_TRUE(module->MicOpened());
  audio.events.clear();
  media_interop::ProgramResult loaded =
      server.Pactl({"load-module", "module-remap-source", "source_name=desk", "master=room.monitor"});
  ASSERT_EQ(0, loaded.status) << loaded.err;
  ASSERT_TRUE(WaitFor("mic available 1"));
  EXPECT_EQ(audio.lastThread, std::this_thread::get_id());
  // The room's status follows on the same thread: the microphone is there and open.
  EXPECT_TRUE(module->MicOpened());
}

}  // namespace
}  // namespace corvane_test
