/*
 * Runs timers and queued work on a thread's Qt event loop, ordered by due time and filtered by the
 * current mode. New work is stored under the state's lock, then wake posts an event to a driver
 * object living in the loop's thread. The driver calls serviceDue, which takes out one due entry
 * at a time, runs it unlocked, and arms a Qt timer for the next due time. A global registry maps
 * each thread to its loop until finish refuses further work, releases blocked callers and removes
 * the entry.
 */
#include "app/platform/foundation/run_loop.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/selector.h"

namespace platform {
namespace {

// Modes are single bits, so an entry's set is tested with one AND: default plus tracking is 1 | 4
// = 5.
constexpr int kDefaultBit = 1;
constexpr int kModalBit = 2;
constexpr int kTrackingBit = 4;
// A quarter of the range, about 73 years in nanoseconds, leaves headroom for sums of two such
// values without overflow.
constexpr qint64 kNever = std::numeric_limits<qint64>::max() / 4;
const QEvent::Type kServiceEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

int modeBits(const QString& mode) {
  if (mode == QLatin1String(kDefaultRunLoopMode)) return kDefaultBit;
  if (mode == QLatin1String(kModalPanelRunLoopMode)) return kModalBit;
  if (mode == QLatin1String(kEventTrackingRunLoopMode)) return kTrackingBit;
  if (mode == QLatin1String(kRunLoopCommonModes)) return kDefaultBit | kModalBit | kTrackingBit;
  return 0;  // a mode nobody runs
}

int modeBits(const QStringList& modes) {
  int bits = 0;
  for (const QString& m : modes) bits |= modeBits(m);
  return bits;
}

qint64 secondsToNs(double s) {
  // Written as a negated comparison so that NaN gives 0 too, like zero and negative delays.
  if (!(s > 0)) return 0;
  if (s >= static_cast<double>(kNever) / 1e9) return kNever;
  return static_cast<qint64>(s * 1e9);
}

// Compares before adding, so the sum is never formed when it would reach kNever. Both arguments
// are expected to lie between 0 and kNever.
qint64 addSaturating(qint64 a, qint64 b) { return (a >= kNever - b) ? kNever : a + b; }

// Shared by the blocked caller and the queued item, so it outlives whichever of the two lets go
// first.
struct Waiter {
  std::mutex lock;
  std::condition_variable changed;
  int state = 0;  // 0 waiting, 1 ran, 2 dropped
  void set(int s) {
    std::lock_guard<std::mutex> hold(lock);
    state = s;
    changed.notify_all();
  }
};

struct Item {
  qint64 due_ns = 0;
  // Breaks ties between equal due times. Items and timers draw from the same counter, so they also
  // order against each other.
  quint64 seq = 0;
  int modes = 0;
  std::function<void()> work;
  QPointer<QObject> target;
  // A QPointer is null both when no target was given and when the target has died; this flag tells
  // the two apart.
  bool has_target = false;
  QByteArray selector;
  std::shared_ptr<Waiter> waiter;
};

}  // namespace

struct Timer::Private {
  std::atomic<bool> valid{true};
  // Set while the callback runs. It keeps a nested event loop from firing the same timer again,
  // and invalidate from destroying a callback that is still executing.
  bool firing = false;
  qint64 due_ns = 0;
  quint64 seq = 0;
  int modes = 0;
  std::weak_ptr<RunLoop::State> loop;
};

class RunLoopDriver : public QObject {
 public:
  explicit RunLoopDriver(RunLoop* loop) : loop_(loop), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    // Qt's default coarse timers may be off by about 5 percent of the interval.
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { loop_->serviceDue(); });
  }
  bool event(QEvent* e) override;
  RunLoop* loop_;
  QTimer* timer_;  // a child, so that it moves to the loop's thread with the driver
};

