// The video panel in a 1440 x 900 meeting window on an X server (bench.sh runs it under Xvfb;
// Mesa's llvmpipe draws), over the fake engine with the program's own panel wiring:
// - sixteen QVGA tiles at 15 fps for 30 s: the video engine bench's sixteen recorded streams
//   played in real time into the engine's receive channels (CUcVideoChannelMgr), whose renders
//   call the bridge's OnVideoData4Render through its event adapter; YWVideoRender and the
//   coordinator carry the pictures to the tiles. The process CPU per wall second, beside
//   ffmpeg -threads 1 -benchmark decoding the same streams to yuyv422. Two more runs, with
//   drawing switched off (the window ordered out) and with delivery switched off (the renders
//   end at the adapter), give the shares of decode, copy and draw.
// - frame to screen: from the decode thread's call to the composition that shows that frame
//   (its tile's OpenGL widget's frameSwapped, or its view's paint into the raster backing store
//   where OpenGL runs on the CPU), p95 with 16 tiles beside 1 tile.
// - a join among 16 users: the region's reorder, remap and grid layout for the sixteenth, beside
//   laying out 16 bare platform views in the same cells.
// The CPU comparison reports CPU seconds as its time, so the ratio is the CPU ratio; beside it,
// the window's paint passes (compositions) per second.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtOpenGLWidgets/QOpenGLWidget>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "app/bridge/event_adapters.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/camera/yw_show_video_view.h"
#include "app/camera/yw_video_render.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meetingwindow/qv_meeting_window_controller.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/log.h"
#include "app/startup/video_panel_wiring.h"
#include "app/videotiles/qv_video_item_view.h"
#include "app/videotiles/qv_video_region_view.h"
#include "bench/bench_support.h"
#include "bench/recorded_video_streams.h"
#include "tests/support/engine/fake_routine.h"

namespace {

using recorded_video::Packet;
using SteadyClock = std::chrono::steady_clock;

constexpr int64_t kMe = 5;
constexpr int kUsers = 16, kSeconds = 30, kLatencySeconds = 10;
constexpr int64_t kFirstUser = 100;

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5))];
}

