// ITimerHandler: a timer callback. ITimerQueue: the timer queue of one engine thread; every
// operation, OnTimeout included, runs on that thread, so queues take no lock. A queue never
// owns its handlers.
#pragma once

#include "engine/base/time_value_wrapper.h"

class ITimerHandler {
 public:
  // `now` is the time of day the firing pass read when it started; `arg` is Schedule's.
  virtual void OnTimeout(const CTimeValueWrapper& now, void* arg) = 0;
  virtual ~ITimerHandler() = default;
};

class ITimerQueue {
 public:
  // Fires `interval` after now and then every `interval`, `count` times (0: without limit).
  // 0 when new, RV_ERROR_FOUND when an older schedule of the handler was replaced, RV_ERROR_INVALID_ARG for a
  // null handler or an interval of zero or less with a count other than 1.
  virtual int Schedule(ITimerHandler* handler, void* arg, const CTimeValueWrapper& interval,
                       unsigned int count) = 0;
  // 0, RV_ERROR_NOT_FOUND when not scheduled, RV_ERROR_INVALID_ARG for null.
  virtual int Cancel(ITimerHandler* handler) = 0;
  virtual ~ITimerQueue() = default;
};
