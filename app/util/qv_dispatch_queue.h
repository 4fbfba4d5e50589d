// QVDispatchQueue: hands work to its bound queue, a private serial queue of its own or the main
// queue, always asynchronously (never inline, also from the queue itself). Work for the main
// queue goes through QVDispatchThreadHelp::callInMainThread, so it runs on the main run loop also
// inside modal runs and menus. The bound queue carries this object under a key unique to it (the
// address of its key field), which answers isCallOnDispatchQueue along target chains.
//
// Threads: submissions from any thread once a queue is bound; binding, unbinding, the lazy own
// queue and teardown must not run on two threads at once (the owner binds when it creates the
// object). setDispatchQueue with another thread's queue waits until that queue has run the step
// that records its thread. At teardown the object removes its value from every queue it bound,
// so that a later object at the same address is never taken for it.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>

#include <functional>
#include <memory>
#include <vector>

#include "app/platform/foundation/dispatch_queue.h"
#include "app/platform/foundation/process_info.h"

class QVDispatchQueue : public QObject {
  Q_OBJECT
 public:
  using Block = std::function<void()>;
  using Queue = platform::DispatchQueue::Ref;

  QVDispatchQueue();
  ~QVDispatchQueue() override;

  QString queueName() const { return queueName_; }
  void setQueueName(const QString& name) { queueName_ = name; }
  QThread* dispatchThread() const { return dispatchThread_.data(); }
  void setDispatchThread(QThread* thread) { dispatchThread_ = thread; }
  Queue defualtCallbackQueue() const { return defualtCallbackQueue_; }
  void setDefualtCallbackQueue(Queue q) { defualtCallbackQueue_ = std::move(q); }
  Queue dispatchCallbackQueue() const { return dispatchCallbackQueue_; }
  void setDispatchCallbackQueue(Queue q) { dispatchCallbackQueue_ = std::move(q); }
  const void* IsCallOnDispatchOrTargetQueueKey() const { return IsCallOnDispatchOrTargetQueueKey_; }
  platform::OperatingSystemVersion ver;

  Queue defualtDispatchQueue();
  Queue theDispatchCallbackQueue();
  void setDispatchQueue(Queue queue);
  bool isCallOnDispatchQueue();
  bool isDispatchQueueIsNotNULL() const { return dispatchCallbackQueue_ != nullptr; }
  void callInDispatchQueue(const Block& work);
  void callInDispatchQueue(const Block& work, const Block& finish, const Queue& finishQueue);
  void cleanDispatchQueue();
  void cleanDefualtQueue();
  void resetVariable();

 private:
  QString queueName_;
  QPointer<QThread> dispatchThread_;
  Queue defualtCallbackQueue_;
  Queue dispatchCallbackQueue_;
  const void* IsCallOnDispatchOrTargetQueueKey_ = nullptr;
  std::vector<std::weak_ptr<platform::DispatchQueue>> bound_;  // every queue that carries this object
};
