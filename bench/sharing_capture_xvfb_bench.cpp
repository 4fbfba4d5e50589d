// Desktop-sharing capture on an X server (./bench.sh runs the *_xvfb_bench programs under Xvfb;
// PELTRIX_XVFB_SCREENS="-screen 0 1440x900x24" gives the intended screen): the window server's
// CPU per captured frame beside ffmpeg's x11grab taking the same pictures as bgr24 at 10 frames a
// second, for the screen (1440 x 900, or the whole of a smaller one) with the cursor and for one
// 1000 x 700 window (-window_id).
//  - Ours: the CPU time of this process for captureScreenAndCursor (MIT-SHM, with the places of
//    the program's own windows asked under a server grab, as a share asks them), or
//    captureWindowRaw (XComposite), the picture finished, and its rows written bottom-up as blue,
//    green, red bytes into a kept frame buffer, as the engine writes its frame (bgrRowOfPixels,
//    one pass), per frame, over kFrames frames.
//  - Peer: the CPU time of an ffmpeg child per frame, as the difference of a long and a short run
//    over the frames between them, so that ffmpeg's start-up does not count.
// Each figure is the median of five runs (run_medians.h); the goal is ours <= 1.0 x the peer's.
//
// Beside them, the main thread's share of a screen capture: the wall time of
// captureScreenAndCursor (what the engine's pull does on the main thread before it hands the
// unfinished picture to its worker), 95th percentile over kSamples captures, beside a bare xcb_shm_get_image of the same
// area into a segment of its own on a connection of its own, and beside the bare floor of what a
// share asks: the program's windows placed too (their four requests each under a grab, with the
// picture); the goal is ours <= 1.2 x the floor. Ours without the windows placed, beside the bare
// get_image, shows what placing them costs.
#include <benchmark/benchmark.h>

#include <QtCore/QProcess>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <time.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "app/platform/windowserver/bgr_rows.h"
#include "app/platform/windowserver/x11_window_server.h"
#include "bench/run_medians.h"

namespace {

constexpr int kFrames = 50;
constexpr int kRuns = 5;
constexpr int kSamples = 200;

using Clock = std::chrono::steady_clock;

double p95(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() * 95 / 100];
}

double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double childrenCpuMs() {
  rusage use{};
  getrusage(RUSAGE_CHILDREN, &use);
  const auto ms = [](const timeval& v) { return v.tv_sec * 1e3 + v.tv_usec / 1e3; };
  return ms(use.ru_utime) + ms(use.ru_stime);
}

// nullptr without an X server.
platform::X11WindowServer* server() {
  static std::unique_ptr<platform::X11WindowServer> own = platform::X11WindowServer::open();
  return own.get();
}

// The captured area: 1440 x 900 at the top left, within the screen.
QRect screenArea() {
  const QSize screen = QGuiApplication::primaryScreen()->size() * QGuiApplication::primaryScreen()->devicePixelRatio();
  return QRect(0, 0, std::min(1440, screen.width()), std::min(900, screen.height()));
}

// A shown 1000 x 700 window of this program, painted once.
QWidget& sharedWindow() {
  static QWidget* window = [] {
    auto* w = new QWidget();
    w->setWindowTitle(QStringLiteral("captured"));
    w->setGeometry(100, 100, 1000, 700);
    w->setStyleSheet(QStringLiteral("background: #3070b0"));
    w->show();
    while (!w->windowHandle() || !w->windowHandle()->isExposed()) QApplication::processEvents();
    QApplication::sync();
    return w;
  }();
  return *window;
}

// The windows a screen capture places, as the engine asks of a meeting's program: every top-level
// window with a window of the server, kShownOwn of them shown beside the captured one, the others
// made and hidden again. A meeting's Peltrix, sharing with its chat window open, has four.
constexpr int kShownOwn = 3;
constexpr int kHiddenOwn = 6;
const QList<platform::OwnWindow>& ownWindows() {
  static const QList<platform::OwnWindow> own = [] {
    QList<QWidget*> made;
    for (int i = 0; i < kShownOwn + kHiddenOwn; ++i) {
      auto* w = new QWidget();
      w->setGeometry(120 + 40 * i, 80 + 20 * i, 300, 200);
      w->show();
      made.append(w);
    }
    for (QWidget* w : made)
      while (!w->windowHandle()->isExposed()) QApplication::processEvents();
    for (int i = kShownOwn; i < made.size(); ++i) made[i]->hide();
    QApplication::sync();
    QList<platform::OwnWindow> list{{static_cast<uint32_t>(sharedWindow().winId()), {}, true}};
    for (QWidget* w : made) list.append({static_cast<uint32_t>(w->winId()), w->frameGeometry(), w->isVisible()});
    return list;
  }();
  return own;
}

