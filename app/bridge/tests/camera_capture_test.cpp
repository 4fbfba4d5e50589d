// The engine's camera requests: the delegate's veto, the choice of camera, the pacer armed with
// the engine's sink and disarmed under its lock, the requested size in the defaults, and the
// device queries. The last test races a stop against paced frames (run under TSan too).
#include <atomic>
#include <thread>

#include "app/bridge/tests/module_recorders.h"
#include "app/platform/foundation/user_defaults.h"
#include "engine/include/video_data_sink.h"
#include "engine/include/video_event.h"
#include "tests/support/qt/log_lines.h"

namespace bridge_test {
namespace {

class FakeCameraEngine : public YWCameraEngineBase {
 public:
  QVariantList infos;
  QList<YWCaptureDevice> devices;
  uint64_t count = 0;
  YWCameraRenderBase* pacer = nullptr;  // what a start should be handed
  std::vector<std::string> calls;

  // Usable cameras of these IDs, each in both lists.
  void setCameras(std::initializer_list<const char*> ids) {
    infos.clear();
    devices.clear();
    for (const char* id : ids) {
      infos << QVariantMap{{QStringLiteral("uniqueName"), QString::fromUtf8(id)},
                           {QStringLiteral("localizedName"), QStringLiteral("Camera")}};
      devices << YWCaptureDevice{QString::fromUtf8(id), QStringLiteral("Camera")};
    }
    count = devices.size();
  }

  uint64_t numberOfCaptureDevices() override { return count; }
  QList<YWCaptureDevice> getCameraDeviceList() override { return devices; }
  QVariantList getCurrentCameraInfos() override { return infos; }
  void startCameraCapture(const QString& id, int w, int h, int fps, YWCameraRenderBase* sink) override {
    calls.push_back("start " + id.toStdString() + " " + std::to_string(w) + "x" + std::to_string(h) + "@" +
                    std::to_string(fps) + (sink == pacer ? " into the pacer" : " elsewhere"));
  }
  void stopCameraCapture() override { calls.push_back("stop"); }
};

// The engine's side of a capture: counts and keeps what reaches it.
class EngineSink final : public IVideoDataSink {
 public:
  int OnVideoData(const VideoParam& param, void* data, int len) override {
    ++frames;
    last = param;
    bytes.assign(static_cast<const char*>(data), static_cast<size_t>(len));
    return 1;
  }
  int frames = 0;
  VideoParam last;
  std::string bytes;
};

class CaptureTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    for (const char* key : {"save.video.uniqueName", "StartCaptureVideoWidth", "StartCaptureVideoHeight"})
      defaults.removeObjectForKey(QString::fromLatin1(key));
    cameras.pacer = &pacer;
    meetingCollaborators().cameraEngine = &cameras;
    meetingCollaborators().cameraRender = &pacer;
    connect();
  }
  void TearDown() override {
    ModuleTest::TearDown();
    for (const char* key : {"save.video.uniqueName", "StartCaptureVideoWidth", "StartCaptureVideoHeight"})
      defaults.removeObjectForKey(QString::fromLatin1(key));
  }
  int start(IVideoDataSink* sink, int w = 640, int h = 480, int fps = 15) {
    return fake().sinks.video->OnVideoStartCaptureVideo(sink, "engine-camera", w, h, fps);
  }
  QString stored(const char* key) { return defaults.stringForKey(QString::fromLatin1(key)); }
  // The pacer's four fields as one line.
  std::string pacerState() {
    std::lock_guard<std::recursive_mutex> hold(pacer.lock());
    return std::string(pacer.dataSink != nullptr ? "sink" : "no sink") + (pacer.isStart ? " started" : " stopped") +
           " " + std::to_string(pacer.timePrev) + " " + std::to_string(pacer.closeSendCount);
  }

  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  FakeCameraEngine cameras;
  YWCameraRenderBase pacer;
  EngineSink sink;
};

