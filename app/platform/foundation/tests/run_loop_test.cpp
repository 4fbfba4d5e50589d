/*
 * Checks the run loop, its timers and the handing of work between threads. The fixture's tests
 * queue work on the main loop, move a fake clock by hand and then drain events, so due times are
 * exact to the millisecond. They share that loop, so work left queued by one test could reach the
 * next, and several end by checking that nothing is pending. The system clock test and the thread
 * tests run in real time and spin until a condition holds.
 */
#include "app/platform/foundation/run_loop.h"

#include <gtest/gtest.h>

#include <QtCore/QEventLoop>
#include <QtCore/QThread>

#include <atomic>
#include <memory>
#include <thread>

#include "app/platform/foundation/thread.h"
#include "tests/support/qt/event_helpers.h"
#include "tests/support/qt/fake_platform_clock.h"

namespace {

using platform::RunLoop;
using platform::Timer;
using peltrix_test::drainEvents;

const QString kDefault = QString::fromLatin1(platform::kDefaultRunLoopMode);
const QString kCommon = QString::fromLatin1(platform::kRunLoopCommonModes);
const QString kModal = QString::fromLatin1(platform::kModalPanelRunLoopMode);
const QString kTracking = QString::fromLatin1(platform::kEventTrackingRunLoopMode);

// Receives performs by method name. count() multiplies by ten so that an entry tells which method
// ran: 3 arrives as 30 through count() and as 3 through ping().
class Target : public QObject {
  Q_OBJECT
 public:
  QVariantList calls;
  Q_INVOKABLE void ping(const QVariant& value) { calls.append(value); }
  Q_INVOKABLE void count(int value) { calls.append(value * 10); }
};

class PlatformRunLoop : public ::testing::Test {
 protected:
  peltrix_test::FakePlatformClock clock_;
  RunLoop* loop_ = RunLoop::main();
};

TEST_F(PlatformRunLoop, PerformsRunInDueOrderOnlyInTheirModesAndNeverInline) {
  QStringList order;
  // Queued first but due last, so the order must come from due times. At 1999 ms it still waits,
  // and one millisecond more releases it.
  loop_->perform([&] { order << "later"; }, {kDefault}, 2.0);
  loop_->perform([&] { order << "first"; }, {kDefault});
  loop_->perform([&] { order << "modal-only"; }, {kModal});
  // The common modes take in the default mode, so this runs in the same drain as "first" and,
  // being due at the same time, after it.
  loop_->perform([&] { order << "second"; }, {kCommon});
  EXPECT_TRUE(order.isEmpty());  // queued, not run inline
  drainEvents();
  EXPECT_EQ(order, (QStringList{"first", "second"}));
  clock_.advanceMs(1999);
  drainEvents();
  EXPECT_EQ(order.size(), 2);
  clock_.advanceMs(1);
  drainEvents();
  EXPECT_EQ(order.last(), "later");
  {
    // "modal-only" has been due since the start, and the first drain with the modal mode current
    // runs it.
    RunLoop::ModeScope modal(kModal, loop_);
    drainEvents();
  }
  EXPECT_EQ(order.last(), "modal-only");
  EXPECT_EQ(loop_->pendingCount(), 0);
}

TEST_F(PlatformRunLoop, TimersRepeatOnTheirScheduleAndStopWhenInvalidated) {
  int fires = 0;
  // Ten steps of 333 ms meet the 0.333 s interval exactly, which gives ten fires. The one-shot
  // timer is due at 3.0 s: nine steps reach 2997 ms, so it fires in the tenth.
  auto repeating = Timer::scheduledTimer(0.333, true, [&](Timer&) { ++fires; });
  int once = 0;
  auto one_shot = Timer::timer(3.0, false, [&](Timer& t) { ++once; EXPECT_TRUE(t.isValid()); });
  loop_->addTimer(one_shot, kDefault);
  // The modal mode is never entered in this test, so the final pending count of 0 also requires
  // this second entry to go once the timer has fired in the default mode.
  loop_->addTimer(one_shot, kModal);  // a second mode for the same timer
  for (int i = 0; i < 10; ++i) {
    clock_.advanceMs(333);
    drainEvents();
  }
  EXPECT_EQ(fires, 10);
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(one_shot->isValid());
  // A jump of 6.3 s fires a repeating timer once, not once per missed interval.
  clock_.advanceMs(6300);
  drainEvents();
  EXPECT_EQ(fires, 11);
  repeating->invalidate();
  clock_.advanceMs(1000);
  drainEvents();
  EXPECT_EQ(fires, 11);
  EXPECT_EQ(loop_->pendingCount(), 0);
}

TEST_F(PlatformRunLoop, ATimerInvalidatedInsideItsCallbackIsReleasedAfterIt) {
  auto keep = std::make_shared<int>(0);
  std::weak_ptr<int> watch = keep;
  auto timer = Timer::scheduledTimer(0.1, true, [keep](Timer& t) {
    ++*keep;
    t.invalidate();
    ++*keep;  // the captures still live while the callback runs
  });
  // The callback's copy is now the last owner of the number. The test still holds the timer, so
  // watch can expire only if invalidation itself releases the callback.
  keep.reset();
  clock_.advanceMs(100);
  drainEvents();
  EXPECT_FALSE(timer->isValid());
  EXPECT_TRUE(watch.expired());
}

TEST_F(PlatformRunLoop, SelectorPerformsCancelByTargetAndSelectorAndDropDeadTargets) {
  // Of the four performs due at 0.5 s, the two pings are cancelled by name and the one for doomed
  // goes with its target, which leaves count(3) and the single entry 30.
  Target target;
  platform::performSelectorAfterDelay(&target, "ping", 1, 0.5);
  platform::performSelectorAfterDelay(&target, "ping", 2, 0.5);
  platform::performSelectorAfterDelay(&target, "count", 3, 0.5);
  platform::cancelPreviousPerformRequests(&target, "ping");
  auto* doomed = new Target();
  platform::performSelectorAfterDelay(doomed, "ping", 4, 0.5);
  delete doomed;
  clock_.advanceMs(500);
  drainEvents();
  EXPECT_EQ(target.calls, (QVariantList{30}));
  platform::performSelectorAfterDelay(&target, "ping", 5, 0.5);
  platform::performSelectorAfterDelay(&target, "count", 6, 0.5);
  // Without a selector the cancellation takes in every perform of the target, so the list stays as
  // it was.
  platform::cancelPreviousPerformRequests(&target);
  clock_.advanceMs(500);
  drainEvents();
  EXPECT_EQ(target.calls, (QVariantList{30}));
  EXPECT_EQ(loop_->pendingCount(), 0);
}

// Nested runs block their caller: common-mode timers fire inside them, default-mode work waits
// until every nested run has ended.
TEST_F(PlatformRunLoop, NestedModalAndTrackingRunsHoldBackDefaultWork) {
  QStringList log;
  auto common = Timer::timer(0.5, true, [&](Timer&) { log << QStringLiteral("tick in %1").arg(loop_->currentMode()); });
  loop_->addTimer(common, kCommon);
  // Due at 0.1 s, long before the nested runs end, so only the mode can hold it back.
  loop_->perform([&] { log << "default work"; }, {kDefault}, 0.1);
  // Opens the modal run at once. Half a second later the modal run opens the menu run, which lasts
  // 1.0 s, and the modal run ends 1.0 s after that.
  loop_->perform([&] {
    RunLoop::ModeScope modal(kModal, loop_);
    QEventLoop modal_run;
    // exec() blocks until the run quits, so whatever is to happen inside it, the quit included,
    // must be queued beforehand.
    loop_->perform([&] {
      RunLoop::ModeScope menu(kTracking, loop_);
      QEventLoop menu_run;
      loop_->perform([&] { menu_run.quit(); }, {kTracking}, 1.0);
      menu_run.exec();
      log << "menu closed";
      loop_->perform([&] { modal_run.quit(); }, {kModal}, 1.0);
    }, {kModal}, 0.5);
    modal_run.exec();
    log << "modal closed";
  }, {kCommon});
  clock_.pump(250);  // moves time inside the nested runs too
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return log.contains("modal closed") && log.contains("default work"); }));
  clock_.pump(0);
  ASSERT_TRUE(log.contains("modal closed"));

  EXPECT_LT(log.indexOf("menu closed"), log.indexOf("modal closed"));
  EXPECT_TRUE(log.contains(QStringLiteral("tick in %1").arg(kModal))) << log.join(", ").toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("tick in %1").arg(kTracking))) << log.join(", ").toStdString();
  EXPECT_GT(log.indexOf("default work"), log.indexOf("modal closed"));
  common->invalidate();
}

