// spinUntil: how a test waits for what another thread, a peer process or the window system
// does. It looks at the state again and again until it holds, so a loaded machine only makes the
// wait longer; the deadline is a bound for a test that went wrong, never the time something
// takes. No test sleeps a fixed time before a single check. Any thread.
#pragma once

#include <chrono>
#include <thread>

namespace corvane_test {

// Far above what any loaded machine needs, and inside ctest's time-out of every test (120 s
// for the application's tests, 300 s for the engine's).
inline constexpr std::chrono::milliseconds kSpinDeadline{60000};

// Runs step (pumping an event loop, or a short pause that leaves the cores to the threads under
// test) and asks done, until done holds or deadline of real time has passed. False when done
// never held.
template <class Done, class Step>
bool spinUntil(std::chrono::milliseconds deadline, Done&& done, Step&& step) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    step();
  }
  return true;
}

template <class Done>
bool spinUntil(std::chrono::milliseconds deadline, Done&& done) {
  return spinUntil(deadline, done, [] { std::this_thread::sleep_for(std::chrono::microseconds(200)); });
}

template <class Done>
bool spinUntil(Done&& done) {
  return spinUntil(kSpinDeadline, done);
}

}  // namespace corvane_test