struct RunLoop::State {
  QThread* thread = nullptr;
  RunLoopDriver* driver = nullptr;  // lives in `thread`; never deleted (see finish)
  // Guards the items, the timers with their due times and modes, and the sequence counter. It is
  // not recursive, so callbacks must run with it released.
  mutable std::mutex lock;
  std::vector<Item> items;
  std::vector<std::shared_ptr<Timer>> timers;
  quint64 next_seq = 1;
  std::vector<QString> modes;  // loop's thread only
  std::atomic<bool> wake_pending{false};
  std::atomic<bool> finished{false};
  std::atomic<bool> stop_requested{false};
  QEventLoop* running = nullptr;  // loop's thread only
  int clock_observer = 0;
  qint64 armed_ns = kNever;  // the due time the driver's Qt timer is started for; loop's thread only
  int timer_starts = 0;      // loop's thread only

  void wake() {
    // Many wakes before the event is delivered collapse into one posted event.
    if (finished.load() || wake_pending.exchange(true)) return;
    QCoreApplication::postEvent(driver, new QEvent(kServiceEvent));
  }
};

bool RunLoopDriver::event(QEvent* e) {
  if (e->type() == kServiceEvent) {
    // Cleared before the servicing, so that a wake arriving during it posts a new event and is not
    // lost.
    loop_->state_->wake_pending = false;
    loop_->serviceDue();
    return true;
  }
  return QObject::event(e);
}

namespace {

std::mutex g_registry_lock;
std::map<QThread*, RunLoop*>& registry() {
  static std::map<QThread*, RunLoop*> table;
  return table;
}
// Loops of finished threads stay reachable: work may still hold their state.
std::vector<RunLoop*>& finishedLoops() {
  static std::vector<RunLoop*> loops;
  return loops;
}
thread_local RunLoop* t_current = nullptr;

}  // namespace

QStringList handOverModes() {
  return {QString::fromLatin1(kRunLoopCommonModes), QString::fromLatin1(kModalPanelRunLoopMode),
          QString::fromLatin1(kEventTrackingRunLoopMode)};
}

RunLoop::RunLoop(QThread* thread) : state_(std::make_shared<State>()) {
  state_->thread = thread;
  state_->driver = new RunLoopDriver(this);
  // An object can be pushed to another thread only from the one it lives in, which is the creating
  // thread here.
  if (state_->driver->thread() != thread) {
    state_->driver->moveToThread(thread);
  }
  // A fake clock that moves makes due work runnable: look again on the loop's own thread.
  std::weak_ptr<State> weak = state_;
  // The weak pointer keeps the observer from prolonging the state's life.
  state_->clock_observer = Clock::addTimeObserver([weak] {
    if (auto s = weak.lock()) s->wake();
  });
}

RunLoop* RunLoop::forThread(QThread* thread) {
  if (thread == nullptr || thread->isFinished()) return nullptr;
  // Held across lookup and creation, so two threads asking at once get the same loop.
  std::lock_guard<std::mutex> hold(g_registry_lock);
  RunLoop*& loop = registry()[thread];
  if (loop == nullptr) loop = new RunLoop(thread);
  return loop;
}

RunLoop* RunLoop::current() {
  // The cached pointer spares later calls the registry lock; finish clears it.
  if (t_current == nullptr) t_current = forThread(QThread::currentThread());
  return t_current;
}

RunLoop* RunLoop::main() {
  QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr ? forThread(app->thread()) : current();
}

QThread* RunLoop::thread() const { return state_->thread; }

QString RunLoop::currentMode() const {
  return state_->modes.empty() ? QString::fromLatin1(kDefaultRunLoopMode) : state_->modes.back();
}

void RunLoop::pushMode(const QString& mode) {
  state_->modes.push_back(mode);
  state_->wake();  // work of this mode may be due
}

void RunLoop::popMode() {
  if (!state_->modes.empty()) state_->modes.pop_back();
  state_->wake();  // work of the outer mode may be due
}

void RunLoop::run() {
  // Consumes a stop that arrived before the loop was started, which makes this run return at once.
  if (state_->stop_requested.exchange(false)) return;
  QEventLoop loop;
  state_->running = &loop;
  state_->wake();
  loop.exec();
  state_->running = nullptr;
}

