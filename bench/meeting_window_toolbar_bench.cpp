// The tool bar's hand press in the live layout over the fake engine: from the item's press
// (posted on a later pass of the main run loop, dispatched by the live layout and checked by the
// tool bar) to the hand-up request reaching the engine, beside calling the same bridge operation
// directly. And the tool bar's reload for one change of the local user's record (its microphone
// opening or closing), beside painting its seven items once. Offscreen (./bench.sh).
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/platform/foundation/log.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/qv_user_session.h"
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

// The layout's tool bar with the local user's microphone present, every item shown once.
struct LaidOut {
  LaidOut() : layout(platform::make<QVMeetingWindowView2>(platform::Rect(0, 0, 1280, 800))) {
    layout->installAllSubviews();
    bar = layout->leftToolBarView();
    if (bar == nullptr) return;
    items = {bar->toolAudio(),  bar->toolVideo(),   bar->toolShare(),   bar->toolChatInfo(),
             bar->toolHandUp(), bar->toolMoreInfo(), bar->toolNetState()};
    layout->show();
    QCoreApplication::processEvents();
  }
  std::unique_ptr<QVMeetingWindowView2> layout;
  QVLeftToolBarView* bar = nullptr;
  std::vector<QVLeftToolBarItemView*> items;
};

void BM_ToolBarReloadForLocalUserUpdate_Ours(benchmark::State& state) {
  Joined meeting;
  LaidOut shown;
  const QVUserSessionPtr me = QVMeetingCenter::sharedInstance()->getUserSessionByID(kMe);
  if (shown.bar == nullptr || !me || !me->userInfo()) {
    state.SkipWithError("no tool bar or no local user");
    return;
  }
  me->userInfo()->status |= 1u;  // a microphone
  // The item shows the microphone open only while the engine has it open as well as the record.
  QVMeetingCenter::sharedInstance()->setMyMicrophoneIsActivate(true);
  const int64_t before = shown.bar->toolAudio()->itemState();
  me->userInfo()->status ^= 1u << 2;
  shown.bar->reloadToolBarContentViewUIState();
  if (shown.bar->toolAudio()->itemState() == before) {
    state.SkipWithError("the reload did not follow the microphone");
    return;
  }
  for (auto _ : state) {
    me->userInfo()->status ^= 1u << 2;  // opened, closed: the audio item changes each time
    shown.bar->reloadToolBarContentViewUIState();
  }
}

void BM_ToolBarReloadForLocalUserUpdate_Peer(benchmark::State& state) {
  Joined meeting;
  LaidOut shown;
  if (shown.bar == nullptr) {
    state.SkipWithError("no tool bar");
    return;
  }
  std::vector<QImage> pictures;
  for (QVLeftToolBarItemView* item : shown.items)
    pictures.emplace_back(item->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    for (size_t i = 0; i < shown.items.size(); ++i) {
      QPainter painter(&pictures[i]);
      shown.items[i]->render(&painter);
    }
    benchmark::DoNotOptimize(pictures.front().constBits());
  }
}

}  // namespace

BENCHMARK(BM_HandPressToEngine_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandPressToEngine_Peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToolBarReloadForLocalUserUpdate_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToolBarReloadForLocalUserUpdate_Peer)->Unit(benchmark::kMicrosecond);
