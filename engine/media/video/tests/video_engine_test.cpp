// The video engine over the synthetic camera on the fake clock: starting and stopping capture
// with its statuses and camera choice, the local renderer and the send path, options and
// settings, lost cameras, receive routing; and the multimedia manager's references, facade and
// preview.
#include "engine/media/video/uc_video_engine.h"

#include <gtest/gtest.h>

#include "engine/media/video/multimedia_manager.h"
#include "engine/media/video/tests/video_test_util.h"
#include "tests/support/log_capture.h"

namespace {

using namespace video_test;
using corvane_test::CameraSpec;

// The local user's id: Init receives it, and a renderer bound under it shows the local capture.
// Other ids used here, such as 9, stand for remote users.
constexpr long long kMe = 42;

// Keeps the parameters and size of the newest frame and a running count, but not the data pointer,
// so nothing here reads a picture after the call that delivered it has returned.
class CountingRenderer : public IRenderer {
 public:
  int OnVideoData(const VideoDisPlayParam& p, void*, int size) override {
    last = p;
    lastSize = size;
    ++count;
    return 0;
  }
  VideoDisPlayParam last;
  int lastSize = 0;
  int count = 0;
};

class EngineTest : public MainThreadTest {
 protected:
  // Runs while sink and rig still exist, so the engine goes away before the objects it was given.
  // The delete call takes no engine pointer, because the reference it drops belongs to the one
  // shared manager. A test that created no engine has nothing to drop.
  void TearDown() override {
    if (engine) DeleteVideoEngine(nullptr);
  }
  // A refusing camera is still listed as a device; only its start fails. That is what lets a test
  // check that the search goes on to the next camera.
  void AddCamera(const std::string& id, bool refuse = false) {
    CameraSpec spec;
    spec.name = "Camera " + id;
    spec.uniqueId = id;
    spec.refuseStart = refuse;
    rig.AddCamera(spec);
  }
  // The cast gives the tests the methods of the concrete class as well as the interface. A failed
  // assertion in here ends only this helper, not the test that called it.
  void Init() {
    engine = static_cast<CUcVideoEngine*>(CreateVideoEngine());
    ASSERT_EQ(0, engine->Init(&sink, kMe));
  }
  // The camera pushes a frame every step for ms.
  void Capture(int ms) {
    // The loop counts 5 ms for each step, so Capture(1000) pushes 200 times and Capture(200)
    // pushes 40 times.
    for (int t = 0; t < ms; t += 5) {
      rig.PushAll();
      Step();
    }
  }
  std::vector<unsigned short> PacketTypes() {
    std::vector<unsigned short> types;
    for (const auto& p : sink.Packets()) types.push_back(p.type);
    return types;
  }

