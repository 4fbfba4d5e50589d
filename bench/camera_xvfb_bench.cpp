// The camera's settings window, frame pacing and colour conversion, each beside its peer:
// - "视频设置" opened to the first preview picture drawn, from a 640 x 480 Y4M test camera
//   (PELTRIX_CAMERA_SOURCES), beside ffmpeg decoding the first frame of the same file (its
//   process start included);
// - a 30 fps camera at the saved rate 15 for CAMERA_PACING_SECONDS (60 by default): the 95th
//   percentile of |interval - 66.7 ms| between the pacer's sink calls and their rate, beside the
//   same statistic of the camera's own arrivals (|interval - 33.3 ms|);
// - one remote video tile's draw of a 320 x 240 and a 1280 x 720 frame, CPU per frame (the
//   process's, OpenGL's threads included), beside a bare QOpenGLWidget that uploads the same
//   bytes as an RGBA texture of half the width and draws one quad, and beside a bare
//   QOpenGLWidget drawing them with the tile's own shader (like for like); these need OpenGL,
//   and fail on the offscreen platform;
// - QVYUV2RGBFFMpeg::YUV2RGB of a 1280 x 720 frame (a scaler made for each call) beside
//   sws_scale with a kept scaler.
// Runs on an X server of its own (./bench.sh, as for every *_xvfb_bench), its settings in a
// scratch folder.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QOpenGLFunctions>
#include <QtGui/QWindow>
#include <QtOpenGL/QOpenGLShaderProgram>
#include <QtOpenGLWidgets/QOpenGLWidget>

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
#include "app/camera/yw_show_video_view.h"
#include "app/platform/appkit/opengl_view.h"
#include "app/platform/appkit/window.h"
#include "app/platform/drawing/bitmap_context.h"
#include "app/platform/foundation/user_defaults.h"
#include "bench/bench_support.h"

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

// The peer: the same bytes as an RGBA8 texture of w/2 x h on one quad, nothing more; or, given
// a fragment shader (the tile's own), that shader drawing them, with nothing of the tile's
// view around it.
class BareQuad final : public QOpenGLWidget, protected QOpenGLFunctions {
 public:
  explicit BareQuad(const char* fragment = nullptr) : fragment_(fragment) {}
  QByteArray bytes;
  int width2 = 0, height = 0;
  int paints = 0;

 protected:
  void initializeGL() override {
    initializeOpenGLFunctions();
    // t from the bottom row up; v, as the tile's shader reads it, from the top row down.
    program_.addShaderFromSourceCode(QOpenGLShader::Vertex,
                                     "attribute vec2 p; varying vec2 t; varying vec2 v;"
                                     "void main() { t = (p + 1.0) * 0.5; v = vec2(t.x, 1.0 - t.y);"
                                     " gl_Position = vec4(p, 0.0, 1.0); }");
    program_.addShaderFromSourceCode(
        QOpenGLShader::Fragment, fragment_ != nullptr
                                     ? fragment_
                                     : "uniform sampler2D s; varying vec2 t; void main() { gl_FragColor = texture2D(s, t); }");
    program_.bindAttributeLocation("p", 0);
    program_.link();
    glGenTextures(1, &texture_);
  }
  void paintGL() override {
    ++paints;
    static const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width2, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.constData());
    program_.bind();
    if (fragment_ != nullptr) {
      program_.setUniformValue("tex", 0);
      program_.setUniformValue("size", GLfloat(width2 * 2), GLfloat(height));
    }
    program_.enableAttributeArray(0);
    program_.setAttributeArray(0, GL_FLOAT, quad, 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    program_.disableAttributeArray(0);
  }

 private:
  const char* fragment_;
  QOpenGLShaderProgram program_;
  GLuint texture_ = 0;
};

QByteArray TileFrame(int w, int h, int n) {
  QByteArray out(qsizetype(w) * h * 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < out.size(); ++i) out[i] = char(i * 3 + n);
  return out;
}

// Whether the widget's window is on the screen within 5 s, so that a repaint draws at once.
bool Exposed(QWidget* widget) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 5000) {
    QWindow* handle = widget->window()->windowHandle();
    if (handle != nullptr && handle->isExposed()) return true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return false;
}

