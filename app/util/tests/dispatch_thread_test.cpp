/*
 * Exercises handing work to the main thread, to named threads, to timers and to dispatch queues,
 * and checks both where the work runs and when. Work for the main thread sits queued until the
 * test drains events, so a check before the drain proves that nothing ran inline. Delays follow a
 * fake clock that the tests advance by hand, while real threads are awaited by joining or by
 * polling with spinUntil. The thread helper is one shared instance, so names created in a test
 * must be ended there.
 */
#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <atomic>
#include <thread>

#include "app/platform/foundation/run_loop.h"
#include "app/platform/foundation/thread.h"
#include "app/util/qv_dispatch_queue.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/log_lines.h"

namespace {

using peltrix_test::drainEvents;
using peltrix_test::spinUntil;

// Tests enter this mode through a ModeScope to show that queued work is still served during a
// modal run.
const QString kModal = QString::fromLatin1(platform::kModalPanelRunLoopMode);

// Receiver for calls by method name; Q_INVOKABLE is what lets "work" be found that way. The thread
// field is a plain pointer, so read it only after a waiting call has returned.
class Target : public QObject {
  Q_OBJECT
 public:
  std::atomic<int> calls{0};
  QThread* thread = nullptr;
  Q_INVOKABLE void work(const QVariant& v) {
    calls += v.toInt();
    thread = QThread::currentThread();
  }
};

TEST(QVDispatchThreadHelp, CallInMainThreadNeverRunsInlineAndRunsInModalRuns) {
  EXPECT_EQ(QVDispatchThreadHelp::callArrayModes(),
            (QStringList{"kCFRunLoopCommonModes", "NSModalPanelRunLoopMode", "NSEventTrackingRunLoopMode"}));
  EXPECT_EQ(QVDispatchThreadHelp::sharedInstance(), QVDispatchThreadHelp::share());
  bool ran = false;
  // True means the work was accepted, not that it has run.
  EXPECT_TRUE(QVDispatchThreadHelp::callInMainThread([&] { ran = true; }));
  EXPECT_FALSE(ran);
  {
    platform::RunLoop::ModeScope modal(kModal, platform::RunLoop::main());
    drainEvents();
  }
  EXPECT_TRUE(ran);
  EXPECT_FALSE(QVDispatchThreadHelp::callInMainThread(nullptr));
  bool waited = false;
  // Waiting for a queued block on the same thread would never end, so this case has to run inline.
  EXPECT_TRUE(QVDispatchThreadHelp::callInMainThread([&] { waited = true; }, true));  // to itself: at once
  EXPECT_TRUE(waited);
}

TEST(QVDispatchThreadHelp, NotificationsPostAtOnceOnTheMainThreadAndLaterFromWorkers) {
  QVDispatchThreadHelp* help = QVDispatchThreadHelp::sharedInstance();
  QObject observer;
  QList<platform::Notification> heard;
  platform::NotificationCenter::defaultCenter().addObserver(&observer, "n", {}, [&](const platform::Notification& n) {
    heard << n;
  });
  help->postNotificationOnMainThread("n", QVariant(5), {{"k", 1}}, false);
  ASSERT_EQ(heard.size(), 1);  // before it returned
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    help->postNotificationOnMainThread("n", QVariant(), {}, false);
    returned = true;
  });
  // The main thread is blocked here and serves no events. The join can finish only because the
  // worker's post does not wait for delivery.
  worker.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(heard.size(), 1);
  drainEvents();
  ASSERT_EQ(heard.size(), 2);
  EXPECT_FALSE(heard[1].object.isValid());  // nil object and user info arrive as nil
  EXPECT_TRUE(heard[1].userInfo.isEmpty());
  help->postNotificationWithName(QString(), nullptr, QVariant(1), {}, false);  // a nil name posts nothing
  help->postNotificationWithName("n", nullptr, QVariant(2), {}, false);      // a nil thread is the main one
  // Of the two posts above only the one with a name counts: 2 + 1 = 3.
  EXPECT_EQ(heard.size(), 3);  // the calling thread: at once
  help->postNotificationInfo({{"name", "n"}, {"object", 9}});
  EXPECT_EQ(heard.last().object.toInt(), 9);
  // The handler refers to the local list, so it must be gone before the test returns.
  platform::NotificationCenter::defaultCenter().removeObserver(&observer);
}