// ffmpeg's CPU for frames frames of x11grab (window: its -window_id; 0 the whole screen).
double ffmpegCpuMs(int frames, unsigned long window) {
  QStringList args = {"-loglevel", "error", "-f", "x11grab", "-framerate", "10", "-draw_mouse", window ? "0" : "1"};
  if (window) args << "-window_id" << QString::number(window);
  else args << "-video_size" << QStringLiteral("%1x%2").arg(screenArea().width()).arg(screenArea().height());
  args << "-i" << qEnvironmentVariable("DISPLAY") << "-frames:v" << QString::number(frames) << "-pix_fmt" << "bgr24"
       << "-f" << "rawvideo" << "-y" << "/dev/null";
  const double before = childrenCpuMs();
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), args);
  if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) return -1;
  return childrenCpuMs() - before;
}

void peer(benchmark::State& state, unsigned long window) {
  std::vector<double> perFrame;
  for (int run = 0; run < kRuns; ++run) {
    const double shortRun = ffmpegCpuMs(10, window), longRun = ffmpegCpuMs(10 + kFrames, window);
    if (shortRun < 0 || longRun < 0) return state.SkipWithError("ffmpeg's x11grab did not run");
    perFrame.push_back((longRun - shortRun) / kFrames);
  }
  run_medians::print(window ? "ffmpeg x11grab, window, CPU per frame" : "ffmpeg x11grab, screen, CPU per frame",
                     perFrame);
  run_medians::report(state, perFrame);
}

void ours(benchmark::State& state, bool window) {
  platform::X11WindowServer* x11 = server();
  if (x11 == nullptr) return state.SkipWithError("no X server");
  const uint32_t id = window ? static_cast<uint32_t>(sharedWindow().winId()) : 0;
  std::vector<double> perFrame;
  QByteArray frame;
  for (int run = 0; run < kRuns; ++run) {
    const double start = processCpuMs();
    for (int i = 0; i < kFrames; ++i) {
      platform::ScreenCapture capture;
      if (window) capture.picture = x11->captureWindowRaw(id);
      else capture = x11->captureScreenAndCursor(screenArea(), ownWindows());
      const QImage picture = std::move(capture.picture).finished();
      if (picture.isNull()) return state.SkipWithError("no picture");
      frame.resize(static_cast<qsizetype>(picture.width()) * picture.height() * 3);
      for (int row = 0; row < picture.height(); ++row)
        platform::bgrRowOfPixels(picture.constScanLine(picture.height() - 1 - row), picture.width(), picture.format(),
                                 reinterpret_cast<uchar*>(frame.data()) + qsizetype{row} * picture.width() * 3);
      benchmark::DoNotOptimize(frame.data());
      benchmark::DoNotOptimize(capture.cursor);
    }
    perFrame.push_back((processCpuMs() - start) / kFrames);
  }
  run_medians::print(window ? "window server, window, CPU per frame" : "window server, screen, CPU per frame",
                     perFrame);
  run_medians::report(state, perFrame);
}

void BM_CaptureScreen_Ours(benchmark::State& state) {
  std::printf("  screen area %d x %d\n", screenArea().width(), screenArea().height());
  ours(state, false);
}
void BM_CaptureScreen_Peer(benchmark::State& state) { peer(state, 0); }
void BM_CaptureWindow_Ours(benchmark::State& state) { ours(state, true); }
void BM_CaptureWindow_Peer(benchmark::State& state) { peer(state, sharedWindow().winId()); }

