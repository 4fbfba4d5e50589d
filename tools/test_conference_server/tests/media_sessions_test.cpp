// The meeting server's audio and video sessions, on local links without sockets: the audio
// session's speak and listen channels, audio relayed to both with its speaker's source key in
// octet 12, the camera channels and shared video keys kept and passed on, and the AV-module
// control messages relayed as they came.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pdu/av_module_pdu.h"
#include "engine/pdu/mcu_pdu.h"
#include "tools/test_conference_server/tests/session_members_fixture.h"

namespace corvane_test {
namespace {

constexpr uint16 kMediaAudio = 1;
constexpr uint16 kVideo = 2;
constexpr uint16 kAudioFlag = 2;

class MediaSessionsTest : public SessionMembersTest {
 protected:
  // The number of a channel of a session's table; 0 when none.
  uint32 Channel(uint16 type, const std::string& name) {
    for (const MeetingHost::SessionResource& r : host.SessionResources(type))
      if (r.type == 0 && r.desc == name) return r.number;
    return 0;
  }
  void JoinChannel(Link& link, int64 global, uint16 type, uint32 channel) {
    CUcSvrMcuJoinChannRqst rq(SessUser(global, type), channel);
    server.Feed(link, Bytes(rq));
    EXPECT_EQ(Taken(link, 20211), std::vector<std::string>{std::to_string(channel) + " 0"});
  }
  // An RTP-like packet of 20 octets whose octet 12 is low (the source key's bits clear).
  static std::string Packet(char low) {
    std::string p(20, '\x11');
    p[12] = low;
    return p;
  }
  static std::string Stamped(char low, int key) { return Packet(static_cast<char>(low | (key << 4))); }
};

TEST_F(MediaSessionsTest, TheAudioSessionListsItsSpeakAndListenChannels) {
  Link& a = Member(11, {});
  Register(a, 11, kMediaAudio);
  const std::string expected = std::to_string(SessUser(11, kMediaAudio)) + "|[0 GEN_SESS_DEF_CHANN_A " +
                               std::to_string(MeetingHost::SessionChannel(kMediaAudio)) + "][0 VOIP_SPEAKER " +
                               std::to_string(Channel(kMediaAudio, "VOIP_SPEAKER")) + "][0 VOIP_LISTEN " +
                               std::to_string(Channel(kMediaAudio, "VOIP_LISTEN")) + "]";
  EXPECT_EQ(Taken(a, 1012), std::vector<std::string>{expected});
  EXPECT_NE(Channel(kMediaAudio, "VOIP_SPEAKER"), Channel(kMediaAudio, "VOIP_LISTEN"));
}

// Audio on the speak channel reaches the speakers and the listeners, each packet stamped with
// its speaker's key (1 to 15 in registration order, reused after a leave); other data and
// members outside both channels are left alone.
TEST_F(MediaSessionsTest, AudioReachesSpeakersAndListenersStampedWithItsSpeakersKey) {
  Link& ann = Member(11, {kMediaAudio});
  Link& ben = Member(22, {kMediaAudio});
  Link& cay = Member(33, {kMediaAudio});
  Link& dee = Member(44, {kMediaAudio});  // in the session, in neither channel
  const uint32 speak = Channel(kMediaAudio, "VOIP_SPEAKER"), listen = Channel(kMediaAudio, "VOIP_LISTEN");
  JoinChannel(ann, 11, kMediaAudio, speak);
  JoinChannel(ben, 22, kMediaAudio, speak);
  JoinChannel(cay, 33, kMediaAudio, listen);

  SessionData(ann, 11, kMediaAudio, speak, Packet(0x0A), kAudioFlag);
  SessionData(ben, 22, kMediaAudio, speak, Packet(0x05), kAudioFlag);
  SessionData(ann, 11, kMediaAudio, speak, Packet(0x0A), 1);  // not audio: as it came
  EXPECT_EQ(Taken(ann, 1015), std::vector<std::string>{Stamped(0x05, 2)});
  EXPECT_EQ(Taken(ben, 1015), (std::vector<std::string>{Stamped(0x0A, 1), Packet(0x0A)}));
  EXPECT_EQ(Taken(cay, 1015), (std::vector<std::string>{Stamped(0x0A, 1), Stamped(0x05, 2), Packet(0x0A)}));
  EXPECT_TRUE(Taken(dee, 1015).empty());
  // What the listen channel carries reaches only its members; a short packet passes unstamped.
  SessionData(ben, 22, kMediaAudio, listen, Packet(0x03), kAudioFlag);
  SessionData(ben, 22, kMediaAudio, speak, "short", kAudioFlag);
  EXPECT_EQ(Taken(cay, 1015), (std::vector<std::string>{Stamped(0x03, 2), "short"}));
  EXPECT_EQ(Taken(ann, 1015), std::vector<std::string>{"short"});

  // Ann leaves the session: the next member takes her key; keys run out after 15.
  CUcSvrSessUnRegisterRqst bye(SessUser(11, kMediaAudio), MeetingHost::SessionSvrId(kMediaAudio),
                               MeetingHost::SessionRootId(kMediaAudio), 0);
  server.Feed(ann, Bytes(bye));
  Link& eve = Member(55, {kMediaAudio});
  JoinChannel(eve, 55, kMediaAudio, speak);
  SessionData(eve, 55, kMediaAudio, speak, Packet(0x01), kAudioFlag);
  EXPECT_EQ(Taken(ben, 1015), std::vector<std::string>{Stamped(0x01, 1)});
  for (int64 user = 100; user < 112; ++user) Member(user, {kMediaAudio});  // keys 5 to 15 and one more
  Link& last = *server.m_links.back();
  SessionData(last, 111, kMediaAudio, speak, Packet(0x07), kAudioFlag);
  EXPECT_EQ(Taken(ben, 1015), std::vector<std::string>{Packet(0x07)});
  SessionData(*server.m_links[server.m_links.size() - 2], 110, kMediaAudio, speak, Packet(0x07), kAudioFlag);
  EXPECT_EQ(Taken(ben, 1015), std::vector<std::string>{Stamped(0x07, 15)});
}

// A camera channel is numbered, passed on and announced to its owner as subscribed; the shared
// video keys (limits 1, active video 15, synchronised display 20, gateway push 254) are kept
// byte for byte, changed and listed to a member who registers later.
TEST_F(MediaSessionsTest, CameraChannelsAndVideoKeysArePassedOnAndKept) {
  Link& ann = Member(11, {kVideo});
  Link& ben = Member(22, {kVideo});
  const auto sessionUpdate = [&](Link& link, int64 global, std::vector<CUCUpdateResource> updates) {
    Send1016(link, SessUser(global, kVideo), MeetingHost::SessionRootId(kVideo), std::move(updates));
  };
  CUCUpdateResource camera = Update(UT_ADD, 0, "VIDEO_11", 0);
  camera.m_resource.m_dwId = SessUser(11, kVideo);
  sessionUpdate(ann, 11, {camera});
  const uint32 channel = Channel(kVideo, "VIDEO_11");
  ASSERT_NE(channel, 0u);
  const std::string told = "|[0:0 VIDEO_11 " + std::to_string(channel) + "]";
  EXPECT_EQ(Taken(ben, 1017), std::vector<std::string>{std::to_string(SessUser(22, kVideo)) + told});
  EXPECT_EQ(Taken(ann, 1017), std::vector<std::string>{std::to_string(SessUser(11, kVideo)) + told});
  EXPECT_EQ(Taken(ann, 1030), std::vector<std::string>{std::to_string(channel) + " " +
                                                       std::to_string(SessUser(11, kVideo)) + " 1"});
  EXPECT_TRUE(Taken(ben, 1030).empty());
  JoinChannel(ben, 22, kVideo, channel);  // a viewer subscribes

  const std::string sync9("\x01\x00\x00\x01\x02\x00\x00\x01\x03", 9), sync10("\x02\x00\x00\x01\x02\x00\x00\x01\x03\x04", 10);
  struct Step {
    CUCUpdateResource update;
    std::string told;
  };
  const std::vector<Step> steps = {
      {Update(UT_ADD, 1, "", (15u << 24) | (640u << 12) | 480u), "[0:1  " + std::to_string((15u << 24) | (640u << 12) | 480u) + "]"},
      {Update(UT_ADD, 15, "", CUCValue::kTextValue, "11"), "[0:15  11]"},
      {Update(UT_ADD, 20, "", CUCValue::kTextValue, sync9), "[0:20  " + sync9 + "]"},
      {Update(UT_MODIFY, 20, "", CUCValue::kTextValue, sync10), "[2:20  " + sync10 + "]"},
      {Update(UT_MODIFY, 20, "", CUCValue::kTextValue, "\x01"), "[2:20  \x01]"},
      {Update(UT_MODIFY, 20, "", CUCValue::kTextValue, ""), "[2:20  ]"},
      {Update(UT_ADD, 254, "", channel), "[0:254  " + std::to_string(channel) + "]"},
      {Update(UT_MODIFY, 254, "", 0), "[2:254  0]"},
      {Update(UT_MODIFY, 15, "", CUCValue::kTextValue, "0"), "[2:15  0]"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.told);
    sessionUpdate(ann, 11, {s.update});
    EXPECT_EQ(Taken(ben, 1017), std::vector<std::string>{std::to_string(SessUser(22, kVideo)) + "|" + s.told});
  }
  Link& cay = Member(33, {});
  Register(cay, 33, kVideo);
  EXPECT_EQ(Taken(cay, 1012),
            std::vector<std::string>{std::to_string(SessUser(33, kVideo)) + "|[0 GEN_SESS_DEF_CHANN_A " +
                                     std::to_string(MeetingHost::SessionChannel(kVideo)) + "][0 VIDEO_11 " + std::to_string(channel) + "][1  " +
                                     std::to_string((15u << 24) | (640u << 12) | 480u) + "][15  0][20  ][254  0]"});
  // The camera closes: its channel goes from the table, and the viewer no longer hears it.
  sessionUpdate(ann, 11, {Update(UT_REMOVE, 0, "VIDEO_11", channel)});
  EXPECT_EQ(Taken(ben, 1017), std::vector<std::string>{std::to_string(SessUser(22, kVideo)) + "|[1:0 VIDEO_11 " +
                                                       std::to_string(channel) + "]"});
  SessionData(ann, 11, kVideo, channel, "frame", 3);
  EXPECT_TRUE(Taken(ben, 1015).empty());
}

// A camera's stream configuration record goes out once, when its encoder starts: a viewer who
// joins the channel later is handed the record kept, and the owner is asked for a key frame.
TEST_F(MediaSessionsTest, AViewerWhoJoinsLateGetsTheStreamsConfigurationAndAKeyFrameIsAskedFor) {
  Link& ann = Member(11, {kVideo});
  Link& ben = Member(22, {kVideo});
  CUCUpdateResource camera = Update(UT_ADD, 0, "VIDEO_11", 0);
  camera.m_resource.m_dwId = SessUser(11, kVideo);
  Send1016(ann, SessUser(11, kVideo), MeetingHost::SessionRootId(kVideo), {camera});
  const uint32 channel = Channel(kVideo, "VIDEO_11");
  ASSERT_NE(channel, 0u);
  JoinChannel(ben, 22, kVideo, channel);  // before any record: nothing to hand over
  EXPECT_TRUE(Taken(ben, 1015).empty());
  EXPECT_TRUE(Taken(ann, 1015).empty());
  SessionData(ann, 11, kVideo, channel, "record 1", 8);
  SessionData(ann, 11, kVideo, channel, "frame", 5);
  EXPECT_EQ(Taken(ben, 1015), (std::vector<std::string>{"record 1", "frame"}));

  CDataPackage ask(static_cast<unsigned>(CUcAvModuleForceKeyFrame(channel, 1).GetLength()));
  ASSERT_EQ(CUcAvModuleForceKeyFrame(channel, 1).Encode(ask), 0);
  for (const auto& [global, record] : {std::pair{int64{33}, "record 1"}, std::pair{int64{44}, "record 2"}}) {
    SCOPED_TRACE(global);
    Link& late = Member(global, {kVideo});
    JoinChannel(late, global, kVideo, channel);
    EXPECT_EQ(Taken(late, 1015), std::vector<std::string>{record});
    EXPECT_EQ(Taken(ann, 1015), std::vector<std::string>{ask.FlattenPackage()});
    EXPECT_TRUE(Taken(ben, 1015).empty());
    // A new encoder's record replaces the one kept.
    SessionData(ann, 11, kVideo, channel, "record 2", 8);
    Taken(ben, 1015);
    Taken(late, 1015);
  }
  // The owner joining its own channel is handed nothing.
  JoinChannel(ann, 11, kVideo, channel);
  EXPECT_TRUE(Taken(ann, 1015).empty());
}

// AV-module messages are session data like any other: relayed to the channel or the user
// named, byte for byte.
// An active-video request pair is answered as one active notice to every member, the sender
// included; the other AV-module messages are relayed as they came.
TEST_F(MediaSessionsTest, ActiveRequestsAreAnsweredAndOtherAvModuleMessagesRelayedAsTheyCame) {
  Link& ann = Member(11, {kVideo});
  Link& ben = Member(22, {kVideo});
  Link& cay = Member(33, {kVideo});
  const auto encoded = [](const auto& pdu) {
    CDataPackage pkg(static_cast<unsigned>(pdu.GetLength()));
    EXPECT_EQ(pdu.Encode(pkg), 0);
    return pkg.FlattenPackage();
  };
  const std::string notice = encoded(CUcAvModuleAvActiveNotify(0x123, 1, 0));
  const std::string key = encoded(CUcAvModuleForceKeyFrame(0x123, 1));
  SessionData(ann, 11, kVideo, MeetingHost::SessionChannel(kVideo), encoded(CUcAvModuleAvActiveNotify_rqst(0x123, 1, 1)));
  SessionData(ann, 11, kVideo, MeetingHost::SessionChannel(kVideo), encoded(CUcAvModuleAvActiveNotify_rqst(0x123, 1, 0)));
  SessionData(ann, 11, kVideo, SessUser(22, kVideo), key);
  EXPECT_EQ(Taken(ben, 1015), (std::vector<std::string>{notice, key}));
  EXPECT_EQ(Taken(cay, 1015), std::vector<std::string>{notice});
  EXPECT_EQ(Taken(ann, 1015), std::vector<std::string>{notice});
}

}  // namespace
}  // namespace corvane_test