void drain() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// Runs the main thread's events for that long, sleeping while there are none (a spin would be
// counted as the process's CPU).
void runFor(std::chrono::steady_clock::duration d) {
  const int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
  if (ms <= 0) return drain();
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the main thread's events until `done` answers true or the seconds pass.
bool spin(double seconds, const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > seconds * 1000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// 30 s of each user's stream, recorded once.
const std::vector<std::vector<Packet>>& Streams() {
  static const std::vector<std::vector<Packet>> streams = [] {
    std::vector<std::vector<Packet>> s;
    for (int u = 0; u < kUsers; ++u) s.push_back(recorded_video::RecordStream(u, kSeconds * recorded_video::kTileFps));
    return s;
  }();
  return streams;
}

// The local user joined over the fake engine, sixteen participants, and the meeting window with
// the live video panel at 1440 x 900, shown.
class Meeting {
 public:
  Meeting() {
    platform::setLogSink([](const QString&) {});
    engine.bind();
    manager()->checkRoutineInstance();
    QVMeetingDelegate::resetSharedInstanceForTests();
    QVMeetingCenter::resetSharedInstanceForTests();
    YWVideoRender::install();
    installVideoPanelFactory();
    QVMeetingWindowController::resetSharedForTests();
    QVMeetingWindowController::registerMeetingWindowControllerFactory();
    coordinator()->installBroadcastManagerEventDelegate(coordinator());
    engine.routine()->answer(4, 1);
    coordinator()->didReceiveBroadcastJoinResult(manager(), 0, kMe, false);
    arrive(kMe, QStringLiteral("Me"));
    for (int u = 0; u < kUsers; ++u) arrive(kFirstUser + u, QStringLiteral("用户%1").arg(u + 1));
    drain();
    QVMeetingCenter::sharedInstance()->setIsMeetingReach(true);
    owner = qobject_cast<QVMeetingWindowController*>(coordinator()->mainMeetingWindowController());
    if (owner == nullptr) return;
    coordinator()->setMeetingWindowController(owner);
    window()->setContentSize(platform::Size(1440, 900));
    window()->makeKeyAndOrderFront();
    drain();
  }
  ~Meeting() {
    coordinator()->setMeetingWindowController(nullptr);
    coordinator()->installBroadcastManagerEventDelegate(nullptr);
    manager()->invalidate();
    engine.unbind();
    platform::setLogSink(nullptr);
  }
  static QVMeetingManager* manager() { return QVMeetingManager::sharedMeetingManager(); }
  static QVMeetingDelegate* coordinator() { return QVMeetingDelegate::sharedInstance(); }
  platform::Window* window() const { return owner->window(); }
  QVVideoRegionView* region() const { return qobject_cast<QVVideoRegionView*>(owner->contentView()->videoView()); }
  void arrive(int64_t id, const QString& name) {
    UserInfo engineUser;
    engineUser.llUserID = id;
    engineUser.strUserName = name.toStdString();
    engine.routine()->users[id] = engineUser;
    auto info = std::make_shared<YWUserInfo>();
    info->userID = id;
    info->userName = name;
    coordinator()->didReceiveOtherUser(manager(), info);
  }
  // The first `n` participants have video, the others none; true once each has its tile.
  bool withVideo(int n) {
    for (int u = 0; u < kUsers; ++u) {
      const int64_t id = kFirstUser + u;
      const bool has = region()->getVideoItemInfoByItemID(id) != nullptr;
      if (u < n && !has) coordinator()->didUserJoinVideo(manager(), user(id));
      if (u >= n && has) coordinator()->didUserQuitVideo(manager(), id);
    }
    return spin(10, [&] {
      for (int u = 0; u < n; ++u)
        if (region()->getVideoItemViewByItemID(kFirstUser + u) == nullptr) return false;
      return true;
    });
  }
  static YWUserInfoPtr user(int64_t id) {
    auto info = std::make_shared<YWUserInfo>();
    info->userID = id;
    return info;
  }

  fake_engine::FakeEngine& engine = fake_engine::FakeEngine::shared();
  QVMeetingWindowController* owner = nullptr;
};

// A frame's number and user, written into its picture as a row of black and white cells of
// kCell x kCell pixels in its top-left corner: unlike bytes, they survive the conversion to RGB
// and the scaling to the view's size on the decode thread (the tiles' prescaled frames).
constexpr int kCell = 8, kNumberBits = 16, kUserBits = 8, kStampBits = kNumberBits + kUserBits;

bool Stamp(void* data, int size, int width, int height, uint32_t number, uint32_t user) {
  if (width < kStampBits * kCell || height < kCell || width % 2 != 0 || size < width * height * 2) return false;
  auto* bytes = static_cast<uint8_t*>(data);
  const uint32_t word = (number & ((1u << kNumberBits) - 1)) | (user << kNumberBits);
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kStampBits * kCell; x += 2) {
      // Y0 Cb Y1 Cr: both pixels of a pair lie in one cell; grey chroma.
      const uint8_t luma = (word >> (x / kCell)) & 1u ? 235 : 16;
      uint8_t* pair = bytes + (size_t(y) * size_t(width) + size_t(x)) * 2;
      pair[0] = pair[2] = luma;
      pair[1] = pair[3] = 128;
    }
  return true;
}

// Reads a stamp back through `bright(x, y)`, which answers for a pixel of the decoded frame's
// width x height.
template <typename Bright>
std::pair<uint32_t, uint32_t> ReadStamp(const Bright& bright) {
  uint32_t word = 0;
  for (int bit = 0; bit < kStampBits; ++bit)
    if (bright(bit * kCell + kCell / 2, kCell / 2)) word |= 1u << bit;
  return {word & ((1u << kNumberBits) - 1), word >> kNumberBits};
}

// The stamp of the picture a view holds, packed or prescaled; false without one.
bool HeldStamp(const YWShowVideoView& view, uint32_t& number, uint32_t& user) {
  const int w = int(view.videoRect.size.width), h = int(view.videoRect.size.height);
  if (w < kStampBits * kCell || h < kCell) return false;
  std::pair<uint32_t, uint32_t> stamp;
  if (view.videoData.size() >= qsizetype(w) * h * 2) {
    const auto* yuyv = reinterpret_cast<const uint8_t*>(view.videoData.constData());
    stamp = ReadStamp([&](int x, int y) { return yuyv[(size_t(y) * size_t(w) + size_t(x)) * 2] > 128; });
  } else {
    const QSize s = view.prescaledSize();
    const QByteArray& rgb = view.prescaledPicture();
    if (s.isEmpty() || rgb.size() < qsizetype(s.width()) * s.height() * 4) return false;
    const auto* words = reinterpret_cast<const uint32_t*>(rgb.constData());
    stamp = ReadStamp([&](int x, int y) {
      const int sx = std::min(s.width() - 1, int(int64_t(x) * s.width() / w));
      const int sy = std::min(s.height() - 1, int(int64_t(y) * s.height() / h));
      return ((words[size_t(sy) * size_t(s.width()) + size_t(sx)] >> 8) & 0xffu) > 128;  // green
    });
  }
  number = stamp.first;
  user = stamp.second;
  return true;
}

// The render of one user: stamps the picture with its number and user, notes when the decode
// thread handed it over and calls the bridge's adapter.
class Render : public IRenderer {
 public:
  Render(IVideoEventOSX* bridge, int64_t user) : bridge_(bridge), user_(user) {}
  int OnVideoData(const VideoDisPlayParam& param, void* data, int size) override {
    if (!deliver) return 0;
    const uint32_t number = next_++ & ((1u << kNumberBits) - 1);
    if (Stamp(data, size, param.Width, param.Height, number, uint32_t(user_ - kFirstUser))) {
      std::lock_guard<std::mutex> guard(lock);
      handed[number] = SteadyClock::now();
    }
    bridge_->OnVideoData4Render(user_, param.Width, param.Height, param.PixFmt, param.DisplayRatio, data, size);
    return 0;
  }
  std::atomic<bool> deliver{true};
  std::mutex lock;
  std::map<uint32_t, SteadyClock::time_point> handed;

 private:
  IVideoEventOSX* bridge_;
  int64_t user_;
  uint32_t next_ = 0;
};

// What a composition showed: the picture each tile held when it reached the screen, once per
// picture. With an OpenGL widget, when its frame was swapped; drawn in the raster backing store
// (where OpenGL runs on the CPU), when the view painted, as the repaint that paints it flushes
// its rectangle to the screen at once. A tile's view is made when its video first shows, so the
// tiles are looked at again as the run goes.
class Compositions : public QObject {
 public:
  void watch(QVVideoRegionView* region, std::vector<std::unique_ptr<Render>>& renders) {
    renders_ = &renders;
    for (QVVideoItemView* tile : region->videoSubviews()) {
      YWShowVideoView* view = tile->videoView() != nullptr ? tile->videoView()->openGLView() : nullptr;
      if (view == nullptr) continue;
      if (view->glWidget() != nullptr) {
        if (!watched.insert(view->glWidget()).second) continue;
        connect(view->glWidget(), &QOpenGLWidget::frameSwapped, this, [this, view] { shows(view); });
      } else if (!view->usesOpenGL() && painted_.insert(view).second) {
        view->installEventFilter(this);
      }
    }
  }
  bool eventFilter(QObject* object, QEvent* e) override {
    if (e->type() == QEvent::Paint) shows(static_cast<YWShowVideoView*>(object));
    return false;
  }
  std::set<QOpenGLWidget*> watched;
  std::set<std::pair<uint32_t, uint32_t>> seen;
  std::vector<double> latency;

 private:
  void shows(YWShowVideoView* view) {
    if (renders_ == nullptr) return;
    std::vector<std::unique_ptr<Render>>& renders = *renders_;
    uint32_t number = 0, user = 0;
    if (!HeldStamp(*view, number, user)) return;
    const size_t u = user;
    if (u >= renders.size() || !seen.insert({user, number}).second) return;
    std::lock_guard<std::mutex> guard(renders[u]->lock);
    const auto it = renders[u]->handed.find(number);
    if (it != renders[u]->handed.end())
      latency.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - it->second).count());
  }
  std::vector<std::unique_ptr<Render>>* renders_ = nullptr;
  std::set<QObject*> painted_;
};