  // The rig is declared first because the sink is built with its address; destruction runs in
  // reverse, so the sink goes before the rig.
  corvane_test::SyntheticCameraRig rig;
  corvane_test::TestVideoEngineSink sink{&rig};
  CUcVideoEngine* engine = nullptr;
};

TEST_F(EngineTest, StartCaptureChecksTheRequestAndReportsTheStatuses) {
  AddCamera("cam0");
  Init();
  // The status codes as these tests meet them: 0 a camera is there, 1 there is none, 2 capture
  // started, 3 capture stopped, 4 the capturing camera was lost.
  EXPECT_EQ(std::vector<unsigned short>{0}, sink.Statuses()) << "Init reports that a camera is there";
  sink.ClearStatuses();
  ASSERT_EQ(0, engine->StartCapture(Request(640, 480, 15)));
  EXPECT_EQ(std::vector<unsigned short>{2}, sink.Statuses());
  EXPECT_EQ("cam0", sink.DefaultCamera()) << "the camera that started is saved";
  corvane_test::SyntheticCamera* camera = rig.Running("cam0");
  ASSERT_NE(nullptr, camera);
  EXPECT_EQ(640, camera->Width());
  EXPECT_EQ(15, camera->Fps());
  EXPECT_EQ(15, engine->SendChannel()->GetFps());

  sink.ClearStatuses();
  // Each request passes one limit by one: width 1921, height 1921, rate 61. The start further down
  // with 1920 x 1920 at 60 shows that the limits themselves are accepted.
  for (const VideoCaptureParam& refused : {Request(1921, 480, 15), Request(640, 1921, 15), Request(640, 480, 61)}) {
    EXPECT_EQ(10001, engine->StartCapture(refused)) << refused.Width << "x" << refused.Height << "@" << refused.Fps;
    // Comparing the pointer shows more than that something runs: a refused request must be turned
    // down before the old capture is stopped, or the camera would be gone and a status reported.
    EXPECT_EQ(camera, rig.Running("cam0")) << "the running capture runs on";
  }
  EXPECT_TRUE(sink.Statuses().empty());
  ASSERT_EQ(0, engine->StartCapture(Request(1920, 1920, 60)));
  EXPECT_EQ((std::vector<unsigned short>{3, 2}), sink.Statuses()) << "a start while capturing stops first";
  EXPECT_EQ(30, engine->SendChannel()->GetFps()) << "the send channel's own limit";

  // The rate 0 is accepted and becomes 25 in the send channel, which gives the spacing 1000 / 25 =
  // 40 ms checked below.
  ASSERT_EQ(0, engine->StartCapture(Request(320, 240, 0)));
  EXPECT_EQ(25, engine->SendChannel()->GetFps());
  clock.AdvanceMs(1000);  // a tick of 0 counts as no frame yet
  EXPECT_TRUE(engine->DoFrameRateCheck());
  // A check that passes starts a new interval and a check that fails does not: after the pass, 39
  // ms is too early, and 1 ms more completes the 40 ms.
  clock.AdvanceMs(39);
  EXPECT_FALSE(engine->DoFrameRateCheck()) << "a rate of 0 paces at 40 ms";
  clock.AdvanceMs(1);
  EXPECT_TRUE(engine->DoFrameRateCheck());

  sink.ClearStatuses();
  EXPECT_EQ(0, engine->StopCapture());
  EXPECT_EQ(std::vector<unsigned short>{3}, sink.Statuses());
  EXPECT_EQ(nullptr, rig.Running("cam0"));
  // Stopping is idempotent: the second call also returns 0. The status list was not cleared in
  // between, so its size of 1 is the 3 from the first stop.
  EXPECT_EQ(0, engine->StopCapture());
  EXPECT_EQ(1u, sink.Statuses().size()) << "a second stop reports nothing";
  EXPECT_EQ(10001, engine->ForceKeyFrame(1)) << "not capturing";
}

TEST_F(EngineTest, WithoutACameraNothingStartsAndNothingIsReported) {
  Init();
  EXPECT_EQ(std::vector<unsigned short>{1}, sink.Statuses());
  sink.ClearStatuses();
  // The same code 10001 answers a start without a camera and a request out of range, so the return
  // value alone does not tell a caller which it was.
  EXPECT_EQ(10001, engine->StartCapture(Request(320, 240, 15)));
  EXPECT_TRUE(sink.Statuses().empty());
  EXPECT_FALSE(engine->IsCapturing());
}

TEST_F(EngineTest, TheSavedCameraComesFirstAndOtherwiseTheFirstThatStarts) {
  // The refusing camera is added first on purpose: the start has to get past it, and the camera
  // saved as default must be the one that really started, not the first one tried.
  AddCamera("broken", true);
  AddCamera("second");
  AddCamera("third");
  Init();
  ASSERT_EQ(0, engine->StartCapture(Request(320, 240, 15)));
  EXPECT_NE(nullptr, rig.Running("second"));
  EXPECT_EQ("second", sink.DefaultCamera());
  EXPECT_EQ(std::string("second"), engine->DeviceManager()->ActiveDevice()->UniqueName());
  EXPECT_EQ(0, engine->DeInit());
  EXPECT_EQ(nullptr, rig.Running("second")) << "DeInit stops the capture";
  // After DeInit the engine object still exists but refuses to start until Init is called again,
  // which the next part does on the same object.
  EXPECT_EQ(10001, engine->StartCapture(Request(320, 240, 15)));

  // Overwrites the name \"second\" that the earlier start saved, so the choice of \"third\" can
  // come only from the saved setting and not from the order of the list.
  sink.SetDefaultCamera("third");
  ASSERT_EQ(0, engine->Init(&sink, kMe));
  EXPECT_EQ(std::string("third"), engine->ActiveCamera()->UniqueName()) << "Init makes the saved camera active";
  ASSERT_EQ(0, engine->StartCapture(Request(320, 240, 15)));
  EXPECT_NE(nullptr, rig.Running("third"));
  EXPECT_EQ(nullptr, rig.Running("second"));
  // Counts the camera operations still alive, so it would also catch one left over from the
  // capture that DeInit ended.
  EXPECT_EQ(1, rig.OperatesAlive()) << "one capture, one camera operation";
}

TEST_F(EngineTest, InitTwiceOnlyReportsWhetherACameraIsThere) {
  AddCamera("cam0");
  Init();
  corvane_test::TestVideoEngineSink other(&rig);
  sink.ClearStatuses();
  // The second Init returns 0 yet takes over neither the new sink nor the id 7. This matters here
  // because the other sink is a local that is destroyed before TearDown deletes the engine.
  EXPECT_EQ(0, engine->Init(&other, 7));
  EXPECT_EQ(std::vector<unsigned short>{0}, sink.Statuses()) << "to the first sink";
  EXPECT_TRUE(other.Statuses().empty());
  EXPECT_EQ(kMe, engine->UserId());
}

TEST_F(EngineTest, CameraFramesReachTheLastLocalRendererAndBecomePackets) {
  AddCamera("cam0");
  Init();
  CountingRenderer first, second;
  EXPECT_EQ(0, engine->BindRender(kMe, &first, 0));
  // Binding again under the same user id replaces the earlier renderer instead of adding one, so
  // the first renderer's count stays at 0.
  EXPECT_EQ(0, engine->BindRender(kMe, &second, 0));
  ASSERT_EQ(0, engine->StartCapture(Request(320, 240, 10)));
  Capture(1000);
  EXPECT_EQ(0, first.count);
  // 200 frames are pushed in the 1000 ms, so more than 150 shown means that the 10 frames a second
  // of the send path do not hold back the local picture.
  EXPECT_GT(second.count, 150) << "every camera frame is shown";
  EXPECT_EQ(UCPIXFMT_YUYV, second.last.PixFmt);
  // YUYV takes two bytes for each pixel: 320 * 240 * 2 = 153600.
  EXPECT_EQ(320 * 240 * 2, second.lastSize);
  EXPECT_FLOAT_EQ(320.0f / 240.0f, second.last.DisplayRatio);
  std::vector<unsigned short> types = PacketTypes();
  // One second at 10 frames gives about ten picture packets, with the configuration packet of type
  // 8 ahead of them and a key frame of type 4 next. The bounds 9 and 12 leave room at both ends.
  ASSERT_GE(types.size(), 9u);
  EXPECT_EQ(8, types[0]);
  EXPECT_EQ(4, types[1]);
  EXPECT_LE(types.size(), 12u) << "the send channel keeps to 10 frames a second";
  std::vector<Packet> packets;
  for (const auto& p : sink.Packets()) packets.push_back({p.type, p.bytes});
  std::vector<Decoded> decoded = DecodePackets(packets);
  // The configuration packet yields no picture, so there is one decoded picture fewer than there
  // are packets.
  ASSERT_EQ(types.size() - 1, decoded.size());
  EXPECT_TRUE(decoded.back().readable) << "the packets carry the camera's picture";

  // A frame the camera encoded itself goes out as it is and is not shown.
  const int shown = second.count;
  const size_t sent = sink.Packets().size();
  Bytes unit = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x21};
  VideoParam encoded;
  encoded.Width = 320;
  encoded.Height = 240;
  encoded.PixFmt = UCPIXFMT_H264_KEY;
  // Handed straight to the engine in place of a rig frame. The pixel format marks it as an encoded
  // key frame, and it leaves as one more packet of type 4.
  EXPECT_EQ(0, engine->OnVideoData(encoded, unit.data(), static_cast<int>(unit.size())));
  clock.AdvanceMs(50);
  HeartBeat();
  EXPECT_EQ(shown, second.count);
  ASSERT_EQ(sent + 1, sink.Packets().size());
  EXPECT_EQ(4, sink.Packets().back().type);

