// Scrolling the attendee list of 1,000 participants by wheel steps on a shown window under Xvfb
// (./bench.sh runs the *_xvfb_bench programs on an X server of their own), beside a QTableView
// over a model of the same names: each frame is one wheel notch delivered and the window painted
// and flushed at once. Both move 30 pixels a notch (our scroll view's three lines of 10; the peer
// scrolls by pixel with the same step), so each frame brings the same new rows into view. The
// frames run to the end of the list, back to the top and down again: the first pass makes each
// participant's row as it comes into view (once per session), the passes after it scroll rows
// already made. Besides the mean it reports the 99th percentile of all frames (p99_us), of the
// first pass (first_pass_p99_us) and of the passes after it (steady_p99_us), and the longest frame
// (max_us); the goal is no frame over 16 ms and a p99 within 1.5 times the peer's.
#include <benchmark/benchmark.h>

#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "app/attendees/panels/qv_meeting_contact_view2.h"
#include "app/attendees/table/qv_contact_view.h"
#include "app/platform/appkit/paint_counter.h"
#include "app/platform/appkit/scroll_view.h"
#include "app/platform/appkit/window.h"
#include "app/viewkit/controls/qv_table_view.h"
#include "bench/attendee_bench_meeting.h"

namespace {

using namespace attendee_bench;

constexpr int kHeight = 600;
// Two passes and a fifth of a third: 1,000 rows of 38 points less a window are about 1,250 notches.
constexpr int kFrames = 2800;

// One notch of the wheel over target, down the list or (down false) back up.
void notch(QWidget* target, bool down) {
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &wheel);
}

// The 99th percentile of times (sorted in place); 0 for none.
double p99(std::vector<double>& times) {
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  return times[std::min(times.size() - 1, times.size() * 99 / 100)];
}

// Runs the frames: a wheel notch over target, then window painted and flushed; the list is
// scrolled to its end, back and on, and the frame times go into the counters.
void frames(benchmark::State& state, QWidget* window, QWidget* target, const std::function<bool()>& atEnd) {
  std::vector<double> times;
  std::vector<double> first;
  std::vector<double> steady;
  bool down = true;
  bool first_pass = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    notch(target, down);
    // The event loop delivers the requests to repaint a view just shown (Qt posts them) before
    // its own low-priority paint request, which the repaint stands for: left until after it, each
    // row scrolled into view would be painted again in the same frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    window->repaint();
    QApplication::sync();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    times.push_back(took.count());
    (first_pass ? first : steady).push_back(took.count());
    state.SetIterationTime(took.count() / 1e6);
    if (atEnd()) {
      down = !down;
      first_pass = false;
    }
  }
  state.counters["first_pass_p99_us"] = p99(first);
  state.counters["steady_p99_us"] = p99(steady);
  state.counters["p99_us"] = p99(times);
  state.counters["max_us"] = times.empty() ? 0 : times.back();
}

void BM_WheelScroll_Ours(benchmark::State& state) {
  fillMeeting();
  std::unique_ptr<platform::Window> window(platform::make<platform::Window>(platform::Rect(40, 40, 320, kHeight)));
  auto* list = platform::make<QVContactView>(platform::Rect(0, 0, 320, kHeight), window->contentView());
  // Its table in the panel's colour, as the meeting window's attendee panel shows it.
  list->contractTableView()->setBackgroundColor(
      platform::Color::fromQColor(QColor::fromRgb(QVMeetingContactView2::kBackgroundColor)));
  list->reloadContactUserListIfNeeded(true);
  window->makeKeyAndOrderFront();
  QApplication::processEvents();
  QWidget* table = list->findChild<QVTableView*>();
  QScrollBar* scroller = list->findChild<platform::ScrollView*>()->verticalScroller();
  int last = -1;
  // The end, either way: the scroller stood still through a notch.
  frames(state, window.get(), table, [&] {
    const bool still = scroller->value() == last;
    last = scroller->value();
    return still;
  });
}
BENCHMARK(BM_WheelScroll_Ours)->UseManualTime()->Iterations(kFrames)->Unit(benchmark::kMillisecond);

void BM_WheelScroll_Peer(benchmark::State& state) {
  NamesModel model;
  QTableView view;
  view.setGeometry(40, 40, 320, kHeight);
  view.verticalHeader()->setDefaultSectionSize(38);
  view.setModel(&model);
  view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view.show();
  view.verticalScrollBar()->setSingleStep(10);
  QApplication::processEvents();
  int last = -1;
  frames(state, &view, view.viewport(), [&] {
    const bool still = view.verticalScrollBar()->value() == last;
    last = view.verticalScrollBar()->value();
    return still;
  });
}
BENCHMARK(BM_WheelScroll_Peer)->UseManualTime()->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // PELTRIX_PAINT_COUNTS=file counts the paints and painted pixels of each kind of view.
  platform::PaintCounter::installFromEnvironment();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
