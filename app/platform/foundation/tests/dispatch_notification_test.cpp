/*
 * Pins down the order and the thread in which queued work and notifications run. The queue tests
 * submit blocks and then use sync as a barrier, so that results are read only after the earlier
 * work has finished; main-queue work instead needs the test to turn the event loop. The
 * notification tests change the observer list during a post and post from a second thread.
 */
#include <gtest/gtest.h>

#include <QtCore/QThread>

#include <atomic>
#include <mutex>
#include <thread>

#include "app/platform/foundation/dispatch_queue.h"
#include "app/platform/foundation/notification_center.h"
#include "app/platform/foundation/run_loop.h"
#include "tests/support/qt/event_helpers.h"

namespace {

using platform::DispatchQueue;
using platform::Notification;
using platform::NotificationCenter;

TEST(PlatformDispatchQueue, SerialOrderTargetChainsAndSpecificValues) {
  auto root = DispatchQueue::create(QStringLiteral("root"));
  auto child = DispatchQueue::create(QStringLiteral("child"), root);
  auto other = DispatchQueue::create(QStringLiteral("other"));
  // Only the address serves as the key; the int's value is never used.
  static int key;
  int root_value = 1;
  root->setSpecific(&key, &root_value);
  std::mutex lock;
  std::vector<int> order;
  std::atomic<int> on_root{0};
  // Even numbers go to root and odd ones to child. The strict 0 to 49 order checked below
  // therefore holds across both queues, not just within each: child's blocks take their place in
  // root's order when they are submitted.
  for (int i = 0; i < 50; ++i) {
    (i % 2 ? child : root)->async([&, i] {
      std::lock_guard<std::mutex> hold(lock);
      order.push_back(i);
      if (DispatchQueue::getSpecific(&key) == &root_value) ++on_root;
    });
  }
  // Starts non-null, so that the nullptr expected later proves both that the block ran and that it
  // found no value.
  void* seen_on_other = &key;
  DispatchQueue::Ref current_in_child;
  other->sync([&] { seen_on_other = DispatchQueue::getSpecific(&key); });
  // Waits for the child's blocks, as the next sync does for root's; after both, order can be read
  // without the lock.
  child->sync([&] { current_in_child = DispatchQueue::current(); });
  root->sync([] {});
  EXPECT_EQ(seen_on_other, nullptr);
  EXPECT_EQ(current_in_child, child);
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(on_root.load(), 50);  // the child's work sees the root's value through its chain
  EXPECT_EQ(DispatchQueue::current(), DispatchQueue::main());  // the main thread outside queues
  EXPECT_EQ(DispatchQueue::getSpecific(&key), nullptr);
}

TEST(PlatformDispatchQueue, WorkSubmittedFromItsOwnQueueRunsAfterTheCurrentItem) {
  auto queue = DispatchQueue::create(QStringLiteral("self"));
  std::mutex lock;
  QStringList log;
  queue->sync([&] {
    // If async ran its block inline, "inner" would be logged first, because the outer block takes
    // the lock only after this call.
    queue->async([&] { std::lock_guard<std::mutex> hold(lock); log << "inner"; });
    std::lock_guard<std::mutex> hold(lock);
    log << "outer done";
  });
  // An empty sync queues behind the inner block, so log is complete when it returns.
  queue->sync([] {});
  EXPECT_EQ(log, (QStringList{"outer done", "inner"}));
  // sync onto the running queue would deadlock: it runs inline instead.
  bool inline_ran = false;
  queue->sync([&] { queue->sync([&] { inline_ran = true; }); });
  EXPECT_TRUE(inline_ran);
}

TEST(PlatformDispatchQueue, TheMainQueueRunsThroughTheMainRunLoopInEveryHandOverMode) {
  auto main = DispatchQueue::main();
  QStringList log;
  main->async([&] { log << "first"; });
  {
    platform::RunLoop::ModeScope modal(QString::fromLatin1(platform::kModalPanelRunLoopMode));
    main->async([&] { log << "second"; });
    // Submitting from the main thread runs nothing by itself. The drain below then delivers both
    // blocks inside the modal mode, including the one submitted before the mode was entered.
    EXPECT_TRUE(log.isEmpty());
    peltrix_test::drainEvents();
  }
  EXPECT_EQ(log, (QStringList{"first", "second"}));
  // From a worker, sync onto the main queue waits for the main loop.
  auto worker = DispatchQueue::create(QStringLiteral("to-main"));
  std::atomic<bool> done{false};
  QThread* ran_on = nullptr;
  worker->async([&] {
    main->sync([&] { ran_on = QThread::currentThread(); });
    done = true;
  });
  // The test has to keep turning the main loop here: the worker is blocked in main->sync until
  // this thread runs its block, so a plain wait would never end.
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return done.load(); }));
  EXPECT_EQ(ran_on, QThread::currentThread());
}

// Being a QObject lets the centre notice when a listener is destroyed.
class Listener : public QObject {
 public:
  QStringList heard;
  void hear(const Notification& n) { heard << n.name + ":" + n.userInfo.value("k").toString(); }
};

TEST(PlatformNotificationCenter, OrderObjectFilterAndRemovalDuringDelivery) {
  NotificationCenter center;
  Listener a, b, c;
  QVariantMap sender{{"who", "meetingView"}};
  QStringList order;
  center.addObserver(&a, "n", {}, [&](const Notification&) {
    order << "a";
    center.removeObserver(&b);  // b hears nothing more, not even this post
    center.addObserver(&c, "n", {}, [&](const Notification&) { order << "c"; });
  });
  center.addObserver(&b, "n", {}, [&](const Notification&) { order << "b"; });
  center.addObserver(&a, &Listener::hear, "n", QVariant(sender));
  // Observers added during a post wait for the next one, so c is not in order yet. The filter
  // matches because the posted map equals the registered one.
  center.postNotificationName("n", sender, {{"k", "v"}});
  EXPECT_EQ(order, (QStringList{"a"}));
  EXPECT_EQ(a.heard, (QStringList{"n:v"}));
  order.clear();
  center.postNotificationName("n", QVariantMap{{"who", "other"}});
  // This second post makes a's block register c once more, yet c is heard once, since the new
  // registration again misses the post under way.
  EXPECT_EQ(order, (QStringList{"a", "c"}));
  EXPECT_EQ(a.heard.size(), 1);  // filtered by object
}

TEST(PlatformNotificationCenter, DeadObserversDropOutAndWorkersPostOnTheirOwnThread) {
  NotificationCenter center;
  auto* dying = new Listener();
  center.addObserver(dying, &Listener::hear, "n");
  delete dying;
  center.postNotificationName("n");  // nothing to call
  EXPECT_EQ(center.observerCount(), 0);
  Listener live;
  std::atomic<bool> worker_thread{false};
  std::thread::id poster;
  center.addObserver(&live, "w", {}, [&](const Notification& n) {
    // live belongs to the main thread, so equal ids show that the block ran on the poster's thread
    // and was not handed over to the observer's.
    worker_thread = std::this_thread::get_id() == poster;
    EXPECT_FALSE(n.object.isValid());
  });
  std::thread t([&] {
    poster = std::this_thread::get_id();
    center.postNotificationName("w");
  });
  t.join();
  EXPECT_TRUE(worker_thread.load());
}

}  // namespace
