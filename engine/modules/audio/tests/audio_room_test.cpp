// The audio module behind a joined room: the host's microphone commands and the lost link reach
// it through the room's audio slot, and the music slots: the engine plays no music stream, so
// AudioStreamPlay answers false and announces nothing even when asked to; AudioStreamStop tells
// the room's members the music ended and answers true.
#include <gtest/gtest.h>

#include "engine/modules/audio/tests/audio_test_support.h"
#include "engine/room/room_records.h"
#include "engine/room/tests/room_control_fixture.h"

namespace corvane_test {
namespace {

class AudioRoomTest : public RoomControlTest {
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
  // The module bound to a session of its own and registered, behind the room's audio slot.
  void BindModule() {
    SetRoomMediaControl(RoomMediaSlot::kAudio, installed);
    module = Singleton<ModuleAudio>::instance();
    ASSERT_TRUE(module->Init(&session, nullptr, nullptr));
    const std::vector<CSimpleResource> channels = AllChannels();
    session.sink->OnRegisterConfirm(0, channels.data(), 2, nullptr);
    engine.calls.clear();
  }
  static std::string Command(int code, LONGLONG target) {
    if (target == 0) {
      pdu_room_user_ctrl all(static_cast<uint8>(code), 0, 0, std::string());
      return RecordBytes(all);
    }
    pdu_room_user_ctrl2 one(static_cast<uint8>(code), target, 0, std::string());
    return RecordBytes(one);
  }

  static constexpr AudioEngineMaker kMaker{&FakeAudioEngine::Create, &FakeAudioEngine::Release};
  FakeAudioEngine engine;
  IRoomMediaControl* installed = nullptr;
  RecordingSession session;
  ModuleAudio* module = nullptr;
};

TEST_F(AudioRoomTest, TheHostsCommandsAndTheLostLinkReachTheMicrophone) {
  for (DWORD role : {8u, 1u}) {
    SCOPED_TRACE(role);
    Join(role);
    BindModule();
    FromUser(kHost, 1, Command(1, kMe));
    EXPECT_TRUE(module->MicOpened());
    // Closing everyone's microphone spares a host.
    FromUser(kHost, 1, Command(2, 0));
    EXPECT_EQ(module->MicOpened(), role == 1);
    FromUser(kHost, 1, Command(1, kMe));
    FromUser(kHost, 1, Command(2, kMe));
    EXPECT_FALSE(module->MicOpened());
    FromUser(kHost, 1, Command(1, kMe));
    engine.calls.clear();
    room->OnLeaveIndication(13);
    EXPECT_EQ(engine.calls, std::vector<std::string>{"StopMic"});
    EXPECT_FALSE(module->MicOpened());
    room->Reactions().StopRejoin();
    session.sink->OnUnRegister(13);
    Singleton<ModuleAudio>::release();
  }
}

TEST_F(AudioRoomTest, ThePlayIsRefusedUnannouncedAndTheStopIsAnnounced) {
  Join(1);
  EXPECT_FALSE(facade->AudioStreamPlay("song.mp3", "Song", 1, "cache"));
  EXPECT_TRUE(meeting.sent.empty());
  EXPECT_TRUE(facade->AudioStreamStop());
  ASSERT_EQ(meeting.sent.size(), 1u);
  EXPECT_NE(meeting.sent[0].find("<ems type=\"stopmusic\""), std::string::npos) << meeting.sent[0];
}

}  // namespace
}  // namespace corvane_test
