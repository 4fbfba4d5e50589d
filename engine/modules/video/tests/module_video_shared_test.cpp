// The shared video state on the wire and in every client: keys 1, 15, 20 and 254 byte-exact,
// the AV-module messages 8 to 15, forced parameters and who may force them, key frames.
#include "engine/modules/video/tests/video_module_fixture.h"
#include "engine/sdk/config.h"
#include "tests/support/log_capture.h"

namespace video_module_test {
namespace {

using namespace VideoResources;

// Two other members' channels and none of our own. Tests that need our camera add it with
// OpenMyCamera. The order, 7 before 9, matters where channel lists are compared byte for byte.
const std::vector<CSimpleResource> kTwoOthers = {Channel("VIDEO_7", kLeeChannel, kLee),
                                                 Channel("VIDEO_9", kHostChannel, kHost)};

// The value of the sync key is one mode byte followed by four bytes for each channel ID, so a
// well-formed value has 1 + 4n bytes. The cases cover n = 2, n = 2 with a remainder, n = 0 and no
// data at all.
TEST(VideoSyncKey, DataIsReadAsModeAndWholeChannelIDs) {
  struct Case {
    std::string data;
    BOOL present;
    BYTE mode;
    std::vector<DWORD> channels;
  };
  // One mode byte and two IDs: 1 + 4 + 4 = 9 bytes. The second ID has a high bit set, which shows
  // that all 32 bits survive.
  const std::string two = Bytes().u8(1).u32(0x902).u32(0x10000903).b;
  const Case cases[] = {
      {two, TRUE, 1, {0x902, 0x10000903}},              // 9 bytes
      {two + "x", TRUE, 1, {0x902, 0x10000903}},        // 10: the trailing byte is ignored
      {std::string(1, '\2'), TRUE, 2, {}},              // mode only
      {"", FALSE, 0, {}},                               // empty counts as missing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.size());
    // Both outputs start with values that no case expects. The parser has to overwrite the mode
    // and replace the list, not append to it, and it must reset both to 0 and empty even when it
    // returns FALSE.
    BYTE mode = 9;
    std::vector<DWORD> channels{77};
    EXPECT_EQ(c.present, ParseVideoSyncMode(c.data, mode, channels));
    EXPECT_EQ(c.mode, mode);
    EXPECT_EQ(c.channels, channels);
  }
  // Writing is the inverse of reading: the same mode and channels give back the same 9 bytes.
  EXPECT_EQ(two, VideoSyncData(1, {0x902, 0x10000903}));
}

TEST_F(VideoModuleTest, RegistrationWritesTheMissingKeysAndReadsThePresentOnes) {
  // Config is a singleton, so the module reads the very object changed here. These three values
  // are what the module must pack into the limits key when the room has none.
  Config* config = Singleton<Config>::instance();
  config->m_videoMaxFps = 15;
  config->m_videoWidth = 640;
  config->m_videoHeight = 480;
  Register({}, true);
  ASSERT_EQ(2u, session.sent.size());
  // Key 20: the current mode, no channels.
  EXPECT_EQ(UT_ADD, session.sent[0].m_dwUpdateType);
  EXPECT_EQ(kKeySync, session.sent[0].m_resource.m_wType);
  EXPECT_EQ(0xFFFFFFFFu, session.sent[0].m_resource.m_dwValue);
  EXPECT_EQ(std::string(1, '\0'), session.sent[0].m_resource.m_strValue);
  // Key 1: rate << 24 | width << 12 | height, owner 0.
  EXPECT_EQ(kKeyLimits, session.sent[1].m_resource.m_wType);
  // 15 << 24 is 0x0F000000, 640 << 12 is 0x00280000 and 480 is 0x1E0, together 0x0F2801E0.
  EXPECT_EQ(0x0F2801E0u, session.sent[1].m_resource.m_dwValue);
  EXPECT_EQ(0, session.sent[1].m_resource.m_llId);

  // Unregistering and initialising again lets the same module go through a second registration,
  // this time into a room whose keys already exist.
  video->OnUnRegister(0);
  ASSERT_TRUE(video->Init(&session, nullptr, nullptr));
  Forget();
  Register({Key(kKeyLimits, (30u << 24) | (1280u << 12) | 720u), Key(kKeySync, 0xFFFFFFFF, std::string(1, '\0'))},
           true);
  // A key that is present is read, never written over: nothing is sent, and the limits flow the
  // other way, from the room into Config.
  EXPECT_TRUE(session.sent.empty());
  EXPECT_EQ(30, config->m_videoMaxFps);
  EXPECT_EQ(1280, config->m_videoWidth);
  EXPECT_EQ(720, config->m_videoHeight);
}

TEST_F(VideoModuleTest, SynchronisedDisplayWritesTheDisplayedChannels) {
  Register(kTwoOthers);
  ASSERT_TRUE(video->DisplayVideo(kLee));
  ASSERT_TRUE(video->DisplayVideo(kHost));
  // Clears what registering and displaying sent, so that the single update expected below is the
  // one made by the switch.
  session.sent.clear();
  ASSERT_TRUE(video->SetSyncDisplay(1));
  ASSERT_EQ(1u, session.sent.size());
  EXPECT_EQ(UT_MODIFY, session.sent[0].m_dwUpdateType);
  EXPECT_EQ(kKeySync, session.sent[0].m_resource.m_wType);
  EXPECT_EQ(Bytes().u8(1).u32(kLeeChannel).u32(kHostChannel).b, session.sent[0].m_resource.m_strValue);
  EXPECT_EQ(0, session.sent[0].m_resource.m_llId);
  session.sent.clear();
  // Both videos are still displayed, yet switching off writes the mode byte alone, without their
  // channels.
  ASSERT_TRUE(video->SetSyncDisplay(0));
  EXPECT_EQ(std::string(1, '\0'), session.sent.at(0).m_resource.m_strValue);
}

TEST_F(VideoModuleTest, SynchronisedDisplayIsReportedWhenItsModeChanges) {
  Register(kTwoOthers);
  // The host comes first and a channel without a table entry sits in the middle. The report turns
  // channels into users in the order of the data: 9, then nothing for 0x999, then 7.
  const std::string on = Bytes().u8(1).u32(kHostChannel).u32(0x999).u32(kLeeChannel).b;
  // The key exists (registration wrote it): another client's switch comes as a change.
  Announce(UT_MODIFY, Key(kKeySync, 0xFFFFFFFF, on));
  EXPECT_EQ((std::vector<std::string>{"videosync 1 9 7"}), Starting("videosync")) << "unknown channels skipped";
  // The same mode with other channels: nothing.
  Announce(UT_MODIFY, Key(kKeySync, 0xFFFFFFFF, Bytes().u8(1).u32(kLeeChannel).b));
  EXPECT_EQ(1u, Starting("videosync").size());
  // The data still carries a channel, but a report of mode 0 names no users.
  Announce(UT_MODIFY, Key(kKeySync, 0xFFFFFFFF, Bytes().u8(0).u32(kLeeChannel).b));
  EXPECT_EQ("videosync 0", Starting("videosync").back());
  EXPECT_EQ(0, video->SyncMode());
}

// The mode is 0 before and after the key arrives, so comparing modes alone would swallow this
// report. The first key seen has to be reported whatever its mode, and later ones only when the
// mode changes.
TEST_F(VideoModuleTest, TheFirstSyncReportIsMadeEvenForTheSameMode) {
  Register({}, true);
  EXPECT_TRUE(Starting("videosync").empty()) << "no key at all: nothing to report";
  Announce(UT_ADD, Key(kKeySync, 0xFFFFFFFF, std::string(1, '\0')));
  EXPECT_EQ((std::vector<std::string>{"videosync 0"}), Starting("videosync"));
}

// Making a video active has two effects: messages to the session's members and a key that holds
// the user. Both are checked, for switching on and for switching off.
TEST_F(VideoModuleTest, ActiveVideoSendsTwoRequestsAndRemembersTheUser) {
  EXPECT_FALSE(video->Active(kLee, 1)) << "no channel";
  Register(kTwoOthers);
  ASSERT_TRUE(video->Active(kLee, 1));
  // The two messages differ only in their last byte, 1 and then 0. The comparison covers the order
  // as well.
  EXPECT_EQ((std::vector<std::string>{
                Multicast(kDefaultChannel, 1, Bytes().u8(15).u32(kLeeChannel).u8(1).u8(1).b, 1),
                Multicast(kDefaultChannel, 1, Bytes().u8(15).u32(kLeeChannel).u8(1).u8(0).b, 1)}),
            Multicasts());
  ASSERT_EQ(1u, session.sent.size());
  EXPECT_EQ(kKeyActive, session.sent[0].m_resource.m_wType);
  // The key holds the user ID as decimal text, not the channel. Its owner is 0xFFFFFFFF, whereas
  // the limits, sync and gateway keys are written with owner 0.
  EXPECT_EQ("7", session.sent[0].m_resource.m_strValue);
  EXPECT_EQ(0xFFFFFFFFLL, session.sent[0].m_resource.m_llId);
  EXPECT_EQ(kLee, video->ActiveUser());
  Forget();
  // Switching off does not remove the key: the text becomes "0", sent as a change because the key
  // exists by now.
  ASSERT_TRUE(video->Active(kLee, 0));
  EXPECT_EQ("0", session.sent.at(0).m_resource.m_strValue);
  EXPECT_EQ(UT_MODIFY, session.sent.at(0).m_dwUpdateType);
}

TEST_F(VideoModuleTest, ActiveNoticesReportTheChannelsUser) {
  Register(kTwoOthers);
  // User 77 has a channel but is not known to the room, which is what holds his report back until
  // the join below.
  Announce(UT_ADD, Channel("VIDEO_77", 0x977, 77));
  Hear(Encoded(CUcAvModuleAvActiveNotify(kLeeChannel, 1, 0)), 0);
  // The host's video takes over from Lee's. The list below has no "videoactive 7 0", so a client
  // has to treat a new active user as the end of the previous one.
  Hear(Encoded(CUcAvModuleAvActiveNotify_appsvr(kHostChannel, 1, 1)), 0);  // replaces, no deactivation
  Hear(Encoded(CUcAvModuleAvActiveNotify(kHostChannel, 0, 0)), 0);
  EXPECT_EQ((std::vector<std::string>{"videoactive 7 1", "videoactive 9 1", "videoactive 9 0"}),
            Starting("videoactive"));
  EXPECT_EQ(0u, video->ActiveChannel());
  // A user the room does not know yet is reported when it joins.
  Hear(Encoded(CUcAvModuleAvActiveNotify(0x977, 1, 0)), 0);
  // Still three: the notice is remembered without a report, and WhenUserJoin makes the report up.
  EXPECT_EQ(3u, Starting("videoactive").size());
  UserInfo late;
  late.llUserID = 77;
  video->WhenUserJoin(&late);
  EXPECT_EQ("videoactive 77 1", Starting("videoactive").back());
}

// The last field packs the quality mode into the second byte and the frame rate into the lowest. A
// rate of 300 does not fit into eight bits, so 300 - 256 = 44 is sent, and the field is (2 << 8) |
// 44 = 556.
TEST_F(VideoModuleTest, SetParamSendsTheRateInTheLowByte) {
  Register(kTwoOthers);
  // The module's own method returns 0 for success, while the facade's slot turns that into TRUE.
  EXPECT_EQ(0, video->SetParam(kLee, 640, 480, 300, 2));
  EXPECT_EQ((std::vector<std::string>{Multicast(
                kDefaultChannel, 1, Bytes().u8(13).u32(kLeeChannel).u16(640).u16(480).u32((2 << 8) | 44).b, 1)}),
            Multicasts());
  // Through the facade: TRUE when sent.
  Forget();
  EXPECT_TRUE(facade->VideoSetParam(12345, 176, 144, 10, 3));
  EXPECT_EQ((std::vector<std::string>{Multicast(
                kDefaultChannel, 1, Bytes().u8(13).u32(0).u16(176).u16(144).u32((3 << 8) | 10).b, 1)}),
            Multicasts())
      << "a user without a channel: channel 0";
  // Makes the session refuse what it is given, so the module's error code has to arrive at the
  // facade as FALSE.
  session.result = 10001;
  EXPECT_FALSE(facade->VideoSetParam(kLee, 176, 144, 10, 3));
}

// A forced parameter message must pass two checks: who sent it and whether it names our channel.
// Each is made to fail alone before a message that meets both is taken.
TEST_F(VideoModuleTest, ForcedParametersAreTakenFromTheServerAndLeadersOnly) {
  corvane_test::LogCapture log;
  Register(kTwoOthers);
  OpenMyCamera();
  const std::string force =
      Encoded(CUcAvModuleVideoParamForce(kMyChannel, 176, 144, (3 << 8) | 10));
  Hear(force, kLee);  // an attendee
  EXPECT_TRUE(Starting("videolayers").empty());
  EXPECT_EQ(1u, log.Count("forced parameters are ignored"));
  // The host may force parameters, so only the foreign channel can be the reason why this one has
  // no effect.
  Hear(Encoded(CUcAvModuleVideoParamForce(kLeeChannel, 176, 144, 10)), kHost);  // not our channel
  EXPECT_TRUE(Starting("videolayers").empty());
  Hear(force, kHost, 0x8001);  // as sent to everybody, the sender too
  // The event gives the old size and then the new one. The rate comes from the low byte of the
  // packed field: (3 << 8) | 10 is 778, and 778 & 0xFF is 10.
  EXPECT_EQ((std::vector<std::string>{"videolayers 320 240 176 144"}), Starting("videolayers"));
  EXPECT_EQ(10, Engine()->CaptureParam().Fps);
  Hear(Encoded(CUcAvModuleVideoParamForce(kMyChannel, 320, 240, (3 << 8) | 15)), 0);  // the server
  EXPECT_EQ("videolayers 176 144 320 240", Starting("videolayers").back());
}

TEST_F(VideoModuleTest, KeyFrameRequestsReachTheCamera) {
  Register(kTwoOthers);
  OpenMyCamera();
  const std::string forceKey = "setting video.hw.encode.forcekey#";
  auto keys = [&] { return Starting(forceKey); };
  Forget();
  Hear(Encoded(CUcAvModulePduAvBroadNotify(1)), kLee);  // our video is not the active one
  EXPECT_TRUE(keys().empty());
  // Makes our video the active one, after which the broadcast notice that had no effect above is
  // sent again.
  Hear(Encoded(CUcAvModuleAvActiveNotify(kMyChannel, 1, 0)), 0);
  Hear(Encoded(CUcAvModulePduAvBroadNotify(1)), kLee);
  Hear(Encoded(CUcAvModulePduAvBroadNotify(0)), kLee);
  Hear(Encoded(CUcAvModulePduAvRecordNotify(1)), kLee);
  Hear(Encoded(CUcAvModuleForceKeyFrame(kLeeChannel, 0)), kLee);  // whatever its channel
  // The list is compared whole, with values and order, so a request that is dropped, doubled or
  // given the wrong value fails here.
  EXPECT_EQ((std::vector<std::string>{forceKey + "0", forceKey + "1", forceKey + "0", forceKey + "0"}), keys());
  DWORD channel = kMyChannel;
  // The session hands the channel over as a pointer, so it needs a variable that lives through the
  // call.
  video->OnSessionNotify(0, &channel);  // a subscriber again
  EXPECT_EQ(forceKey + "1", keys().back());
}

TEST_F(VideoModuleTest, UndecodableAndUntakenControlMessagesChangeNothing) {
  corvane_test::LogCapture log;
  Register(kTwoOthers);
  // Three ways to fail: a type byte of 13, as in the parameter message, with most of its body
  // missing; a type outside 8 to 15; and no bytes at all. Each must be logged once.
  for (const std::string& bytes : {std::string("\x0d\x01", 2), std::string("\x63"), std::string()}) Hear(bytes, 0);
  EXPECT_EQ(3u, log.Count("Video.ModuleImpl.OnReceiveData: Error to create pdu !"));
  // Messages of the family that the module does not take change nothing either.
  Hear(Encoded(CUcAvModuleChannLostorAdd(1, kLeeChannel)), 0);
  Hear(Encoded(CUcAvModuleAvActiveNotify_rqst(kLeeChannel, 1, 1)), kHost);
  // A request to become active is not a notice that it happened, so the active channel stays 0
  // even though the host sent it.
  EXPECT_EQ(0u, video->ActiveChannel());
  // The count has not moved, which shows that the last two messages were decoded and then left
  // alone, not rejected as malformed.
  EXPECT_EQ(3u, log.Count("Error to create pdu"));
  EXPECT_TRUE(Multicasts().empty());
  EXPECT_TRUE(Starting("video").empty());
  EXPECT_TRUE(Starting("setting").empty());
}

TEST_F(VideoModuleTest, GatewayPushIsWrittenAndReportedFromKey254) {
  EXPECT_FALSE(video->Push2Pexip(kLee, 1)) << "not ready";
  Register(kTwoOthers);
  EXPECT_FALSE(video->Push2Pexip(12345, 1)) << "no channel";
  ASSERT_TRUE(video->Push2Pexip(kLee, 1));
  ASSERT_EQ(1u, session.sent.size());
  EXPECT_EQ(UT_ADD, session.sent[0].m_dwUpdateType);
  EXPECT_EQ(kKeyPexip, session.sent[0].m_resource.m_wType);
  EXPECT_EQ(kLeeChannel, session.sent[0].m_resource.m_dwValue);
  EXPECT_EQ(0, session.sent[0].m_resource.m_llId);
  // Ending the push keeps the key and sets its value to 0. The first write adds the key and this
  // one changes it.
  ASSERT_TRUE(video->Push2Pexip(kLee, 0));
  EXPECT_EQ(UT_MODIFY, session.sent.at(1).m_dwUpdateType);
  EXPECT_EQ(0u, session.sent.at(1).m_resource.m_dwValue);

  // As the server hands the key on to every client.
  Forget();
  // A fresh start, so that the push made above cannot influence how the announced keys are
  // reported.
  video->OnUnRegister(0);
  ASSERT_TRUE(video->Init(&session, nullptr, nullptr));
  Register(kTwoOthers);
  Announce(UT_ADD, Key(kKeyPexip, kHostChannel));
  Announce(UT_MODIFY, Key(kKeyPexip, 0x999));  // a channel no longer in the table
  Announce(UT_MODIFY, Key(kKeyPexip, 0));
  // The host's channel becomes user 9. Channel 0x999 has no user and is reported as 0, just like
  // the explicit 0 after it, so the last two events are equal.
  EXPECT_EQ((std::vector<std::string>{"videopexip 9", "videopexip 0", "videopexip 0"}), Starting("videopexip"));
}

}  // namespace
}  // namespace video_module_test
