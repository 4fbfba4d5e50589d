#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "engine/base/result_codes.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/msg_queue_task.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/timer_wrapper.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

using corvane_test::FakeClock;
using corvane_test::LogCapture;
using corvane_test::RunOn;

namespace {

const CTimeValueWrapper kInterval(0, 100000);

class Sink : public CTimerWrapperSink {
 public:
  void OnTimer(CTimerWrapper* timer) override {
    ++count;
    last = timer;
    if (action) action();
  }
  std::atomic<int> count{0};
  CTimerWrapper* last = nullptr;
  std::function<void()> action;
};

// The main thread's timers, pumped by the heartbeat under a fake clock.
class MainTimerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(nullptr, CThreadManager::Instance()); }
  void Beat(int64_t ms) {
    clock.AdvanceMs(ms);
    HeartBeat();
  }
  FakeClock clock;
  Sink sink;
  CTimerWrapper timer;
};

TEST_F(MainTimerTest, CountLimitedTimerFiresItsCountThenIsIdle) {
  EXPECT_EQ(RV_OK, timer.Schedule(&sink, kInterval, 3));
  EXPECT_EQ(CThreadManager::Instance()->GetMainThread(), timer.GetOwnerThread());
  for (int i = 0; i < 5; ++i) Beat(100);
  EXPECT_EQ(3, sink.count.load());
  EXPECT_EQ(&timer, sink.last);
  EXPECT_FALSE(timer.IsScheduled());
  EXPECT_EQ(RV_OK, timer.Cancel());
}

TEST_F(MainTimerTest, SchedulingAgainReplacesTheFirstSchedule) {
  EXPECT_EQ(RV_OK, timer.Schedule(&sink, kInterval, 1));
  EXPECT_EQ(RV_OK, timer.Schedule(&sink, CTimeValueWrapper(0, 300000), 1));  // cancelled first: 0
  Beat(100);
  Beat(100);
  EXPECT_EQ(0, sink.count.load());
  Beat(100);
  EXPECT_EQ(1, sink.count.load());
}

TEST_F(MainTimerTest, SinkMayScheduleAgainAfterTheLastFiring) {
  int again = -1;
  sink.action = [&] {
    if (sink.count == 1) again = timer.Schedule(&sink, kInterval, 1);
  };
  timer.Schedule(&sink, kInterval, 1);
  Beat(100);
  EXPECT_EQ(RV_OK, again);
  Beat(100);
  EXPECT_EQ(2, sink.count.load());
}

TEST_F(MainTimerTest, DestroyingAnArmedTimerRemovesItsNode) {
  auto* doomed = new CTimerWrapper();
  doomed->Schedule(&sink, kInterval, 0);
  delete doomed;
  Beat(100);
  Beat(100);
  EXPECT_EQ(0, sink.count.load());
}

TEST_F(MainTimerTest, RefusesOffEngineThreadsAndForeignOwners) {
  int rv = 0;
  {
    LogCapture log;
    std::thread foreign([&] { rv = timer.Schedule(&sink, kInterval, 1); });
    foreign.join();
    EXPECT_EQ(1u, log.Count("timerQueue is null!"));
  }
  EXPECT_EQ(RV_ERROR_NULL_OBJECT, rv);
  EXPECT_EQ(nullptr, timer.GetOwnerThread());

  CThreadWrapper* task = nullptr;
  ASSERT_EQ(RV_OK, CThreadManager::Instance()->CreateTaskThread(task, TRUE));
  timer.Schedule(&sink, kInterval, 1);
  timer.Cancel();  // bound-idle on the main thread
  {
    LogCapture log;
    EXPECT_EQ(RV_ERROR_FAILURE, RunOn(task, [&] { return timer.Schedule(&sink, kInterval, 1); }));
    EXPECT_EQ(1u, log.Count("thread not match! open threadid="));
  }
  EXPECT_EQ(RV_OK, timer.Reset());
  EXPECT_EQ(RV_OK, RunOn(task, [&] { return timer.Schedule(&sink, kInterval, 1); }));
  EXPECT_EQ(task, timer.GetOwnerThread());
  EXPECT_EQ(RV_OK, timer.Cancel());  // from the main thread: a synchronous cancel
  EXPECT_EQ(nullptr, timer.GetOwnerThread());
  task->Stop(nullptr);
  task->Join(30000);
  task->Destory(0);
}