// The window's paint passes: each is one composition of the whole window.
class Passes : public QObject {
 public:
  explicit Passes(QWidget* window) : window_(window) { window_->installEventFilter(this); }
  ~Passes() override { window_->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::UpdateRequest) ++count;
    return false;
  }
  int count = 0;

 private:
  QWidget* window_;
};

struct PlayFigures {
  double cpu = 0, wall = 0, p95 = 0;
  size_t shown = 0;
  int passes = 0;
};

enum class Mode { kFull, kNoDraw, kNoDelivery };

// Plays the first `users` streams for `seconds` in real time into the receive channels.
PlayFigures Play(Meeting& meeting, int users, int seconds, Mode mode) {
  PlayFigures f;
  const auto& streams = Streams();
  IVideoEventOSX bridge(Meeting::manager());
  std::vector<std::unique_ptr<Render>> renders;
  for (int u = 0; u < users; ++u) renders.push_back(std::make_unique<Render>(&bridge, kFirstUser + u));
  if (mode == Mode::kNoDraw) meeting.window()->orderOut();
  drain();
  Compositions shown;
  shown.watch(meeting.region(), renders);
  Passes passes(meeting.window()->contentView()->QWidget::window());
  {
    CUcVideoChannelMgr mgr;
    mgr.Init();
    for (int u = 0; u < users; ++u) {
      renders[size_t(u)]->deliver = mode != Mode::kNoDelivery;
      mgr.BindRender(kFirstUser + u, renders[size_t(u)].get(), 0);
    }
    const size_t frames = std::min<size_t>(streams[0].size(), size_t(seconds) * recorded_video::kTileFps + 1);
    const double cpu0 = bench_support::ProcessCpuSeconds();
    const auto start = SteadyClock::now();
    auto deliver = [&](int u, const Packet& p) {
      CDataPackage package(static_cast<unsigned>(p.bytes.size()), reinterpret_cast<const char*>(p.bytes.data()), 0,
                           static_cast<unsigned>(p.bytes.size()));
      mgr.VideoData(p.type, kFirstUser + u, package);
    };
    for (size_t i = 0; i < frames; ++i) {
      const auto due = start + std::chrono::microseconds(static_cast<long>(i) * 1000000 / recorded_video::kTileFps);
      runFor(due - SteadyClock::now());
      shown.watch(meeting.region(), renders);
      for (int u = 0; u < users; ++u)
        if (i < streams[size_t(u)].size()) deliver(u, streams[size_t(u)][i]);
    }
    runFor(std::chrono::milliseconds(500));  // the last pictures out
    f.cpu = bench_support::ProcessCpuSeconds() - cpu0;
    f.wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
    for (int u = 0; u < users; ++u) mgr.UnbindRender(kFirstUser + u);
  }
  drain();
  if (mode == Mode::kNoDraw) meeting.window()->makeKeyAndOrderFront();
  f.passes = passes.count;
  f.p95 = Percentile(shown.latency, 0.95);
  f.shown = shown.latency.size();
  return f;
}