// The quit is queued to the loop's thread because the running pointer belongs to it. When no run
// is active by then, the flag stays set for the next run to consume. The captured state stays
// alive until the lambda is gone.
void RunLoop::stop() {
  std::shared_ptr<State> s = state_;
  s->stop_requested = true;
  QMetaObject::invokeMethod(s->driver, [s] {
    if (s->running != nullptr) {
      s->stop_requested = false;
      s->running->quit();
    }
  }, Qt::QueuedConnection);
}

bool RunLoop::isRunning() const { return state_->running != nullptr; }

void RunLoop::perform(std::function<void()> work, const QStringList& modes, double delay_s, QObject* target,
                      const QByteArray& selector) {
  if (!work) return;
  Item item;
  item.due_ns = addSaturating(Clock::steadyNs(), secondsToNs(delay_s));
  item.modes = modeBits(modes);
  item.work = std::move(work);
  item.target = target;
  item.has_target = target != nullptr;
  item.selector = selector;
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    // Checked under the lock that finish takes to set the flag, so an item is either refused here
    // or swept up by finish, never stranded.
    if (state_->finished) return;
    item.seq = state_->next_seq++;
    state_->items.push_back(std::move(item));
  }
  state_->wake();
}

void RunLoop::cancelPerforms(const QObject* target, const QByteArray& selector) {
  std::vector<Item> dropped;  // destroyed outside the lock
  std::lock_guard<std::mutex> hold(state_->lock);
  auto& items = state_->items;
  for (auto it = items.begin(); it != items.end();) {
    if (it->has_target && it->target.data() == target && (selector.isEmpty() || it->selector == selector)) {
      dropped.push_back(std::move(*it));
      it = items.erase(it);
    } else {
      ++it;
    }
  }
}

bool RunLoop::performOnThread(std::function<void()> work, const QStringList& modes, bool wait) {
  if (!work || state_->finished) return false;
  // Blocking here would wait for the very thread that has to do the work, so it runs inline.
  if (wait && QThread::currentThread() == state_->thread) {
    work();
    return true;
  }
  if (!wait) {
    perform(std::move(work), modes);
    return !state_->finished;
  }
  auto waiter = std::make_shared<Waiter>();
  Item item;
  item.due_ns = Clock::steadyNs();
  item.modes = modeBits(modes);
  item.work = [work = std::move(work), waiter] {
    // The order matters: the caller may resume as soon as the state is 1 and must find the work
    // done.
    work();
    waiter->set(1);
  };
  item.waiter = waiter;
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    if (state_->finished) return false;
    item.seq = state_->next_seq++;
    state_->items.push_back(std::move(item));
  }
  state_->wake();
  std::unique_lock<std::mutex> hold(waiter->lock);
  // The predicate covers a result that was set before the wait began, as well as spurious wakeups.
  // Only finish or the completed work ends the wait, so it lasts as long as the loop stays out of
  // the given modes.
  waiter->changed.wait(hold, [&] { return waiter->state != 0; });
  return waiter->state == 1;
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer, const QString& mode) {
  if (!timer || !timer->isValid()) return;
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    if (state_->finished) return;
    Timer::Private& p = *timer->private_;
    auto found = std::find(state_->timers.begin(), state_->timers.end(), timer);
    // Adding a timer again only widens its modes and keeps its due time: default, then tracking,
    // gives 1 | 4 = 5.
    if (found == state_->timers.end()) {
      p.loop = state_;
      p.due_ns = addSaturating(Clock::steadyNs(), timer->interval_ns_);
      p.seq = state_->next_seq++;
      state_->timers.push_back(timer);
    }
    p.modes |= modeBits(mode);
  }
  state_->wake();
}

