/*
 * Runs closures in order, either on a lazily started worker thread, on a target queue or on the
 * main run loop. async wraps the work so that it holds its queue and marks it as running on the
 * thread; sync is an async followed by a wait. The per-thread stack of running queues is what
 * current(), getSpecific() and the deadlock check read.
 */
#include "app/platform/foundation/dispatch_queue.h"

#include <QtCore/QDebug>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "app/platform/foundation/run_loop.h"
#include "app/platform/foundation/thread.h"

namespace platform {
namespace {

// The queues whose work runs on this thread now, innermost last.
thread_local std::vector<DispatchQueue*> t_running;

// Scoped, so the stack is popped even when the work throws.
struct Running {
  explicit Running(DispatchQueue* q) { t_running.push_back(q); }
  ~Running() { t_running.pop_back(); }
};

}  // namespace

struct DispatchQueue::Specifics {
  mutable std::mutex lock;
  std::map<const void*, void*> values;
};

// The worker thread of a queue without a target: started on the first item, it ends when its
// queue is gone and the items are done. It holds no reference to the queue itself.
struct DispatchQueue::Worker {
  std::mutex lock;
  std::condition_variable ready;
  std::deque<std::function<void()>> items;
  bool closing = false;
  bool started = false;

  // Called with the worker's lock held, so the new thread waits until push lets it go. The
  // captured pointer keeps the lock and the items alive after the queue itself is gone.
  static void start(const std::shared_ptr<Worker>& self) {
    std::thread([self] {
      std::unique_lock<std::mutex> hold(self->lock);
      for (;;) {
        self->ready.wait(hold, [&] { return self->closing || !self->items.empty(); });
        // The wait ends with no items only when closing is set, so waiting work is done before the
        // thread ends.
        if (self->items.empty()) return;
        std::function<void()> work = std::move(self->items.front());
        self->items.pop_front();
        hold.unlock();
        work();
        // The item may hold the last reference to its queue, whose destructor takes this same
        // lock. Releasing it before locking again avoids a self-deadlock.
        work = nullptr;
        hold.lock();
      }
    }).detach();
  }

  void push(const std::shared_ptr<Worker>& self, std::function<void()> work) {
    std::lock_guard<std::mutex> hold(lock);
    items.push_back(std::move(work));
    if (!started) {
      started = true;
      start(self);
    }
    ready.notify_one();
  }
};

DispatchQueue::DispatchQueue(QString label, Ref target, bool is_main)
    : label_(std::move(label)), target_(std::move(target)), is_main_(is_main), specifics_(new Specifics) {
  if (!target_ && !is_main_) worker_ = std::make_shared<Worker>();
}

DispatchQueue::~DispatchQueue() {
  if (worker_) {
    std::lock_guard<std::mutex> hold(worker_->lock);
    worker_->closing = true;
    worker_->ready.notify_one();
  }
}

DispatchQueue::Ref DispatchQueue::create(const QString& label, Ref target) {
  return Ref(new DispatchQueue(label, std::move(target), false));
}

DispatchQueue::Ref DispatchQueue::main() {
  static Ref queue(new DispatchQueue(QStringLiteral("com.apple.main-thread"), nullptr, true));
  return queue;
}

DispatchQueue::Ref DispatchQueue::current() {
  if (!t_running.empty()) return t_running.back()->shared_from_this();
  if (Thread::isMainThread()) return main();
  return nullptr;
}

void* DispatchQueue::getSpecific(const void* key) {
  for (Ref q = current(); q; q = q->target_) {
    // A queue without the key passes the search on to its target.
    if (void* value = q->specific(key)) return value;
  }
  return nullptr;
}

void DispatchQueue::runItem(const std::function<void()>& work) {
  Running running(this);
  work();
}

void DispatchQueue::async(std::function<void()> work) {
  if (!work) return;
  Ref self = shared_from_this();
  // With A targeting B, B wraps A's item again: the stack becomes B, then A, so current() gives A
  // while A's work runs.
  auto item = [self, work = std::move(work)] { self->runItem(work); };
  if (is_main_) {
    RunLoop::main()->perform(std::move(item), {QString::fromLatin1(kRunLoopCommonModes)});
  } else if (target_) {
    target_->async(std::move(item));  // the target is serial, so this queue's order holds
  } else {
    worker_->push(worker_, std::move(item));
  }
}

bool DispatchQueue::inCurrentChain() const {
  // For a caller on A that targets B, both A and B match: waiting on either would wait for the
  // item now running.
  for (Ref q = current(); q; q = q->target_) {
    if (q.get() == this) return true;
  }
  return false;
}

void DispatchQueue::sync(std::function<void()> work) {
  if (!work) return;
  if (inCurrentChain()) {
    qWarning("dispatch sync onto the running queue %s would deadlock; run inline", qPrintable(label_));
    runItem(work);
    return;
  }
  std::mutex lock;
  std::condition_variable done_changed;
  bool done = false;
  // Capturing locals by reference works because this call does not return before done is set.
  async([&] {
    work();
    // Notifying under the lock keeps the waiter from returning and destroying the condition
    // variable while it is still in use here.
    std::lock_guard<std::mutex> hold(lock);
    done = true;
    done_changed.notify_all();
  });
  std::unique_lock<std::mutex> hold(lock);
  done_changed.wait(hold, [&] { return done; });
}

void DispatchQueue::setSpecific(const void* key, void* value) {
  std::lock_guard<std::mutex> hold(specifics_->lock);
  if (value == nullptr) {
    specifics_->values.erase(key);
  } else {
    specifics_->values[key] = value;
  }
}

void* DispatchQueue::specific(const void* key) const {
  std::lock_guard<std::mutex> hold(specifics_->lock);
  auto found = specifics_->values.find(key);
  return found != specifics_->values.end() ? found->second : nullptr;
}

}  // namespace platform
