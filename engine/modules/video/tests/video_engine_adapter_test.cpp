// The module's engine adapter: renders, the capture request, the GPU switch, the settings the
// adapter and the module keep through the application's setting hooks, and the camera list the
// application answers, long names included.
#include "engine/modules/video/tests/video_module_fixture.h"
#include "engine/modules/video/video_device_operate4_mobile.h"

namespace video_module_test {
namespace {

// Stopping a render frees its slot but keeps the object, so a pointer such as first stays usable
// and may serve another user later. The test follows that one object from user 5 to free, to 6 and
// back to 5.
TEST_F(VideoModuleTest, RendersAreReusedAndAFreeRenderRefusesFrames) {
  Register();
  std::vector<std::string> frames;
  app.onFrame = [&](const std::string& line) { frames.push_back(line); };
  CVideoEngine& adapter = video->Engine();
  ASSERT_TRUE(adapter.StartRender(5));
  ASSERT_TRUE(adapter.StopRender(5));
  CVideoRender* first = adapter.GetUnusedRender(0);
  ASSERT_NE(nullptr, first);
  VideoDisPlayParam param;
  param.Width = 2;
  param.Height = 2;
  uint8_t pixels[8] = {};
  // A frame that arrives after the stop is refused with an error code and must not reach the
  // application.
  EXPECT_EQ(10001, first->OnVideoData(param, pixels, 8));
  EXPECT_TRUE(frames.empty());

  ASSERT_TRUE(adapter.StartRender(6));  // reuses the freed render
  ASSERT_TRUE(adapter.StartRender(5));
  ASSERT_EQ(2u, adapter.RenderCount());
  // The same object now belongs to user 6, so the same call succeeds and the frame is handed out
  // under 6.
  EXPECT_EQ(0, first->OnVideoData(param, pixels, 8));
  EXPECT_EQ((std::vector<std::string>{"frame 6 2x2 f6 c-1"}), frames);
  // [free, 5]: the free render comes first in array order.
  ASSERT_TRUE(adapter.StopRender(6));
  ASSERT_TRUE(adapter.StartRender(5));
  EXPECT_EQ(5, first->UserID());
  EXPECT_TRUE(adapter.StopRender(123)) << "a user without a render";
}

TEST_F(VideoModuleTest, CaptureRequestMapsTheCodingAlgorithmToTheQpMode) {
  Register();
  // Algorithm 1 maps to mode 2, and the other values tried, 0 and 2, both give mode 3.
  for (auto [qp, mode] : {std::pair{1, 2}, std::pair{0, 3}, std::pair{2, 3}}) {
    ASSERT_TRUE(video->Engine().StartCapture(352, 288, 10, 0, qp));
    EXPECT_EQ(mode, Engine()->CaptureParam().QpType) << qp;
    EXPECT_EQ(352, Engine()->CaptureParam().Width);
  }
  EXPECT_FALSE(video->Engine().StartCapture(1921, 288, 10, 0, 0)) << "the engine's limit";
}

TEST_F(VideoModuleTest, GpuEngineIsOffUnlessTheApplicationTurnsItOn) {
  Register();
  EXPECT_TRUE(Engine()->ObsDisabled());
  unsigned char on = 0;
  // Puts the engine's flag back to 0 by hand, so the last check shows that the second start does
  // not set it again.
  Engine()->SetOption(AV_ENGINE_VIDEO_OBS_DISABLE, &on);
  settings.ints["video.gpu.enable"] = 1;
  // The changed setting is followed by a complete new start, and its effect is checked only after
  // that.
  video->OnUnRegister(0);
  ASSERT_TRUE(video->Init(&session, nullptr, nullptr));
  Register();
  EXPECT_FALSE(Engine()->ObsDisabled());
}

TEST_F(VideoModuleTest, SettingsGoThroughTheApplicationsSettingHooks) {
  corvane_test::CameraSpec second;
  second.name = "Camera 1";
  second.uniqueId = "cam-1";
  rig.AddCamera(second);
  // The saved default is the camera's unique ID, not its display name "Camera 1". It selects the
  // second camera for the capture below.
  settings.texts["save.video.def.name"] = "cam-1";  // read at the engine's start
  Register();
  // The capture size the engine settles on is saved and is what the next capture asks for.
  video->Engine().OnSaveVideoParam(640, 480, 30);
  EXPECT_EQ(640, settings.ints.at("save.video.width"));
  EXPECT_EQ(480, settings.ints.at("save.video.height"));
  EXPECT_EQ(30, settings.ints.at("save.video.fps"));
  OpenMyCamera();
  EXPECT_EQ(1u, Starting("capturestart cam-1 640x480@").size());
  EXPECT_EQ(30, Engine()->CaptureParam().Fps);
  EXPECT_EQ("cam-1", settings.texts.at("save.video.def.name"));
  std::string name = "unchanged";
  // With no stored text the hook has no answer, and the caller's string must keep what it held.
  settings.texts.clear();
  video->Engine().OnReadDefVideoDeviceName(name);
  EXPECT_EQ("unchanged", name) << "no answer leaves it";

  video->VideoLogoNotity("/tmp/logo.png");
  EXPECT_EQ("/tmp/logo.png", settings.texts.at("video.logo.data.png"));

  CVideoDeviceOperate4Mobile camera;
  // No encode setting has been stored at this point, and a missing one counts as off.
  EXPECT_EQ(0, camera.IsHardCodecEnable());
  settings.ints["video.hw.encode"] = 1;
  EXPECT_EQ(1, camera.IsHardCodecEnable());
  // Any non-zero request is stored as 1: the 7 does not reach the setting.
  EXPECT_EQ(1, camera.ForceKey(7));
  EXPECT_EQ(1, settings.ints.at("video.hw.encode.forcekey"));
  EXPECT_EQ(0, camera.ForceKey(0));
  EXPECT_EQ(0, settings.ints.at("video.hw.encode.forcekey"));
  int value = 0;
  std::string key = "video.hw.encode";
  video->Engine().OnReadDefVideoDeviceParam(key, value);
  EXPECT_EQ(1, value);
}

TEST_F(VideoModuleTest, ForcedSizeForAnotherUserFailsWithoutAnEvent) {
  Register();
  // Only our own capture can be resized, so Lee's ID is refused and no layer event is raised.
  EXPECT_FALSE(video->Engine().SetVideoParam(kLee, 176, 144, 10, 3));
  EXPECT_TRUE(Starting("videolayers").empty());
}

// An application whose cameras have the names given.
class NamedCameras : public corvane_test::VideoEventText {
 public:
  // The base class gets no target to report to, since this application is only asked for its
  // cameras.
  NamedCameras() : VideoEventText(nullptr) {}
  int OnVideoNumberOfCaptureDevices() override { return static_cast<int>(cameras.size()); }
  unsigned char OnVideoGetDevice(int index, std::string& name, std::string& id) override {
    // An index outside the list returns 0 and leaves both strings as they were.
    if (index < 0 || index >= static_cast<int>(cameras.size())) return 0;
    name = cameras[static_cast<size_t>(index)].first;
    id = cameras[static_cast<size_t>(index)].second;
    return 1;
  }
  std::vector<std::pair<std::string, std::string>> cameras;
};

// Each buffer has 300 bytes, so 299 remain for text before the terminator. A longer name is
// shortened, because it is only shown, while a longer ID makes the whole entry fail, because a
// shortened ID would no longer identify the camera.
TEST_F(VideoModuleTest, LongCameraNamesAreCutOnACharacterAndLongIdsLeftOut) {
  NamedCameras named;
  facade->SetVideoEvent(&named);
  const std::string euro = "\xE2\x82\xAC";  // 3 bytes
  // 297 + 3 = 300 bytes, one more than fits. Cutting at 299 would leave two bytes of the euro
  // sign, so the cut goes back to 297.
  const std::string longName = std::string(297, 'a') + euro + "tail";  // the euro sign spans bytes 297-299
  named.cameras = {{longName, "id-1"},
                   {"fits", std::string(299, 'i')},
                   {"too long", std::string(300, 'i')},
                   {"short", "id-4"}};
  CAvDeviceEnum4Mobile list;
  EXPECT_EQ(4, list.NumberOfCaptureDevices());
  char name[300];
  char id[300];
  // Fills the buffer with characters other than zero, so the comparison below succeeds only if
  // GetDevice writes the terminator itself.
  memset(name, 'x', sizeof(name));
  ASSERT_TRUE(list.GetDevice(0, name, id));
  EXPECT_EQ(std::string(297, 'a'), std::string(name)) << "cut before the sequence that does not fit";
  EXPECT_EQ("id-1", std::string(id));
  ASSERT_TRUE(list.GetDevice(1, name, id));
  EXPECT_EQ(299u, strlen(id));
  // A marker that shows whether a refused entry touches the name, which would have fitted on its
  // own.
  strcpy(name, "kept");
  EXPECT_FALSE(list.GetDevice(2, name, id));
  EXPECT_STREQ("kept", name) << "nothing copied";
  EXPECT_FALSE(list.GetDevice(9, name, id));
  EXPECT_EQ(std::string(299, 'a'), CutUtf8(std::string(299, 'a') + "b", 299));
  EXPECT_EQ("ab" + euro, CutUtf8("ab" + euro, 299));
  // The object named ends with this test, so the facade must be pointed back at the fixture's
  // application before that.
  facade->SetVideoEvent(&app);
}

}  // namespace
}  // namespace video_module_test

namespace video_module_test {
namespace {

TEST_F(VideoModuleTest, HardwareDecodingIsKeptUntilRegistrationAndThenPassedAtOnce) {
  // A free function that can be called at any time. Without an engine the value has to be kept,
  // and the registration then applies it to the new engine.
  set_video_hardware_decode(1);
  EXPECT_EQ(nullptr, video->Engine().Engine()) << "no engine before the registration";
  Register();
  EXPECT_TRUE(Engine()->HardDecoder());
  // With the engine running the change takes effect at once. It also leaves the switch off at the
  // end of the test.
  set_video_hardware_decode(0);
  EXPECT_FALSE(Engine()->HardDecoder());
}

}  // namespace
}  // namespace video_module_test