  // The renderer is a local of this test and the engine lives until TearDown, so it is unbound
  // first. The capture still runs, and the next push shows that frames no longer reach it.
  EXPECT_EQ(0, engine->UnbindRender(kMe));
  rig.PushAll();
  EXPECT_EQ(shown, second.count);
}

TEST_F(EngineTest, OptionsReadAndWriteTheCaptureAndTheReceivers) {
  // Created without the fixture's Init, because the first checks need an engine that exists but is
  // not initialised.
  engine = static_cast<CUcVideoEngine*>(CreateVideoEngine());
  unsigned char on = 1;
  EXPECT_EQ(0, engine->SetOption(AV_ENGINE_VIDEO_OBS_DISABLE, &on)) << "stored before Init";
  EXPECT_TRUE(engine->ObsDisabled());
  VideoUserParam user;
  // Options can be stored at this stage but the codec query cannot be answered: it gives 10001
  // before Init, and 10008 later for a null buffer.
  EXPECT_EQ(10001, engine->GetOption(AV_ENGINE_VIDEO_CODEC_PARAM_QUERY, &user));
  AddCamera("cam0");
  ASSERT_EQ(0, engine->Init(&sink, kMe));
  ASSERT_EQ(0, engine->StartCapture(Request(640, 480, 12)));
  int qp = 20;
  EXPECT_EQ(0, engine->SetOption(AV_ENGINE_VIDEO_QP_TYPE, &qp));
  user.UserId = kMe;
  ASSERT_EQ(0, engine->GetOption(AV_ENGINE_VIDEO_CODEC_PARAM_QUERY, &user));
  EXPECT_EQ(640, user.Width);
  EXPECT_EQ(480, user.Height);
  EXPECT_EQ(12, user.Fps);
  EXPECT_EQ(20, user.QpType);
  EXPECT_EQ(10008, engine->GetOption(AV_ENGINE_VIDEO_CODEC_PARAM_QUERY, nullptr));
  VideoUserParam untouched;
  untouched.Width = 77;
  // Option number 5 returns 0 without writing to the buffer, so a result of 0 does not prove that
  // a value was filled in. The 77 set beforehand makes this visible.
  EXPECT_EQ(0, engine->GetOption(static_cast<VIDEO_OPT_TYPE>(5), &untouched));
  EXPECT_EQ(77, untouched.Width);

  // Another user's size comes from the receive channel: nothing before its stream.
  VideoUserParam remote;
  remote.UserId = 9;
  // Filled with 5 so that the zeros below are known to have been written by the query and not left
  // over.
  remote.Width = remote.Height = 5;
  ASSERT_EQ(0, engine->GetOption(AV_ENGINE_VIDEO_CODEC_PARAM_QUERY, &remote));
  EXPECT_EQ(0, remote.Width);
  EXPECT_EQ(0, remote.Height);
  // The copy still carries user id 9, which is why the set is refused with -1 and the capture
  // stays at 640. The same structure is accepted once its id is kMe.
  VideoUserParam change = remote;
  change.Width = 320;
  EXPECT_EQ(-1, engine->SetOption(AV_ENGINE_VIDEO_CODEC_PARAM_SET, &change)) << "only the local capture is set";
  EXPECT_EQ(640, engine->CaptureParam().Width);
  EXPECT_EQ(10008, engine->SetOption(AV_ENGINE_VIDEO_CODEC_PARAM_SET, nullptr));
  change.UserId = kMe;
  change.Height = 240;
  change.Fps = 12;
  change.QpType = 20;
  change.DisplayMode = 0;
  // Rate 12 and quality type 20 equal the running values, so the size is what changes in the codec
  // settings: 640 x 480 becomes 320 x 240.
  EXPECT_EQ(0, engine->SetOption(AV_ENGINE_VIDEO_CODEC_PARAM_SET, &change));
  EXPECT_EQ(320, rig.Running("cam0")->Width()) << "the local capture restarts at the new size";

  // The local stream's record, its head saying 16:9, comes back as user 9's; its data type
  // arrives with the high byte set.
  Capture(200);
  CountingRenderer renderer;
  ASSERT_EQ(0, engine->BindRender(9, &renderer, 0));
  std::vector<Packet> stream;
  for (const auto& p : sink.Packets()) stream.push_back({p.type, p.bytes});
  // No frame was pushed before the restart, so the first packet belongs to the 320 x 240 stream
  // and is its configuration packet.
  ASSERT_EQ(8, stream[0].flag);
  // The head holds width and height as 16-bit values, low byte first: 0x0280 is 640 and 0x0168 is
  // 360. The record behind the head still describes 320 x 240, so the two sizes can be told apart.
  stream[0].bytes[0] = 0x80;  // 640 x 360
  stream[0].bytes[1] = 0x02;
  stream[0].bytes[2] = 0x68;
  stream[0].bytes[3] = 0x01;
  CDataPackage* record = Package(stream[0].bytes);
  // Only the low byte, 8, selects the packet type. The package stays the caller's to destroy after
  // the call.
  EXPECT_EQ(0, engine->VideoData(0x0108, 9, *record));
  record->DestroyPackage();
  Step();
  ASSERT_EQ(0, engine->GetOption(AV_ENGINE_VIDEO_CODEC_PARAM_QUERY, &remote));
  EXPECT_EQ(320, remote.Width) << "the decoder's size";
  EXPECT_EQ(240, remote.Height);
  // The display mode follows the head, not the decoder: 640 / 360 is about 1.78 and lies above
  // 1.4, while 320 / 240 is about 1.33 and would not.
  EXPECT_EQ(0, remote.DisplayMode) << "wider than 1.4";

  unsigned char hard = 1;
  EXPECT_EQ(0, engine->SetOption(AV_ENGINE_VIDEO_HARD_DECODER, &hard));
  EXPECT_TRUE(engine->HardDecoder());
  // The lookup takes a reference on the channel, so the Release below has to balance it.
  CUcVideoChannel* channel = engine->ChannelManager()->GetChannelAndAddRef(0);
  ASSERT_NE(nullptr, channel);
  EXPECT_TRUE(channel->WaitingForKey());
  channel->Release();
  unsigned char adjust = 1;
  EXPECT_EQ(0, engine->SetOption(AV_ENGINE_VIDEO_AUTO_ADJUST, &adjust));
  EXPECT_EQ(1, engine->AutoAdjust());
  // A null value is accepted for this option, while the codec parameters answer null with 10008.
  EXPECT_EQ(0, engine->SetOption(AV_ENGINE_VIDEO_LOGO_IMAGE, nullptr));
  EXPECT_EQ(0, engine->UnbindRender(9));
}