TEST(QVDispatchThreadHelp, NamedThreadsAreCreatedOnceRunWorkAndExitAfterOneSecond) {
  // The exit delay below is measured on this clock, so it can be stepped to the exact millisecond.
  peltrix_test::FakePlatformClock clock;
  peltrix_test::LogLines log;
  QVDispatchThreadHelp* help = QVDispatchThreadHelp::sharedInstance();
  std::atomic<int> ran{0};
  QThread* ran_on = nullptr;
  // The last argument asks to wait, which is why ran and the plain pointer ran_on can be read
  // straight after.
  EXPECT_TRUE(help->callBlockInThread([&] { ran_on = QThread::currentThread(); ++ran; }, QStringLiteral("net"), true));
  EXPECT_EQ(ran.load(), 1);
  EXPECT_TRUE(log.lines().contains("Thread:(net): is nil, Create ..."));
  EXPECT_TRUE(log.lines().contains("Thread:(net): is Created"));
  platform::Thread* thread = help->getThreadWithName("net");
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(ran_on, thread);
  EXPECT_EQ(help->dispatchNewThread("net"), thread);  // a live thread of that name is kept
  // Polled rather than read once, since the run loop belongs to another thread that may still be
  // starting.
  ASSERT_TRUE(spinUntil([&] { return help->runloopWithThreadName("net") != nullptr; }));
  EXPECT_TRUE(help->isRunningByName("net"));
  EXPECT_FALSE(help->isCallOnThreadByName("net"));
  // Two callers creating the same name at once get the same thread.
  platform::Thread* a = nullptr;
  platform::Thread* b = nullptr;
  std::thread ta([&] { a = help->dispatchNewThread("race"); });
  std::thread tb([&] { b = help->dispatchNewThread("race"); });
  // Both joins come before the comparison because a and b are plain pointers written by the two
  // workers.
  ta.join();
  tb.join();
  EXPECT_EQ(a, b);
  // Selectors: performed on the thread; a target that does not answer gives NO.
  Target target;
  // The argument 4 reaches work() as a QVariant and is added to calls, so the total is also 4.
  EXPECT_TRUE(help->callSelectorInThread("work", &target, QStringLiteral("net"), 4, true));
  EXPECT_EQ(target.calls.load(), 4);
  EXPECT_EQ(target.thread, thread);
  // The cast selects the overload that takes a thread instead of a name.
  EXPECT_FALSE(help->callSelectorInThread("missing", &target, static_cast<QThread*>(nullptr), 1, true));
  EXPECT_FALSE(help->callBlockInThread(nullptr, QStringLiteral("net"), true));
  EXPECT_FALSE(help->callBlockInThread([] {}, QString(), true));
  // Exit: the name is known for about a second, then gone, and a new thread may take it.
  help->exitThreadWithName("net");
  help->exitThreadWithName("race");
  // 999 ms is one short of the delay, so the name must still lead to the same thread; the next
  // millisecond completes it.
  clock.advanceMs(999);
  drainEvents();
  EXPECT_EQ(help->getThreadWithName("net"), thread);
  clock.advanceMs(1);
  drainEvents();
  // The clock only triggers the exit. The threads then end in their own time, so both names are
  // polled until they are gone.
  ASSERT_TRUE(spinUntil([&] { return help->getThreadWithName("net") == nullptr && help->getThreadWithName("race") == nullptr; }));
  EXPECT_EQ(help->runloopWithThreadName("net"), nullptr);
  platform::Thread* again = help->dispatchNewThread("net");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(help->callBlockInThread([&] { ++ran; }, QStringLiteral("net"), true));
  EXPECT_EQ(ran.load(), 2);
  // Ends the second "net" thread too, as the shared helper would otherwise carry it into later
  // tests.
  help->exitThreadWithName("net");
  clock.advanceMs(1000);
  drainEvents();
  ASSERT_TRUE(spinUntil([&] { return help->getThreadWithName("net") == nullptr; }));
}

