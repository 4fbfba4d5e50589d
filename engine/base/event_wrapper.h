// CEventWrapper: an event with automatic or manual reset. A wait ends only when this
// waiter was signalled (or its time ran out), never on a spurious wake-up of the condition.
// Any thread may wait and signal.
#pragma once

#include <cstdint>

#include "engine/base/condition_var_wrapper.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/base/time_value_wrapper.h"

class CEventWrapper {
 public:
  CEventWrapper(unsigned char manualReset = 0, unsigned char initiallySignalled = 0,
                const char* name = nullptr);
  ~CEventWrapper() = default;
  CEventWrapper(const CEventWrapper&) = delete;
  CEventWrapper& operator=(const CEventWrapper&) = delete;

  int Wait();
  int TimedWait(const CTimeValueWrapper& timeout);  // RV_ERROR_TIMEOUT when the time ran out
  // Manual reset: signalled, all waiters go. Automatic: one waiter goes, or the next Wait.
  int Signal();
  // Wakes the waiters there are (manual: all, automatic: one); the event ends unsignalled.
  int Pulse();
  void Reset() {}

  // Threads waiting now (for tests and diagnostics).
  int GetWaiterCount() const;

 private:
  int WaitFor(const timespec* deadline);

  mutable CMutexWrapper m_mutex;
  CConditionVarWrapper m_condition;
  unsigned char m_bManualReset = 0;
  unsigned char m_bSignaled = 0;
  int m_nWaiters = 0;
  // Automatic reset: wake-ups handed to waiters and not yet taken.
  int m_nWakeups = 0;
  // Manual reset: a waiter goes when this changes while it waits (a pulse).
  uint64_t m_nGeneration = 0;
};
