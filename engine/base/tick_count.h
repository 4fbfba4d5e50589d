// The engine's millisecond tick count, counted from the base the thread manager sets at start
// and wrapping every 2^32 ms. It follows the engine's clock (CSystemClock), so it is no
// monotonic clock: a clock set back makes it jump. Any thread.
#pragma once

#include <cstdint>

#include "engine/base/engine_types.h"
#include "engine/base/export.h"

extern "C" {
CORVANE_EXPORT void ResetTickCountBase();
CORVANE_EXPORT DWORD get_tick_count();
CORVANE_EXPORT void Sleep(DWORD ms);
}

// The time of day in milliseconds through the engine's clock.
int64_t TimeOfDayMilliseconds();
