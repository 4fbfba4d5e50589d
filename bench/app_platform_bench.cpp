// The application's platform layer beside Qt's own facilities: notification posts against a
// signal with as many direct connections, main-thread hand-overs against queued invocations,
// private-queue latency against a one-thread QThreadPool, autoresizing a 1,000-view tree against
// QWidget::setGeometry on a tree of the same shape, and the desktop-sharing bitmap conversion
// against QImage's conversion and mirroring. Runs on Qt's offscreen platform (./bench.sh).
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMetaObject>
#include <QtCore/QThreadPool>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "app/platform/appkit/view.h"
#include "app/platform/foundation/dispatch_queue.h"
#include "app/platform/foundation/notification_center.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/screen_additions.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kObservers = 10;

class Sender : public QObject {
  Q_OBJECT
 signals:
  void fired(int value);
};

void BM_NotifyTenObservers_Ours(benchmark::State& state) {
  platform::NotificationCenter center;
  std::vector<std::unique_ptr<QObject>> observers;
  int heard = 0;
  for (int i = 0; i < kObservers; ++i) {
    observers.push_back(std::make_unique<QObject>());
    center.addObserver(observers.back().get(), QStringLiteral("benchFired"), {},
                       [&heard](const platform::Notification&) { ++heard; });
  }
  const platform::Notification note{QStringLiteral("benchFired"), {}, {}};
  for (auto _ : state) {
    center.post(note);
  }
  benchmark::DoNotOptimize(heard);
  state.SetItemsProcessed(state.iterations());
}

void BM_NotifyTenObservers_Peer(benchmark::State& state) {
  Sender sender;
  std::vector<std::unique_ptr<QObject>> observers;
  int heard = 0;
  for (int i = 0; i < kObservers; ++i) {
    observers.push_back(std::make_unique<QObject>());
    QObject::connect(&sender, &Sender::fired, observers.back().get(), [&heard](int v) { heard += v; },
                     Qt::DirectConnection);
  }
  for (auto _ : state) {
    emit sender.fired(1);
  }
  benchmark::DoNotOptimize(heard);
  state.SetItemsProcessed(state.iterations());
}

