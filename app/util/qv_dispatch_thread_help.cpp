/*
 * Runs blocks, selector calls and notifications on a chosen thread, and keeps a registry of named
 * threads with their run loops. A name that has no live thread gets one when work is sent to it.
 * Work for another thread goes through handOver() into that thread's run loop; callBlockInThread()
 * and callSelectorInThread() run it inline when already there, while their perform counterparts
 * queue it. lock_ guards the registry and the list of retired threads. QVTimerUtility, at the end,
 * runs a block later on the calling thread.
 */
#include "app/util/qv_dispatch_thread_help.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <limits>
#include <mutex>

#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/platform/foundation/selector.h"
#include "app/platform/foundation/string_values.h"
#include "app/platform/foundation/thread.h"

namespace {

// Before a QCoreApplication exists, the calling thread counts as the main one.
QThread* mainThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr ? app->thread() : QThread::currentThread();
}

platform::Notification notificationFromRecord(const QVariantMap& record) {
  return platform::Notification{record.value(QStringLiteral("name")).toString(), record.value(QStringLiteral("object")),
                                record.value(QStringLiteral("userInfo")).toMap()};
}

// An invalid object and an empty userInfo are left out; notificationFromRecord() reads the missing
// keys as an invalid QVariant and an empty map, so the round trip gives the same notification.
QVariantMap recordOf(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
  QVariantMap record{{QStringLiteral("name"), name}};
  if (object.isValid()) record.insert(QStringLiteral("object"), object);
  if (!userInfo.isEmpty()) record.insert(QStringLiteral("userInfo"), userInfo);
  return record;
}

}  // namespace

QVDispatchThreadHelp* QVDispatchThreadHelp::sharedInstance() {
  static std::once_flag once;
  static QVDispatchThreadHelp* instance = nullptr;
  std::call_once(once, [] { instance = new QVDispatchThreadHelp(); });  // lives to the end of the process
  return instance;
}

QStringList QVDispatchThreadHelp::callArrayModes() { return platform::handOverModes(); }

// Look-up and insertion under one lock section: one name never has two threads.
platform::Thread* QVDispatchThreadHelp::dispatchNewThread(const QString& name) {
  // Only a null name is refused; an empty but non-null string is a usable key.
  if (name.isNull()) return nullptr;
  std::lock_guard<std::mutex> hold(lock_);
  if (platform::Thread* existing = threads_.value(name)) {
    // A finished thread cannot serve its name any more, so it is retired and a new one takes its
    // place.
    if (!existing->isFinished()) return existing;
    retireLocked(name);
  }
  auto* thread = new platform::Thread(name, [this](platform::Thread& t) { runningThreadProc(t); });
  platform::log(QStringLiteral("Thread:(%1): is Created").arg(name));
  // Registered before start() and with lock_ still held, so runningThreadProc() cannot enter its
  // run loop in run_loops_ until this method lets go of the lock. Right after creation
  // runloopWithThreadName() may therefore still give null.
  threads_.insert(name, thread);
  thread->start();
  return thread;
}

// Takes a name out of the registry and frees threads that have ended. The caller must hold lock_,
// which is not recursive. A thread that retires itself is still running, so it stays in retired_
// until a later retirement finds it finished.
void QVDispatchThreadHelp::retireLocked(const QString& name) {
  if (platform::Thread* thread = threads_.take(name)) retired_.push_back(thread);
  run_loops_.remove(name);
  for (auto it = retired_.begin(); it != retired_.end();) {
    // Deleting a QThread that still runs ends the program, so wait() comes before the delete.
    if ((*it)->isFinished()) {
      (*it)->wait();
      delete *it;
      it = retired_.erase(it);
    } else {
      ++it;
    }
  }
}

platform::Thread* QVDispatchThreadHelp::getThreadWithName(const QString& name) {
  if (name.isNull()) return nullptr;
  std::lock_guard<std::mutex> hold(lock_);
  platform::Thread* thread = threads_.value(name);
  // Callers get null for a finished thread, the same as for an unknown name, and the look-up
  // retires it on the way.
  if (thread != nullptr && thread->isFinished()) {
    retireLocked(name);
    return nullptr;
  }
  return thread;
}

platform::RunLoop* QVDispatchThreadHelp::runloopWithThreadName(const QString& name) {
  if (name.isNull()) return nullptr;
  std::lock_guard<std::mutex> hold(lock_);
  return run_loops_.value(name);
}

bool QVDispatchThreadHelp::isRunningByName(const QString& name) {
  platform::Thread* thread = getThreadWithName(name);
  return thread != nullptr && thread->isExecuting();
}

