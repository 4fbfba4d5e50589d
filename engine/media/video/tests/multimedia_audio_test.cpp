// The multimedia manager over the real audio engine on the stepped file devices: the facade
// lists the microphone and the speaker, opens each in its device test and closes it again,
// and the levels and the settings reach the audio engine and come back to the facade's sink.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/outside/voe/tests/voe_test_support.h"
#include "engine/media/video/multimedia_manager.h"
#include "engine/media/video/tests/video_test_util.h"
#include "tests/support/quiet_audio_engine_sink.h"

namespace {

struct ManagerSink final : IMultimediaManagerSink {
  void OnDeviceAdd(IDevice* device, int count) override { added.emplace_back(device, count); }
  void OnDeviceRemove(IDevice*, int) override {}
  void OnMicLevel(unsigned short level) override { micLevels.push_back(level); }
  void OnSpeakerLevel(unsigned short level) override { speakerLevels.push_back(level); }
  void OnTestMicStop() override { ++testStops; }
  IDevice* Find(BYTE type) {
    for (auto& [device, count] : added)
      if (device->Type() == type) return device;
    return nullptr;
  }
  static bool AnyAbove0(const std::vector<unsigned short>& levels) {
    for (unsigned short l : levels)
      if (l > 0) return true;
    return false;
  }
  std::vector<std::pair<IDevice*, int>> added;
  std::vector<unsigned short> micLevels, speakerLevels;
  int testStops = 0;
};

std::vector<int16_t> Tone(int rate, int channels, int ms, double hz) {
  std::vector<int16_t> samples;
  const int frames = rate * ms / 1000;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples.push_back(static_cast<int16_t>(8000 * std::sin(2 * M_PI * hz * i / rate)));
  return samples;
}

class MultimediaAudioTest : public video_test::MainThreadTest {
 protected:
  void SetUp() override {
    saved = voe::GetVoeSettings();
    voe_test::WriteWav(dir.File("in.wav"), Tone(48000, 2, 500, 440), 48000, 2);
    voe_test::UseSteppedBackend(dir.File("in.wav"), dir.File("out.wav"));
    audio = static_cast<CUcAudioEngine*>(CreateAudioEngine());
    ASSERT_NE(nullptr, audio);
    ASSERT_EQ(0, audio->Init(&audioSink, AUDIO_CODEC_PARAM_SPEEX16));
    facade = CreateMultimediaManager();
    ASSERT_EQ(1, facade->Init(&sink));
  }
  void TearDown() override {
    if (facade) DeleteMultimediaManager(nullptr);
    if (audio) DeleteAudioEngine(nullptr);
    EXPECT_FALSE(CUcMultimediaManager::Exists());
    voe::SetVoeSettings(saved);
  }
  // Runs the devices and the engine's timers for ms, or until done says so; the speaker test's
  // feed runs on a real-time worker of its own, so each 10 ms block waits 10 ms for it: a worker
  // kept off the processor by a loaded machine then still feeds what the steps play.
  template <class Done>
  bool RunUntil(int ms, Done done, bool realTime = false) {
    for (int t = 0; t < ms; t += 10) {
      if (realTime) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!voe_test::Step()) return false;
      Step(10);
      if (done()) return true;
    }
    return done();
  }

  voe_test::ScratchDir dir;
  voe::VoeSettings saved;
  corvane_test::QuietAudioEngineSink audioSink;
  ManagerSink sink;
  CUcAudioEngine* audio = nullptr;
  IMultimediaManager* facade = nullptr;
};

TEST_F(MultimediaAudioTest, TheMicrophoneIsListedOpenedAndClosedThroughTheFacade) {
  ASSERT_EQ(1, facade->RefreshDevice());
  IDevice* mic = sink.Find(1);
  ASSERT_NE(nullptr, mic) << "the microphone is listed";
  EXPECT_EQ("File microphone", mic->Name());
  EXPECT_EQ(1, sink.added[0].second);

  EXPECT_EQ(0, facade->TestMic(nullptr));
  EXPECT_EQ(CUcAudioEngine::kNoTest, audio->TestStateNow());
  ASSERT_EQ(1, facade->TestMic(mic));
  EXPECT_EQ(CUcAudioEngine::kMicTest, audio->TestStateNow());
  EXPECT_TRUE(RunUntil(3000, [&] { return ManagerSink::AnyAbove0(sink.micLevels); }))
      << "the captured tone's level reaches the facade's sink";

  ASSERT_EQ(1, facade->StopTestMic());
  EXPECT_EQ(CUcAudioEngine::kNoTest, audio->TestStateNow());
  const size_t reported = sink.micLevels.size();
  RunUntil(1000, [] { return false; });  // five level timer rounds
  EXPECT_EQ(reported, sink.micLevels.size()) << "a closed microphone reports no level";
}

