// Helpers for the thread tests: messages made from lambdas, running code on an engine thread,
// and a message that counts how often the queue handled and destroyed it.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <type_traits>
#include <utility>

#include "engine/base/event_wrapper.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/thread_wrapper.h"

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

// Waits (yielding) until pred holds, as long as limit of real time at most: a bound for a
// test that went wrong, never a wait for something to happen. False when pred never held.
template <class P>
bool SpinUntil(P pred, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return pred();
    std::this_thread::yield();
  }
  return true;
}

}  // namespace corvane_test
