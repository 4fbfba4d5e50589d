// The camera engine over stepped cameras: listing, the largest size, presets, the frame-rate
// bound, the two clients' status bits and the one session they share.
#include <gtest/gtest.h>

#include "app/camera/tests/camera_fixture.h"

namespace {

using camera_test::CameraFixture;
using camera_test::RecordingPreview;
using camera_test::defaults;
using platform::Size;

// Runs the shared camera engine over stepped cameras and checks what it lists, which preset and
// frame durations its session gets, and how preview and capture hold that session. A pushed
// picture goes through the session to the preview delegate and, by way of the armed pacer, to the
// recording sink. Tests that capture therefore arm the pacer before startCameraCapture. The status
// is a pair of bits, 1 for capture and 2 for preview, and the session goes only when both are
// clear. Engine and pacer outlive a test, so each test counts on the fixture to stop both clients.
class CameraEngine : public CameraFixture {};

TEST_F(CameraEngine, ListsCamerasWithTheirSizesFaceTimeFirst) {
  // 640 x 480 is given twice on purpose: the sizes come back in a map keyed by "width*height", so
  // the repeat must fold into one entry.
  cameras.add("ext", "USB Camera", {Size(640, 480), Size(1280, 720), Size(640, 480)});
  cameras.add("ft", "FaceTime HD Camera", {Size(1280, 720)});
  EXPECT_EQ(engine->numberOfCaptureDevices(), 2u);
  // The default camera is the first one added, while the info list moves the FaceTime camera to
  // the front, so infos[0] need not be the default.
  EXPECT_EQ(engine->defualtCameraUniqueIDName(), QStringLiteral("ext"));
  const QVariantList infos = engine->getCurrentCameraInfos();
  ASSERT_EQ(infos.size(), 2);
  EXPECT_EQ(infos[0].toMap().value("uniqueName").toString(), QStringLiteral("ft"));
  const QVariantMap ext = infos[1].toMap();
  EXPECT_EQ(ext.value("localizedName").toString(), QStringLiteral("USB Camera"));
  EXPECT_EQ(ext.value("modelName").toString(), QStringLiteral("stepped"));
  const QVariantMap sizes = ext.value("pixelSizeInfo").toMap();
  EXPECT_EQ(sizes, (QVariantMap{{"640*480", "{640, 480}"}, {"1280*720", "{1280, 720}"}}));
}

// A size is passed over only when both sides exceed 1280 x 720: 1920 x 1080 goes, but 1080 x 1920
// stays because its width is within 1280.
TEST_F(CameraEngine, TheLargestUsableSizeStopsAt1280x720) {
  cameras.add("hd", "HD", {Size(1920, 1080), Size(1280, 720), Size(640, 480)});
  cameras.add("vga", "VGA", {Size(640, 480), Size(320, 240)});
  cameras.add("tall", "Tall", {Size(1080, 1920)});
  EXPECT_EQ(engine->getMaxCameraPixelSize("hd"), Size(1280, 720));
  EXPECT_EQ(engine->getMaxCameraPixelSize("vga"), Size(640, 480));
  EXPECT_EQ(engine->getMaxCameraPixelSize("tall"), Size(1080, 1920));  // only one side above
  // An unknown or empty id gives the zero size here; it does not fall back to the default camera
  // as a capture start does.
  EXPECT_EQ(engine->getMaxCameraPixelSize("none"), Size());
  EXPECT_EQ(engine->getMaxCameraPixelSize(""), Size());
}

TEST_F(CameraEngine, PresetsFollowTheLargestWidth) {
  // The widths sit on both sides of each step, at 200, 352, 361, 641 and 970. Below 200 no preset
  // applies and the size passed in comes back, which is the one case where the height of 150
  // shows.
  const std::pair<int, Size> cases[] = {
      {199, Size(199, 150)},  {200, Size(320, 240)},  {351, Size(320, 240)},  {352, Size(352, 288)},
      {360, Size(352, 288)},  {361, Size(640, 480)},  {640, Size(640, 480)},  {641, Size(960, 540)},
      {969, Size(960, 540)},  {970, Size(1280, 720)}, {1280, Size(1280, 720)}, {1281, Size(1280, 720)},
  };
  for (const auto& [width, preset] : cases) EXPECT_EQ(YWCameraEngine::presetSize(width, 150), preset) << width;
  cameras.add("vga", "VGA", {Size(640, 480), Size(320, 240)});
  // With 0 x 0 asked for, the preset comes from the camera's largest usable size: width 640 falls
  // in the 361 to 640 step and gives 640 x 480.
  engine->startCameraPreview("vga", 0, 0, 15);
  ASSERT_TRUE(engine->mySession());
  EXPECT_EQ(engine->mySession()->presetSize(), Size(640, 480));
  EXPECT_EQ(cameras.opened().back().width, 640);
}

TEST_F(CameraEngine, TheSavedFrameRateBoundsTheMaximumFrameDuration) {
  cameras.add("vga", "VGA", {Size(640, 480)});
  // The saved rate is held between 1 and 25, so "30" gives 1/25 and "0" gives 1/1, never a zero
  // denominator. The unset case must stay first, since later passes leave a value stored.
  const std::pair<const char*, int> cases[] = {{nullptr, 15}, {"30", 25}, {"0", 1}, {"10", 10}};
  for (const auto& [saved, denominator] : cases) {
    if (saved != nullptr) defaults().setObject(QString::fromLatin1(saved), "save.video.fps");
    engine->resetCameraPreview("vga", 0, 0, 15);
    ASSERT_TRUE(engine->mySession());
    EXPECT_EQ(engine->mySession()->maxFrameDuration(), platform::MediaTime::make(1, denominator)) << denominator;
    EXPECT_EQ(engine->mySession()->minFrameDuration(), platform::MediaTime::make(1, 15));
  }
}

TEST_F(CameraEngine, PreviewAndCaptureShareOneSessionUntilBothStop) {
  cameras.add("a", "A", {Size(320, 240)});
  RecordingPreview preview;
  engine->startCameraPreview("a", 0, 0, 15);
  engine->setPreviewDelegate(&preview);
  EXPECT_EQ(engine->myStatus(), 2);
  armPacer("320", "240");
  engine->startCameraCapture("a", 320, 240, 15, pacer);
  EXPECT_EQ(engine->myStatus(), 3);
  EXPECT_EQ(cameras.opened().size(), 1u);  // joined, not reopened

  // Both clients are fed by the same pushes; one delivery to each is enough, so the clock need not
  // move.
  pushUntil([&] { return preview.count() >= 1 && sink.count() >= 1; });
  // The delegate is a local of this test, so it is taken away before the preview stops and before
  // it goes out of scope.
  engine->setPreviewDelegate(nullptr);
  engine->stopCameraPreview();
  EXPECT_EQ(engine->myStatus(), 1);
  ASSERT_TRUE(engine->mySession());
  // Counted after the preview has stopped, so that a higher count proves the capture still runs on
  // the session that was left.
  const size_t seen = sink.count();
  advanceAndPushUntil([&] { return sink.count() > seen; });

  disarmPacer();
  engine->stopCameraCapture();
  EXPECT_EQ(engine->myStatus(), 0);
  EXPECT_FALSE(engine->mySession());
}

TEST_F(CameraEngine, ResettingThePreviewMovesARunningCaptureToTheNewCamera) {
  cameras.add("a", "A", {Size(320, 240)});
  cameras.add("b", "B", {Size(320, 240)});
  armPacer("320", "240");
  engine->startCameraCapture("gone", 320, 240, 15, pacer);  // unknown: the default camera
  ASSERT_EQ(cameras.opened().size(), 1u);
  EXPECT_EQ(cameras.opened()[0].uniqueID, QStringLiteral("a"));

  // The tool bar's camera choice while capturing.
  engine->setPreviewDelegate(nullptr);
  // The reset opens "b" for the session both clients share and sets the preview bit; the stop
  // after it clears that bit again, leaving the capture alone on "b" without a third opening.
  engine->resetCameraPreview("b", 320, 240, 15);
  engine->stopCameraPreview();
  ASSERT_EQ(cameras.opened().size(), 2u);
  EXPECT_EQ(cameras.opened()[1].uniqueID, QStringLiteral("b"));
  EXPECT_EQ(engine->myStatus(), 1);
  advanceAndPushUntil([&] { return sink.count() >= 1; });
  EXPECT_EQ(sink.calls().back().format.width, 320);
}

TEST_F(CameraEngine, WithoutACameraNothingStartsAndTheBitsStay) {
  engine->startCameraPreview(QString(), 640, 480, 15);
  engine->startCameraCapture(QString(), 640, 480, 15, pacer);
  EXPECT_EQ(engine->numberOfCaptureDevices(), 0u);
  EXPECT_TRUE(engine->getCurrentCameraInfos().isEmpty());
  EXPECT_FALSE(engine->mySession());
  // The bits record which clients asked to run, not whether a session exists, so both are set
  // although nothing was opened.
  EXPECT_EQ(engine->myStatus(), 3);
  EXPECT_TRUE(cameras.opened().empty());
}

// The bridge's arm and disarm while frames flow: once a disarm has returned, the sink it took
// away is never called (the pacer calls it only under its lock).
TEST_F(CameraEngine, NoSinkCallFollowsADisarm) {
  cameras.add("a", "A", {Size(320, 240)});
  armPacer("320", "240");
  engine->startCameraCapture("a", 320, 240, 15, pacer);
  std::atomic<bool> done{false};
  std::thread pusher([&] {
    while (!done.load()) {
      // At most two pictures wait at a time, which keeps frames coming during the arm and disarm
      // without the queue growing.
      if (cameras.pending() < 2) cameras.push(320, 240);
      std::this_thread::yield();
    }
  });
  for (int i = 0; i < 10000; ++i) {
    // The sink is open only from before the arm until after the disarm has returned. A call that
    // arrives between close and the next reopen is a late one.
    sink.reopen();
    armPacer("320", "240");
    disarmPacer();
    sink.close();
  }
  done = true;
  // The pusher uses done and cameras by reference and must end before they do. The sink is still
  // closed here, so a call from the last pictures would be counted too.
  pusher.join();
  EXPECT_EQ(sink.lateCalls(), 0);
  engine->stopCameraCapture();
}

}  // namespace
