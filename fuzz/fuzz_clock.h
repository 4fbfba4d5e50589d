// What fuzz targets of timed code share: a trap for broken invariants and a clock of their own
// (the engine reads the time of day and the tick count through CSystemClock), moved by the input.
#pragma once

#include <cstdint>

#include "engine/base/log_wrapper.h"
#include "engine/base/system_clock.h"

namespace fuzz_clock {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

inline int64_t g_nowUs = 1781784000LL * 1000000;

inline void FakeTime(int64_t& seconds, int32_t& microseconds) {
  seconds = g_nowUs / 1000000;
  microseconds = static_cast<int32_t>(g_nowUs % 1000000);
}

// Only errors logged: formatting the records would slow the runs down.
inline void QuietLog() { CLogWrapper::Instance()->SetLogLevel(CLogWrapper::LEVEL_ERROR); }

// The fake clock on, and the log quiet.
inline void UseFakeClock() {
  CSystemClock::SetSource(FakeTime);
  QuietLog();
}

}  // namespace fuzz_clock
