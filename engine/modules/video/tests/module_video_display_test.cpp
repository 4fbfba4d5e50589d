// Displaying others' video: the channel joined and left, renders bound and freed, users the
// room does not know yet, media-file video, the leaves and the redisplay after a session loss
// and the background.
#include "engine/modules/video/tests/video_module_fixture.h"

namespace video_module_test {
namespace {

std::vector<DWORD> Joined(const RecordingSession& session, DWORD kind) {
  std::vector<DWORD> channels;
  for (const CUpdateResource& u : session.sent)
    if (u.m_dwUpdateType == kind) channels.push_back(u.m_resource.m_dwValue);
  return channels;
}

TEST_F(VideoModuleTest, DisplayJoinsTheChannelAndUndisplayLeavesIt) {
  EXPECT_FALSE(video->DisplayVideo(kLee)) << "not ready";
  Register({Channel("VIDEO_7", kLeeChannel, kLee)}, true);
  EXPECT_TRUE(Saw("videojoin 7"));
  Forget();
  EXPECT_FALSE(video->DisplayVideo(kHost)) << "no channel";

  ASSERT_TRUE(video->DisplayVideo(kLee));
  EXPECT_EQ((std::vector<DWORD>{kLeeChannel}), Joined(session, 3));
  EXPECT_TRUE(Saw("videodisplay 7"));
  ASSERT_NE(nullptr, video->Engine().FindRenderByUserID(kLee));

  Forget();
  EXPECT_TRUE(video->UndisplayVideo(kLee));
  EXPECT_EQ((std::vector<DWORD>{kLeeChannel}), Joined(session, 4));
  EXPECT_TRUE(Saw("videoundisplay 7"));
  EXPECT_EQ(nullptr, video->Engine().FindRenderByUserID(kLee));
  EXPECT_EQ(0, video->SourceTable().Sources()[0].bSub);

  // The freed render serves the next display.
  ASSERT_TRUE(video->DisplayVideo(kLee));
  EXPECT_EQ(1u, video->Engine().RenderCount());
}

TEST_F(VideoModuleTest, UsersTheRoomDoesNotKnowYetAreReportedWhenTheyJoin) {
  Register();
  // Owner 0: the user is the number after the prefix.
  Announce(UT_ADD, Channel("VIDEO_12345", 0x910));
  Announce(UT_ADD, Channel("VIDEO_12346", 0x911, 12346));
  EXPECT_TRUE(Starting("videojoin").empty());
  ASSERT_TRUE(video->DisplayVideo(12345));
  EXPECT_TRUE(Starting("videodisplay").empty());

  UserInfo first;
  first.llUserID = 12345;
  video->WhenUserJoin(&first);
  EXPECT_EQ((std::vector<std::string>{"videodisplay 12345"}), events) << "the display only";
  Forget();
  UserInfo second;
  second.llUserID = 12346;
  video->WhenUserJoin(&second);
  EXPECT_EQ((std::vector<std::string>{"videojoin 12346"}), events);
}

TEST_F(VideoModuleTest, MediaFileVideoIsFiledUnderItsOwnUser) {
  Register();
  Announce(UT_ADD, Channel("V_LIVE_ON_DEMAND", 0x920));
  EXPECT_TRUE(Saw("videojoin 9151314442816847872"));
  ASSERT_TRUE(video->DisplayVideo(LOD_VIDEO_USER_ID));
  EXPECT_TRUE(Saw("videodisplay 9151314442816847872"));
  Announce(UT_REMOVE, Channel("V_LIVE_ON_DEMAND", 0x920));
  EXPECT_TRUE(Saw("videoleave 9151314442816847872"));
}

TEST_F(VideoModuleTest, AfterASessionLossTheSubscribedVideosAreDisplayedAgain) {
  const std::vector<CSimpleResource> channels = {Channel("VIDEO_7", kLeeChannel, kLee),
                                                 Channel("VIDEO_9", kHostChannel, kHost),
                                                 Channel("VIDEO_12345", 0x910, 12345)};
  Register(channels);
  for (long long user : {kLee, kHost, 12345LL}) ASSERT_TRUE(video->DisplayVideo(user));
  video->OnUnRegister(0);
  video->UndisplayVideo(kHost);  // undisplayed while away: not displayed again
  ASSERT_TRUE(video->Init(&session, nullptr, nullptr));
  Forget();
  std::vector<CSimpleResource> again = channels;
  again.push_back(Key(VideoResources::kKeySync, 0xFFFFFFFF, std::string(1, '\0')));
  Register(again, true);
  EXPECT_EQ((std::vector<DWORD>{kLeeChannel, 0x910}), Joined(session, 3));
}

// The table empties with the session: every video reported joined is reported gone, so that no
// viewer keeps a still picture; one never reported (its user unknown) is not. The
// resources of the next registration report the videos the server still carries.
TEST_F(VideoModuleTest, ASessionLossReportsEveryReportedVideoGone) {
  Register({Channel("VIDEO_7", kLeeChannel, kLee), Channel("VIDEO_9", kHostChannel, kHost),
            Channel("VIDEO_12345", 0x910, 12345), Channel("V_LIVE_ON_DEMAND", 0x920)});
  OpenMyCamera();
  ASSERT_TRUE(video->DisplayVideo(kLee));
  video->OnVideoCameraDeviceStatus(2);
  Forget();
  video->OnUnRegister(0);
  EXPECT_EQ((std::vector<std::string>{"videoleave 5000000000", "videoleave 7", "videoleave 9",
                                      "videoleave 9151314442816847872"}),
            Starting("videoleave"));
  ASSERT_TRUE(video->Init(&session, nullptr, nullptr));
  Forget();
  Register({Channel("VIDEO_9", kHostChannel, kHost)}, true);
  EXPECT_EQ((std::vector<std::string>{"videojoin 9"}), Starting("videojoin "));
}

TEST_F(VideoModuleTest, BackgroundUndisplaysAndForegroundDisplaysEverySource) {
  Register({Channel("VIDEO_7", kLeeChannel, kLee), Channel("VIDEO_9", kHostChannel, kHost)});
  OpenMyCamera();
  ASSERT_TRUE(video->DisplayVideo(kLee));
  Forget();
  video->OnRoomBackGround(true);
  EXPECT_EQ((std::vector<DWORD>{kLeeChannel}), Joined(session, 4));
  EXPECT_EQ(0, video->Engine().OnSendPacket(5, CDataPackage(4, "abcd", CDataPackage::DONT_DELETE, 4)));
  EXPECT_TRUE(Multicasts().empty()) << "no video goes out in the background";

  Forget();
  video->OnRoomBackGround(false);
  // Every source whose flag is clear, the never displayed and the own one included.
  EXPECT_EQ((std::vector<DWORD>{kLeeChannel, kHostChannel}), Joined(session, 3));
  EXPECT_TRUE(Saw("videodisplay 5000000000"));
  EXPECT_TRUE(Saw("videodisplay 9"));
}

}  // namespace
}  // namespace video_module_test