TEST(TimerWrapper, CrossThreadCancelRemovesTheTimerBeforeReturning) {
  FakeClock clock;
  CThreadWrapper* network = CThreadManager::Instance()->GetDefaultNetworkThread();
  Sink cancelled, sentinel;
  CTimerWrapper timer, sentinelTimer;
  CEventWrapper sentinelFired;
  sentinel.action = [&] { sentinelFired.Signal(); };
  ASSERT_EQ(RV_OK, RunOn(network, [&] { return timer.Schedule(&cancelled, kInterval, 0); }));
  {
    LogCapture log;
    EXPECT_EQ(RV_OK, timer.Cancel());
    EXPECT_EQ(1u, log.Count("thread not match! open threadid="));
    EXPECT_EQ(1u, log.Count(", current thread="));
  }
  EXPECT_FALSE(timer.IsScheduled());
  EXPECT_EQ(nullptr, timer.GetOwnerThread());
  // Both would be due in the same pass; only the sentinel fires.
  clock.AdvanceMs(100);
  RunOn(network, [&] { return sentinelTimer.Schedule(&sentinel, CTimeValueWrapper::s_zero, 1); });
  sentinelFired.Wait();
  EXPECT_EQ(0, cancelled.count.load());
}

// On a thread that is stopping, a cancel made on that thread still removes the node; only a
// cancel from another thread may be refused. Here a timer callback stops its own thread and then
// deletes an object whose timer is due in the same pass.
TEST(TimerWrapper, OwnThreadCancelWorksWhileTheThreadStops) {
  FakeClock clock;
  CThreadWrapper* task = nullptr;
  ASSERT_EQ(RV_OK, CThreadManager::Instance()->CreateTaskThread(task, TRUE));
  struct Holder {
    Sink sink;
    CTimerWrapper timer;
  };
  Sink stopper;
  CTimerWrapper stopperTimer;
  auto* victim = new Holder();
  std::atomic<int> cancelWhileStopping{-1};
  CEventWrapper done;
  stopper.action = [&] {
    task->Stop(nullptr);  // on its own thread: takes effect at once
    cancelWhileStopping = victim->timer.Cancel();
    delete victim;
    done.Signal();
  };
  ASSERT_EQ(RV_OK, RunOn(task, [&] {
              // Same expiry; the victim was scheduled first, so it would fire second.
              victim->timer.Schedule(&victim->sink, kInterval, 1);
              return stopperTimer.Schedule(&stopper, kInterval, 1);
            }));
  clock.AdvanceMs(100);
  task->GetMsgQueue()->Post(corvane_test::MakeMsg([] {}), IMsgQueue::MP_NORMAL);
  done.Wait();
  EXPECT_EQ(RV_OK, cancelWhileStopping.load());  // not 10009: the node is gone, nothing fires on freed memory
  task->Join(30000);
  EXPECT_TRUE(task->IsStopped());
  task->Destory(0);  // before the next thread: a joined thread's id may be given out again

  // A cross-thread cancel of a stopping thread's timer is refused and changes nothing.
  Sink late;
  CTimerWrapper lateTimer;
  CThreadWrapper* other = nullptr;
  ASSERT_EQ(RV_OK, CThreadManager::Instance()->CreateTaskThread(other, TRUE));
  ASSERT_EQ(RV_OK, RunOn(other, [&] { return lateTimer.Schedule(&late, kInterval, 1); }));
  other->Stop(nullptr);
  EXPECT_EQ(RV_ERROR_CHECK_FAILED, lateTimer.Cancel());
  EXPECT_TRUE(lateTimer.IsScheduled());
  other->Join(30000);
  EXPECT_EQ(RV_OK, lateTimer.Reset());  // unbinds: the timer must not outlive its thread bound
  other->Destory(0);                    // the node goes with the thread's queue
  EXPECT_EQ(0, late.count.load());
}

}  // namespace