TEST_F(EngineTest, ApplyChangeRestartsTheCameraOnlyForANewSize) {
  AddCamera("cam0");
  Init();
  VideoSettingParam setting;
  setting.CaptureParam = Request(640, 480, 10);
  setting.QpType = 3;
  setting.PreProcess = 1;
  EXPECT_EQ(0, engine->ApplyChange(setting)) << "not capturing: kept for the next start";
  // The parameters are saved through the sink even though nothing runs, while no camera is
  // started.
  EXPECT_EQ((std::vector<std::vector<int>>{{640, 480, 10}}), sink.SavedParams());
  EXPECT_EQ(640, engine->CaptureParam().Width);
  EXPECT_EQ(nullptr, rig.Running("cam0"));

  ASSERT_EQ(0, engine->StartCapture(engine->CaptureParam()));
  // The start counter tells a camera that kept running apart from one that was stopped and started
  // again; a look at the running state alone could not.
  const int starts = rig.Running("cam0")->Starts();
  sink.ClearStatuses();
  setting.QpType = 20;
  setting.PreProcess = 0;
  EXPECT_EQ(0, engine->ApplyChange(setting));
  EXPECT_EQ(20, engine->SendChannel()->GetQpType());
  EXPECT_EQ(0, engine->CaptureManager()->PreProcess());
  ASSERT_NE(nullptr, rig.Running("cam0"));
  EXPECT_EQ(starts, rig.Running("cam0")->Starts()) << "the quality alone keeps the camera running";

  setting.CaptureParam.Width = 320;
  setting.CaptureParam.Height = 240;
  EXPECT_EQ(0, engine->ApplyChange(setting));
  ASSERT_NE(nullptr, rig.Running("cam0"));
  EXPECT_EQ(320, rig.Running("cam0")->Width());
  EXPECT_TRUE(sink.Statuses().empty()) << "a restart for a change reports nothing";
  // Each of the three ApplyChange calls saves once, the one that changed only quality and
  // preprocessing included. The StartCapture in between adds no entry.
  EXPECT_EQ(3u, sink.SavedParams().size());
  VideoSettingParam read;
  EXPECT_EQ(0, engine->GetVideoSetting(read));
  EXPECT_EQ(320, read.CaptureParam.Width);
  // setting.QpType is still 20 here. The new size led to a restart, and that took the type held in
  // CaptureParam, so the 20 applied before is replaced by 3.
  EXPECT_EQ(3, read.QpType) << "a restart takes the quality type of the capture request";
}

