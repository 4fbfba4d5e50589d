// The camera's settings window, frame pacing and colour conversion, each beside its peer:
// - "视频设置" opened to the first preview picture drawn, from a 640 x 480 Y4M test camera
//   (PELTRIX_CAMERA_SOURCES), beside ffmpeg decoding the first frame of the same file (its
//   process start included);
// - a 30 fps camera at the saved rate 15 for CAMERA_PACING_SECONDS (60 by default): the 95th
//   percentile of |interval - 66.7 ms| between the pacer's sink calls and their rate, beside the
//   same statistic of the camera's own arrivals (|interval - 33.3 ms|);
// - QVYUV2RGBFFMpeg::YUV2RGB of a 1280 x 720 frame (a scaler made for each call) beside
//   sws_scale with a kept scaler.
// Runs on Qt's offscreen platform (./bench.sh), its settings in a scratch folder.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "app/camera/colour/qv_yuv2rgb_ffmpeg.h"
#include "app/camera/qv_camera_window_controller.h"
#include "app/camera/qv_meeting_camera_view.h"
#include "app/camera/yw_camera_render.h"
#include "app/platform/drawing/bitmap_context.h"
#include "app/platform/foundation/user_defaults.h"

namespace {

using Clock = std::chrono::steady_clock;

// The settings go to a folder of the run's own, never the user's, and the only camera is a
// Y4M file of smptebars made there: its path.
QString ScratchSettingsAndCamera() {
  static QTemporaryDir dir;
  static const QString camera = [] {
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    const QString path = dir.filePath(QStringLiteral("bars.y4m"));
    QProcess::execute(QStringLiteral("ffmpeg"),
                      {"-v", "error", "-f", "lavfi", "-i", "smptebars=size=640x480:rate=30", "-t", "2",
                       "-pix_fmt", "yuv420p", "-y", path});
    qputenv("PELTRIX_CAMERA_SOURCES", ("bars|Bars|" + path).toLocal8Bit());
    return path;
  }();
  return camera;
}

void BM_SettingsToFirstPreview_Ours(benchmark::State& state) {
  ScratchSettingsAndCamera();
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setObject(QStringLiteral("640"), QStringLiteral("save.video.width"));
  defaults.setObject(QStringLiteral("480"), QStringLiteral("save.video.height"));
  for (auto _ : state) {
    QElapsedTimer took;
    took.start();
    std::shared_ptr<QVCameraWindowController> controller =
        QVCameraWindowController::createCameraWindowController();
    controller->window()->orderFront();
    QVMeetingCameraView* panel = controller->panel();
    while (panel->previewPictures() < 1) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
      if (took.elapsed() > 10000) {
        state.SkipWithError("no preview picture in 10 s");
        break;
      }
    }
    QCoreApplication::processEvents();  // the picture's paint
    state.SetIterationTime(double(took.nsecsElapsed()) / 1e9);
    controller->window()->closeWindow();
    controller.reset();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_SettingsToFirstPreview_Ours)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SettingsToFirstPreview_Peer(benchmark::State& state) {
  const QString camera = ScratchSettingsAndCamera();
  for (auto _ : state) {
    QElapsedTimer took;
    took.start();
    QProcess::execute(QStringLiteral("ffmpeg"),
                      {"-v", "error", "-i", camera, "-frames:v", "1", "-f", "null", "-"});
    state.SetIterationTime(double(took.nsecsElapsed()) / 1e9);
  }
}
BENCHMARK(BM_SettingsToFirstPreview_Peer)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

class TimingSink final : public YWCaptureSink {
 public:
  int OnVideoData(const YWCaptureFrameFormat&, const void*, int) override {
    std::lock_guard<std::mutex> hold(lock_);
    times_.push_back(Clock::now());
    return 0;
  }
  std::vector<Clock::time_point> times() {
    std::lock_guard<std::mutex> hold(lock_);
    return times_;
  }

