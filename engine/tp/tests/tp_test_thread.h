// The engine threads the TP tests run their objects on. The test body runs on the engine main
// thread (the first caller of the thread manager); objects bound to it are driven by PumpMain,
// objects bound to the network thread are called through OnNetwork.
#pragma once

#include "engine/net/tests/net_test_util.h"
#include "engine/thread/heart_beat.h"

namespace corvane_test {

inline CThreadWrapper* MainThread() {
  return CThreadManager::Instance()->GetMainThread();
}

// Due timers, pending messages, then the deletions those started.
inline void PumpMain() {
  HeartBeat();
  HeartBeat();
}

// Two full turns of the network thread: what was due has fired, what was posted has run.
inline void PumpNetwork() {
  Drain(NetworkThread());
}

// Runs f on the network thread and waits for it.
template <class F>
void OnNetwork(F f) {
  RunOn(NetworkThread(), [&f] { f(); });
}

}  // namespace corvane_test
