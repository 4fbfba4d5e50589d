// Pumping of the engine while a test talks to the scripted conference peer: the main thread
// until a condition holds, and a settling pass that lets released connections go on every
// thread.
//
// Threads: the engine main thread (the test's). Header only.
#pragma once

#include <chrono>
#include <thread>
#include <vector>

#include "engine/thread/heart_beat.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"
#include "tests/support/spin_until.h"

namespace corvane_test {

// Pumps the main thread until pred holds or ms of real time passed (spinUntil).
template <class P>
bool PumpMain(P pred, int ms = static_cast<int>(kSpinDeadline.count())) {
  return spinUntil(std::chrono::milliseconds(ms), pred, [] {
    HeartBeat();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  });
}

// Lets the clock run so that released connections are deleted by their timers, on the main
// thread and on the network threads (woken to look at their timers again).
inline void SettleEngine(FakeClock& clock, int rounds = 10, int64_t stepMs = 100) {
  std::vector<CThreadWrapper*> threads;
  CThreadManager::Instance()->GetNetworkThreadList(threads);
  for (int round = 0; round < rounds; ++round) {
    clock.AdvanceMs(stepMs);
    for (CThreadWrapper* thread : threads) RunOn(thread, [] {});
    HeartBeat();
  }
}

}  // namespace corvane_test
