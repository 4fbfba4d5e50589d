// The audio module's channels: the three modes in both selection variants, a channel the
// session lacks, the background switch, and what the module sends and receives on them.
#include <gtest/gtest.h>

#include "engine/modules/audio/tests/audio_test_support.h"

namespace corvane_test {
namespace {

using Lines = std::vector<std::string>;

TEST_F(AudioModuleTest, EachModeLeavesAndJoinsItsChannelsInBothVariants) {
  struct Case {
    bool allowLod;
    int mode;
    Lines updates;
  };
  const std::vector<Case> cases = {
      {false, 0, {"leave A_LIVE_ON_DEMAND", "leave VOIP_SPEAKER", "join VOIP_LISTEN"}},
      {false, 1, {"leave A_LIVE_ON_DEMAND", "leave VOIP_LISTEN", "join VOIP_SPEAKER"}},
      {false, 2, {"leave VOIP_LISTEN", "leave VOIP_SPEAKER", "join A_LIVE_ON_DEMAND"}},
      {false, 3, {}},
      {true, 0, {"leave VOIP_SPEAKER", "join VOIP_LISTEN"}},
      {true, 1, {"leave VOIP_LISTEN", "join VOIP_SPEAKER"}},
      {true, 2, {"join A_LIVE_ON_DEMAND"}},
      {true, -1, {}},
  };
  Register(AllChannels(true));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.allowLod) + " mode " + std::to_string(c.mode));
    if (c.allowLod)
      module->SwtichAudioChannelAllowLOD(c.mode);
    else
      module->SwtichAudioChannelNormal(c.mode);
    EXPECT_EQ(Updates(), c.updates);
  }
  // The update carries the channel's whole resource.
  module->SwtichAudioChannelAllowLOD(2);
  ASSERT_EQ(session.sent.size(), 1u);
  EXPECT_EQ(session.sent[0].m_resource.m_dwValue, kLodChannel);
}

TEST_F(AudioModuleTest, AMissingChannelIsSkippedAndTheSpeakChannelIsZeroWithoutIt) {
  Register({Channel("VOIP_LISTEN", kListenChannel)});
  EXPECT_EQ(module->SpeakChannel(), 0u);
  module->SwtichAudioChannelNormal(1);
  EXPECT_EQ(Updates(), Lines{"leave VOIP_LISTEN"});
  module->SwtichAudioChannelNormal(2);
  EXPECT_EQ(Updates(), Lines{"leave VOIP_LISTEN"});
}

TEST_F(AudioModuleTest, RegistrationListensInitialisesTheEngineAndReports) {
  const std::vector<CSimpleResource> channels = AllChannels();
  session.sink->OnRegisterConfirm(0, channels.data(), 2, nullptr);
  EXPECT_EQ(Updates(), (Lines{"leave VOIP_SPEAKER", "join VOIP_LISTEN"}));
  EXPECT_EQ(module->SpeakChannel(), kSpeakChannel);
  // Codec 106 takes the engine's own AAC path; the session's user ID is the source ID.
  EXPECT_EQ(engine.calls, (Lines{"Init 1", "SetSrcId " + std::to_string(0x400116)}));
  EXPECT_EQ(room.Setting("audio.key.mixing"), "0");
  EXPECT_EQ(audio.events, Lines{"join 1"});

  // A failed registration reports only the failure.
  Forget();
  session.sink->OnUnRegister(0);
  ASSERT_TRUE(module->Init(&session, nullptr, nullptr));
  session.sink->OnRegisterConfirm(10001, channels.data(), 2, nullptr);
  EXPECT_TRUE(Updates().empty());
  EXPECT_TRUE(engine.calls.empty());
  EXPECT_EQ(audio.events, Lines{"join 0"});
}

TEST_F(AudioModuleTest, TheSpeexPathServesEveryOtherCodec) {
  AudioFeature speex{97};
  module->SetFeature(&speex);
  const std::vector<CSimpleResource> channels = AllChannels();
  session.sink->OnRegisterConfirm(0, channels.data(), 2, nullptr);
  EXPECT_EQ(engine.calls.front(), "Init 0");
}

TEST_F(AudioModuleTest, TheBackgroundLeavesTheListenChannelAndSendsNothing) {
  Register();
  module->OnRoomBackGround(1);
  EXPECT_EQ(Updates(), Lines{"leave VOIP_LISTEN"});
  CDataPackage packet(3, "rtp", CDataPackage::DONT_DELETE, 3);
  EXPECT_TRUE(module->SendVoipData(packet));
  EXPECT_TRUE(Multicasts().empty());
  module->OnRoomBackGround(0);
  EXPECT_EQ(Updates(), Lines{"join VOIP_LISTEN"});
  EXPECT_TRUE(module->SendVoipData(packet));
  EXPECT_EQ(Multicasts(), Lines{"multicast 257 2 rtp 0"});

  // Without the listen channel the switch still stops the sending.
  Reregister({Channel("VOIP_SPEAKER", kSpeakChannel)});
  module->OnRoomBackGround(1);
  EXPECT_TRUE(Updates().empty());
  EXPECT_TRUE(module->SendVoipData(packet));
  EXPECT_TRUE(Multicasts().empty());
}

TEST_F(AudioModuleTest, AFailedMulticastIsAFailedSendAndReceivedAudioGoesToTheEngine) {
  Register();
  session.result = 10001;
  CDataPackage packet(3, "rtp", CDataPackage::DONT_DELETE, 3);
  EXPECT_FALSE(module->SendVoipData(packet));

  const BYTE bytes[] = {'a', 'b', 'c'};
  module->OnBroadcast(2, 7, kSpeakChannel, bytes, 3);
  module->OnUnicast(0x102, 7, bytes, 2);
  module->OnBroadcast(2, 7, kSpeakChannel, nullptr, 0);
  EXPECT_EQ(engine.calls, (Lines{"ReceivedData 2 abc", "ReceivedData 258 ab"}));
}

}  // namespace
}  // namespace corvane_test
