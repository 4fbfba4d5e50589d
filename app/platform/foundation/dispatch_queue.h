// platform::DispatchQueue: serial queues with labels. A queue either runs on a worker thread of
// its own or targets another queue, whose order it then keeps. The main queue runs its work
// through the main run loop in the common modes (so also inside modal runs and menus).
// Queue-specific values are looked up along the current queue's target chain; the current queue
// is known per thread (on the main thread, outside other queues, it is the main queue).
//
// Threads: every operation may be called from any thread. Work runs on the queue's thread, one
// item at a time, first in first out. sync() onto the queue the caller runs on, or onto any
// queue of the caller's target chain, would deadlock: it is logged and runs inline instead.
// A sync() onto the main queue from a worker while the main thread waits for that worker
// deadlocks, as it would on any platform. Queued work keeps its queue alive until it has run.
#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace platform {

class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
 public:
  using Ref = std::shared_ptr<DispatchQueue>;

  // A serial queue; with a target it runs its work on the target, in its own order.
  static Ref create(const QString& label, Ref target = nullptr);
  static Ref main();
  // The queue running the calling code: the innermost queue item running on this thread, else
  // the main queue on the main thread, else null.
  static Ref current();
  // The value of `key` on the current queue or the first queue of its target chain that has one.
  static void* getSpecific(const void* key);

  ~DispatchQueue();
  QString label() const { return label_; }
  bool isMain() const { return is_main_; }
  Ref target() const { return target_; }

  void async(std::function<void()> work);
  void sync(std::function<void()> work);

  // Values under keys; the queue does not own them. A null value removes the key.
  void setSpecific(const void* key, void* value);
  void* specific(const void* key) const;

  struct Worker;

 private:
  DispatchQueue(QString label, Ref target, bool is_main);
  void runItem(const std::function<void()>& work);
  bool inCurrentChain() const;

  QString label_;
  Ref target_;
  bool is_main_ = false;
  std::shared_ptr<Worker> worker_;  // queues without a target, but the main queue
  struct Specifics;
  std::unique_ptr<Specifics> specifics_;
  friend struct Worker;
};

}  // namespace platform
