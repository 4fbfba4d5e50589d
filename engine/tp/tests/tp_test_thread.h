// The engine threads the TP tests run their objects on. The test body runs on the engine main
// thread (the first caller of the thread manager); objects bound to it are driven by PumpMain,
// objects bound to the network thread are called through OnNetwork.
#pragma once

#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace corvane_test {

CThreadWrapper* MainThread();
CThreadWrapper* NetworkThread();

// Due timers, pending messages, then the deletions those started.
void PumpMain();
// Two full turns of the network thread: what was due has fired, what was posted has run.
void PumpNetwork();

// Runs f on the network thread and waits for it.
template <class F>
void OnNetwork(F f) {
  RunOn(NetworkThread(), [&f] { f(); });
}

}  // namespace corvane_test
