// The facade's audio operations and the exports reach the module that the install unit put
// behind them: commands, mute flags, volumes, the VAD switch, the music (no stream is played),
// the background and the play-out flush.
#include <gtest/gtest.h>

#include "engine/include/corvane.h"
#include "engine/modules/audio/tests/audio_test_support.h"

namespace corvane_test {
namespace {

using Lines = std::vector<std::string>;

TEST_F(AudioModuleTest, TheFacadesAudioSlotsDriveTheModule) {
  IRoutine* routine = facade;
  Register();
  EXPECT_TRUE(routine->AudioOpenMic());
  EXPECT_TRUE(module->MicOpened());
  EXPECT_TRUE(routine->AudioMuteMic(1));
  EXPECT_TRUE(routine->AudioIsMicMute());
  EXPECT_TRUE(routine->AudioMuteSpeaker(1));
  EXPECT_TRUE(routine->AudioIsSpeakerMute());
  EXPECT_TRUE(routine->AudioSetMicVolume(120));
  EXPECT_TRUE(routine->AudioSetSpeakerVolume(130));
  EXPECT_EQ(routine->AudioGetMicVolume(), 44);
  EXPECT_EQ(routine->AudioGetSpeakerVolume(), 33);
  EXPECT_TRUE(routine->SetVadFlag(1));
  EXPECT_TRUE(routine->GetVadFlag());
  EXPECT_TRUE(routine->AudioOpenSpeaker());
  EXPECT_TRUE(routine->AudioCloseSpeaker());
  EXPECT_TRUE(routine->AudioCloseMic());
  EXPECT_FALSE(module->MicOpened());
  Updates();
  EXPECT_TRUE(routine->RoomToBackground(1));
  EXPECT_EQ(Updates(), Lines{"leave VOIP_LISTEN"});
  clear_audio_playbuffer();
  EXPECT_EQ(engine.Count("FlashPlayerbuffer"), 1u);
  EXPECT_EQ(engine.Count("SetMicVolume 120"), 1u);
  EXPECT_EQ(engine.Count("SetSpeakerVolume 130"), 1u);
}

// The engine plays no music stream: the play answers false, and the stop still answers true.
TEST_F(AudioModuleTest, MusicIsRefusedAndItsStopAnswersTrue) {
  IRoutine* routine = facade;
  EXPECT_FALSE(routine->AudioStreamPlay("a.mp3", "title", 1, "cache"));
  EXPECT_TRUE(routine->AudioStreamStop());
  module->Engine().OnMp3Playing();
  module->Engine().OnRoomMp3Caching();
  module->Engine().OnRoomMp3Stop();
  EXPECT_EQ(audio.events, (Lines{"stream 1", "stream 2", "stream 0"}));
}

TEST_F(AudioModuleTest, WithoutAnEngineEveryCommandFails) {
  Singleton<ModuleAudio>::release();
  static constexpr AudioEngineMaker kNone{[]() -> IAudioEngine* { return nullptr; }, [](void*) {}};
  SetAudioEngineMaker(&kNone);
  module = Singleton<ModuleAudio>::instance();
  ASSERT_TRUE(module->Init(&session, nullptr, nullptr));
  Register();
  EXPECT_FALSE(module->MicOpen());
  EXPECT_FALSE(module->SpeakerOpen());
  EXPECT_FALSE(module->Engine().GetVadFlag());
  EXPECT_FALSE(module->PlayMp3("a", "b"));
  EXPECT_FALSE(module->StopPlayMp3());
  EXPECT_EQ(module->Engine().GetMicVolume(), 0);
  EXPECT_FALSE(reset_audio_engine());
}

}  // namespace
}  // namespace corvane_test
