// The engine's clock read to the kernel's tick (a few milliseconds) for the checks made on
// every post, message and socket event: rate limits over seconds and "took longer than
// hundreds of milliseconds". Under an installed test clock both read that clock exactly.
#pragma once

#include <cstdint>

#include "engine/base/engine_types.h"
#include "engine/base/system_clock.h"
#include "engine/base/time_value_wrapper.h"

inline CTimeValueWrapper CoarseTimeOfDay() {
  int64_t seconds = 0;
  int32_t microseconds = 0;
  CSystemClock::CoarseTimeOfDay(seconds, microseconds);
  return CTimeValueWrapper(seconds, microseconds);
}

// Milliseconds on a wrapping count with an arbitrary origin: only differences mean anything.
inline DWORD CoarseTickMs() {
  int64_t seconds = 0;
  int32_t microseconds = 0;
  CSystemClock::CoarseTimeOfDay(seconds, microseconds);
  return static_cast<DWORD>(seconds * 1000 + microseconds / 1000);
}