TEST_F(EngineTest, LosingTheCapturingCameraReportsTheLossAndWhatIsLeft) {
  AddCamera("cam0");
  AddCamera("cam1");
  Init();
  ASSERT_EQ(0, engine->StartCapture(Request(320, 240, 15)));
  ASSERT_NE(nullptr, rig.Running("cam0"));
  sink.ClearStatuses();
  rig.RemoveCamera("cam0");
  // The loss comes first, then whether a camera is left: 0 while cam1 remains, 1 after the last is
  // gone. No stop status 3 is reported, and the statuses are there as soon as RemoveCamera
  // returns.
  EXPECT_EQ((std::vector<unsigned short>{4, 0}), sink.Statuses());
  EXPECT_FALSE(engine->IsCapturing());
  EXPECT_EQ(nullptr, engine->ActiveCamera());
  // The engine does not move to another camera by itself; it takes a new start to bring up cam1,
  // although the saved default still names the camera that is gone.
  ASSERT_EQ(0, engine->StartCapture(Request(320, 240, 15)));
  ASSERT_NE(nullptr, rig.Running("cam1"));
  sink.ClearStatuses();
  rig.RemoveCamera("cam1");
  EXPECT_EQ((std::vector<unsigned short>{4, 1}), sink.Statuses());
  EXPECT_EQ(0, rig.OperatesAlive());
}

