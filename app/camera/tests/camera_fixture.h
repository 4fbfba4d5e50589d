// CameraFixture: the camera engine and the frame pacer over stepped cameras, a recording sink
// in the bridge's place, the fake platform clock and clean video defaults. Main thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/camera/tests/stepped_cameras.h"
#include "app/camera/yw_camera_engine.h"
#include "app/camera/yw_camera_render.h"
#include "app/platform/foundation/user_defaults.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/spin_until.h"

namespace camera_test {

// Sets up and takes down what the camera tests share: stepped cameras feed the engine, which hands
// pictures to a counting preview and, through the pacer, to a recording sink. The counter is
// atomic because pictures arrive on the capture queue while the test thread polls it. A test adds
// cameras, starts a client, then pushes until its condition holds.
class RecordingPreview final : public QVCameraPreviewDelegate {
 public:
  void previewOutput(YWCameraEngine*, const platform::SampleBufferRef&) override { ++count_; }
  int count() const { return count_.load(); }

 private:
  std::atomic<int> count_{0};
};

inline platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

inline void clearVideoDefaults() {
  for (const char* key : {"save.video.uniqueName", "save.video.width", "save.video.height", "save.video.fps",
                          "old.nozero.video.width", "old.nozero.video.height", "StartCaptureVideoWidth",
                          "StartCaptureVideoHeight", "ExtraInitParam.videoMaxWidth", "ExtraInitParam.videoMaxHeight"})
    defaults().removeObjectForKey(QString::fromLatin1(key));
  defaults().synchronize();
}

class CameraFixture : public ::testing::Test {
 protected:
  void SetUp() override { clearVideoDefaults(); }
  // The pacer and the engine are shared instances that keep raw pointers to the test's sink and
  // delegate, so these are cleared first. Preview and capture are stopped separately, since either
  // one alone keeps the session.
  void TearDown() override {
    disarmPacer();
    engine->setPreviewDelegate(nullptr);
    engine->stopCameraCapture();
    engine->stopCameraPreview();
    clearVideoDefaults();
  }

  // As the bridge arms the pacer for a capture start of that size.
  void armPacer(const QString& width, const QString& height) {
    defaults().setObject(width, "StartCaptureVideoWidth");
    defaults().setObject(height, "StartCaptureVideoHeight");
    // The fields change together under the pacer's lock, so a frame on the capture queue cannot
    // meet the new sink with the old pacing state.
    std::lock_guard<std::recursive_mutex> hold(pacer->lock());
    pacer->dataSink = &sink;
    pacer->isStart = true;
    pacer->timePrev = 0;
    pacer->closeSendCount = 0;
  }
  void disarmPacer() {
    std::lock_guard<std::recursive_mutex> hold(pacer->lock());
    pacer->dataSink = nullptr;
    pacer->isStart = false;
    pacer->timePrev = 0;
    pacer->closeSendCount = 0;
  }

  platform::Size sessionSize() { return engine->mySession() ? engine->mySession()->presetSize() : platform::Size(); }

  // Pushes pictures of the session's size, one at a time, until done holds.
  template <class Done>
  void pushUntil(Done&& done, double advance_ms = 0) {
    // The size is read once, so start the session first; without one it is 0 x 0. A failed
    // assertion leaves only this helper, and the calling test goes on.
    const platform::Size size = sessionSize();
    ASSERT_TRUE(corvane_test::spinUntil(corvane_test::kSpinDeadline, done, [&] {
      if (cameras.pending() == 0) {
        if (advance_ms > 0) clock.advanceMs(advance_ms);
        cameras.push(int(size.width), int(size.height));
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }));
  }
  template <class Done>
  void advanceAndPushUntil(Done&& done) {
    // Each push comes 100 ms after the last, longer than the 66.7 ms between frames at 15 per
    // second, so pacing does not hold it back.
    pushUntil(done, 100);
  }

  peltrix_test::FakePlatformClock clock;
  SteppedCameras cameras;
  RecordingSink sink;
  YWCameraEngine* engine = YWCameraEngine::sharedInstance();
  YWCameraRender* pacer = YWCameraRender::sharedInstance();
};

}  // namespace camera_test
