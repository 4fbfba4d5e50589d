// Helpers for the thread tests: messages made from lambdas, running code on an engine thread,
// and a message that counts how often the queue handled and destroyed it.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <type_traits>
#include <utility>

#include "engine/base/event_wrapper.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/thread_wrapper.h"
#include "tests/support/spin_until.h"

namespace corvane_test {

template <class F>
class LambdaMsg : public IMsg {
 public:
  explicit LambdaMsg(F f) : m_f(std::move(f)) {}
  int OnMsgHandled() override {
    if constexpr (std::is_void_v<decltype(m_f())>) {
      m_f();
      return 0;
    } else {
      return m_f();
    }
  }

 private:
  F m_f;
};

template <class F>
IMsg* MakeMsg(F f) {
  return new LambdaMsg<F>(std::move(f));
}

// Runs f on the thread through a synchronous send and returns its result.
template <class F>
int RunOn(CThreadWrapper* thread, F f) {
  return thread->GetMsgQueue()->Send(MakeMsg(std::move(f)));
}

template <class F>
int PostTo(CThreadWrapper* thread, F f) {
  return thread->GetMsgQueue()->Post(MakeMsg(std::move(f)), IMsgQueue::MP_NORMAL);
}

// Counts its handling and its destruction; lives on after OnDestory so tests can look.
class CountingMsg : public IMsg {
 public:
  int OnMsgHandled() override {
    ++handled;
    return result;
  }
  void OnDestory() override { ++destroyed; }

  int result = 0;
  std::atomic<int> handled{0};
  std::atomic<int> destroyed{0};
};

// A message that blocks its thread until released, telling when it has started.
class BlockingMsg : public IMsg {
 public:
  int OnMsgHandled() override {
    started.Signal();
    release.Wait();
    return 0;
  }
  void OnDestory() override {}
  void WaitStarted() { started.Wait(); }
  void Release() { release.Signal(); }

 private:
  CEventWrapper started;
  CEventWrapper release;
};

// spinUntil (tests/support/spin_until.h), yielding between looks.
template <class P>
bool SpinUntil(P pred, std::chrono::milliseconds limit = kSpinDeadline) {
  return spinUntil(limit, pred, [] { std::this_thread::yield(); });
}

// spinUntil for a test on the engine main thread: its messages and timers run (HeartBeat) before
// every look at pred, and `between` (a pause, a step of the fake clock) runs between looks.
template <class P, class B>
bool PumpMainUntil(std::chrono::milliseconds deadline, P&& pred, B&& between) {
  return spinUntil(
      deadline,
      [&] {
        HeartBeat();
        return pred();
      },
      between);
}

template <class P>
bool PumpMainUntil(P&& pred, std::chrono::milliseconds deadline = kSpinDeadline) {
  return PumpMainUntil(deadline, pred, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
}

}  // namespace corvane_test