// ---- the multimedia manager ----

class RecordingManagerSink : public IMultimediaManagerSink {
 public:
  void OnDeviceAdd(IDevice* device, int count) override { added.push_back({device, count}); }
  void OnDeviceRemove(IDevice*, int) override {}
  void OnMicLevel(unsigned short) override {}
  void OnSpeakerLevel(unsigned short) override {}
  void OnTestMicStop() override {}
  std::vector<std::pair<IDevice*, int>> added;
};

// There is no fixture to clean up here, so the test has to pair its own creates and deletes. The
// manager is shared by the whole process, and the first assertion checks that no earlier test left
// one behind.
TEST(MultimediaManager, TheLastReferenceDeletesTheManagerWithItsEngines) {
  CThreadManager::Instance();
  ASSERT_FALSE(CUcMultimediaManager::Exists());
  DeleteAudioEngine(nullptr);  // without a manager nothing happens
  EXPECT_FALSE(CUcMultimediaManager::Exists());

  IAudioEngine* audio = CreateAudioEngine();
  ASSERT_NE(nullptr, audio);
  IVideoEngine* video = CreateVideoEngine();
  ASSERT_NE(nullptr, video);
  DeleteAudioEngine(nullptr);
  EXPECT_TRUE(CUcMultimediaManager::Exists());
  EXPECT_EQ(video, CUcMultimediaManager::Instance()->VideoEngine());
  // Dropping the audio reference does not remove the audio engine: while the video reference holds
  // the manager, it hands out the same object.
  EXPECT_EQ(audio, CUcMultimediaManager::Instance()->AudioEngine());
  DeleteVideoEngine(nullptr);
  EXPECT_FALSE(CUcMultimediaManager::Exists());

  CreateVideoEngine();
  CreateAudioEngine();
  DeleteVideoEngine(nullptr);
  EXPECT_TRUE(CUcMultimediaManager::Exists());
  EXPECT_EQ(nullptr, CreateVideoEngine()) << "a deleted video engine is not made again";
  DeleteAudioEngine(nullptr);
  DeleteVideoEngine(nullptr);
  EXPECT_FALSE(CUcMultimediaManager::Exists());

  // With no reference counted, a single delete is enough to remove the manager.
  CUcMultimediaManager::Instance();  // made without a reference
  DeleteMultimediaManager(nullptr);
  EXPECT_FALSE(CUcMultimediaManager::Exists());
  EXPECT_EQ(nullptr, CreateVideoRenderer());
  DeleteVideoRenderer(nullptr);
}

