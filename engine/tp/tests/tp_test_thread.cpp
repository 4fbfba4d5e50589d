#include "engine/tp/tests/tp_test_thread.h"

#include "engine/thread/heart_beat.h"

namespace corvane_test {

CThreadWrapper* MainThread() {
  return CThreadManager::Instance()->GetMainThread();
}

CThreadWrapper* NetworkThread() {
  return CThreadManager::Instance()->GetDefaultNetworkThread();
}

void PumpMain() {
  HeartBeat();
  HeartBeat();
}

void PumpNetwork() {
  RunOn(NetworkThread(), [] {});
  RunOn(NetworkThread(), [] {});
}

}  // namespace corvane_test
