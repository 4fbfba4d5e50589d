/*
 * Checks the mutex, condition, event and semaphore wrappers, mostly with real threads competing
 * for them. A wait returns 0 when it was released and 10014 when its time ran out. Results from
 * other threads are read after join, or through atomics. Where a test needs a thread already
 * waiting, it spins on the event's waiter count before it signals, because a sleep of fixed length
 * would leave the order to chance.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/base/condition_var_wrapper.h"
#include "engine/base/event_wrapper.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/base/semaphore_wrapper.h"

namespace {

// Probes from a new thread, since the owner's own TryLock on a recursive mutex would succeed. A
// lock gained is given back, so the probe leaves the mutex as it found it.
bool OtherThreadCanLock(const CRecursiveMutexWrapper& mutex) {
  bool locked = false;
  std::thread([&] {
    locked = mutex.TryLock();
    if (locked) mutex.Unlock();
  }).join();
  return locked;
}

// Returns once `count` threads are parked in the event.
void AwaitWaiters(const CEventWrapper& event, int count) {
  while (event.GetWaiterCount() < count) std::this_thread::yield();
}

}  // namespace

TEST(RecursiveMutex, HeldUntilTheLastUnlock) {
  CRecursiveMutexWrapper mutex;
  mutex.Lock();
  mutex.Lock();
  mutex.Lock();
  EXPECT_EQ(mutex.GetDepth(), 3);
  EXPECT_FALSE(OtherThreadCanLock(mutex));
  // Depth goes from 3 to 1 here, which still keeps other threads out.
  mutex.Unlock();
  mutex.Unlock();
  EXPECT_FALSE(OtherThreadCanLock(mutex));
  mutex.Unlock();
  EXPECT_TRUE(OtherThreadCanLock(mutex));
  EXPECT_EQ(mutex.GetDepth(), 0);
}

TEST(RecursiveMutex, TryLockOfAnotherThreadLeavesTheCounter) {
  CRecursiveMutexWrapper mutex;
  // The two flags pin the order: the owner holds the mutex twice before the main thread tries it,
  // and keeps it until told to let go.
  std::atomic<bool> held{false}, release{false};
  std::thread owner([&] {
    mutex.Lock();
    mutex.Lock();
    held = true;
    while (!release) std::this_thread::yield();
    mutex.Unlock();
    mutex.Unlock();
  });
  while (!held) std::this_thread::yield();
  EXPECT_FALSE(mutex.TryLock());
  // The refused attempt must not change the depth, which still counts the owner's two locks.
  EXPECT_EQ(mutex.GetDepth(), 2);
  release = true;
  owner.join();
  EXPECT_TRUE(mutex.TryLock());
  EXPECT_TRUE(mutex.TryLock());
  EXPECT_EQ(mutex.GetDepth(), 2);
  mutex.Unlock();
  mutex.Unlock();
}

TEST(ConditionVar, TimedWaitRunsOut) {
  CMutexWrapper mutex;
  CConditionVarWrapper condition(mutex);
  CTimeValueWrapper timeout(0, 50000);
  // The condition was built on this mutex, which the caller holds when it starts to wait.
  CLockObjT<CMutexWrapper> guard(mutex);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(condition.Wait(&timeout), 10014);
  // The timeout is 50000 microseconds; the bound leaves one millisecond of slack.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(49));
}

TEST(Event, AutoResetSignalWithoutWaiterLetsOneWaitPass) {
  // A default event resets itself: the signal is kept for the first Wait, which uses it up, and
  // the second runs out.
  CEventWrapper event;
  event.Signal();
  EXPECT_EQ(event.Wait(), 0);
  EXPECT_EQ(event.TimedWait(CTimeValueWrapper(0, 20000)), 10014);
}

TEST(Event, AutoResetSignalWakesOneWaiterAndIsConsumed) {
  CEventWrapper event;
  std::atomic<int> woken{0};
  // The comparison binds before the addition, so only a released wait adds 1. The loser adds 0
  // after its second is up.
  std::thread a([&] { woken += event.TimedWait(CTimeValueWrapper(1, 0)) == 0; });
  std::thread b([&] { woken += event.TimedWait(CTimeValueWrapper(1, 0)) == 0; });
  AwaitWaiters(event, 2);
  event.Signal();
  a.join();
  b.join();
  EXPECT_EQ(woken, 1) << "one signal, one waiter released";
  // The woken thread consumed the signal: a later wait blocks.
  EXPECT_EQ(event.TimedWait(CTimeValueWrapper(0, 20000)), 10014);
}

TEST(Event, SignalForAWaiterThatTimedOutIsNotLost) {
  CEventWrapper event;
  // Many short waits racing a signal: whichever way each race goes, the signal is taken once.
  for (int i = 0; i < 50; ++i) {
    std::atomic<int> passed{0};
    std::thread waiter([&] { passed += event.TimedWait(CTimeValueWrapper(0, 1000)) == 0; });
    event.Signal();
    waiter.join();
    // A zero-length wait picks up a signal the thread missed. Either the thread passed (1 + 0) or
    // this wait does (0 + 1); 0 would mean a lost signal and 2 one used twice.
    passed += event.TimedWait(CTimeValueWrapper(0, 0)) == 0;
    EXPECT_EQ(passed, 1) << "round " << i;
  }
}

TEST(Event, PulseWithoutWaitersIsLost) {
  CEventWrapper automatic;
  automatic.Pulse();
  EXPECT_EQ(automatic.TimedWait(CTimeValueWrapper(0, 20000)), 10014);
  // The arguments make a manual-reset event that starts unsignalled.
  CEventWrapper manual(1, 0);
  manual.Pulse();
  EXPECT_EQ(manual.TimedWait(CTimeValueWrapper(0, 20000)), 10014);
}

TEST(Event, ManualResetReleasesAllAndStaysSignalled) {
  CEventWrapper event(1, 0);
  std::atomic<int> woken{0};
  std::thread a([&] { woken += event.Wait() == 0; });
  std::thread b([&] { woken += event.Wait() == 0; });
  AwaitWaiters(event, 2);
  event.Signal();
  a.join();
  b.join();
  EXPECT_EQ(woken, 2);
  // Repeated waits pass at once because no wait uses up a manual-reset signal.
  EXPECT_EQ(event.Wait(), 0);
  EXPECT_EQ(event.Wait(), 0);
}

TEST(Event, ManualPulseReleasesCurrentWaitersOnly) {
  CEventWrapper event(1, 0);
  std::atomic<int> woken{0};
  // The limit turns a missed pulse into a failed check instead of a hang.
  std::thread a([&] { woken += event.TimedWait(CTimeValueWrapper(5, 0)) == 0; });
  // Without this the pulse could come before the wait, and a pulse leaves nothing behind.
  AwaitWaiters(event, 1);
  event.Pulse();
  a.join();
  EXPECT_EQ(woken, 1);
  EXPECT_EQ(event.TimedWait(CTimeValueWrapper(0, 20000)), 10014);
}

TEST(Semaphore, PostAndWait) {
  // By the arguments the count runs 0, 2, 1, 0, 1, 0. Lock takes like Wait and Unlock gives one
  // back; without that one the last Wait would block.
  CSemaphoreWrapper semaphore(0);
  EXPECT_EQ(semaphore.Post(0), 0);
  EXPECT_EQ(semaphore.Post(2), 0);
  EXPECT_EQ(semaphore.Wait(), 0);
  EXPECT_EQ(semaphore.Lock(), 0);
  EXPECT_EQ(semaphore.Unlock(), 0);
  EXPECT_EQ(semaphore.Wait(), 0);
}