TEST(QVDispatchThreadHelp, AWaitingHandOverToAFinishedThreadAnswersNo) {
  QVDispatchThreadHelp* help = QVDispatchThreadHelp::sharedInstance();
  platform::Thread gone(QStringLiteral("gone"), [](platform::Thread&) {});
  gone.start();
  // The thread must have finished before the hand-over, or the call could find it alive and run
  // the block.
  ASSERT_TRUE(gone.wait(10000));
  bool ran = false;
  EXPECT_FALSE(help->callBlockInThread([&] { ran = true; }, &gone, true));
  EXPECT_FALSE(ran);
}

TEST(QVTimerUtility, RunsOnceAfterItsDelayOnTheCallingThreadAlsoInModalRunsNeverInline) {
  peltrix_test::FakePlatformClock clock;
  int ran = 0;
  // Even a delay of 0 goes through the event loop, so the count stays 0 until the drain.
  QVTimerUtility::performBlockOnCallThreadAfterDelay([&] { ++ran; }, 0);
  EXPECT_EQ(ran, 0);
  drainEvents();
  EXPECT_EQ(ran, 1);
  // The delay is in seconds: 2.0 matches the 2000 ms advanced below.
  QVTimerUtility::sharedInstance()->performBlockOnCallThread([&] { ++ran; }, 2.0);
  {
    platform::RunLoop::ModeScope modal(kModal, platform::RunLoop::main());
    clock.advanceMs(2000);
    drainEvents();
  }
  EXPECT_EQ(ran, 2);
  clock.advanceMs(5000);
  drainEvents();
  EXPECT_EQ(ran, 2);  // once only
}

TEST(QVDispatchQueue, OwnQueueLabelsBindingAndReentrancy) {
  QVDispatchQueue first;
  QVDispatchQueue second;
  EXPECT_TRUE(first.queueName().isNull());
  first.defualtDispatchQueue();
  second.defualtDispatchQueue();
  // The label contains the object's own address, which keeps the names of two live objects apart.
  EXPECT_EQ(first.queueName(), QString::asprintf("com.kavrin.user.dispatch.call(%p)", static_cast<void*>(&first)));
  EXPECT_NE(first.queueName(), second.queueName());
  QVDispatchQueue fresh;
  EXPECT_FALSE(fresh.isCallOnDispatchQueue());  // never bound
  EXPECT_EQ(fresh.IsCallOnDispatchOrTargetQueueKey(), nullptr);
  std::atomic<int> order{0};
  std::atomic<bool> inner_after{false};
  std::atomic<bool> on_queue{false};
  // This object has no queue yet; the first call with real work gives it one, as the checks after
  // it show.
  fresh.callInDispatchQueue([&] {
    on_queue = fresh.isCallOnDispatchQueue();
    // Run inline, this would still see order at 0 and leave inner_after false.
    fresh.callInDispatchQueue([&] { inner_after = order.load() == 1; });
    order = 1;  // the inner work waits for this one to end
  });
  EXPECT_TRUE(fresh.isDispatchQueueIsNotNULL());
  EXPECT_EQ(fresh.dispatchCallbackQueue(), fresh.defualtCallbackQueue());
  EXPECT_NE(fresh.dispatchThread(), QThread::currentThread());  // recorded on the queue's thread
  // on_queue is stored before the inner work is submitted, so once inner_after is true it can be
  // read as well.
  ASSERT_TRUE(spinUntil([&] { return inner_after.load(); }));
  EXPECT_TRUE(on_queue.load());
  EXPECT_FALSE(fresh.isCallOnDispatchQueue());  // the main thread is not on it
  // A queue that targets the bound one answers true; an unrelated one false.
  auto targeting = platform::DispatchQueue::create("targeting", fresh.dispatchCallbackQueue());
  auto unrelated = platform::DispatchQueue::create("unrelated");
  // Both flags start at the opposite of the expected answer, so a block that never ran would fail
  // the test.
  bool via_target = false;
  bool via_unrelated = true;
  targeting->sync([&] { via_target = fresh.isCallOnDispatchQueue(); });
  unrelated->sync([&] { via_unrelated = fresh.isCallOnDispatchQueue(); });
  EXPECT_TRUE(via_target);
  EXPECT_FALSE(via_unrelated);
  // Nil work submits nothing and binds nothing.
  QVDispatchQueue idle;
  idle.callInDispatchQueue(nullptr);
  idle.callInDispatchQueue(nullptr, [] {}, platform::DispatchQueue::main());
  EXPECT_FALSE(idle.isDispatchQueueIsNotNULL());
}

