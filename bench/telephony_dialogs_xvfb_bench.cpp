// A tool-bar menu row to its dialog on the screen, on an X server (./bench.sh runs the
// *_xvfb_bench programs under Xvfb): the row's press goes through the menu helper and the
// meeting window's dispatch to the coordinator, which shows the dialog; timing ends once the
// dialog's window is exposed and painted. "呼叫我的电话" shows the process's one call-my-phone
// window again; "修改姓名" makes a new rename window each time. Beside an empty platform::Window
// of the dialogs' 460 × 215, made and shown the same way. Goal: within 1.3 times the peer.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

#include <chrono>
#include <memory>
#include <set>

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/panels/windows/qv_panel_window_controller.h"
#include "app/platform/appkit/menu.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/log.h"
#include "app/telephony/windows/qv_telephony_window_controllers.h"
#include "app/toolbar/my_menu_helper.h"
#include "tests/support/engine/fake_routine.h"

namespace {

constexpr int64_t kMe = 5;
constexpr qint64 kCallMyPhoneRow = 103;
constexpr qint64 kRenameRow = 307;

// The local user joined over the fake engine, the dialogs' factories registered, the meeting
// window's layout (whose dispatch takes the menu rows) made; logging silenced.
class Joined {
 public:
  Joined() {
    platform::setLogSink([](const QString&) {});
    engine.bind();
    QVMeetingManager::sharedMeetingManager()->checkRoutineInstance();
    QVMeetingDelegate::resetSharedInstanceForTests();
    QVMeetingCenter::resetSharedInstanceForTests();
    QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
    coordinator->installBroadcastManagerEventDelegate(coordinator);
    registerTelephonyWindowControllers();
    engine.routine()->answer(4, 1);
    coordinator->didReceiveBroadcastJoinResult(QVMeetingManager::sharedMeetingManager(), 0, kMe, false);
    auto me = std::make_shared<YWUserInfo>();
    me->userID = kMe;
    me->userName = QStringLiteral("Me");
    coordinator->didReceiveOtherUser(QVMeetingManager::sharedMeetingManager(), me);
    QVMeetingCenter::sharedInstance()->setIsMeetingReach(true);
    layout.reset(platform::make<QVMeetingWindowView2>(platform::Rect(0, 0, 1280, 800)));
    layout->installAllSubviews();
    QCoreApplication::processEvents();
  }
  ~Joined() {
    layout.reset();
    releaseSharedDialogControllersForTests();
    QVMeetingDelegate::resetSharedInstanceForTests();
    QCoreApplication::processEvents();
    QVMeetingManager::sharedMeetingManager()->invalidate();
    engine.unbind();
    platform::setLogSink(nullptr);
  }
  fake_engine::FakeEngine& engine = fake_engine::FakeEngine::shared();
  std::unique_ptr<QVMeetingWindowView2> layout;
};

// Sees windows exposed and widgets of them painted since the last arming (the paint runs while
// the expose is handled, so both have happened once the event loop returns; the content view
// covers the window's own widget). The dialog may be shown and exposed within the one turn of
// the loop that shows it, before anyone can name its window.
class Painted : public QObject {
 public:
  Painted() { qApp->installEventFilter(this); }
  ~Painted() override { qApp->removeEventFilter(this); }
  void arm() {
    exposed_.clear();
    painted_.clear();
  }
  bool done(QWidget* window) const {
    return window->windowHandle() != nullptr && exposed_.count(window->windowHandle()) != 0 &&
           painted_.count(window) != 0;
  }
  bool eventFilter(QObject* target, QEvent* e) override {
    if (e->type() == QEvent::Expose) {
      auto* exposed = qobject_cast<QWindow*>(target);
      if (exposed != nullptr && exposed->isExposed()) exposed_.insert(exposed);
    } else if (e->type() == QEvent::Paint) {
      if (auto* painted = qobject_cast<QWidget*>(target)) painted_.insert(painted->window());
    }
    return false;
  }

