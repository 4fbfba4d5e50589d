// The microphone's states: an open before registration, a media file at registration and while
// the microphone is open or closed (kept, or closed for good), a second open, muting, the room's
// commands and lost link, repeated device reports, and the engine reset.
#include <gtest/gtest.h>

#include "engine/room/room_media_hooks.h"
#include "engine/modules/audio/tests/audio_test_support.h"

namespace corvane_test {
namespace {

using Lines = std::vector<std::string>;

TEST_F(AudioModuleTest, AnOpenBeforeRegistrationWaitsForIt) {
  EXPECT_TRUE(module->MicOpen());
  EXPECT_TRUE(module->MicPending());
  EXPECT_EQ(engine.Count("StartMic"), 0u);
  const std::vector<CSimpleResource> channels = AllChannels();
  session.sink->OnRegisterConfirm(0, channels.data(), 2, nullptr);
  EXPECT_EQ(engine.Count("StartMic"), 1u);
  EXPECT_FALSE(module->MicPending());
  EXPECT_TRUE(module->MicOpened());
  EXPECT_TRUE(module->MicStarted());
  // Listen at registration, then speak once the device reported itself open.
  EXPECT_EQ(Updates(), (Lines{"leave VOIP_SPEAKER", "join VOIP_LISTEN", "leave VOIP_LISTEN", "join VOIP_SPEAKER"}));
  EXPECT_EQ(audio.events, (Lines{"mic opened", "join 1"}));

  // A close before registration drops the waiting open.
  session.sink->OnUnRegister(0);
  EXPECT_TRUE(module->MicOpen());
  module->MicClose();
  EXPECT_FALSE(module->MicPending());
}

// An open asked for before the registration meets a media file at it: where the speak channel is
// kept the microphone opens there; otherwise the open is dropped and its user told (closed), and
// the file's end opens nothing.
TEST_F(AudioModuleTest, AWaitingOpenMeetsAMediaFileAtRegistration) {
  for (bool allowLod : {false, true}) {
    SCOPED_TRACE(allowLod);
    if (allowLod) set_allow_lod_with_mic();
    session.sink->OnUnRegister(0);
    ASSERT_TRUE(module->Init(&session, nullptr, nullptr));
    module->MicOpen();
    const std::vector<CSimpleResource> channels = AllChannels(true);
    session.sink->OnRegisterConfirm(0, channels.data(), 3, nullptr);
    EXPECT_TRUE(module->LodActive());
    EXPECT_FALSE(module->MicPending());
    EXPECT_EQ(engine.Count("StartMic"), allowLod ? 1u : 0u);
    EXPECT_EQ(module->MicOpened(), allowLod);
    EXPECT_EQ(audio.events, allowLod ? (Lines{"mic opened", "join 1"}) : (Lines{"mic closed", "join 1"}));
    const Lines joined = allowLod
                             ? Lines{"leave VOIP_SPEAKER", "join VOIP_LISTEN", "join A_LIVE_ON_DEMAND",
                                     "leave VOIP_LISTEN", "join VOIP_SPEAKER"}
                             : Lines{"leave A_LIVE_ON_DEMAND", "leave VOIP_SPEAKER", "join VOIP_LISTEN",
                                     "leave VOIP_LISTEN",      "leave VOIP_SPEAKER", "join A_LIVE_ON_DEMAND"};
    EXPECT_EQ(Updates(), joined);

    // A change of the channel's record means nothing; its removal opens nothing.
    Forget();
    Update(2, channels[2]);
    EXPECT_TRUE(module->LodActive());
    Update(1, channels[2]);
    EXPECT_FALSE(module->LodActive());
    EXPECT_EQ(engine.Count("StartMic"), 0u);
    EXPECT_EQ(module->MicOpened(), allowLod);
    EXPECT_TRUE(audio.events.empty());
    module->MicClose();
    Forget();
  }
}

// Where the speak channel is kept during a media file the microphone stays as it is, open or
// closed; otherwise the file closes an open one, whose user is told, and it stays closed after
// the file until its user opens it.
TEST_F(AudioModuleTest, AMediaFileKeepsTheMicrophoneOrClosesItForGood) {
  for (bool allowLod : {false, true}) {
    SCOPED_TRACE(allowLod);
    if (allowLod) set_allow_lod_with_mic();
    Reregister(AllChannels());
    module->MicOpen();
    Forget();
    const CSimpleResource lod = Channel("A_LIVE_ON_DEMAND", kLodChannel);
    Update(0, lod);
    EXPECT_EQ(engine.Count("StopMic"), allowLod ? 0u : 1u);
    EXPECT_FALSE(module->MicPending());
    EXPECT_EQ(module->MicOpened(), allowLod);
    EXPECT_EQ(audio.events, allowLod ? Lines{} : (Lines{"mic closed"}));
    const Lines toLod = allowLod ? Lines{"join A_LIVE_ON_DEMAND"}
                                 : Lines{"leave VOIP_LISTEN", "leave VOIP_SPEAKER", "join A_LIVE_ON_DEMAND"};
    EXPECT_EQ(Updates(), toLod);
    // While the file plays, muting changes the engine's mute and no channel.
    EXPECT_TRUE(module->MuteMic(1));
    EXPECT_TRUE(module->MuteMic(0));
    EXPECT_TRUE(Updates().empty());
    Forget();
    Update(1, lod);
    EXPECT_EQ(engine.Count("StartMic"), 0u);
    EXPECT_EQ(module->MicOpened(), allowLod);
    EXPECT_TRUE(audio.events.empty());
    // The file's channel is gone from the table, so nobody leaves it.
    EXPECT_EQ(Updates(), allowLod ? (Lines{"leave VOIP_LISTEN", "join VOIP_SPEAKER"})
                                  : (Lines{"leave VOIP_SPEAKER", "join VOIP_LISTEN"}));
    // The user's own open after the file asks the engine.
    EXPECT_TRUE(module->MicOpen());
    EXPECT_EQ(engine.Count("StartMic"), allowLod ? 0u : 1u);
    EXPECT_TRUE(module->MicOpened());
    module->MicClose();
    Forget();
  }

  // A closed microphone stays closed through the file in both variants.
  for (bool allowLod : {false, true}) {
    SCOPED_TRACE(allowLod);
    ClearAllowLodWithMicForTest();
    if (allowLod) set_allow_lod_with_mic();
    Reregister(AllChannels());
    const CSimpleResource lod = Channel("A_LIVE_ON_DEMAND", kLodChannel);
    Update(0, lod);
    Update(1, lod);
    EXPECT_EQ(engine.Count("StartMic") + engine.Count("StopMic"), 0u);
    EXPECT_FALSE(module->MicOpened());
    EXPECT_TRUE(audio.events.empty());
  }
}

TEST_F(AudioModuleTest, ASecondOpenDoesNotAskTheEngineUntilTheMicrophoneClosed) {
  Register();
  EXPECT_TRUE(module->MicOpen());
  EXPECT_TRUE(module->MicOpen());
  EXPECT_EQ(engine.Count("StartMic"), 1u);
  EXPECT_TRUE(module->MicClose());
  EXPECT_EQ(audio.events, (Lines{"mic opened", "mic closed"}));
  EXPECT_TRUE(module->MicOpen());
  EXPECT_EQ(engine.Count("StartMic"), 2u);

  // An engine that refuses leaves the mark clear.
  module->MicClose();
  engine.startMicResult = 10001;
  EXPECT_FALSE(module->MicOpen());
  EXPECT_FALSE(module->MicStarted());
  EXPECT_FALSE(module->MicOpened());
}

TEST_F(AudioModuleTest, MutingSwitchesSpeakAndListenOpenMicrophoneOrNot) {
  EXPECT_FALSE(module->MuteMic(1));  // not ready: nothing changes
  EXPECT_FALSE(module->IsMicMuted());
  Register();
  EXPECT_TRUE(module->MuteMic(0));
  EXPECT_EQ(Updates(), (Lines{"leave VOIP_LISTEN", "join VOIP_SPEAKER"}));
  EXPECT_TRUE(module->MuteMic(1));
  EXPECT_EQ(Updates(), (Lines{"leave VOIP_SPEAKER", "join VOIP_LISTEN"}));
  EXPECT_TRUE(module->IsMicMuted());
  // A muted microphone that opens stays in the listen channel and sends nothing.
  module->MicOpen();
  EXPECT_EQ(Updates(), (Lines{"leave VOIP_SPEAKER", "join VOIP_LISTEN"}));
  CDataPackage packet(3, "rtp", CDataPackage::DONT_DELETE, 3);
  session.calls.clear();
  EXPECT_TRUE(module->SendVoipData(packet));
  EXPECT_TRUE(session.calls.empty());
  EXPECT_EQ(engine.Count("MuteMic 1"), 1u);
  // The speaker's mute is kept whether or not the module is ready.
  EXPECT_TRUE(module->MuteSpeaker(1));
  EXPECT_TRUE(module->IsSpeakerMuted());
}

TEST_F(AudioModuleTest, TheRoomsCommandsAndLostLinkReachTheMicrophone) {
  IRoomMediaControl* room = GetRoomMediaControl(RoomMediaSlot::kAudio);
  ASSERT_NE(room, nullptr);
  Register();
  // The lost link with the microphone closed does nothing.
  room->OnUnRegisterByRoom(8);
  EXPECT_EQ(engine.Count("StopMic"), 0u);
  EXPECT_TRUE(room->MicOpen());
  EXPECT_TRUE(module->MicOpened());
  EXPECT_TRUE(room->MicClose());
  EXPECT_FALSE(module->MicOpened());
  EXPECT_FALSE(room->OpenCamera());

  room->MicOpen();
  engine.calls.clear();
  room->OnUnRegisterByRoom(7);
  EXPECT_EQ(engine.calls, Lines{"StopMic"});
  EXPECT_FALSE(module->MicOpened());
  // The session ends; the rejoin ends in listen mode with the engine initialised again, and
  // the microphone opens again on request.
  session.sink->OnUnRegister(7);
  ASSERT_TRUE(module->Init(&session, nullptr, nullptr));
  Updates();
  engine.calls.clear();
  const std::vector<CSimpleResource> channels = AllChannels();
  session.sink->OnRegisterConfirm(0, channels.data(), 2, nullptr);
  EXPECT_EQ(Updates(), (Lines{"leave VOIP_SPEAKER", "join VOIP_LISTEN"}));
  EXPECT_EQ(engine.Count("Init 1"), 1u);
  EXPECT_EQ(engine.Count("StartMic"), 0u);
  EXPECT_TRUE(room->MicOpen());
  EXPECT_EQ(Updates(), (Lines{"leave VOIP_LISTEN", "join VOIP_SPEAKER"}));
}

TEST_F(AudioModuleTest, ARepeatedDeviceReportActsOnceUntilTheNextInit) {
  Register();
  engine.sink->OnMicDeviceStatusNotify(0);
  engine.sink->OnMicDeviceStatusNotify(0);
  engine.sink->OnSpeakerDeviceStatusNotify(2);
  engine.sink->OnSpeakerDeviceStatusNotify(2);
  EXPECT_EQ(audio.events, (Lines{"mic available 1", "speaker opened"}));
  module->Engine().init(106, 0);
  engine.sink->OnMicDeviceStatusNotify(0);
  engine.sink->OnMicDeviceStatusNotify(4);
  engine.sink->OnSpeakerDeviceStatusNotify(4);  // the speaker's loss has no event
  engine.sink->OnSpeakerDeviceStatusNotify(1);
  EXPECT_EQ(audio.events,
            (Lines{"mic available 1", "speaker opened", "mic available 1", "mic gone", "speaker available 0"}));
  // No microphone any more: the start mark goes.
  module->MicOpen();
  engine.sink->OnMicDeviceStatusNotify(1);
  EXPECT_FALSE(module->MicStarted());
}

TEST_F(AudioModuleTest, AResetReleasesTheEngineAndInitialisesANewOne) {
  Register();
  EXPECT_TRUE(reset_audio_engine());
  EXPECT_EQ(engine.calls, (Lines{"release", "create", "Init 1"}));
  // The source ID waits for the next registration.
  EXPECT_EQ(engine.Count("SetSrcId " + std::to_string(0x400116)), 0u);
}

TEST_F(AudioModuleTest, MixingFollowsTheMicrophone) {
  Register();
  EXPECT_TRUE(module->StartMixing());
  EXPECT_EQ(engine.Count("SetMixer 1"), 0u);  // no microphone yet
  EXPECT_EQ(room.Setting("audio.key.mixing"), "1");
  module->MicOpen();
  EXPECT_EQ(engine.Count("SetMixer 1"), 1u);
  module->MicClose();
  EXPECT_EQ(engine.Count("SetMixer 0"), 1u);
  EXPECT_TRUE(module->StopMixing());
  EXPECT_EQ(room.Setting("audio.key.mixing"), "0");
}

}  // namespace
}  // namespace corvane_test