// The main thread's part of each screen capture, p95 of kSamples, one figure per run: with the
// program's windows placed (the server grabbed meanwhile), as a share takes it, and without.
void mainThreadScreen(benchmark::State& state, bool placed) {
  platform::X11WindowServer* x11 = server();
  if (x11 == nullptr) return state.SkipWithError("no X server");
  const QList<platform::OwnWindow> none;
  const QList<platform::OwnWindow>& own = placed ? ownWindows() : none;
  std::vector<double> perRun;
  for (int run = 0; run < kRuns; ++run) {
    std::vector<double> samples;
    for (int i = 0; i < kSamples; ++i) {
      const Clock::time_point start = Clock::now();
      platform::ScreenCapture capture = x11->captureScreenAndCursor(screenArea(), own);
      samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (capture.picture.image.isNull()) return state.SkipWithError("no picture");
      benchmark::DoNotOptimize(capture.cursor);
    }
    perRun.push_back(p95(samples));
  }
  run_medians::print(placed ? "window server, screen, main thread p95" : "window server, screen, no windows placed, main thread p95",
                     perRun);
  run_medians::report(state, perRun);
}
void BM_MainThreadScreen_Ours(benchmark::State& state) { mainThreadScreen(state, true); }
void BM_MainThreadScreen_Unplaced(benchmark::State& state) { mainThreadScreen(state, false); }

// A bare xcb_shm_get_image of the same area into a segment of its own on a connection of its own;
// placed: the floor of placing the program's windows too, the same four requests a window asked
// under a grab with the picture, every answer read.
void bareMainThread(benchmark::State& state, bool placed) {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    return state.SkipWithError("no X server");
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
  const QRect area = screenArea();
  const size_t bytes = size_t(area.width()) * area.height() * 4;
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  void* mem = id < 0 ? reinterpret_cast<void*>(-1) : shmat(id, nullptr, 0);
  const xcb_shm_seg_t seg = xcb_generate_id(c);
  xcb_generic_error_t* error =
      mem == reinterpret_cast<void*>(-1) ? nullptr : xcb_request_check(c, xcb_shm_attach_checked(c, seg, id, 0));
  const bool attached = mem != reinterpret_cast<void*>(-1) && error == nullptr;
  free(error);
  if (id >= 0) shmctl(id, IPC_RMID, nullptr);
  const QList<platform::OwnWindow>& own = ownWindows();
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen("_NET_FRAME_EXTENTS"), "_NET_FRAME_EXTENTS"), nullptr);
  const xcb_atom_t extents = atom != nullptr ? atom->atom : 0;
  free(atom);
  std::vector<double> perRun;
  for (int run = 0; attached && run < kRuns; ++run) {
    std::vector<double> samples;
    for (int i = 0; i < kSamples; ++i) {
      const Clock::time_point start = Clock::now();
      struct Asked {
        xcb_get_window_attributes_cookie_t a;
        xcb_get_geometry_cookie_t g;
        xcb_translate_coordinates_cookie_t t;
        xcb_get_property_cookie_t p;
      };
      std::vector<Asked> asked;
      if (placed) {
        xcb_grab_server(c);
        for (const platform::OwnWindow& w : own)
          asked.push_back({xcb_get_window_attributes(c, w.number), xcb_get_geometry(c, w.number),
                           xcb_translate_coordinates(c, w.number, it.data->root, 0, 0),
                           xcb_get_property(c, 0, w.number, extents, XCB_ATOM_CARDINAL, 0, 4)});
      }
      const xcb_shm_get_image_cookie_t image = xcb_shm_get_image(
          c, it.data->root, area.x(), area.y(), area.width(), area.height(), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, seg, 0);
      if (placed) xcb_ungrab_server(c);
      free(xcb_shm_get_image_reply(c, image, nullptr));
      for (const Asked& a : asked) {
        free(xcb_get_window_attributes_reply(c, a.a, nullptr));
        free(xcb_get_geometry_reply(c, a.g, nullptr));
        free(xcb_translate_coordinates_reply(c, a.t, nullptr));
        free(xcb_get_property_reply(c, a.p, nullptr));
      }
      samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    perRun.push_back(p95(samples));
  }
  if (attached) xcb_shm_detach(c, seg);
  if (mem != reinterpret_cast<void*>(-1)) shmdt(mem);
  xcb_disconnect(c);
  if (!attached) return state.SkipWithError("no shared memory segment");
  run_medians::print(placed ? "bare xcb, windows asked and xcb_shm_get_image, screen, p95"
                            : "bare xcb_shm_get_image, screen, p95",
                     perRun);
  run_medians::report(state, perRun);
}
void BM_MainThreadScreen_Peer(benchmark::State& state) { bareMainThread(state, false); }
void BM_MainThreadScreen_Bare(benchmark::State& state) { bareMainThread(state, true); }

BENCHMARK(BM_CaptureScreen_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureScreen_Peer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureWindow_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureWindow_Peer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainThreadScreen_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainThreadScreen_Unplaced)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainThreadScreen_Peer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainThreadScreen_Bare)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
