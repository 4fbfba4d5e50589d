// The tool bar's hand press in the live layout over the fake engine: from the item's press
// (posted on a later pass of the main run loop, dispatched by the live layout and checked by the
// tool bar) to the hand-up request reaching the engine, beside calling the same bridge operation
// directly. Offscreen (./bench.sh).
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <memory>

#include "app/bridge/qv_meeting_manager.h"
#include "app/coordinator/qv_meeting_delegate.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/platform/foundation/log.h"
#include "app/state/qv_meeting_center.h"
#include "app/toolbar/qv_left_tool_bar_item_view.h"
#include "app/toolbar/qv_left_tool_bar_view.h"
#include "tests/support/engine/fake_routine.h"

namespace {

constexpr int64_t kMe = 5;

// The bridge over the fake engine with the coordinator installed and the local user joined and
// present as an attendee, logging silenced.
class Joined {
 public:
  Joined() {
    platform::setLogSink([](const QString&) {});
    engine.bind();
    manager()->checkRoutineInstance();
    QVMeetingDelegate::resetSharedInstanceForTests();
    QVMeetingCenter::resetSharedInstanceForTests();
    QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
    coordinator->installBroadcastManagerEventDelegate(coordinator);
    engine.routine()->answer(4, 1);
    coordinator->didReceiveBroadcastJoinResult(manager(), 0, kMe, false);
    auto me = std::make_shared<YWUserInfo>();
    me->userID = kMe;
    me->userName = QStringLiteral("Me");
    coordinator->didReceiveOtherUser(manager(), me);
    QCoreApplication::processEvents();
    QVMeetingCenter::sharedInstance()->setIsMeetingReach(true);
  }
  ~Joined() {
    QVMeetingDelegate::sharedInstance()->installBroadcastManagerEventDelegate(nullptr);
    manager()->invalidate();
    engine.unbind();
    platform::setLogSink(nullptr);
  }
  static QVMeetingManager* manager() { return QVMeetingManager::sharedMeetingManager(); }
  size_t handUps() const {
    size_t n = 0;
    for (const fake_engine::Call& call : engine.routine()->calls()) n += call.name == "RoomHandup" ? 1 : 0;
    return n;
  }
  fake_engine::FakeEngine& engine = fake_engine::FakeEngine::shared();
};

void BM_HandPressToEngine_Ours(benchmark::State& state) {
  Joined meeting;
  std::unique_ptr<QVMeetingWindowView2> layout(platform::make<QVMeetingWindowView2>(platform::Rect(0, 0, 1280, 800)));
  layout->installAllSubviews();
  QVLeftToolBarView* bar = layout->leftToolBarView();
  if (bar == nullptr) {
    state.SkipWithError("no tool bar");
    return;
  }
  QVLeftToolBarItemView* hand = bar->toolHandUp();
  for (auto _ : state) {
    state.PauseTiming();
    meeting.engine.routine()->clearCalls();
    state.ResumeTiming();
    hand->leftButtonDidPressed({});
    while (meeting.handUps() == 0) QCoreApplication::processEvents(QEventLoop::AllEvents);
    state.PauseTiming();
    bar->stopHandUpAnimating(false);
    state.ResumeTiming();
  }
}

void BM_HandPressToEngine_Peer(benchmark::State& state) {
  Joined meeting;
  for (auto _ : state) {
    state.PauseTiming();
    meeting.engine.routine()->clearCalls();
    state.ResumeTiming();
    Joined::manager()->handUp(QString());
    benchmark::DoNotOptimize(meeting.handUps());
  }
}

}  // namespace

BENCHMARK(BM_HandPressToEngine_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandPressToEngine_Peer)->Unit(benchmark::kMicrosecond);