TEST_F(PlatformRunLoop, HandOverToTheMainThreadIsQueuedEvenFromTheMainThread) {
  bool ran = false;
  EXPECT_TRUE(loop_->performOnThread([&] { ran = true; }, platform::handOverModes(), false));
  EXPECT_FALSE(ran);
  drainEvents();
  EXPECT_TRUE(ran);
  // Waiting to the calling thread runs at once.
  bool now = false;
  // A caller that waits on its own thread would block the very loop that has to run the work, so
  // the work runs inline.
  EXPECT_TRUE(loop_->performOnThread([&] { now = true; }, platform::handOverModes(), true));
  EXPECT_TRUE(now);
}

// On the system clock the loop's Qt timer is started again only for a new next due time: the
// performs run between two ticks of a repeating timer leave it armed, an earlier timer arms it
// for itself, and once that one fired it is armed for the tick again.
TEST(PlatformRunLoopSystemClock, TheQtTimerIsStartedAgainOnlyForANewNextDueTime) {
  RunLoop* loop = RunLoop::main();
  // Ten minutes is too far off to fire during the test. The timer only gives the loop a next due
  // time, and the number of starts after it is the baseline.
  auto tick = Timer::scheduledTimer(600.0, true, [](Timer&) {});
  drainEvents();
  const int armed = loop->timerStarts();
  int ran = 0;
  for (int i = 0; i < 20; ++i) {
    loop->perform([&ran] { ++ran; }, {kDefault});
    drainEvents();
  }
  EXPECT_EQ(ran, 20);
  EXPECT_EQ(loop->timerStarts(), armed);
  bool fired = false;
  // Due in 0.3 s, before the 600 s tick, so the Qt timer is started for it (armed + 1) and again
  // for the tick after it has fired (armed + 2).
  auto sooner = Timer::scheduledTimer(0.3, false, [&fired](Timer&) { fired = true; });
  drainEvents();
  EXPECT_EQ(loop->timerStarts(), armed + 1);
  EXPECT_TRUE(peltrix_test::spinUntil([&fired] { return fired; }));
  EXPECT_EQ(loop->timerStarts(), armed + 2);
  tick->invalidate();
  drainEvents();
  EXPECT_EQ(loop->pendingCount(), 0);
}

