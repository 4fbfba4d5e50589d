/*
 * Binds one dispatch queue and hands blocks to it, making a queue of its own when none was set.
 * theDispatchCallbackQueue() does that on first use, and both callInDispatchQueue() overloads go
 * through it. Binding marks the queue with this object and records the thread that served it; the
 * destructor takes the marks off again.
 */
#include "app/util/qv_dispatch_queue.h"

#include "app/platform/foundation/thread.h"
#include "app/util/qv_dispatch_thread_help.h"

QVDispatchQueue::QVDispatchQueue() : ver(platform::ProcessInfo::operatingSystemVersion()) {}

QVDispatchQueue::~QVDispatchQueue() {
  // The key is the field's address, not its value: resetVariable() sets the value to null before
  // the loop below uses the key.
  const void* key = &IsCallOnDispatchOrTargetQueueKey_;
  cleanDispatchQueue();
  cleanDefualtQueue();
  resetVariable();
  for (const auto& weak : bound_) {
    // bound_ holds weak references, so a queue released elsewhere is not kept alive and is passed
    // over here.
    if (auto queue = weak.lock()) {
      if (queue->specific(key) == this) queue->setSpecific(key, nullptr);
    }
  }
}

QVDispatchQueue::Queue QVDispatchQueue::defualtDispatchQueue() {
  if (!defualtCallbackQueue_) {
    queueName_ = QString::asprintf("com.kavrin.user.dispatch.call(%p)", static_cast<void*>(this));
    defualtCallbackQueue_ = platform::DispatchQueue::create(queueName_);
  }
  return defualtCallbackQueue_;
}

QVDispatchQueue::Queue QVDispatchQueue::theDispatchCallbackQueue() {
  if (!dispatchCallbackQueue_) setDispatchQueue(defualtDispatchQueue());
  return dispatchCallbackQueue_;
}

void QVDispatchQueue::setDispatchQueue(Queue queue) {
  if (queue == dispatchCallbackQueue_) return;
  cleanDispatchQueue();
  if (!queue) {
    dispatchThread_ = nullptr;
    return;
  }
  dispatchCallbackQueue_ = queue;
  IsCallOnDispatchOrTargetQueueKey_ = nullptr;
  IsCallOnDispatchOrTargetQueueKey_ = &IsCallOnDispatchOrTargetQueueKey_;
  queue->setSpecific(IsCallOnDispatchOrTargetQueueKey_, this);
  bound_.push_back(queue);
  // On the queue itself sync() would wait for a block that cannot start until the caller returns,
  // so the current thread is taken directly.
  if (isCallOnDispatchQueue()) {
    dispatchThread_ = QThread::currentThread();
  } else {
    QThread* recorded = nullptr;
    queue->sync([&] { recorded = QThread::currentThread(); });
    dispatchThread_ = recorded;
  }
}

bool QVDispatchQueue::isCallOnDispatchQueue() {
  if (IsCallOnDispatchOrTargetQueueKey_ != nullptr) {
    return platform::DispatchQueue::getSpecific(IsCallOnDispatchOrTargetQueueKey_) != nullptr;
  }
  if (ver.majorVersion >= 9) return false;
  return platform::DispatchQueue::current() == theDispatchCallbackQueue();
}

void QVDispatchQueue::callInDispatchQueue(const Block& work) {
  if (!work) return;
  Queue target = theDispatchCallbackQueue();
  if (!target) return;
  if (target->isMain()) {
    QVDispatchThreadHelp::callInMainThread(work);
  } else {
    target->async(work);
  }
}

void QVDispatchQueue::callInDispatchQueue(const Block& work, const Block& finish, const Queue& finishQueue) {
  if (!work) return;
  callInDispatchQueue([work, finish, finishQueue] {
    work();
    if (!finishQueue || !finish) return;
    // finish runs inline only when it belongs on the main queue and work has just run on the main
    // thread; in the other cases it is queued.
    if (finishQueue->isMain() && platform::Thread::isMainThread()) {
      finish();
    } else if (finishQueue->isMain()) {
      QVDispatchThreadHelp::callInMainThread(finish);
    } else {
      finishQueue->async(finish);
    }
  });
}

void QVDispatchQueue::cleanDispatchQueue() {
  if (dispatchCallbackQueue_) dispatchCallbackQueue_.reset();
  dispatchThread_ = nullptr;
}

void QVDispatchQueue::cleanDefualtQueue() {
  if (defualtCallbackQueue_) defualtCallbackQueue_.reset();
}

void QVDispatchQueue::resetVariable() {
  dispatchCallbackQueue_.reset();
  defualtCallbackQueue_.reset();
  IsCallOnDispatchOrTargetQueueKey_ = nullptr;
}