 private:
  std::set<const QWindow*> exposed_;
  std::set<const QWidget*> painted_;
};

// Runs the event loop until `window()` (null until the window exists) is exposed and painted;
// false after ten seconds. The loop sleeps until an event comes, as the application's does: a
// loop that spins takes the processor from an X server that shares it, and the wait for the
// server's answers then measures the scheduler. A timer wakes it now and then all the same.
template <class Find>
bool waitPainted(const Painted& seen, Find window) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  QTimer wake;
  wake.start(20);
  while (std::chrono::steady_clock::now() < end) {
    QWidget* shown = window();
    if (shown != nullptr && seen.done(shown)) return true;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return false;
}

// Runs the event loop until nothing of `window()` is on the screen.
template <class Find>
void waitGone(Find window) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    QWidget* w = window();
    if (w == nullptr || (!w->isVisible() && (w->windowHandle() == nullptr || !w->windowHandle()->isExposed())))
      break;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// The row's press as the menu makes it: the helper posts the row on a later pass.
void pressRow(qint64 tag) {
  platform::MenuItem item(QStringLiteral("row"), QByteArray(), QString());
  item.setTag(tag);
  MyMenuHelper::sharedInstance()->menuItemCommonSelector(QVariant::fromValue(static_cast<void*>(&item)));
}

// The shown window of a dialog's key, or null (never making the controller).
QWidget* dialogWindow(const char* key) {
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  const QString name = QString::fromLatin1(key);
  if (!coordinator->hasWindowController(name)) return nullptr;
  auto* controller = qobject_cast<QVPanelWindowController*>(coordinator->getWindowControllerWithKey(name));
  if (controller == nullptr || controller->window() == nullptr || !controller->window()->isVisible()) return nullptr;
  return controller->window();
}

// One timed round: `open`, then the loop until `window()` is exposed and painted. Not inlined,
// so that a profiler can collect this part alone (valgrind --toggle-collect='*timedRound*').
template <class Open, class Find>
[[gnu::noinline]] bool timedRound(Painted& seen, Open& open, Find window) {
  seen.arm();
  open();
  return waitPainted(seen, window);
}

// Times `open` to the dialog of `key` exposed and painted; closes it between the rounds.
template <class Open>
void openToDialog(benchmark::State& state, const char* key, Open open) {
  Joined meeting;
  Painted seen;
  const auto window = [key] { return dialogWindow(key); };
  for (auto _ : state) {
    if (!timedRound(seen, open, window)) {
      state.SkipWithError("the dialog was not painted");
      return;
    }
    state.PauseTiming();
    QWidget* shown = window();
    if (auto* w = qobject_cast<platform::Window*>(shown)) w->closeWindow();
    waitGone(window);
    state.ResumeTiming();
  }
}

void BM_MenuRowToDialogPainted_CallMyPhone(benchmark::State& state) {
  openToDialog(state, kCallPhoneWindowControllerKey, [] { pressRow(kCallMyPhoneRow); });
}
BENCHMARK(BM_MenuRowToDialogPainted_CallMyPhone)->Unit(benchmark::kMillisecond)->Iterations(50);

// The same window ordered front by the coordinator at once: what the menu's two later passes add.
void BM_MenuRowToDialogPainted_CallMyPhoneShownDirectly(benchmark::State& state) {
  openToDialog(state, kCallPhoneWindowControllerKey, [] {
    QVMeetingDelegate::sharedInstance()->showWindowWithKey(QString::fromLatin1(kCallPhoneWindowControllerKey));
  });
}
BENCHMARK(BM_MenuRowToDialogPainted_CallMyPhoneShownDirectly)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_MenuRowToDialogPainted_Rename(benchmark::State& state) {
  openToDialog(state, kSetNameWindowControllerKey, [] { pressRow(kRenameRow); });
}
BENCHMARK(BM_MenuRowToDialogPainted_Rename)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_MenuRowToDialogPainted_Peer(benchmark::State& state) {
  Painted seen;
  std::unique_ptr<platform::Window> window;
  auto open = [&window] {
    window.reset(platform::make<platform::Window>(platform::Rect(490, 342, 460, 215)));
    window->makeKeyAndOrderFront();
  };
  for (auto _ : state) {
    if (!timedRound(seen, open, [&window] { return static_cast<QWidget*>(window.get()); })) {
      state.SkipWithError("the window was not painted");
      return;
    }
    state.PauseTiming();
    window->closeWindow();
    waitGone([&window] { return static_cast<QWidget*>(window.get()); });
    window.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MenuRowToDialogPainted_Peer)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
