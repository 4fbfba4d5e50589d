/*
 * Covers task threads and the main thread's heartbeat, which run messages and timers by different
 * means. A task thread has its own loop, which takes its queued messages in batches, while the
 * main thread's queue moves only when a test calls HeartBeat or YwHeartBeat. Timing is kept under
 * control by a fake clock for due times, by blocking messages that hold a batch open, and by
 * spinning on the pending count until another thread's message has arrived. Messages left in the
 * main thread's queue would be seen by later tests, so the heartbeat tests drain it before they
 * end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/msg_queue_task.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/timer_wrapper.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

using corvane_test::BlockingMsg;
using corvane_test::CountingMsg;
using corvane_test::FakeClock;
using corvane_test::MakeMsg;
using corvane_test::PostTo;
using corvane_test::RunOn;
using corvane_test::SpinUntil;

namespace {

// The timers argument decides whether the thread gets a timer queue at all. A failed creation is
// recorded by EXPECT and returns whatever the manager left in task, null at the start.
CThreadWrapper* NewTask(bool withTimers) {
  CThreadWrapper* task = nullptr;
  EXPECT_EQ(RV_OK, CThreadManager::Instance()->CreateTaskThread(task, withTimers));
  return task;
}

// The order matters: Join waits for the loop to end, and only then may Destory dispose of the
// object. The pointer must not be used afterwards.
void EndTask(CThreadWrapper* task) {
  task->Stop(nullptr);
  task->Join(30000);
  task->Destory(0);
}

// Notes the thread on which each timer fires. The lock is needed because the test reads the list
// from another thread, and the event lets the test wait for a firing instead of polling.
class RecordingSink : public CTimerWrapperSink {
 public:
  void OnTimer(CTimerWrapper*) override {
    std::lock_guard<std::mutex> guard(mutex);
    fired.push_back(GetCurrentThreadId());
    event.Signal();
  }
  std::mutex mutex;
  std::vector<OS_THREAD_ID> fired;
  CEventWrapper event;
};

TEST(TaskThread, TimerQueueOnlyWithTimers) {
  CThreadWrapper* plain = NewTask(false);
  CThreadWrapper* timed = NewTask(true);
  EXPECT_EQ(nullptr, plain->GetTimerQueue());
  EXPECT_NE(nullptr, timed->GetTimerQueue());
  EXPECT_EQ(CThreadManager::TT_TASK, timed->GetType());
  EXPECT_EQ(3, RunOn(timed, [] { return 3; }));
  EndTask(plain);
  EndTask(timed);
}

// Four producers post with priorities cycling through 0, 1 and 2, and each one's values must still
// arrive as 0, 1, 2 and so on. Priority therefore must not reorder one producer's messages; the
// order between producers is left open.
TEST(TaskThread, KeepsEachProducersOrderAndDestroysEveryMessageOnce) {
  CThreadWrapper* task = NewTask(false);
  const int kProducers = 4, kEach = 2000;
  std::vector<std::vector<int>> seen(kProducers);  // touched on the task thread only
  std::atomic<int> destroyed{0};
  struct Msg : IMsg {
    Msg(std::vector<int>* out, int value, std::atomic<int>* destroyed)
        : m_out(out), m_value(value), m_destroyed(destroyed) {}
    int OnMsgHandled() override {
      m_out->push_back(m_value);
      return 0;
    }
    ~Msg() override { ++*m_destroyed; }
    std::vector<int>* m_out;
    int m_value;
    std::atomic<int>* m_destroyed;
  };
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i) {
        auto priority = static_cast<IMsgQueue::MsgPriority>(i % 3);
        // A failing ASSERT returns from this lambda only, so that producer stops posting while the
        // test itself goes on.
        ASSERT_EQ(RV_OK, task->GetMsgQueue()->Post(new Msg(&seen[p], i, &destroyed), priority));
      }
    });
  }
  for (auto& t : producers) t.join();
  // Serves as a barrier: with all producers joined, this message is the last in the queue, so seen
  // can then be read here without a lock.
  RunOn(task, [] {});  // everything posted before has run
  EXPECT_EQ(kProducers * kEach, destroyed.load());
  for (int p = 0; p < kProducers; ++p) {
    ASSERT_EQ(static_cast<size_t>(kEach), seen[p].size());
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(i, seen[p][i]);
  }
  EndTask(task);
}

TEST(TaskThread, SendReturnsTheResultAndDestroysOnTheTarget) {
  CThreadWrapper* task = NewTask(false);
  OS_THREAD_ID destroyedOn{};
  struct Msg : IMsg {
    explicit Msg(OS_THREAD_ID* where) : m_where(where) {}
    int OnMsgHandled() override { return 17; }
    ~Msg() override { *m_where = GetCurrentThreadId(); }
    OS_THREAD_ID* m_where;
  };
  // The message is deleted before Send returns, on the target thread, so destroyedOn can be read
  // straight away and the caller must not touch the message again.
  EXPECT_EQ(17, task->GetMsgQueue()->Send(new Msg(&destroyedOn)));
  EXPECT_TRUE(IsThreadEqual(task->GetId(), destroyedOn));
  EndTask(task);
}

TEST(TaskThread, StopHandlesItsWholeBatchThenRefuses) {
  CThreadWrapper* task = NewTask(false);
  BlockingMsg blocker;
  CountingMsg before1, before2, sameBatch, after;
  IMsgQueue* queue = task->GetMsgQueue();
  queue->Post(&blocker, IMsgQueue::MP_NORMAL);
  blocker.WaitStarted();
  queue->Post(&before1, IMsgQueue::MP_NORMAL);
  queue->Post(&before2, IMsgQueue::MP_NORMAL);
  std::atomic<int> stopResult{-1};
  // Stop waits for its own message to run, which the blocker prevents, so calling it on this
  // thread would hang before the release.
  std::thread stopper([&] { stopResult = task->Stop(nullptr); });
  // The three are before1, before2 and the stop message; the blocker is already being handled and
  // no longer counts. Waiting for this puts sameBatch behind the stop.
  ASSERT_TRUE(SpinUntil([&] { return queue->GetPendingCount() == 3; }));  // the stop message is queued
  queue->Post(&sameBatch, IMsgQueue::MP_NORMAL);
  // A queued stop changes nothing yet; the flag turns only when the stop message runs.
  EXPECT_FALSE(task->IsStopped());
  blocker.Release();
  stopper.join();
  EXPECT_EQ(RV_OK, stopResult.load());
  EXPECT_TRUE(task->IsStopped());
  {
    corvane_test::LogCapture log;
    // Refusal starts as soon as the stop message has run, even though the thread may still be
    // finishing its batch.
    EXPECT_EQ(RV_ERROR_NOT_OPEN, queue->Post(&after, IMsgQueue::MP_NORMAL));
    EXPECT_EQ(RV_ERROR_WRONG_STATE, task->Stop(nullptr));
    EXPECT_EQ(1u, log.Count("[stopped.]"));
  }
  EXPECT_EQ(0, after.handled);
  EXPECT_EQ(1, after.destroyed);
  // Stop returns once its own message has run; the rest of that batch runs before the thread ends.
  task->Join(30000);
  EXPECT_EQ(1, before1.handled);
  EXPECT_EQ(1, before2.handled);
  EXPECT_EQ(1, sameBatch.handled);
  task->Destory(0);
  for (CountingMsg* m : {&before1, &before2, &sameBatch}) EXPECT_EQ(1, m->destroyed);
}

// Builds two batches. The first message holds the loop while second and the stop are queued, so
// those two are taken together. The late message is sent while second is running, so it falls into
// the next batch, which the stopped thread discards instead of handling.
TEST(TaskThread, SendDiscardedByAStoppingThreadReturns10009) {
  auto* task = static_cast<CMsgQueueTask*>(NewTask(false));
  IMsgQueue* queue = task->GetMsgQueue();
  BlockingMsg first, second;
  queue->Post(&first, IMsgQueue::MP_NORMAL);
  first.WaitStarted();
  queue->Post(&second, IMsgQueue::MP_NORMAL);
  queue->Post(MakeMsg([task] { task->SetStopFlag(); }), IMsgQueue::MP_NORMAL);
  first.Release();
  second.WaitStarted();  // its batch, with the stop, is taken
  CountingMsg late;
  // A result of its own, so that a handled message would give 5 and could not be mistaken for the
  // discard code.
  late.result = 5;
  std::atomic<int> sent{0};
  std::thread sender([&] { sent = queue->Send(&late); });
  // Only late is counted, since the batch already taken has left the queue. Releasing second
  // before this point could let the send meet a stopped queue instead.
  ASSERT_TRUE(SpinUntil([&] { return queue->GetPendingCount() == 1; }));
  second.Release();
  sender.join();
  EXPECT_EQ(RV_ERROR_CHECK_FAILED, sent.load());
  EXPECT_EQ(0, late.handled);
  EXPECT_EQ(1, late.destroyed);
  // No Stop is needed, because the flag was set by a message on the thread itself.
  task->Join(30000);
  task->Destory(0);
}

TEST(TaskThread, TimersFireOnTheirThreadWhenWokenAfterTheClockMoved) {
  FakeClock clock;
  CThreadWrapper* task = NewTask(true);
  RecordingSink sink;
  CTimerWrapper timer;
  // 250000 microseconds are 250 ms, so the timer must stay silent at 249 and be due after 1 ms
  // more.
  EXPECT_EQ(RV_OK, RunOn(task, [&] { return timer.Schedule(&sink, CTimeValueWrapper(0, 250000), 1); }));
  clock.AdvanceMs(249);
  RunOn(task, [] {});
  RunOn(task, [] {});  // a full turn with the check of the timer queue
  {
    std::lock_guard<std::mutex> guard(sink.mutex);
    EXPECT_TRUE(sink.fired.empty());
  }
  clock.AdvanceMs(1);
  // The empty message wakes the thread, so that it looks at the timer queue again under the moved
  // clock.
  PostTo(task, [] {});
  sink.event.Wait();
  std::lock_guard<std::mutex> guard(sink.mutex);
  ASSERT_EQ(1u, sink.fired.size());
  EXPECT_TRUE(IsThreadEqual(task->GetId(), sink.fired[0]));
  // The timer was scheduled for a single firing, so it is no longer scheduled afterwards.
  EXPECT_FALSE(timer.IsScheduled());
  EndTask(task);
}

// ---- the main thread's heartbeat ----

TEST(HeartBeat, FiresDueTimersThenPendingMessagesWithoutWaiting) {
  FakeClock clock;
  CThreadManager* manager = CThreadManager::Instance();
  CThreadWrapper* mainThread = manager->GetMainThread();
  std::vector<std::string> order;
  struct Sink : CTimerWrapperSink {
    explicit Sink(std::vector<std::string>* order) : m_order(order) {}
    void OnTimer(CTimerWrapper*) override { m_order->push_back("timer"); }
    std::vector<std::string>* m_order;
  } sink(&order);
  CTimerWrapper timer;
  // Scheduled on the main thread, so the timer fires inside the heartbeat and order needs no lock.
  ASSERT_EQ(RV_OK, timer.Schedule(&sink, CTimeValueWrapper(0, 100000), 1));
  PostTo(mainThread, [&] {
    order.push_back("first");
    // Posted during a heartbeat: waits for the next one.
    PostTo(CThreadManager::Instance()->GetMainThread(), [&] { order.push_back("next beat"); });
  });
  clock.AdvanceMs(100);
  YwHeartBeat();
  EXPECT_EQ((std::vector<std::string>{"timer", "first"}), order);
  // The beat handles only what was pending when it took the queue. A handler that keeps posting to
  // its own thread therefore cannot hold one beat forever.
  EXPECT_EQ(1u, mainThread->GetMsgQueue()->GetPendingCount());
  HeartBeat();
  EXPECT_EQ((std::vector<std::string>{"timer", "first", "next beat"}), order);
  HeartBeat();  // nothing due, nothing pending: returns at once
  EXPECT_EQ(3u, order.size());
}

TEST(HeartBeat, TheTimeUntilTheNextMainThreadTimerIsAnsweredInWholeMillisecondsRoundedUp) {
  FakeClock clock;
  struct Sink : CTimerWrapperSink {
    void OnTimer(CTimerWrapper*) override { ++fired; }
    int fired = 0;
  } sink;
  HeartBeat();
  // -1 means that no timer is waiting, as distinct from 0, which means that one is due now.
  EXPECT_EQ(-1, YwHeartBeatDueMs());
  CTimerWrapper timer;
  ASSERT_EQ(RV_OK, timer.Schedule(&sink, CTimeValueWrapper(0, 100000), 1));
  EXPECT_EQ(100, YwHeartBeatDueMs());
  clock.AdvanceUs(97500);
  // 2500 microseconds are left, and 2.5 ms is answered as 3. Rounded down to 2, a caller sleeping
  // that long would wake before the timer is due.
  EXPECT_EQ(3, YwHeartBeatDueMs());
  clock.AdvanceUs(2500);
  EXPECT_EQ(0, YwHeartBeatDueMs());
  // The due time only reports; the timer fires when the beat runs.
  HeartBeat();
  EXPECT_EQ(1, sink.fired);
  EXPECT_EQ(-1, YwHeartBeatDueMs());
}

TEST(HeartBeat, MessageFromAnotherThreadRunsAtTheNextBeatOnTheMainThread) {
  CThreadManager* manager = CThreadManager::Instance();
  CThreadWrapper* mainThread = manager->GetMainThread();
  EXPECT_EQ(mainThread, manager->GetCurrentThread());
  OS_THREAD_ID ranOn{};
  std::thread poster([&] { PostTo(mainThread, [&] { ranOn = GetCurrentThreadId(); }); });
  // Joining before the beat is fine because a post does not wait for its handling. It also makes
  // sure the message is queued when the beat comes.
  poster.join();
  HeartBeat();
  EXPECT_TRUE(IsThreadEqual(mainThread->GetId(), ranOn));
  EXPECT_TRUE(IsEqualCurrentThread(ranOn));
}

TEST(HeartBeat, APostFromAnotherThreadWakesTheApplicationsPumpAndItsOwnPostsDoNot) {
  CThreadWrapper* mainThread = CThreadManager::Instance()->GetMainThread();
  std::atomic<int> wakes{0};
  const auto postFromAnotherThread = [&] {
    std::thread poster([&] { PostTo(mainThread, [] {}); });
    poster.join();
  };
  YwSetHeartBeatWake([](void* context) { ++*static_cast<std::atomic<int>*>(context); }, &wakes);
  postFromAnotherThread();
  postFromAnotherThread();
  // Two posts give two wakes: they are not merged, although no beat ran in between.
  EXPECT_EQ(2, wakes.load());
  // The main thread's own post waits for the next beat, as before, and wakes nothing.
  PostTo(mainThread, [] {});
  EXPECT_EQ(2, wakes.load());
  // Two posts from other threads and the main thread's own one, all still waiting for a beat.
  EXPECT_EQ(3u, mainThread->GetMsgQueue()->GetPendingCount());
  HeartBeat();
  // Cleared: the context may be gone, and no post reaches it.
  YwSetHeartBeatWake(nullptr, &wakes);
  postFromAnotherThread();
  EXPECT_EQ(2, wakes.load());
  HeartBeat();
  EXPECT_EQ(0u, mainThread->GetMsgQueue()->GetPendingCount());
}

TEST(HeartBeat, SendFromAnotherThreadWaitsForTheBeat) {
  CThreadWrapper* mainThread = CThreadManager::Instance()->GetMainThread();
  std::atomic<int> result{0};
  std::thread sender([&] { result = RunOn(mainThread, [] { return 23; }); });
  // The send must be queued before the beat, or the beat would find nothing to run and the sender
  // would wait on.
  ASSERT_TRUE(SpinUntil([&] { return mainThread->GetMsgQueue()->GetPendingCount() == 1; }));
  EXPECT_EQ(0, result.load());
  HeartBeat();
  // This join has to follow the beat: the sender is blocked until the main thread handles its
  // message, so joining earlier would deadlock.
  sender.join();
  EXPECT_EQ(23, result.load());
  HeartBeat();  // the wrapper's second pass frees it here
  EXPECT_EQ(0u, mainThread->GetMsgQueue()->GetPendingCount());
}

}  // namespace
