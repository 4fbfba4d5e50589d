// The module behind the facade's video slots, its module hooks and the room's camera switch, as
// installed by the module's install unit.
#include "engine/modules/video/tests/video_module_fixture.h"
#include "engine/room/room_media_hooks.h"

namespace video_module_test {
namespace {

// A request made before there is an engine or a channel must be accepted and carried out later.
// VideoOpenCamera returning TRUE therefore means the request was taken, and capture is checked
// only after the registration and our own channel's arrival.
TEST_F(VideoModuleTest, FacadeSlotsReachTheModule) {
  EXPECT_TRUE(facade->VideoOpenCamera()) << "waits for the registration";
  // User 12345 gets a channel here but no room entry, so displaying him can only be completed by
  // the join further down.
  Register({Channel("VIDEO_7", kLeeChannel, kLee), Channel("VIDEO_12345", 0x910, 12345)});
  Announce(UT_ADD, Channel("VIDEO_5000000000", kMyChannel, kMe));
  EXPECT_TRUE(Engine()->IsCapturing());

  EXPECT_TRUE(facade->VideoDisplayVideo(kLee));
  EXPECT_TRUE(Saw("videodisplay 7"));
  EXPECT_TRUE(facade->VideoDisplayVideo(12345));  // not in the room yet
  UserInfo late;
  late.llUserID = 12345;
  facade->OnRoomUserJoin(&late);  // the module hook sees the join
  EXPECT_TRUE(Saw("videodisplay 12345"));
  EXPECT_TRUE(facade->VideoActive(kLee, 1));
  EXPECT_TRUE(facade->VideoSetSyncDisplay(1));
  EXPECT_TRUE(facade->VideoPush2Pexip(kLee, 1));
  int width = 0, height = 0, fps = 0, qp = 0;
  // The four values come back through reference parameters. The zeros set above make sure that 320
  // and 15 were filled in by the call.
  EXPECT_TRUE(facade->VideoGetParam(kMe, width, height, fps, qp));
  EXPECT_EQ(320, width);
  EXPECT_EQ(15, fps);
  facade->AsVideoOverlayEnable(1);
  EXPECT_TRUE(facade->VideoUndisplayVideo(kLee));
  EXPECT_TRUE(Saw("videoundisplay 7"));
  EXPECT_TRUE(facade->VideoCloseCamera());
  EXPECT_FALSE(Engine()->IsCapturing());
}

TEST_F(VideoModuleTest, TheRoomGoingToTheBackgroundTakesTheVideoAlong) {
  Register({Channel("VIDEO_7", kLeeChannel, kLee)});
  ASSERT_TRUE(facade->VideoDisplayVideo(kLee));
  // Drops the events recorded so far. Without this the first display would already satisfy the
  // "videodisplay 7" check after the return to the foreground.
  Forget();
  EXPECT_TRUE(facade->RoomToBackground(1));
  EXPECT_TRUE(Saw("videoundisplay 7"));
  EXPECT_TRUE(facade->RoomToBackground(0));
  EXPECT_TRUE(Saw("videodisplay 7"));
}

TEST_F(VideoModuleTest, TheRoomsCameraSwitchAndReconnectReachTheModule) {
  IRoomMediaControl* room = GetRoomMediaControl(RoomMediaSlot::kVideo);
  ASSERT_NE(nullptr, room);
  Register();
  EXPECT_TRUE(room->OpenCamera());
  Announce(UT_ADD, Channel("VIDEO_5000000000", kMyChannel, kMe));
  ASSERT_TRUE(Engine()->IsCapturing());
  // Losing the registration stops the capture and resets our channel to 0. Closing the camera
  // afterwards still succeeds, although nothing is capturing any more.
  room->OnUnRegisterByRoom(8);
  EXPECT_FALSE(Engine()->IsCapturing());
  EXPECT_EQ(0u, video->MyVideoChannel());
  EXPECT_TRUE(room->CloseCamera());
}

TEST_F(VideoModuleTest, SharedPageAndPublishingAskForAKeyFrame) {
  Register();
  OpenMyCamera();
  // Clears what opening the camera recorded, so that the exact one-entry comparison counts only
  // the key frame setting made by the publish.
  Forget();
  STATE publishing = 1;
  facade->OnRoomPublish(publishing);
  EXPECT_EQ((std::vector<std::string>{"setting video.hw.encode.forcekey#0"}),
            Starting("setting video.hw.encode.forcekey"));
}

}  // namespace
}  // namespace video_module_test