TEST(PlatformThread, HandOversAcrossThreadsWaitOrQueueAndAFinishedThreadAnswersNo) {
  platform::Thread worker(QStringLiteral("worker"));
  worker.start();
  // runLoop() is nullptr until the new thread has stored its loop, so a started thread is not
  // enough.
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return worker.runLoop() != nullptr; }));
  RunLoop* loop = worker.runLoop();
  std::atomic<int> value{0};
  QThread* ran_on = nullptr;
  // ran_on needs no atomic, because the waiting call returns only after the work has written it.
  EXPECT_TRUE(loop->performOnThread([&] { value = 1; ran_on = QThread::currentThread(); }, platform::handOverModes(), true));
  EXPECT_EQ(value.load(), 1);  // done before the call returned
  EXPECT_EQ(ran_on, &worker);
  // From the worker, a waiting hand-over back to the main thread runs when the main loop turns.
  std::atomic<bool> back{false};
  // Queued without waiting, which leaves the main thread free to turn its loop. If it waited here,
  // each thread would wait for the other.
  loop->performOnThread([&] {
    RunLoop::main()->performOnThread([&] { back = true; }, platform::handOverModes(), true);
  }, platform::handOverModes(), false);
  EXPECT_TRUE(peltrix_test::spinUntil([&] { return back.load(); }));
  loop->stop();
  ASSERT_TRUE(worker.wait(10000));
  // The ended loop refuses waiting and queued work alike, and value staying at 1 shows that
  // neither ran.
  EXPECT_FALSE(loop->performOnThread([&] { value = 2; }, platform::handOverModes(), true));
  EXPECT_FALSE(loop->performOnThread([&] { value = 3; }, platform::handOverModes(), false));
  EXPECT_EQ(value.load(), 1);
  EXPECT_EQ(RunLoop::forThread(&worker), nullptr);
}

TEST(PlatformThread, AWaitingCallerIsReleasedWhenTheThreadEndsBeforeRunningItsWork) {
  std::atomic<bool> release{false};
  // The body holds the thread without turning its loop, so queued work can be neither run nor
  // refused until release is set.
  platform::Thread worker(QStringLiteral("ending"), [&](platform::Thread&) {
    while (!release) QThread::yieldCurrentThread();  // never turns its run loop
  });
  worker.start();
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return worker.runLoop() != nullptr; }));
  RunLoop* loop = worker.runLoop();
  // -1 stands for no answer yet, apart from 0 for refused and 1 for done.
  std::atomic<int> answer{-1};
  std::thread waiting([&] { answer = loop->performOnThread([] {}, platform::handOverModes(), true) ? 1 : 0; });
  // Only a pending count of 1 shows that the caller is already waiting. Ending the thread sooner
  // could test a refusal at the door instead.
  ASSERT_TRUE(peltrix_test::spinUntil([&] { return loop->pendingCount() == 1; }));
  release = true;
  waiting.join();
  EXPECT_EQ(answer.load(), 0);
  worker.wait();
}

}  // namespace

#include "run_loop_test.moc"
