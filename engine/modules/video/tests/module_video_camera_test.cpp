// The local camera: its channel made and removed with it, capture started by the channel's
// arrival, the capture size, opening before registration, closing during the opening, lost
// cameras and the room's reconnect.
#include "engine/modules/video/tests/video_module_fixture.h"

namespace video_module_test {
namespace {

// Drives the module from both ends: the tests call the camera commands, play the server by
// announcing channels, and compare what was sent to the session with the events and the engine's
// capture state. The recurring order is a request, the server's announcement, and only then
// capture, so checks made between the two steps matter as much as the final ones. Forget is called
// between steps so that the counts and indexes that follow cover the latest step alone.
TEST_F(VideoModuleTest, CameraChannelIsMadeAndRemovedWithTheCamera) {
  Register();
  ASSERT_TRUE(video->OpenCamera());
  ASSERT_EQ(1u, session.sent.size());
  EXPECT_EQ(UT_ADD, session.sent[0].m_dwUpdateType);
  EXPECT_EQ(0, session.sent[0].m_resource.m_wType);
  EXPECT_EQ("VIDEO_5000000000", session.sent[0].m_resource.m_strDesc);
  EXPECT_EQ(kMe, session.sent[0].m_resource.m_llId);
  EXPECT_FALSE(Engine()->IsCapturing()) << "capture waits for the server's channel";
  EXPECT_FALSE(video->OpenCamera()) << "one request at a time";

  Announce(UT_ADD, Channel("VIDEO_5000000000", kMyChannel, kMe));
  EXPECT_TRUE(Engine()->IsCapturing());
  EXPECT_EQ(1u, Starting("capturestart cam-0 320x240@").size()) << "the application opens the camera";
  EXPECT_EQ(15, Engine()->CaptureParam().Fps);
  EXPECT_TRUE(Saw("cameraopened"));
  EXPECT_TRUE(Saw("videojoin 5000000000"));

  // Frames go out on the camera's own channel.
  for (int t = 0; t < 200; t += 5) {
    rig.PushAll();
    Step();
  }
  const auto sent = Multicasts();
  // The prefix check below would pass on an empty list, so there must be at least one packet.
  ASSERT_FALSE(sent.empty());
  for (const std::string& m : sent) EXPECT_EQ(0u, m.rfind("multicast 2305 ", 0)) << m.substr(0, 24);

  Forget();
  EXPECT_TRUE(video->CloseCamera());
  ASSERT_EQ(1u, session.sent.size());
  EXPECT_EQ(UT_REMOVE, session.sent[0].m_dwUpdateType);
  EXPECT_EQ(kMyChannel, session.sent[0].m_resource.m_dwValue);
  EXPECT_FALSE(Engine()->IsCapturing());
  EXPECT_TRUE(Saw("capturestop"));
  EXPECT_TRUE(Saw("cameraclosed"));

  // The server removes the channel, naming it by its ID only.
  Forget();
  Announce(UT_REMOVE, Channel("", kMyChannel));
  EXPECT_EQ((std::vector<std::string>{"videoleave 5000000000"}), Starting("videoleave"));
  ASSERT_EQ(1u, session.sent.size());
  EXPECT_EQ(4u, session.sent[0].m_dwUpdateType) << "the removed channel is left";
  EXPECT_EQ(0u, video->SourceTable().Sources().size());
}

// The early open succeeds although nothing can be sent yet; the request for the channel goes out
// during registration.
TEST_F(VideoModuleTest, CameraOpenedBeforeRegistrationOpensAtRegistration) {
  EXPECT_TRUE(video->OpenCamera());
  EXPECT_TRUE(session.sent.empty());
  Register({}, true);
  // Guards back(), which is undefined on an empty vector.
  ASSERT_FALSE(session.sent.empty());
  EXPECT_EQ("VIDEO_5000000000", session.sent.back().m_resource.m_strDesc);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ("videojoinconfirm 1", events.back()) << "the join is confirmed after the open request";
}

// Closing between the request and the announcement cannot remove a channel that has no ID yet. The
// removal therefore follows the announcement, and the channel is never used: no capture, no join
// event and no own channel ID.
TEST_F(VideoModuleTest, CameraClosedWhileItsChannelIsMadeStaysClosed) {
  Register();
  ASSERT_TRUE(video->OpenCamera());
  EXPECT_TRUE(video->CloseCamera());
  Forget();
  Announce(UT_ADD, Channel("VIDEO_5000000000", kMyChannel, kMe));
  // Exactly one update: the new channel is removed without being joined first.
  ASSERT_EQ(1u, session.sent.size());
  EXPECT_EQ(UT_REMOVE, session.sent[0].m_dwUpdateType);
  EXPECT_EQ(kMyChannel, session.sent[0].m_resource.m_dwValue);
  EXPECT_FALSE(Engine()->IsCapturing());
  EXPECT_TRUE(Starting("capturestart").empty());
  EXPECT_TRUE(Starting("videojoin ").empty());
  EXPECT_EQ(0u, video->MyVideoChannel());
}

TEST_F(VideoModuleTest, CaptureSizeComesFromTheSettingsWithinTheMeetingsLimits) {
  struct Case {
    int width, height, fps;  // saved; 0: nothing saved
    uint16_t maxWidth, maxHeight, maxFps;
    int wantWidth, wantHeight, wantFps;
  };
  // In the first row both sides of 640x480 exceed 352x288 and are cut to it, while 15 fps is under
  // the limit of 30 and stays. In the last row nothing is saved, so the default of 320x240 at 15
  // applies, which is within the limits.
  const Case cases[] = {
      {640, 480, 15, 352, 288, 30, 352, 288, 15},
      {480, 640, 15, 352, 288, 30, 288, 352, 15},  // portrait: the limit is on the longer side
      {352, 288, 25, 176, 144, 20, 352, 288, 20},  // 352 wide is never cut; the rate is
      {0, 0, 0, 640, 480, 30, 320, 240, 15},
  };
  Register();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // Values saved by the case before would otherwise reach the last case, which needs the
    // settings absent and not merely 0.
    settings.ints.clear();
    if (c.width) {
      settings.ints["save.video.width"] = c.width;
      settings.ints["save.video.height"] = c.height;
      settings.ints["save.video.fps"] = c.fps;
    }
    VideoFeature feature;
    feature.maxWidth = c.maxWidth;
    feature.maxHeight = c.maxHeight;
    feature.maxFps = c.maxFps;
    // The limits are set before the camera opens, because the capture size is checked right after
    // the start. The record is copied, so the local variable may end with the loop pass.
    video->SetFeature(&feature);
    OpenMyCamera();
    EXPECT_EQ(c.wantWidth, Engine()->CaptureParam().Width);
    EXPECT_EQ(c.wantHeight, Engine()->CaptureParam().Height);
    EXPECT_EQ(c.wantFps, Engine()->CaptureParam().Fps);
    video->CloseCamera();
    // Finishes the removal as the server would, so that the next case gets a new channel and a new
    // capture start.
    Announce(UT_REMOVE, Channel("", kMyChannel));
    Forget();
  }
}

TEST_F(VideoModuleTest, NoCameraWhileCapturingClosesTheCamera) {
  Register();
  OpenMyCamera();
  Forget();
  // Status 1 during capture has the effects of a close, with the channel's removal sent, and also
  // reports the own video as inactive and the camera as unavailable.
  video->OnVideoCameraDeviceStatus(1);
  EXPECT_FALSE(Engine()->IsCapturing());
  ASSERT_EQ(1u, session.sent.size());
  EXPECT_EQ(UT_REMOVE, session.sent[0].m_dwUpdateType);
  EXPECT_TRUE(Saw("videoactive 5000000000 0"));
  EXPECT_TRUE(Saw("cameraavailable 0"));
  EXPECT_FALSE(video->OpenCamera()) << "no camera to open";
}

// Follows the two stages of a loss: the room's notice stops capture and clears the own channel ID,
// then the session's end empties the source table and the ready state. OpenCamera is not called
// again afterwards; the own channel among the new resources is enough to restart capture.
TEST_F(VideoModuleTest, ReconnectStopsCaptureAndTheRejoinRestartsIt) {
  Register();
  OpenMyCamera();
  ASSERT_TRUE(video->CameraOpened());
  video->OnUnRegisterByRoom(7);
  EXPECT_FALSE(Engine()->IsCapturing());
  EXPECT_EQ(0u, video->MyVideoChannel());

  video->OnUnRegister(0);
  EXPECT_FALSE(video->IsReady());
  EXPECT_TRUE(video->SourceTable().Sources().empty());
  Forget();
  ASSERT_TRUE(video->Init(&session, nullptr, nullptr));
  // The own channel comes back with the resources of the new registration.
  Register({Channel("VIDEO_5000000000", kMyChannel + 1, kMe)}, true);
  EXPECT_TRUE(Engine()->IsCapturing());
  // The ID differs from the first one by 1, so a value left over from the old session would fail
  // here.
  EXPECT_EQ(kMyChannel + 1, video->MyVideoChannel());
  EXPECT_TRUE(Saw("cameraopened"));
  EXPECT_TRUE(Saw("videojoinconfirm 1"));
}

}  // namespace
}  // namespace video_module_test
