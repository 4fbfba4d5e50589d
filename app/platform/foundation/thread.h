// platform::Thread: a named QThread whose body runs a platform run loop in the default mode.
// Exiting it (exit(), from its own thread, or stop() of its loop) ends the loop and the thread.
// Made and started on any thread; the object must outlive the thread's run.
#pragma once

#include <QtCore/QThread>

#include <atomic>

#include "app/platform/foundation/run_loop.h"

namespace platform {

class Thread : public QThread {
  Q_OBJECT
 public:
  // `body` runs on the new thread in place of the plain run loop when given.
  explicit Thread(const QString& name, std::function<void(Thread&)> body = {});
  ~Thread() override;

  QString name() const { return objectName(); }
  bool isExecuting() const { return isRunning() && !isFinished(); }
  void cancel() { cancelled_ = true; }
  bool isCancelled() const { return cancelled_; }
  // The thread's loop once its body has started; nullptr before.
  RunLoop* runLoop() const { return loop_.load(); }
  // Ends the calling platform thread's run loop; the thread then returns.
  static void exitCurrent();
  static bool isMainThread();

 protected:
  void run() override;

 private:
  std::function<void(Thread&)> body_;
  std::atomic<RunLoop*> loop_{nullptr};
  std::atomic<bool> cancelled_{false};
};

}  // namespace platform
