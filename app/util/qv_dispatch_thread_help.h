// QVDispatchThreadHelp: named worker threads with their run loops, and hand-overs of callbacks,
// selectors and notifications to a named thread, a given thread or the main thread. Every
// hand-over goes through the target thread's run loop in the common, modal-panel and
// event-tracking modes. A waiting hand-over to the calling thread runs at once; any other is
// queued, also to the calling thread. A waiting hand-over to a thread that has finished answers
// NO at once. The shared instance and its tables are made once, thread-safely.
//
// QVTimerUtility: a callback once, after a delay, on the run loop of the asking thread, in the
// default, common and modal-panel modes.
//
// Any thread. Selectors are invokable methods of the target (platform/foundation/selector.h),
// performed with one object argument; a target gone before its turn is skipped.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/platform/foundation/notification_center.h"

class QThread;

namespace platform {
class RunLoop;
class Thread;
class Timer;
}  // namespace platform

class QVDispatchThreadHelp : public QObject {
  Q_OBJECT
 public:
  using Block = std::function<void()>;

  static QVDispatchThreadHelp* sharedInstance();
  static QVDispatchThreadHelp* share() { return sharedInstance(); }
  static QStringList callArrayModes();

  // Named threads. A null name gives the "nothing" answer.
  platform::Thread* dispatchNewThread(const QString& name);
  platform::Thread* getThreadWithName(const QString& name);
  platform::RunLoop* runloopWithThreadName(const QString& name);
  bool isRunningByName(const QString& name);
  bool isCallOnThreadByName(const QString& name);
  void exitThreadWithName(const QString& name);
  static void* pointerFromString(const QString& text);
  static QString stringWithPointer(const void* pointer);

  // Callbacks; YES when run or handed over.
  bool callBlockInThread(const Block& block, const QString& threadName, bool waitUntilDone);
  bool callBlockInThread(const Block& block, const QString& threadName) { return callBlockInThread(block, threadName, false); }
  bool performBlockOnThread(const Block& block, const QString& threadName, bool waitUntilDone);
  bool performBlockOnThread(const Block& block, QObject* target, const QString& threadName, bool waitUntilDone);
  bool callBlockInThread(const Block& block, QThread* thread, bool waitUntilDone);  // null: the main thread
  bool performBlockOnThread(const Block& block, QObject* target, QThread* thread, bool waitUntilDone);
  bool callBlockInMainThread(const Block& block, bool waitUntilDone);
  bool callBlockInMainThread(const Block& block) { return callBlockInMainThread(block, false); }
  static bool callInMainThread(const Block& block);
  static bool callInMainThread(const Block& block, bool waitUntilDone);
  void performThreadBlock(const std::shared_ptr<Block>& copy);

  // Selectors.
  bool callSelectorInThread(const char* selector, QObject* target, const QString& threadName, const QVariant& object,
                            bool waitUntilDone);
  bool callSelectorInThread(const char* selector, QObject* target, const QString& threadName, const QVariant& object) {
    return callSelectorInThread(selector, target, threadName, object, false);
  }
  bool performSelectorOnThread(const char* selector, QObject* target, const QString& threadName,
                               const QVariant& object, bool waitUntilDone);
  bool callSelectorInThread(const char* selector, QObject* target, QThread* thread, const QVariant& object,
                            bool waitUntilDone);
  bool performSelectorOnThread(const char* selector, QObject* target, QThread* thread, const QVariant& object,
                               bool waitUntilDone);

  // Notifications, on the default centre.
  void postNotification(const platform::Notification& notification);
  void postNotificationName(const QString& name, const QVariant& object, const QVariantMap& userInfo);
  void postNotificationInfo(const QVariantMap& record);
  void postNotificationOnMainThread(const platform::Notification& notification, bool waitUntilDone);
  void postNotificationWithName(const platform::Notification& notification, QThread* thread, bool waitUntilDone);
  void postNotificationOnMainThread(const QString& name, const QVariant& object, const QVariantMap& userInfo,
                                    bool waitUntilDone);
  void postNotificationWithName(const QString& name, QThread* thread, const QVariant& object,
                                const QVariantMap& userInfo, bool waitUntilDone);

 private:
  QVDispatchThreadHelp() = default;
  void runningThreadProc(platform::Thread& thread);
  void exitThreadWithTimer(platform::Timer& timer);
  void terminateThread();
  // Hands work to a thread's run loop in the three modes; NO when the thread has finished.
  bool handOver(QThread* thread, Block work, bool wait);
  void retireLocked(const QString& name);

  std::mutex lock_;  // the thread lock: guards both tables, never held while work runs
  QHash<QString, platform::RunLoop*> run_loops_;
  QHash<QString, platform::Thread*> threads_;
  std::vector<platform::Thread*> retired_;  // removed from the tables; deleted once finished
};

class QVTimerUtility : public QObject {
  Q_OBJECT
 public:
  static QVTimerUtility* sharedInstance();
  void performBlockOnCallThread(const std::function<void()>& block, double delay);
  static void performBlockOnCallThreadAfterDelay(const std::function<void()>& block, double delay) {
    sharedInstance()->performBlockOnCallThread(block, delay);
  }
  void performBlockTimer(platform::Timer& timer);
};