TEST(MultimediaManager, TheFacadeKeepsItsDefaultsWithoutASinkAndStoresWithOne) {
  CThreadManager::Instance();
  IMultimediaManager* facade = CreateMultimediaManager();
  CUcMultimediaManager* manager = CUcMultimediaManager::Instance();
  unsigned short w = 0, h = 0, fps = 0;
  // The 9 is a marker: it survives a getter that writes nothing and becomes 0 once the sink is set
  // and the ratio is really read.
  unsigned char byte = 9;
  EXPECT_EQ(0, facade->SetCameraResolution(1280, 720, 30));
  EXPECT_EQ(0, facade->SetCameraBandwidthMode(20));
  EXPECT_EQ(0, facade->SetCameraPreProcess(0));
  EXPECT_EQ(0, facade->SetCameraDisplayRatio(0));
  EXPECT_EQ(0, facade->SetMicAGC(0));
  EXPECT_EQ(0, facade->SetMicVAD(1));
  EXPECT_EQ(0, facade->SetMicVolume(3));
  EXPECT_EQ(0, facade->GetCameraResolution(w, h, fps));
  EXPECT_EQ(0, facade->GetCameraDisplayRatio(byte));
  EXPECT_EQ(9, byte);
  // This 0 is the answer given without a sink, not the setting: the stored gain control flag is 1,
  // as the audio settings below show.
  EXPECT_EQ(0, facade->GetMicAGC());
  EXPECT_EQ(0, facade->ApplyChange());
  EXPECT_EQ(0, facade->RefreshDevice());
  EXPECT_EQ(0, facade->TestMic(nullptr));
  // A reference to the manager's own settings, not a copy, so the later checks through it see each
  // change made by the facade.
  const VideoSettingParam& video = manager->VideoSetting();
  EXPECT_EQ(352, video.CaptureParam.Width);
  EXPECT_EQ(288, video.CaptureParam.Height);
  EXPECT_EQ(20, video.CaptureParam.Fps);
  EXPECT_EQ(1, video.DisplayMode);
  const AudioSettingParam& audio = manager->AudioSetting();
  // Neither SetMicAGC(0) nor SetMicVAD(1) had an effect: gain control is still 1 and voice
  // detection still 0.
  EXPECT_EQ((std::vector<int>{1, 1, 1, 0}), (std::vector<int>{audio.bAgc, audio.bNs, audio.bEc, audio.bVad}));

  // Without the sink test: stored at once.
  EXPECT_EQ(1, facade->SetGamma(7));
  EXPECT_EQ(1, facade->EnableFlip(1));
  EXPECT_EQ(1, facade->SetBkColor(0xFF00FF));
  EXPECT_EQ(1, facade->SetChromaParam(1, 0x00FF00, 1, 2, 3, 4, 5));
  EXPECT_EQ(1, facade->SetDeinterlacingParam(2, 3, 4, true));
  EXPECT_EQ(7, video.Gamma);
  EXPECT_EQ(1, video.Flip);
  EXPECT_EQ(0xFF00FFu, video.BkColor);
  EXPECT_EQ(5, video.Chroma.Values[4]);
  EXPECT_EQ(4, video.Deinterlacing.Second);

  RecordingManagerSink sink;
  // From here the facade's setters return 1 and store. The width moving from 352 to 320 shows that
  // the manager's own defaults are replaced at this point.
  EXPECT_EQ(1, facade->Init(&sink));
  EXPECT_EQ(320, video.CaptureParam.Width) << "Init reads the video engine's settings";
  EXPECT_EQ(1, facade->SetCameraResolution(1280, 720, 30));
  EXPECT_EQ(1, facade->SetCameraDisplayRatio(0));
  EXPECT_EQ(1, facade->GetCameraResolution(w, h, fps));
  EXPECT_EQ((std::vector<int>{1280, 720, 30}), (std::vector<int>{w, h, fps}));
  EXPECT_EQ(1, facade->GetCameraDisplayRatio(byte));
  EXPECT_EQ(0, byte);
  EXPECT_EQ(1, facade->SetMicVAD(1));
  EXPECT_EQ(1, facade->GetMicVAD());
  EXPECT_EQ(1, facade->GetMicEC());
  EXPECT_EQ(0, facade->TestMic(nullptr)) << "the audio engine's answer: not initialised";
  EXPECT_EQ(1, facade->RefreshDevice());
  EXPECT_TRUE(sink.added.empty()) << "the video engine is not initialised";
  DeleteMultimediaManager(nullptr);
  EXPECT_FALSE(CUcMultimediaManager::Exists());
}