TEST_F(CaptureTest, AStartArmsThePacerWithTheEnginesSinkStoresTheSizeAndStartsTheStoredCamera) {
  cameras.setCameras({"cam-A", "cam-B"});
  defaults.setObject(QStringLiteral("cam-B"), QStringLiteral("save.video.uniqueName"));
  pacer.timePrev = 99;
  pacer.closeSendCount = 4;
  EXPECT_EQ(start(&sink), 1);
  EXPECT_EQ(delegate.journal.take(), std::vector<std::string>{"captureVeto"});
  EXPECT_EQ(raw->journal.take(), std::vector<std::string>{"OnVideoStartCaptureVideo ptr engine-camera 640 480 15"});
  EXPECT_EQ(pacerState(), "sink started 0 0");
  EXPECT_EQ(stored("StartCaptureVideoWidth"), QStringLiteral("640"));
  EXPECT_EQ(stored("StartCaptureVideoHeight"), QStringLiteral("480"));
  EXPECT_EQ(cameras.calls, std::vector<std::string>{"start cam-B 640x480@15 into the pacer"});

  // What the pacer hands its sink reaches the engine's, described alike.
  const char frame[] = "0123456789";
  YWCaptureFrameFormat format;
  format.width = 2;
  format.height = -1;
  format.pixelFormat = 2;
  format.stride = 8;
  format.bitCount = 32;
  EXPECT_EQ(pacer.dataSink->OnVideoData(format, frame, 8), 1);
  EXPECT_EQ(sink.bytes, "01234567");
  EXPECT_EQ(std::vector<int>({sink.last.Width, sink.last.Height, sink.last.PixFmt, sink.last.Stride,
                              sink.last.BitCount}),
            std::vector<int>({2, -1, 2, 8, 32}));

  // The stop disarms it, stops the camera and then tells the controller.
  EXPECT_EQ(fake().sinks.video->OnVideoStopCaptureVideo(), 1);
  EXPECT_EQ(pacerState(), "no sink stopped 0 0");
  EXPECT_EQ(cameras.calls.back(), "stop");
  EXPECT_EQ(raw->journal.take(), std::vector<std::string>{"OnVideoStopCaptureVideo"});
}

TEST_F(CaptureTest, AVetoedStartChangesNothing) {
  cameras.setCameras({"cam-A"});
  defaults.setObject(QStringLiteral("320"), QStringLiteral("StartCaptureVideoWidth"));
  ASSERT_EQ(start(&sink), 1);
  cameras.calls.clear();
  raw->journal.take();
  delegate.captureAllowed = false;
  EngineSink other;
  EXPECT_EQ(start(&other, 1280, 720), 0);
  EXPECT_TRUE(raw->journal.take().empty());
  EXPECT_TRUE(cameras.calls.empty());
  EXPECT_EQ(stored("StartCaptureVideoWidth"), QStringLiteral("640"));
  EXPECT_EQ(stored("StartCaptureVideoHeight"), QStringLiteral("480"));
  // Still armed with the first sink.
  EXPECT_EQ(pacerState(), "sink started 0 0");
  YWCaptureFrameFormat format;
  pacer.dataSink->OnVideoData(format, "x", 1);
  EXPECT_EQ(sink.frames, 1);
  EXPECT_EQ(other.frames, 0);
}

struct ChoiceCase {
  const char* what;
  QVariantList infos;
  const char* stored;  // nullptr: nothing stored
  const char* chosen;  // nullptr: no camera
};

TEST_F(CaptureTest, TheCameraIsTheStoredOneWhilePresentElseTheFirstUsableWhichIsStored) {
  const auto camera = [](const char* id) { return QVariant(QVariantMap{{QStringLiteral("uniqueName"), id}}); };
  const std::vector<ChoiceCase> cases = {
      {"the stored camera is present", {camera("A"), camera("B")}, "B", "B"},
      {"nothing stored", {camera("A"), camera("B")}, nullptr, "A"},
      {"the stored camera is gone", {camera("A"), camera("B")}, "C", "A"},
      {"what is no camera is passed over", {QVariant(5), camera(""), QVariant(QVariantMap{}), camera("B")}, "C", "B"},
      {"no camera at all", {}, "C", nullptr},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.what);
    cameras.infos = c.infos;
    if (c.stored != nullptr) {
      defaults.setObject(QString::fromUtf8(c.stored), QStringLiteral("save.video.uniqueName"));
    } else {
      defaults.removeObjectForKey(QStringLiteral("save.video.uniqueName"));
    }
    EXPECT_EQ(text(manager->getCurrentSelectUniqueName()), c.chosen != nullptr ? c.chosen : "(nil)");
    EXPECT_EQ(text(stored("save.video.uniqueName")), c.chosen != nullptr ? c.chosen : "(nil)");
  }
}