// Frames drawn one at a time, each a new picture and each read back (grabFramebuffer draws at
// once on either side): the CPU seconds per frame as the counter.
template <class Draw>
void MeasureDraws(benchmark::State& state, Draw&& draw) {
  int n = 0;
  const double cpu0 = bench_support::ProcessCpuSeconds();
  for (auto _ : state) draw(n++);
  state.counters["cpu_ms_per_frame"] = (bench_support::ProcessCpuSeconds() - cpu0) * 1000 / std::max(n, 1);
}

void TileDrawOurs(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  // The tile draws in software without a widget where OpenGL itself is drawn by the CPU (Mesa's
  // llvmpipe under Xvfb); the peer is an OpenGL widget on the same driver, so the tile is made
  // to draw through OpenGL too.
  platform::OpenGLView::setSoftwareRendererFallback(false);
  struct Restore {
    ~Restore() { platform::OpenGLView::setSoftwareRendererFallback(true); }
  } restore;
  std::unique_ptr<platform::Window> window(platform::make<platform::Window>(platform::Rect(0, 0, 320, 240)));
  window->orderFront();
  auto* view = platform::make<YWShowVideoView>(platform::Rect(0, 0, 320, 240), window->contentView());
  if (!Exposed(view) || !view->usesOpenGL()) {
    state.SkipWithError("no OpenGL (run under an X server)");
    return;
  }
  std::vector<QByteArray> frames{TileFrame(w, h, 0), TileFrame(w, h, 1)};
  MeasureDraws(state, [&](int n) {
    auto frame = std::make_shared<YWVideoFrame>();
    frame->width = float(w);
    frame->height = float(h);
    frame->yuvData = frames[size_t(n % 2)];
    view->setPixelBuffer(frame);
    benchmark::DoNotOptimize(view->grabFramebuffer());
  });
  if (view->drawCount() < int(state.iterations())) state.SkipWithError("frames were not drawn");
}
void BM_TileDraw_Ours(benchmark::State& state) { TileDrawOurs(state); }
BENCHMARK(BM_TileDraw_Ours)->Args({320, 240})->Args({1280, 720})->Unit(benchmark::kMillisecond);

void TileDrawPeer(benchmark::State& state, const char* fragment) {
  const int w = int(state.range(0)), h = int(state.range(1));
  if (!platform::OpenGLView::openGLAvailable()) {
    state.SkipWithError("no OpenGL (run under an X server)");
    return;
  }
  BareQuad quad(fragment);
  quad.resize(320, 240);
  quad.show();
  if (!Exposed(&quad) || !quad.isValid()) {
    state.SkipWithError("no OpenGL (run under an X server)");
    return;
  }
  std::vector<QByteArray> frames{TileFrame(w, h, 0), TileFrame(w, h, 1)};
  quad.width2 = w / 2;
  quad.height = h;
  MeasureDraws(state, [&](int n) {
    quad.bytes = frames[size_t(n % 2)];
    benchmark::DoNotOptimize(quad.grabFramebuffer());
  });
  if (quad.paints < int(state.iterations())) state.SkipWithError("frames were not drawn");
}
void BM_TileDraw_Peer(benchmark::State& state) { TileDrawPeer(state, nullptr); }
BENCHMARK(BM_TileDraw_Peer)->Args({320, 240})->Args({1280, 720})->Unit(benchmark::kMillisecond);

// Like for like: the tile beside a bare QOpenGLWidget drawing the same texture with the tile's
// own shader (its colour conversion and filtering), so that the ratio is the cost of the view
// around the shader.
void BM_TileDrawSameShader_Ours(benchmark::State& state) { TileDrawOurs(state); }
BENCHMARK(BM_TileDrawSameShader_Ours)->Args({320, 240})->Args({1280, 720})->Unit(benchmark::kMillisecond);
void BM_TileDrawSameShader_Peer(benchmark::State& state) { TileDrawPeer(state, YWShowVideoView::fragmentShader()); }
BENCHMARK(BM_TileDrawSameShader_Peer)->Args({320, 240})->Args({1280, 720})->Unit(benchmark::kMillisecond);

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