TEST_F(EngineTest, ThePreviewShowsTheCameraBesideTheSendingCapture) {
  AddCamera("cam0");
  AddCamera("cam1");
  Init();
  IMultimediaManager* facade = CreateMultimediaManager();
  RecordingManagerSink managerSink;
  // The facade works on the manager that already holds the fixture's engine, so RefreshDevice can
  // report that engine's cameras.
  facade->Init(&managerSink);
  EXPECT_EQ(1, facade->RefreshDevice());
  ASSERT_EQ(2u, managerSink.added.size());
  // The count passed along is the total, not a running number: it is already 2 when the first of
  // the two cameras is reported.
  EXPECT_EQ(2, managerSink.added[0].second);
  CountingRenderer preview;
  IDevice* cam1 = managerSink.added[1].first;
  // A missing device or a missing renderer gives 0 and starts nothing; 1 means that the preview
  // runs.
  EXPECT_EQ(0, facade->Preview(nullptr, &preview));
  EXPECT_EQ(0, facade->Preview(cam1, nullptr));
  ASSERT_EQ(1, facade->Preview(cam1, &preview));
  // One push gives exactly one picture with no step in between, so the preview renders within the
  // camera's own call.
  rig.PushAll();
  EXPECT_EQ(1, preview.count);
  EXPECT_EQ(UCPIXFMT_I420, preview.last.PixFmt);
  EXPECT_EQ(320, preview.last.Width);
  EXPECT_EQ(3, preview.last.QpType);
  EXPECT_FLOAT_EQ(320.0f / 240.0f, preview.last.DisplayRatio);
  // I420 takes one and a half bytes for each pixel: 320 * 240 * 3 / 2 = 115200. The local renderer
  // of a capture is given YUYV instead.
  EXPECT_EQ(320 * 240 * 3 / 2, preview.lastSize);
  EXPECT_EQ(1, facade->StopPreview());
  EXPECT_EQ(nullptr, rig.Running("cam1"));
  rig.PushAll();
  EXPECT_EQ(1, preview.count);
  // Drops only the facade's reference. The fixture's engine keeps the manager alive until
  // TearDown.
  DeleteMultimediaManager(nullptr);
}

}  // namespace
