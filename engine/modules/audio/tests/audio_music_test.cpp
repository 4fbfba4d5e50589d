// The music slots with a joined room behind the facade: the engine plays no music stream, so
// AudioStreamPlay answers false and announces nothing even when asked to; AudioStreamStop tells
// the room's members the music ended and answers true.
#include <gtest/gtest.h>

#include "engine/modules/audio/tests/audio_test_support.h"
#include "engine/room/tests/room_control_fixture.h"

namespace corvane_test {
namespace {

class AudioMusicTest : public RoomControlTest {
 protected:
  void SetUp() override {
    FakeAudioEngine::current = &engine;
    SetAudioEngineMaker(&kMaker);
    installed = GetRoomMediaControl(RoomMediaSlot::kAudio);
    RoomControlTest::SetUp();
  }
  void TearDown() override {
    Singleton<ModuleAudio>::release();
    SetAudioEngineMaker(nullptr);
    RoomControlTest::TearDown();
    SetRoomMediaControl(RoomMediaSlot::kAudio, installed);  // the fixture took both slots
  }
  static constexpr AudioEngineMaker kMaker{&FakeAudioEngine::Create, &FakeAudioEngine::Release};
  FakeAudioEngine engine;
  IRoomMediaControl* installed = nullptr;
};

TEST_F(AudioMusicTest, ThePlayIsRefusedUnannouncedAndTheStopIsAnnounced) {
  Join(1);
  EXPECT_FALSE(facade->AudioStreamPlay("song.mp3", "Song", 1, "cache"));
  EXPECT_TRUE(meeting.sent.empty());
  EXPECT_TRUE(facade->AudioStreamStop());
  ASSERT_EQ(meeting.sent.size(), 1u);
  EXPECT_NE(meeting.sent[0].find("<ems type=\"stopmusic\""), std::string::npos) << meeting.sent[0];
}

}  // namespace
}  // namespace corvane_test