bool QVDispatchThreadHelp::isCallOnThreadByName(const QString& name) {
  platform::Thread* thread = getThreadWithName(name);
  return thread != nullptr && thread == QThread::currentThread();
}

// Body of each named thread. It publishes the run loop under the thread's name, then stays in
// run(), where work sent through handOver() is carried out.
void QVDispatchThreadHelp::runningThreadProc(platform::Thread& thread) {
  platform::RunLoop* loop = platform::RunLoop::current();
  const QString name = thread.name();
  if (loop != nullptr && !name.isNull()) {
    std::lock_guard<std::mutex> hold(lock_);
    run_loops_.insert(name, loop);
  }
  // Keeps the run loop from finding itself without sources.
  auto keep_alive = platform::Timer::timer(std::numeric_limits<double>::max(), true, [](platform::Timer&) {});
  loop->addTimer(keep_alive, QString::fromLatin1(platform::kDefaultRunLoopMode));
  loop->run();
  keep_alive->invalidate();
}

// Ending a thread takes three steps: a one-shot timer set here, exitThreadWithTimer() on the
// requesting thread, then terminateThread() on the thread to end. The requesting thread has to run
// its run loop in the default mode, or the timer never fires.
void QVDispatchThreadHelp::exitThreadWithName(const QString& name) {
  platform::Thread* thread = getThreadWithName(name);
  if (thread == nullptr) return;
  // The request goes out after 1.0 s on the requesting thread's run loop.
  auto timer = platform::Timer::timer(1.0, false, [this](platform::Timer& t) { exitThreadWithTimer(t); },
                                      QVariant::fromValue<QObject*>(thread));
  platform::RunLoop::current()->addTimer(timer, QString::fromLatin1(platform::kDefaultRunLoopMode));
}

void QVDispatchThreadHelp::exitThreadWithTimer(platform::Timer& timer) {
  auto* thread = qobject_cast<QThread*>(timer.userInfo().value<QObject*>());
  if (thread == nullptr) return;
  // terminateThread() ends whichever thread it runs on, so it has to be handed over rather than
  // called here.
  handOver(thread, [this] { terminateThread(); }, false);
}

void QVDispatchThreadHelp::terminateThread() {
  auto* thread = qobject_cast<platform::Thread*>(QThread::currentThread());
  // A thread that is not a platform::Thread is left alone.
  if (thread == nullptr) return;
  const QString name = thread->name();
  platform::RunLoop::current()->cancelPerforms(this);
  thread->cancel();
  {
    std::lock_guard<std::mutex> hold(lock_);
    // The name may by now belong to a replacement thread, whose entry must stay. The inner block
    // also releases lock_ before exitCurrent().
    if (threads_.value(name) == thread) retireLocked(name);
  }
  thread->cancel();
  platform::Thread::exitCurrent();
}

void* QVDispatchThreadHelp::pointerFromString(const QString& text) {
  if (text.isNull()) return nullptr;
  return reinterpret_cast<void*>(static_cast<quintptr>(platform::stringLongLongValue(text)));
}

// Writes the address in decimal, 0x1000 as "4096". A null pointer becomes a null string, which
// pointerFromString() turns back into nullptr.
QString QVDispatchThreadHelp::stringWithPointer(const void* pointer) {
  if (pointer == nullptr) return QString();
  return QString::number(reinterpret_cast<quintptr>(pointer));
}

// Last step for all work bound for a thread's run loop. callArrayModes() names the run-loop modes
// it is queued for, and wait is passed on to performOnThread().
bool QVDispatchThreadHelp::handOver(QThread* thread, Block work, bool wait) {
  platform::RunLoop* loop = platform::RunLoop::forThread(thread);
  if (loop == nullptr) return false;  // the thread has finished
  return loop->performOnThread(std::move(work), callArrayModes(), wait);
}

void QVDispatchThreadHelp::performThreadBlock(const std::shared_ptr<Block>& copy) {
  if (copy && *copy) (*copy)();
}

// On the named thread itself the block runs at once and wait makes no difference; otherwise it is
// queued, and a missing thread is created.
bool QVDispatchThreadHelp::callBlockInThread(const Block& block, const QString& threadName, bool wait) {
  if (!block || threadName.isNull()) return false;
  if (isCallOnThreadByName(threadName)) {
    block();
    return true;
  }
  return performBlockOnThread(block, threadName, wait);
}