TEST_F(MultimediaAudioTest, TheSpeakerIsListedOpenedAndClosedThroughTheFacade) {
  // 16 kHz mono L16, as the speaker test reads it.
  const std::vector<int16_t> pcm = Tone(16000, 1, 1000, 1000);
  const std::string pcmPath = dir.File("test.pcm");
  FILE* f = fopen(pcmPath.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  fwrite(pcm.data(), sizeof(int16_t), pcm.size(), f);
  fclose(f);

  ASSERT_EQ(1, facade->RefreshDevice());
  IDevice* speaker = sink.Find(2);
  ASSERT_NE(nullptr, speaker) << "the speaker is listed";
  EXPECT_EQ("File speaker", speaker->Name());

  EXPECT_EQ(0, facade->TestSpeaker(speaker, dir.File("missing.pcm").c_str()));
  ASSERT_EQ(1, facade->TestSpeaker(speaker, pcmPath.c_str()));
  EXPECT_EQ(CUcAudioEngine::kSpeakerTest, audio->TestStateNow());
  EXPECT_TRUE(RunUntil(5000, [&] { return ManagerSink::AnyAbove0(sink.speakerLevels); }, true))
      << "the played file's level reaches the facade's sink";
  ASSERT_EQ(1, facade->StopTestSpeaker());
  EXPECT_EQ(CUcAudioEngine::kNoTest, audio->TestStateNow());
  EXPECT_EQ(0, facade->StopTestSpeaker()) << "nothing left to stop";
}

TEST_F(MultimediaAudioTest, SettingsReachTheAudioEngineAndTheFacadeStopsItsTestsWhenLetGo) {
  ASSERT_EQ(1, facade->SetMicEC(0));
  ASSERT_EQ(1, facade->SetMicVAD(1));
  ASSERT_EQ(1, facade->ApplyChange());
  BOOL ec = 1, vad = 0, ns = 0;
  audio->GetEcFlag(ec);
  audio->GetVadFlag(vad);
  audio->GetNoiseFlag(ns);
  EXPECT_EQ((std::vector<int>{0, 1, 1}), (std::vector<int>{ec, vad, ns}));
  ASSERT_EQ(1, facade->SetMicVolume(40));
  WORD volume = 0;
  audio->GetMicVolume(volume);
  EXPECT_EQ(40, volume);

  // The loopback test ends by itself and says so through the facade's sink.
  ASSERT_EQ(1, facade->RefreshDevice());
  ASSERT_EQ(1, facade->TestMicEx(sink.Find(1), sink.Find(2), 300));
  EXPECT_TRUE(RunUntil(5000, [&] { return sink.testStops == 1; }));
  EXPECT_EQ(CUcAudioEngine::kNoTest, audio->TestStateNow());

  // Letting the facade go stops a running test.
  ASSERT_EQ(1, facade->TestMic(sink.Find(1)));
  DeleteMultimediaManager(nullptr);
  facade = nullptr;
  EXPECT_EQ(CUcAudioEngine::kNoTest, audio->TestStateNow());
  EXPECT_TRUE(CUcMultimediaManager::Exists()) << "the audio engine's reference holds the manager";
}

}  // namespace

// The audio engine's user (the audio module) gives it back while the video engine's user keeps
// the manager: the audio engine, destroyed with the last reference, stops its speaker without
// telling the sink of the user that is gone.
TEST_F(MultimediaAudioTest, TheAudioEngineForgetsTheSinkOfTheUserThatGaveItBack) {
  struct Gone : corvane_test::QuietAudioEngineSink {
    void OnSpeakerDeviceStatusNotify(unsigned short status) override { statuses.push_back(status); }
    std::vector<unsigned short> statuses;
  } gone;
  DeleteMultimediaManager(nullptr);
  facade = nullptr;
  ASSERT_EQ(0, audio->Init(&gone, AUDIO_CODEC_PARAM_SPEEX16));
  ASSERT_EQ(0, audio->StartSpeaker());
  ASSERT_FALSE(gone.statuses.empty());
  const size_t told = gone.statuses.size();
  IVideoEngine* video = CreateVideoEngine();
  ASSERT_NE(nullptr, video);
  DeleteAudioEngine(nullptr);
  audio = nullptr;
  EXPECT_TRUE(CUcMultimediaManager::Exists());
  DeleteVideoEngine(nullptr);  // the last reference: the audio engine goes with the manager
  EXPECT_EQ(told, gone.statuses.size()) << "the speaker stopped without a report to the user that left";
}
