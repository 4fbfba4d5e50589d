// The one place the engine reads the time of day. Tests replace the source so that
// time can be advanced without sleeping; the tick count and every deadline follow it.
#pragma once

#include <cstdint>

class CSystemClock {
 public:
  // Fills seconds and microseconds since 1 January 1970 (UTC), like gettimeofday.
  using Source = void (*)(int64_t& seconds, int32_t& microseconds);

  static void TimeOfDay(int64_t& seconds, int32_t& microseconds);
  // The same clock to the kernel's tick (a few milliseconds) at a third of the cost, for rate
  // limits and millisecond timings read on every message; an installed source is read as is.
  static void CoarseTimeOfDay(int64_t& seconds, int32_t& microseconds);

  // Installs another source for the whole process; null restores the system clock.
  // Any thread may call it; readers see either the old or the new source.
  static void SetSource(Source source);
  // True while no other source is installed.
  static bool IsSystemSource();
};