struct Figures {
  PlayFigures full, noDraw, noDelivery, one;
  double peerCpu = -1;
  bool ok = false;
};

const Figures& Measured() {
  static const Figures figures = [] {
    Figures f;
    Streams();
    Meeting meeting;
    if (meeting.owner == nullptr || !meeting.withVideo(kUsers)) return f;
    f.full = Play(meeting, kUsers, kSeconds, Mode::kFull);
    f.noDraw = Play(meeting, kUsers, kSeconds, Mode::kNoDraw);
    f.noDelivery = Play(meeting, kUsers, kSeconds, Mode::kNoDelivery);
    f.peerCpu = recorded_video::FfmpegDecodeCpu(Streams());
    if (!meeting.withVideo(1)) return f;
    f.one = Play(meeting, 1, kLatencySeconds, Mode::kFull);
    f.ok = true;
    return f;
  }();
  return figures;
}

void BM_Tiles16Cpu_Ours(benchmark::State& state) {
  const Figures& f = Measured();
  if (!f.ok) {
    state.SkipWithError("the meeting window or its tiles did not come");
    return;
  }
  for (auto _ : state) state.SetIterationTime(f.full.cpu);
  state.counters["core_share"] = f.full.cpu / f.full.wall;
  state.counters["decode_share"] = f.noDelivery.cpu / f.full.cpu;
  state.counters["copy_share"] = (f.noDraw.cpu - f.noDelivery.cpu) / f.full.cpu;
  state.counters["draw_share"] = (f.full.cpu - f.noDraw.cpu) / f.full.cpu;
  state.counters["pictures_shown"] = static_cast<double>(f.full.shown);
  state.counters["window_passes_per_s"] = f.full.passes / f.full.wall;
}