// Submit on the main thread, then run the event loop until the work has run: the time from the
// submission to the run, per hand-over.
template <class Submit>
void mainThreadLatency(benchmark::State& state, Submit submit) {
  bool ran = false;
  for (auto _ : state) {
    ran = false;
    submit([&ran] { ran = true; });
    while (!ran) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_MainThreadHandOver_Ours(benchmark::State& state) {
  mainThreadLatency(state, [](const std::function<void()>& work) { QVDispatchThreadHelp::callInMainThread(work); });
}

void BM_MainThreadHandOver_Peer(benchmark::State& state) {
  QObject context;
  mainThreadLatency(state, [&context](const std::function<void()>& work) {
    QMetaObject::invokeMethod(&context, work, Qt::QueuedConnection);
  });
}

// Each iteration takes kSamples submissions, one at a time, and reports the chosen percentile
// of their submit-to-run times as the iteration's time.
constexpr int kSamples = 1000;

template <class Submit>
void queueLatency(benchmark::State& state, Submit submit) {
  const double percentile = state.range(0) / 100.0;
  std::vector<double> samples(kSamples);
  for (auto _ : state) {
    for (int i = 0; i < kSamples; ++i) {
      std::atomic<Clock::rep> ran_at{0};
      const Clock::time_point start = Clock::now();
      submit([&ran_at] { ran_at.store(Clock::now().time_since_epoch().count(), std::memory_order_release); });
      Clock::rep at = 0;
      while ((at = ran_at.load(std::memory_order_acquire)) == 0) {
      }
      samples[i] = std::chrono::duration<double>(Clock::duration(at) - start.time_since_epoch()).count();
    }
    std::sort(samples.begin(), samples.end());
    state.SetIterationTime(samples[std::min<int>(kSamples - 1, int(percentile * kSamples))]);
  }
}

void BM_PrivateQueueLatency_Ours(benchmark::State& state) {
  const platform::DispatchQueue::Ref queue = platform::DispatchQueue::create(QStringLiteral("bench.private"));
  queueLatency(state, [&queue](std::function<void()> work) { queue->async(std::move(work)); });
  queue->sync([] {});
}

void BM_PrivateQueueLatency_Peer(benchmark::State& state) {
  QThreadPool pool;
  pool.setMaxThreadCount(1);
  pool.setExpiryTimeout(-1);  // the thread stays, as the private queue's does
  queueLatency(state, [&pool](std::function<void()> work) { pool.start(std::move(work)); });
  pool.waitForDone();
}

// 1 + 9 + 90 + 900 views, every one filling its superview's width and height.
constexpr int kBranching[] = {9, 10, 10};

int addViews(platform::View* parent, int depth) {
  if (depth == 3) return 0;
  int made = 0;
  const int count = kBranching[depth];
  const platform::Size size = parent->frame().size;
  for (int i = 0; i < count; ++i) {
    const double w = size.width / count;
    auto* child = platform::make<platform::View>(platform::Rect(i * w, 0, w, size.height), parent);
    child->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable | platform::kViewMinXMargin |
                               platform::kViewMaxXMargin);
    made += 1 + addViews(child, depth + 1);
  }
  return made;
}

void BM_ResizeViewTree_Ours(benchmark::State& state) {
  std::unique_ptr<platform::View> root(platform::make<platform::View>(platform::Rect(0, 0, 1800, 1000)));
  const int views = 1 + addViews(root.get(), 0);
  bool wide = false;
  for (auto _ : state) {
    wide = !wide;
    root->setFrameSize(wide ? platform::Size{2400, 1300} : platform::Size{1800, 1000});
  }
  state.counters["views"] = views;
  state.SetItemsProcessed(state.iterations() * views);
}

// The same shape of plain widgets; each resize sets every widget's geometry from the proportional
// split a layout would compute, which is the least Qt does for the same change.
struct Node {
  QWidget* widget;
  int index;
  int count;
};

void addWidgets(QWidget* parent, int depth, std::vector<Node>* nodes) {
  if (depth == 3) return;
  const int count = kBranching[depth];
  for (int i = 0; i < count; ++i) {
    auto* child = new QWidget(parent);
    nodes->push_back({child, i, count});
    addWidgets(child, depth + 1, nodes);
  }
}

void BM_ResizeViewTree_Peer(benchmark::State& state) {
  QWidget root;
  std::vector<Node> nodes;
  addWidgets(&root, 0, &nodes);
  bool wide = false;
  for (auto _ : state) {
    wide = !wide;
    root.setGeometry(0, 0, wide ? 2400 : 1800, wide ? 1300 : 1000);
    for (const Node& node : nodes) {  // parents come before their children
      const QSize outer = node.widget->parentWidget()->size();
      const int w = outer.width() / node.count;
      node.widget->setGeometry(node.index * w, 0, w, outer.height());
    }
  }
  state.counters["views"] = double(nodes.size() + 1);
  state.SetItemsProcessed(state.iterations() * (nodes.size() + 1));
}

QImage desktopFrame(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = qRgba(x & 255, y & 255, (x ^ y) & 255, 255);
  }
  return image;
}

void BM_BitmapRGB_Ours(benchmark::State& state) {
  const QImage image = desktopFrame(int(state.range(0)), int(state.range(1)));
  std::vector<unsigned char> out(std::size_t(image.width()) * image.height() * 3);
  for (auto _ : state) {
    benchmark::DoNotOptimize(YWImageHelper::convertImageToBitmapRGB(image, out.data(), out.size()));
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t(out.size()));
}

void BM_BitmapRGB_Peer(benchmark::State& state) {
  const QImage image = desktopFrame(int(state.range(0)), int(state.range(1)));
  const std::int64_t bytes = std::int64_t(image.width()) * image.height() * 3;
  for (auto _ : state) {
    QImage out = image.convertToFormat(QImage::Format_BGR888).mirrored();
    benchmark::DoNotOptimize(out.constBits());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}

}  // namespace

BENCHMARK(BM_NotifyTenObservers_Ours);
BENCHMARK(BM_NotifyTenObservers_Peer);
BENCHMARK(BM_MainThreadHandOver_Ours)->UseRealTime();
BENCHMARK(BM_MainThreadHandOver_Peer)->UseRealTime();
// Argument: the percentile (50 or 99) of the submit-to-run times.
BENCHMARK(BM_PrivateQueueLatency_Ours)->Arg(50)->Arg(99)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_PrivateQueueLatency_Peer)->Arg(50)->Arg(99)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_ResizeViewTree_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResizeViewTree_Peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BitmapRGB_Ours)->Args({1920, 1080})->Args({2560, 1440})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BitmapRGB_Peer)->Args({1920, 1080})->Args({2560, 1440})->Unit(benchmark::kMillisecond);

#include "app_platform_bench.moc"