 private:
  std::mutex lock_;
  std::vector<Clock::time_point> times_;
};

// The 95th percentile of |interval - nominal| in milliseconds.
double P95Deviation(const std::vector<Clock::time_point>& times, double nominal_ms) {
  std::vector<double> dev;
  for (size_t i = 1; i < times.size(); ++i)
    dev.push_back(
        std::abs(std::chrono::duration<double, std::milli>(times[i] - times[i - 1]).count() - nominal_ms));
  if (dev.empty()) return 0;
  std::sort(dev.begin(), dev.end());
  return dev[std::min(dev.size() - 1, dev.size() * 95 / 100)];
}

double Rate(const std::vector<Clock::time_point>& times) {
  if (times.size() < 2) return 0;
  return double(times.size() - 1) / std::chrono::duration<double>(times.back() - times.front()).count();
}

void BM_Pacing30FpsCameraAt15(benchmark::State& state) {
  ScratchSettingsAndCamera();
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setObject(QStringLiteral("15"), QStringLiteral("save.video.fps"));
  defaults.setObject(QStringLiteral("640"), QStringLiteral("StartCaptureVideoWidth"));
  defaults.setObject(QStringLiteral("480"), QStringLiteral("StartCaptureVideoHeight"));
  const char* seconds_text = std::getenv("CAMERA_PACING_SECONDS");
  const int seconds = seconds_text != nullptr ? std::max(2, std::atoi(seconds_text)) : 60;
  YWCameraRender* pacer = YWCameraRender::sharedInstance();
  for (auto _ : state) {
    TimingSink sink;
    {
      std::lock_guard<std::recursive_mutex> hold(pacer->lock());
      pacer->dataSink = &sink;
      pacer->isStart = true;
      pacer->timePrev = 0;
      pacer->closeSendCount = 0;
    }
    std::vector<Clock::time_point> arrivals;
    // The camera's thread: one 640 x 480 frame every 1/30 s on the steady clock.
    std::thread camera([&] {
      const auto start = Clock::now();
      for (int n = 0; n < seconds * 30; ++n) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(n * 1000000LL / 30));
        auto sample = std::make_shared<platform::SampleBuffer>();
        sample->imageBuffer = platform::PixelBuffer::create(640, 480, platform::kPixelFormat32BGRA);
        arrivals.push_back(Clock::now());
        pacer->captureOutput(sample);
      }
    });
    camera.join();
    {
      std::lock_guard<std::recursive_mutex> hold(pacer->lock());
      pacer->dataSink = nullptr;
      pacer->isStart = false;
    }
    const std::vector<Clock::time_point> calls = sink.times();
    state.counters["sink_p95_dev_ms"] = P95Deviation(calls, 1000.0 / 15);
    state.counters["sink_fps"] = Rate(calls);
    state.counters["camera_p95_dev_ms"] = P95Deviation(arrivals, 1000.0 / 30);
    state.counters["camera_fps"] = Rate(arrivals);
  }
}
BENCHMARK(BM_Pacing30FpsCameraAt15)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

constexpr int kW = 1280, kH = 720;

std::vector<unsigned char> Yuyv720p() {
  std::vector<unsigned char> yuv(size_t(kW) * kH * 2);
  for (size_t i = 0; i < yuv.size(); ++i) yuv[i] = static_cast<unsigned char>(i * 7 + i / 2560);
  return yuv;
}

void BM_Yuv2Rgb720p_Ours(benchmark::State& state) {
  const std::vector<unsigned char> yuv = Yuyv720p();
  std::vector<unsigned char> rgba(size_t(kW) * kH * 4);
  for (auto _ : state) {
    if (QVYUV2RGBFFMpeg::YUV2RGB(yuv.data(), rgba.data(), kW, kH) != 0)
      state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(rgba.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Yuv2Rgb720p_Ours)->Unit(benchmark::kMillisecond);

void BM_Yuv2Rgb720p_Peer(benchmark::State& state) {
  const std::vector<unsigned char> yuv = Yuyv720p();
  std::vector<unsigned char> rgba(size_t(kW) * kH * 4);
  SwsContext* sws = sws_getContext(kW, kH, AV_PIX_FMT_YUYV422, kW, kH, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                   nullptr, nullptr);
  const uint8_t* src[4] = {yuv.data(), nullptr, nullptr, nullptr};
  const int src_lines[4] = {kW * 2, 0, 0, 0};
  uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
  const int dst_lines[4] = {kW * 4, 0, 0, 0};
  for (auto _ : state) {
    sws_scale(sws, src, src_lines, 0, kH, dst, dst_lines);
    benchmark::DoNotOptimize(rgba.data());
  }
  sws_freeContext(sws);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Yuv2Rgb720p_Peer)->Unit(benchmark::kMillisecond);

}  // namespace