bool QVDispatchThreadHelp::performBlockOnThread(const Block& block, const QString& threadName, bool wait) {
  if (!block) return false;
  return performBlockOnThread(block, this, threadName, wait);
}

bool QVDispatchThreadHelp::performBlockOnThread(const Block& block, QObject*, const QString& threadName, bool wait) {
  if (!block || threadName.isNull()) return false;
  platform::Thread* thread = getThreadWithName(threadName);
  if (thread == nullptr) {
    platform::log(QStringLiteral("Thread:(%1): is nil, Create ...").arg(threadName));
    // Another thread may create the same name after the look-up above; dispatchNewThread() looks
    // again under its lock and then returns that thread.
    thread = dispatchNewThread(threadName);
  }
  if (thread == nullptr) return false;
  // The queued lambda shares ownership of this copy, so the work does not depend on the caller's
  // block still existing when it runs.
  auto copy = std::make_shared<Block>(block);
  return handOver(thread, [this, copy] { performThreadBlock(copy); }, wait);
}

bool QVDispatchThreadHelp::callBlockInThread(const Block& block, QThread* thread, bool wait) {
  if (!block) return false;
  // Null stands for the main thread, here and in the other overloads that take a QThread.
  if (thread == nullptr) thread = mainThread();
  if (thread == QThread::currentThread()) {
    block();
    return true;
  }
  return performBlockOnThread(block, this, thread, wait);
}

bool QVDispatchThreadHelp::performBlockOnThread(const Block& block, QObject*, QThread* thread, bool wait) {
  if (!block) return false;
  if (thread == nullptr) thread = mainThread();
  auto copy = std::make_shared<Block>(block);
  return handOver(thread, [this, copy] { performThreadBlock(copy); }, wait);
}

// Goes to handOver() even from the main thread, unlike callBlockInThread() with a null thread,
// which would run the block at once there.
bool QVDispatchThreadHelp::callBlockInMainThread(const Block& block, bool wait) {
  if (!block) return false;
  auto copy = std::make_shared<Block>(block);
  return handOver(mainThread(), [this, copy] { performThreadBlock(copy); }, wait);
}

bool QVDispatchThreadHelp::callInMainThread(const Block& block) { return sharedInstance()->callBlockInMainThread(block); }

bool QVDispatchThreadHelp::callInMainThread(const Block& block, bool wait) {
  return sharedInstance()->callBlockInMainThread(block, wait);
}

namespace {
QThread* threadByName(QVDispatchThreadHelp* help, const QString& name, bool create) {
  platform::Thread* thread = help->getThreadWithName(name);
  if (thread == nullptr && create) {
    platform::log(QStringLiteral("Thread:(%1): is nil, Create ...").arg(name));
    thread = help->dispatchNewThread(name);
  }
  return thread;
}
}  // namespace

bool QVDispatchThreadHelp::callSelectorInThread(const char* selector, QObject* target, const QString& threadName,
                                                const QVariant& object, bool wait) {
  if (selector == nullptr || threadName.isNull() || !platform::respondsToSelector(target, selector)) return false;
  // The method's own result is dropped; having made the call counts as success.
  if (isCallOnThreadByName(threadName)) return platform::performSelector(target, selector, object) || true;
  return performSelectorOnThread(selector, target, threadName, object, wait);
}

bool QVDispatchThreadHelp::performSelectorOnThread(const char* selector, QObject* target, const QString& threadName,
                                                   const QVariant& object, bool wait) {
  if (selector == nullptr || threadName.isNull() || !platform::respondsToSelector(target, selector)) return false;
  QThread* thread = threadByName(this, threadName, true);
  if (thread == nullptr) return false;
  return performSelectorOnThread(selector, target, thread, object, wait);
}

bool QVDispatchThreadHelp::callSelectorInThread(const char* selector, QObject* target, QThread* thread,
                                                const QVariant& object, bool wait) {
  if (selector == nullptr) return false;
  if (thread == nullptr) thread = mainThread();
  // A target that lacks the method is refused on the calling thread, where the caller can still be
  // told through the return value.
  if (!platform::respondsToSelector(target, selector)) return false;
  if (thread == QThread::currentThread()) {
    platform::performSelector(target, selector, object);
    return true;
  }
  return performSelectorOnThread(selector, target, thread, object, wait);
}

