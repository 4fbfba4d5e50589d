// The adapter's levels on the fake clock: the source-to-user map and its placeholder before the
// session can name a speaker, the silence sweep that drops a speaker at 4 s and not at 3, the
// one microphone log line a minute, and the level a muted microphone forwards.
#include <gtest/gtest.h>

#include "engine/modules/audio/tests/audio_test_support.h"
#include "tests/support/log_capture.h"

namespace corvane_test {
namespace {

using Lines = std::vector<std::string>;

constexpr DWORD kAnn = 0x1101;  // the recording session names sources from 0x1000 on
constexpr DWORD kBob = 0x1201;

std::string Level(int level, LONGLONG user) {
  return "speaker level " + std::to_string(level) + " of " + std::to_string(user);
}

TEST_F(AudioModuleTest, ASpeakerIsNamedOnceAndTheSilentAreDroppedAfterFourSeconds) {
  AudioEngine& adapter = module->Engine();
  // Before the module is ready the session is not asked: the placeholder stands for the user.
  adapter.OnSpeakerLevelIndication(kAnn, 30);
  EXPECT_EQ(audio.events, Lines{Level(30, kUnknown)});
  Register();  // starts the 3 s sweep
  audio.events.clear();
  adapter.OnSpeakerLevelIndication(kAnn, 31);  // the placeholder is not looked up again
  EXPECT_EQ(audio.events, Lines{Level(31, kUnknown)});
  EXPECT_TRUE(session.calls.empty());

  Advance(2000);
  adapter.OnSpeakerLevelIndication(kBob, 40);
  adapter.OnSpeakerLevelIndication(kBob, 41);
  EXPECT_EQ(session.calls, Lines{"globalid " + std::to_string(kBob)});
  audio.events.clear();
  // First sweep at 3 s: Ann last spoke 3 s ago, Bob 1 s ago; both stay.
  Advance(1000);
  EXPECT_TRUE(audio.events.empty());
  EXPECT_EQ(adapter.SpeakersHeard(), 2u);
  // Second sweep at 6 s: Ann 6 s, Bob 4 s; both get level 0 once and go.
  Advance(3000);
  EXPECT_EQ(audio.events, (Lines{Level(0, kUnknown), Level(0, 7000 + kBob)}));
  Advance(3000);
  EXPECT_EQ(audio.events.size(), 2u);
  // Now that the module is ready Ann is looked up.
  audio.events.clear();
  adapter.OnSpeakerLevelIndication(kAnn, 32);
  EXPECT_EQ(audio.events, Lines{Level(32, 7000 + kAnn)});
}

TEST_F(AudioModuleTest, TheMicrophoneLevelIsForwardedMutedAsZeroAndLoggedOnceAMinute) {
  Register();
  AudioEngine& adapter = module->Engine();
  LogCapture log;
  adapter.OnMicLevelIndication(70);
  Advance(30000);
  adapter.OnMicLevelIndication(90);
  Advance(30000);
  adapter.OnMicLevelIndication(20);  // 60000 ms after the first: not yet
  EXPECT_EQ(log.Count("max Volume in this minute"), 0u);
  Advance(1);
  adapter.OnMicLevelIndication(10);
  EXPECT_EQ(log.Count("AudioEngine::OnMicLevelIndication max Volume in this minute : 90"), 1u);
  module->MuteMic(1);
  adapter.OnMicLevelIndication(55);
  EXPECT_EQ(audio.events, (Lines{"mic level 70", "mic level 90", "mic level 20", "mic level 10", "mic level 0"}));
  adapter.OnSpeakerAverageLevelIndication(12);
  adapter.OnMicVolumeIndication(5);
  adapter.OnSpeakerVolumeIndication(6);
  EXPECT_EQ(audio.events.back(), "speaker volume 6");
  EXPECT_EQ(audio.events[audio.events.size() - 3], "speaker level 12");
}

TEST_F(AudioModuleTest, TheDefaultDevicesLiveInTheApplicationsSettings) {
  AudioEngine& adapter = module->Engine();
  adapter.OnSaveDefMicDeviceName("usb-mic");
  adapter.OnSaveDefSpeakerDeviceName("hdmi");
  EXPECT_EQ(room.Setting("save.audio.def.mic"), "usb-mic");
  EXPECT_EQ(room.Setting("save.audio.def.speaker"), "hdmi");
  room.textAnswers["save.audio.def.mic"] = "headset";
  std::string name;
  adapter.OnReadDefMicDeviceName(name);
  EXPECT_EQ(name, "headset");
}

}  // namespace
}  // namespace corvane_test