void RunLoop::serviceDue() {
  State& s = *state_;
  // Each round reads the clock and mode afresh, since the work just run may have changed either.
  // The bound ends the call even when every piece of work queues another that is due.
  for (int round = 0; round < 100000; ++round) {
    const qint64 now = Clock::steadyNs();
    const int bits = modeBits(currentMode());
    Item item;
    std::shared_ptr<Timer> timer;
    {
      std::lock_guard<std::mutex> hold(s.lock);
      auto best_item = s.items.end();
      for (auto it = s.items.begin(); it != s.items.end(); ++it) {
        // Picks the smallest pair of due time and sequence number by a linear scan; the timers
        // below are searched the same way, and the earlier of the two winners runs.
        if (it->due_ns <= now && (it->modes & bits) != 0 &&
            (best_item == s.items.end() || std::tie(it->due_ns, it->seq) < std::tie(best_item->due_ns, best_item->seq))) {
          best_item = it;
        }
      }
      auto best_timer = s.timers.end();
      for (auto it = s.timers.begin(); it != s.timers.end(); ++it) {
        const Timer::Private& p = *(*it)->private_;
        if (p.due_ns <= now && (p.modes & bits) != 0 && !p.firing &&
            (best_timer == s.timers.end() ||
             std::tie(p.due_ns, p.seq) < std::tie((*best_timer)->private_->due_ns, (*best_timer)->private_->seq))) {
          best_timer = it;
        }
      }
      const bool take_timer =
          best_timer != s.timers.end() &&
          (best_item == s.items.end() ||
           std::tie((*best_timer)->private_->due_ns, (*best_timer)->private_->seq) < std::tie(best_item->due_ns, best_item->seq));
      if (take_timer) {
        timer = *best_timer;
        Timer::Private& p = *timer->private_;
        if (timer->repeats_) {
          const qint64 interval = std::max<qint64>(timer->interval_ns_, 100000);  // 0.1 ms at least
          const qint64 behind = now - p.due_ns;
          // Missed ticks merge into one and the rhythm is kept: due at 1000 ms with an interval of
          // 100 ms and now 1250 ms, 250 / 100 + 1 = 3 intervals give 1300 ms.
          p.due_ns = addSaturating(p.due_ns, (behind / interval + 1) * interval);
          p.seq = s.next_seq++;
        } else {
          // The local shared pointer keeps the one-shot timer alive after its removal from the
          // list.
          s.timers.erase(best_timer);
        }
        p.firing = true;
      } else if (best_item != s.items.end()) {
        item = std::move(*best_item);
        s.items.erase(best_item);
      } else {
        break;
      }
    }
    if (timer) {
      // Another callback or thread may have invalidated the timer since it was picked.
      if (timer->isValid()) timer->callback_(*timer);
      // Must precede invalidate, which leaves the callback in place while this is set. The last
      // check releases the callback of a timer that was invalidated from inside it.
      timer->private_->firing = false;
      if (!timer->repeats_) timer->invalidate();
      if (!timer->isValid()) timer->callback_ = nullptr;
    } else if (!item.has_target || !item.target.isNull()) {
      item.work();
    } else if (item.waiter) {
      item.waiter->set(2);
    }
  }
  // Wake again at the next due time on the system clock; a fake clock wakes the loop when moved.
  qint64 next = kNever;
  {
    std::lock_guard<std::mutex> hold(s.lock);
    for (const Item& i : s.items) next = std::min(next, i.due_ns);
    for (const auto& t : s.timers) next = std::min(next, t->private_->due_ns);
  }
  if (Clock::isFake() || next >= kNever) {
    s.driver->timer_->stop();
    s.armed_ns = kNever;
  } else if (next != s.armed_ns || !s.driver->timer_->isActive()) {
    // A start unregisters the Qt timer and registers it again: a service that leaves the next due
    // time where it was (a perform run between two ticks of a repeating timer) keeps it armed.
    const qint64 wait_ms = std::clamp<qint64>((next - Clock::steadyNs() + 999999) / 1000000, 0, 24LL * 3600 * 1000);
    s.driver->timer_->start(static_cast<int>(wait_ms));
    s.armed_ns = next;
    ++s.timer_starts;
  }
}