bool QVDispatchThreadHelp::performSelectorOnThread(const char* selector, QObject* target, QThread* thread,
                                                   const QVariant& object, bool wait) {
  if (selector == nullptr) return false;
  if (thread == nullptr) thread = mainThread();
  if (!platform::respondsToSelector(target, selector)) return false;
  // The call may run much later. The weak pointer turns it into a no-op if the target is gone by
  // then, and the selector is copied because the caller's characters may not last that long. A
  // true result without wait therefore does not prove that the method ran.
  QPointer<QObject> weak(target);
  QByteArray name(selector);
  return handOver(thread, [weak, name, object] {
    if (weak) platform::performSelector(weak.data(), name.constData(), object);
  }, wait);
}

void QVDispatchThreadHelp::postNotification(const platform::Notification& notification) {
  platform::NotificationCenter::defaultCenter().post(notification);
}

void QVDispatchThreadHelp::postNotificationName(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
  platform::NotificationCenter::defaultCenter().postNotificationName(name, object, userInfo);
}

void QVDispatchThreadHelp::postNotificationInfo(const QVariantMap& record) {
  postNotification(notificationFromRecord(record));
}

void QVDispatchThreadHelp::postNotificationOnMainThread(const platform::Notification& notification, bool wait) {
  if (QThread::currentThread() == mainThread()) {
    postNotification(notification);
    return;
  }
  handOver(mainThread(), [this, notification] { postNotification(notification); }, wait);
}

// Queues the notification even when thread is the current one, unlike the overload that takes a
// name.
void QVDispatchThreadHelp::postNotificationWithName(const platform::Notification& notification, QThread* thread, bool wait) {
  if (thread == nullptr) thread = mainThread();
  handOver(thread, [this, notification] { postNotification(notification); }, wait);
}

void QVDispatchThreadHelp::postNotificationOnMainThread(const QString& name, const QVariant& object,
                                                        const QVariantMap& userInfo, bool wait) {
  if (name.isNull()) return;
  if (QThread::currentThread() == mainThread()) {
    postNotificationName(name, object, userInfo);
    return;
  }
  // The lambda takes its own record, since the arguments are references that may be dead when it
  // runs.
  const QVariantMap record = recordOf(name, object, userInfo);
  handOver(mainThread(), [this, record] { postNotificationInfo(record); }, wait);
}

void QVDispatchThreadHelp::postNotificationWithName(const QString& name, QThread* thread, const QVariant& object,
                                                    const QVariantMap& userInfo, bool wait) {
  if (thread == nullptr) thread = mainThread();
  if (name.isNull()) return;
  // Already on the target thread, the notification is posted directly and wait plays no part.
  if (thread == QThread::currentThread()) {
    postNotificationName(name, object, userInfo);
    return;
  }
  const QVariantMap record = recordOf(name, object, userInfo);
  handOver(thread, [this, record] { postNotificationInfo(record); }, wait);
}

QVTimerUtility* QVTimerUtility::sharedInstance() {
  static QVTimerUtility* instance = new QVTimerUtility();  // made once, thread-safely; lives to the end
  return instance;
}

// Runs the block once, after delay seconds, on the calling thread, which has to run its run loop
// for the timer to fire.
void QVTimerUtility::performBlockOnCallThread(const std::function<void()>& block, double delay) {
  if (!block) return;
  auto copy = std::make_shared<std::function<void()>>(block);
  // The entry is a bare address and owns nothing; it stays valid because the timer's callback
  // holds the copy it points to.
  QVariantMap info{{QStringLiteral("runningBlock"), QVariant::fromValue(reinterpret_cast<quintptr>(copy.get()))}};
  // The timer's callback holds the copy, so that a timer that never fires frees it with itself.
  auto timer = platform::Timer::timer(delay, false, [this, copy](platform::Timer& t) { performBlockTimer(t); }, info);
  platform::RunLoop* loop = platform::RunLoop::current();
  // One timer is added under three modes, so a modal panel session does not hold the block back.
  // It does not repeat, so the block still runs once.
  loop->addTimer(timer, QString::fromLatin1(platform::kDefaultRunLoopMode));
  loop->addTimer(timer, QString::fromLatin1(platform::kRunLoopCommonModes));
  loop->addTimer(timer, QString::fromLatin1(platform::kModalPanelRunLoopMode));
}

void QVTimerUtility::performBlockTimer(platform::Timer& timer) {
  const QVariant entry = timer.userInfo().toMap().value(QStringLiteral("runningBlock"));
  if (!entry.isValid()) return;
  // The cast checks nothing, so the type here must stay exactly the one whose address
  // performBlockOnCallThread() stored.
  auto* block = reinterpret_cast<std::function<void()>*>(entry.value<quintptr>());
  if (block != nullptr && *block) (*block)();
}