TEST(QVDispatchQueue, TheMainQueueRunsLaterAndFinishStepsFollowTheRules) {
  QVDispatchQueue delegate_queue;
  delegate_queue.setDispatchQueue(platform::DispatchQueue::main());
  EXPECT_EQ(delegate_queue.dispatchThread(), QThread::currentThread());  // recorded without waiting
  const void* key = delegate_queue.IsCallOnDispatchOrTargetQueueKey();
  delegate_queue.setDispatchQueue(platform::DispatchQueue::main());  // the same queue: nothing changes
  EXPECT_EQ(delegate_queue.IsCallOnDispatchOrTargetQueueKey(), key);
  QStringList log;
  delegate_queue.callInDispatchQueue([&] { log << "work"; }, [&] { log << "finish"; }, platform::DispatchQueue::main());
  log << "returned";
  {
    platform::RunLoop::ModeScope modal(kModal, platform::RunLoop::main());
    drainEvents();
  }
  // On the main thread the finish step runs inline right after the work.
  EXPECT_EQ(log, (QStringList{"returned", "work", "finish"}));
  // From a private queue the finish step is queued on the main run loop.
  QVDispatchQueue private_queue;
  // The work runs on the private queue and needs an atomic flag. The finish step runs on the main
  // thread, the one that polls, so a plain bool is enough there.
  std::atomic<bool> work_done{false};
  bool finish_ran = false;
  private_queue.callInDispatchQueue([&] { work_done = true; }, [&] { finish_ran = true; }, platform::DispatchQueue::main());
  ASSERT_TRUE(spinUntil([&] { return finish_ran; }));
  EXPECT_TRUE(work_done.load());
}

TEST(QVDispatchQueue, ATornDownObjectLeavesNoValueOnTheQueuesItBound) {
  // Declared outside the block so that the queue outlives the object bound to it.
  auto shared = platform::DispatchQueue::create("shared");
  const void* key = nullptr;
  {
    QVDispatchQueue object;
    object.setDispatchQueue(shared);
    // The key is copied out because it is needed for a lookup after the object is gone.
    key = object.IsCallOnDispatchOrTargetQueueKey();
    EXPECT_EQ(shared->specific(key), &object);
    object.setDispatchQueue(nullptr);  // unbound: the old queue still answers true while it lives
    bool still = false;
    shared->sync([&] { still = object.isCallOnDispatchQueue(); });
    EXPECT_TRUE(still);
  }
  // The stored value was the object's address; left in place, it would now point to a destroyed
  // object.
  EXPECT_EQ(shared->specific(key), nullptr);
}

}  // namespace

#include "dispatch_thread_test.moc"