TEST_F(CaptureTest, WithoutACameraAStartDisarmsThePacerAndAnswersNo) {
  cameras.setCameras({"cam-A"});
  ASSERT_EQ(start(&sink), 1);
  cameras.setCameras({});
  cameras.calls.clear();
  EXPECT_EQ(start(&sink), 0);
  EXPECT_EQ(pacerState(), "no sink stopped 0 0");
  EXPECT_TRUE(cameras.calls.empty());
  // Nor with no camera engine at all.
  meetingCollaborators().cameraEngine = nullptr;
  EXPECT_EQ(start(&sink), 0);
  EXPECT_EQ(fake().sinks.video->OnVideoNumberOfCaptureDevices(), 0);
  std::string shortName = "x", uniqueName = "y";
  EXPECT_EQ(fake().sinks.video->OnVideoGetDevice(0, shortName, uniqueName), 0);
  EXPECT_EQ(shortName + uniqueName, "");
}

TEST_F(CaptureTest, TheEngineIsToldOfOneCameraAtMostAndAnyIndexOutsideNamesTheFirst) {
  peltrix_test::LogLines log;
  cameras.setCameras({"A", "B", "C"});
  EXPECT_EQ(fake().sinks.video->OnVideoNumberOfCaptureDevices(), 1);
  EXPECT_TRUE(log.lines().last().endsWith(QStringLiteral("OnVideoNumberOfCaptureDevices 3")))
      << log.lines().join('\n').toStdString();
  cameras.setCameras({});
  EXPECT_EQ(fake().sinks.video->OnVideoNumberOfCaptureDevices(), 0);

  cameras.setCameras({"A", "B"});
  for (const auto& [index, named] : std::vector<std::pair<int, std::string>>{{1, "B"}, {5, "A"}, {-1, "A"}}) {
    SCOPED_TRACE(index);
    std::string shortName = "x", uniqueName = "y";
    EXPECT_EQ(fake().sinks.video->OnVideoGetDevice(index, shortName, uniqueName), 1);
    EXPECT_EQ(shortName, named);
    EXPECT_EQ(uniqueName, named);
  }
  cameras.setCameras({});
  std::string shortName = "x", uniqueName = "y";
  EXPECT_EQ(fake().sinks.video->OnVideoGetDevice(0, shortName, uniqueName), 0);
  EXPECT_EQ(shortName + uniqueName, "");
}

// A pacer thread delivers frames as fast as it can, under the pacer's lock as the real pacer
// does, while the engine stops the capture and frees its sink at once. No frame may reach the
// freed sink (ASan) and the sink's state is never touched unguarded (TSan).
TEST_F(CaptureTest, AStopRacingPacedFramesLetsTheEngineFreeItsSinkAtOnce) {
  cameras.setCameras({"cam-A"});
  std::atomic<bool> running{true};
  std::atomic<int> delivered{0}, looks{0};
  std::thread pacerThread([&] {
    const char frame[4] = {1, 2, 3, 4};
    YWCaptureFrameFormat format;
    while (running.load()) {
      std::lock_guard<std::recursive_mutex> hold(pacer.lock());
      looks.fetch_add(1);
      if (pacer.isStart && pacer.dataSink != nullptr) {
        pacer.dataSink->OnVideoData(format, frame, 4);
        delivered.fetch_add(1);
      }
    }
  });
  for (int round = 0; round < 50; ++round) {
    auto engineSink = std::make_unique<EngineSink>();
    ASSERT_EQ(start(engineSink.get()), 1);
    const int before = delivered.load();
    while (delivered.load() < before + 3) std::this_thread::yield();
    ASSERT_EQ(fake().sinks.video->OnVideoStopCaptureVideo(), 1);
    EXPECT_GE(engineSink->frames, 3);
    engineSink.reset();  // the engine frees its sink as soon as the stop returns
    // Once the pacer has looked at its state again, twice, nothing more has gone out.
    const int after = delivered.load(), seen = looks.load();
    while (looks.load() < seen + 2) std::this_thread::yield();
    EXPECT_EQ(delivered.load(), after);
  }
  running = false;
  pacerThread.join();
}

}  // namespace
}  // namespace bridge_test
