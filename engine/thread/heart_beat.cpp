#include "engine/thread/heart_beat.h"

#include <cstdint>

#include "engine/thread/pump_wake.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"
#include "engine/thread/timer_queue_base.h"

extern "C" {

void HeartBeat() {
  // The first engine call sets the thread system up on this thread.
  CThreadManager* manager = CThreadManager::Instance();
  if (!manager) return;
  CThreadWrapper* mainThread = manager->GetMainThread();
  if (mainThread) mainThread->HeartBeat();
}

void YwHeartBeat() {
  HeartBeat();
}

int YwHeartBeatDueMs() {
  // Asking makes nothing: before the first engine call there is no timer.
  CThreadManager* manager = CThreadManager::Existing();
  CThreadWrapper* mainThread = manager ? manager->GetMainThread() : nullptr;
  auto* timers = mainThread ? dynamic_cast<CTimerQueueBase*>(mainThread->GetTimerQueue()) : nullptr;
  if (!timers) return -1;
  const CTimeValueWrapper earliest = timers->GetEarliestTime();
  if (earliest == CTimeValueWrapper::s_max) return -1;
  const CTimeValueWrapper now = CTimeValueWrapper::TimeOfDay();
  if (!(earliest > now)) return 0;
  const CTimeValueWrapper left = earliest - now;
  const int64_t us = left.GetSec() * 1000000 + left.GetUsec();
  // Rounded up: a pump a little early would find the timer not yet due.
  const int64_t ms = (us + 999) / 1000;
  return ms > 1000000 ? 1000000 : static_cast<int>(ms);
}

void YwSetHeartBeatWake(void (*wake)(void* context), void* context) {
  CPumpWake::Set(wake, context);
}

}  // extern "C"