int RunLoop::timerStarts() const { return state_->timer_starts; }

int RunLoop::pendingCount() const {
  std::lock_guard<std::mutex> hold(state_->lock);
  return static_cast<int>(state_->items.size() + state_->timers.size());
}

// Entries are swapped out under the lock and handled after it is released, so waiters and
// destructors of captured objects do not run while it is held.
void RunLoop::finish() {
  std::vector<Item> items;
  std::vector<std::shared_ptr<Timer>> timers;
  {
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->finished = true;
    items.swap(state_->items);
    timers.swap(state_->timers);
  }
  Clock::removeTimeObserver(state_->clock_observer);
  for (Item& i : items) {
    if (i.waiter) i.waiter->set(2);
  }
  for (auto& t : timers) t->private_->valid = false;
  // With the entry gone, a later QThread at the same address gets a loop of its own. The loop
  // object itself is kept, as callers may still hold its pointer.
  std::lock_guard<std::mutex> hold(g_registry_lock);
  auto found = registry().find(state_->thread);
  if (found != registry().end() && found->second == this) {
    registry().erase(found);
    finishedLoops().push_back(this);
  }
  if (t_current == this) t_current = nullptr;
}

std::shared_ptr<Timer> Timer::timer(double interval_s, bool repeats, Callback fire, QVariant userInfo) {
  std::shared_ptr<Timer> t(new Timer());
  t->interval_ns_ = secondsToNs(interval_s);
  t->repeats_ = repeats;
  t->callback_ = std::move(fire);
  t->user_info_ = std::move(userInfo);
  t->private_ = std::make_shared<Private>();
  return t;
}

std::shared_ptr<Timer> Timer::scheduledTimer(double interval_s, bool repeats, Callback fire, QVariant userInfo) {
  auto t = timer(interval_s, repeats, std::move(fire), std::move(userInfo));
  RunLoop::current()->addTimer(t, QString::fromLatin1(kDefaultRunLoopMode));
  return t;
}

void Timer::invalidate() {
  // The exchange lets only the first call go on.
  if (!private_->valid.exchange(false)) return;
  // The loop's list may hold the last reference, and erasing it would otherwise destroy this
  // object in mid-call.
  std::shared_ptr<Timer> keep = shared_from_this();
  if (auto loop = private_->loop.lock()) {
    std::lock_guard<std::mutex> hold(loop->lock);
    auto& timers = loop->timers;
    timers.erase(std::remove(timers.begin(), timers.end(), keep), timers.end());
  }
  if (!private_->firing) callback_ = nullptr;  // a firing callback is released after it returns
}

bool Timer::isValid() const { return private_->valid.load(); }

void Timer::fire() {
  if (!isValid()) return;
  std::shared_ptr<Timer> keep = shared_from_this();
  // Restored afterwards instead of cleared, so a fire from within the timer's own callback does
  // not let the outer, still running callback be released.
  const bool was_firing = private_->firing;
  private_->firing = true;
  callback_(*this);
  private_->firing = was_firing;
  if (!repeats_) invalidate();
  if (!isValid() && !private_->firing) callback_ = nullptr;
}

void performSelectorAfterDelay(QObject* target, const char* selector, const QVariant& argument, double delay_s,
                               const QStringList& modes) {
  if (target == nullptr || selector == nullptr) return;
  QPointer<QObject> weak(target);
  QByteArray name(selector);
  // The target is passed twice: the queue uses it to drop or cancel the item, and the lambda's
  // weak pointer guards the call itself.
  RunLoop::current()->perform([weak, name, argument] {
    if (weak) performSelector(weak.data(), name.constData(), argument);
  }, modes, delay_s, target, name);
}

void cancelPreviousPerformRequests(QObject* target, const char* selector) {
  RunLoop::current()->cancelPerforms(target, selector != nullptr ? QByteArray(selector) : QByteArray());
}

}  // namespace platform
