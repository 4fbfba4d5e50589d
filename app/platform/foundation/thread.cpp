/*
 * Runs the given body, or else the plain run loop, on the new thread. run() publishes the loop
 * through loop_ before either starts, so other threads can reach it, and closes it with finish()
 * at the end.
 */
#include "app/platform/foundation/thread.h"

#include <QtCore/QCoreApplication>

namespace platform {

Thread::Thread(const QString& name, std::function<void(Thread&)> body) : body_(std::move(body)) {
  setObjectName(name);
}

Thread::~Thread() {
  if (isRunning()) {
    if (RunLoop* loop = loop_.load()) loop->stop();
    wait();
  }
}

void Thread::run() {
  RunLoop* loop = RunLoop::current();
  loop_ = loop;
  if (body_) {
    body_(*this);
  } else {
    loop->run();
  }
  loop->finish();
}

void Thread::exitCurrent() { RunLoop::current()->stop(); }

bool Thread::isMainThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace platform
