/*
 * Drives a network reactor thread from creation to teardown, mostly to pin down what becomes of
 * messages, timers and wake-ups around the end of its event loop. Tests talk to the loop through
 * its message queue, its timers or the notify pipe. Where the loop has to be busy, a blocking
 * message parks it inside a handler, so whatever is posted or stopped meanwhile takes effect only
 * after the release. Teardown runs in a fixed order: stop, then Join, then Destory, with the final
 * counts read after the Join.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <thread>

#include "engine/base/result_codes.h"
#include "engine/thread/ace_reactor_select.h"
#include "engine/thread/reactor_thread.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/timer_wrapper.h"
#include "tests/support/log_capture.h"

using corvane_test::BlockingMsg;
using corvane_test::CountingMsg;
using corvane_test::LogCapture;
using corvane_test::RunOn;

namespace {

// Initialize hands over the reactor before Create starts the thread, and TF_JOINABLE is what lets
// the tests Join it. EXPECT is used because ASSERT cannot return from a non-void function, so a
// failed start is recorded and the pointer still comes back. The caller ends it with Destory.
CReactorThread* StartNetworkThread() {
  auto* thread = new CReactorThread();
  EXPECT_EQ(RV_OK, thread->Initialize(CThreadManager::CreateNetworkReactor()));
  EXPECT_EQ(RV_OK, thread->Create(CThreadManager::TT_NETWORK, CThreadManager::TF_JOINABLE, -1));
  return thread;
}

TEST(ReactorThread, RunsItsMessagesAndTimersOnItsOwnThread) {
  ASSERT_NE(nullptr, CThreadManager::Instance());
  CReactorThread* thread = StartNetworkThread();
  EXPECT_NE(nullptr, thread->GetReactor());
  EXPECT_NE(nullptr, thread->GetMsgQueue());
  EXPECT_NE(nullptr, thread->GetTimerQueue());
  EXPECT_EQ(thread, CThreadManager::Instance()->GetNetworkThread(thread->GetId()));
  OS_THREAD_ID ranOn{};
  // RunOn has to finish the lambda before it returns, since ranOn is a local and is read in the
  // next statement.
  RunOn(thread, [&] { ranOn = GetCurrentThreadId(); });
  EXPECT_TRUE(IsThreadEqual(thread->GetId(), ranOn));
  LogCapture log;
  EXPECT_EQ(RV_OK, thread->Stop(nullptr));  // no socket, no timer: ends promptly all the same
  EXPECT_EQ(RV_OK, thread->Join(30000));
  EXPECT_EQ(1u, log.Count("[End.]"));
  // The timer queue is gone once the loop has ended, though the thread object itself lives until
  // Destory.
  EXPECT_EQ(nullptr, thread->GetTimerQueue());
  thread->Destory(0);
}

TEST(ReactorThread, InitializeRules) {
  ASSERT_NE(nullptr, CThreadManager::Instance());
  LogCapture log;
  CReactorThread bare;
  EXPECT_EQ(RV_ERROR_INVALID_ARG, bare.Initialize(nullptr));
  // The failed Initialize left no reactor behind, so Stop has nothing to stop and logs its own
  // assert.
  EXPECT_EQ(RV_ERROR_NOT_OPEN, bare.Stop(nullptr));
  EXPECT_EQ(1u, log.Count("Assert failed: inReactor]"));
  EXPECT_EQ(1u, log.Count("Assert failed: m_reactor]"));
  CReactorThread twice;
  EXPECT_EQ(RV_OK, twice.Initialize(CThreadManager::CreateNetworkReactor()));
  IACEReactor* spare = CThreadManager::CreateNetworkReactor();
  EXPECT_EQ(RV_ERROR_ALREADY_OPEN, twice.Initialize(spare));
  // A refused Initialize does not take the reactor over, so the second one still belongs to the
  // test.
  delete spare;
}

// After the loop has ended, the queue is stopped and kept: late posts and sends are refused and
// their messages destroyed once; messages still pending when the loop ends run before that.
TEST(ReactorThread, LatePostsAreRefusedByTheStoppedQueue) {
  ASSERT_NE(nullptr, CThreadManager::Instance());
  CReactorThread* thread = StartNetworkThread();
  IMsgQueue* queue = thread->GetMsgQueue();
  BlockingMsg blocker;
  CountingMsg pending;
  queue->Post(&blocker, IMsgQueue::MP_NORMAL);
  blocker.WaitStarted();
  queue->Post(&pending, IMsgQueue::MP_NORMAL);
  // The stop must come before the release; otherwise pending could run in the ordinary way and
  // prove nothing about the end of the loop.
  thread->Stop(nullptr);
  blocker.Release();
  thread->Join(30000);
  // What was queued when the stop came still runs (a queued close still closes).
  EXPECT_EQ(1, pending.handled);
  EXPECT_EQ(1, pending.destroyed);

  EXPECT_EQ(queue, thread->GetMsgQueue());
  CountingMsg late, sent;
  {
    LogCapture log;
    EXPECT_EQ(RV_ERROR_NOT_OPEN, queue->Post(&late, IMsgQueue::MP_NORMAL));
    // Post and Send refuse with different codes, and a caller that checks for only one of them
    // misses the other.
    EXPECT_EQ(RV_ERROR_WRONG_STATE, queue->Send(&sent));
    EXPECT_EQ(1u, log.Count("CMsgQueueBase::Post, stopped."));
  }
  EXPECT_EQ(0, late.handled + sent.handled);
  EXPECT_EQ(1, late.destroyed);
  EXPECT_EQ(1, sent.destroyed);
  thread->Destory(0);
}

// Posts racing the end of the loop: every message is handled or destroyed, exactly once.
TEST(ReactorThread, PostsRacingTheStopAreAllAccountedFor) {
  ASSERT_NE(nullptr, CThreadManager::Instance());
  CReactorThread* thread = StartNetworkThread();
  IMsgQueue* queue = thread->GetMsgQueue();
  const int kPosts = 20000;
  std::atomic<int> handled{0}, destroyed{0}, refused{0};
  struct Msg : IMsg {
    Msg(std::atomic<int>* h, std::atomic<int>* d) : m_h(h), m_d(d) {}
    int OnMsgHandled() override {
      ++*m_h;
      return 0;
    }
    ~Msg() override { ++*m_d; }
    std::atomic<int>*m_h, *m_d;
  };
  std::thread producer([&] {
    for (int i = 0; i < kPosts; ++i) {
      // The queue owns the message even when it refuses it, so the producer never deletes one.
      if (queue->Post(new Msg(&handled, &destroyed), IMsgQueue::MP_NORMAL) == RV_ERROR_NOT_OPEN) ++refused;
    }
  });
  // Makes sure the loop is already handling messages when the stop arrives; how many posts still
  // follow is left to timing.
  corvane_test::SpinUntil([&] { return handled > 100; });
  thread->Stop(nullptr);
  thread->Join(30000);
  // The producer may go on posting to the stopped queue after the thread has ended, so Destory has
  // to wait for this join too.
  producer.join();
  EXPECT_EQ(kPosts, destroyed.load());
  // An upper bound, not an equality, because an accepted message may also be destroyed unhandled.
  // With 1500 refused, at most 18500 may have been handled.
  EXPECT_LE(handled.load(), kPosts - refused.load());
  thread->Destory(0);
}

TEST(ReactorThread, TimerPendingAtStopNeverFires) {
  ASSERT_NE(nullptr, CThreadManager::Instance());
  CReactorThread* thread = StartNetworkThread();
  struct Sink : CTimerWrapperSink {
    void OnTimer(CTimerWrapper*) override { ++fired; }
    std::atomic<int> fired{0};
  } sink;
  CTimerWrapper timer;
  // Scheduled from the reactor thread itself, so the timer belongs to that thread's timer queue.
  ASSERT_EQ(RV_OK, RunOn(thread, [&] { return timer.Schedule(&sink, CTimeValueWrapper(0, 100000), 0); }));
  thread->Stop(nullptr);
  EXPECT_EQ(RV_ERROR_CHECK_FAILED, timer.Cancel());  // cross-thread while stopping
  thread->Join(30000);
  // Reset succeeds where Cancel was refused, because the owning thread has ended by now.
  EXPECT_EQ(RV_OK, timer.Reset());
  thread->Destory(0);
  EXPECT_EQ(0, sink.fired.load());
}

TEST(ReactorThread, StopWakesTheWaitWithABareRecord) {
  ASSERT_NE(nullptr, CThreadManager::Instance());
  CReactorThread* thread = StartNetworkThread();
  auto* reactor = static_cast<CACEReactorSelect*>(thread->GetReactor());
  BlockingMsg blocker;
  thread->GetMsgQueue()->Post(&blocker, IMsgQueue::MP_NORMAL);
  blocker.WaitStarted();
  reactor->StopEventLoop();
  CACEReactorNotifyPipe::CNotifyRecord record{};
  // MSG_PEEK leaves the record in the pipe, so the parked loop still finds its wake-up after the
  // release.
  ASSERT_EQ(static_cast<ssize_t>(sizeof(record)),
            recv(reactor->GetNotifyPipe().GetReadHandle(), &record, sizeof(record), MSG_PEEK));
  EXPECT_EQ(reactor->GetNotifyPipe().GetReadHandle(), record.handle);
  // The record names the pipe's own read handle and an empty mask, so it wakes the wait without
  // announcing an event for a handler.
  EXPECT_EQ(0, record.mask);
  blocker.Release();
  thread->Join(30000);
  thread->Destory(0);
}

// A wake-up written after the reading side has gone fails with a result, not with SIGPIPE.
TEST(ReactorThread, NotifyToADeadPipeIsAnErrorNotASignal) {
  ASSERT_NE(nullptr, CThreadManager::Instance());
  CReactorThread* thread = StartNetworkThread();
  auto* reactor = static_cast<CACEReactorSelect*>(thread->GetReactor());
  BlockingMsg blocker;
  thread->GetMsgQueue()->Post(&blocker, IMsgQueue::MP_NORMAL);
  blocker.WaitStarted();
  // The loop is parked in the blocker, so it cannot react to the shut-down pipe before the write
  // below is tried.
  ASSERT_EQ(0, shutdown(reactor->GetNotifyPipe().GetReadHandle(), SHUT_RDWR));
  {
    LogCapture log;
    EXPECT_EQ(RV_ERROR_UNEXPECTED, reactor->NotifyHandler(nullptr, IEventHandler::EVENTQUEUE_MASK));
    EXPECT_EQ(1u, log.Count("sendCount=-1,fd=-1, err=32]"));
  }
  // The pipe is already dead here, so the Join also shows that the loop ends without a working
  // wake-up.
  thread->Stop(nullptr);
  blocker.Release();
  thread->Join(30000);
  thread->Destory(0);
}

}  // namespace