void BM_Tiles16Cpu_Peer(benchmark::State& state) {
  const Figures& f = Measured();
  if (f.peerCpu < 0) {
    state.SkipWithError("ffmpeg did not report its time");
    return;
  }
  for (auto _ : state) state.SetIterationTime(f.peerCpu);
}

void BM_FrameToScreenP95_Ours(benchmark::State& state) {
  const Figures& f = Measured();
  if (!f.ok || f.full.shown == 0) {
    state.SkipWithError("no picture was composed");
    return;
  }
  for (auto _ : state) state.SetIterationTime(f.full.p95 / 1e3);
  state.counters["pictures_shown"] = static_cast<double>(f.full.shown);
}

void BM_FrameToScreenP95_Peer(benchmark::State& state) {
  const Figures& f = Measured();
  if (!f.ok || f.one.shown == 0) {
    state.SkipWithError("no picture of the one tile was composed");
    return;
  }
  for (auto _ : state) state.SetIterationTime(f.one.p95 / 1e3);
  state.counters["pictures_shown"] = static_cast<double>(f.one.shown);
  state.counters["difference_ms"] = f.full.p95 - f.one.p95;
}

// The sixteenth user joins fifteen: the region's reorder, remap and grid layout, with the
// main-thread work it leaves behind; its quit between rounds is not timed.
void BM_JoinAmong16_Ours(benchmark::State& state) {
  Meeting meeting;
  if (meeting.owner == nullptr || !meeting.withVideo(kUsers - 1)) {
    state.SkipWithError("the meeting window or its tiles did not come");
    return;
  }
  QVVideoRegionView* region = meeting.region();
  const int64_t last = kFirstUser + kUsers - 1;
  for (auto _ : state) {
    region->didUserJoinVideo(last);
    drain();
    state.PauseTiming();
    if (region->getVideoItemViewByItemID(last) == nullptr) state.SkipWithError("no tile for the sixteenth user");
    region->didUserQuitVideo(last);
    drain();
    state.ResumeTiming();
  }
}

// Sixteen bare views moved into the cells of a 4 x 4 grid of the panel's region, alternating
// with the cells of a 3 x 3 grid as the join alternates with the quit.
void BM_JoinAmong16_Peer(benchmark::State& state) {
  Meeting meeting;
  if (meeting.owner == nullptr || !meeting.withVideo(kUsers - 1)) {
    state.SkipWithError("the meeting window or its tiles did not come");
    return;
  }
  QVVideoRegionView* region = meeting.region();
  const platform::Rect b = region->bounds();
  auto* parent = platform::make<platform::View>(b);
  region->superview()->addSubview(parent);
  std::vector<platform::View*> views;
  for (int i = 0; i < kUsers; ++i) {
    views.push_back(platform::make<platform::View>(platform::Rect(0, 0, 10, 10)));
    parent->addSubview(views.back());
  }
  auto cells = [&](int n) {
    const double w = (b.size.width - 4.0 * (n + 1)) / n, h = (b.size.height - 4.0 * (n + 1)) / n;
    for (int i = 0; i < kUsers; ++i) {
      views[size_t(i)]->setHidden(i >= n * n);
      views[size_t(i)]->setFrame(platform::Rect(4 + (i % n) * (w + 4), 4 + (i / n) * (h + 4), w, h));
    }
  };
  for (auto _ : state) {
    cells(4);
    drain();
    state.PauseTiming();
    cells(3);
    drain();
    state.ResumeTiming();
  }
  parent->removeFromSuperview();
  delete parent;
}

BENCHMARK(BM_Tiles16Cpu_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tiles16Cpu_Peer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameToScreenP95_Ours)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameToScreenP95_Peer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinAmong16_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JoinAmong16_Peer)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bench_support::QuietEngine();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
