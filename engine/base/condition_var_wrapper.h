// CConditionVarWrapper: a condition variable bound to a CMutexWrapper that the caller holds
// while waiting. A woken waiter re-checks its own state; timed waits run on the monotonic
// clock so that a change of the time of day neither shortens nor stretches them.
#pragma once

#include <pthread.h>
#include <time.h>

#include "engine/base/mutex_wrapper.h"
#include "engine/base/time_value_wrapper.h"

class CConditionVarWrapper {
 public:
  explicit CConditionVarWrapper(CMutexWrapper& mutex);
  ~CConditionVarWrapper();
  CConditionVarWrapper(const CConditionVarWrapper&) = delete;
  CConditionVarWrapper& operator=(const CConditionVarWrapper&) = delete;

  int Signal();
  int Broadcast();
  // Null: wait without limit. Otherwise a relative time; RV_ERROR_TIMEOUT when it ran out.
  int Wait(CTimeValueWrapper* timeout);
  // Waits until an absolute deadline of MonotonicDeadline.
  int WaitUntil(const timespec& deadline);

  static timespec MonotonicDeadline(const CTimeValueWrapper& timeout);

 private:
  CMutexWrapper& m_mutex;
  pthread_cond_t m_condition;
  bool m_bValid = false;
};
