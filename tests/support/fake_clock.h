// FakeClock: while alive, the engine's time of day (and so its tick count, deadlines and
// timers) stands still until the test moves it. One at a time per process.
#pragma once

#include <cstdint>

namespace corvane_test {

class FakeClock {
 public:
  // Starts at the given time of day (default: a fixed day in 2026, 12:00:00 UTC).
  explicit FakeClock(int64_t seconds = 1781784000, int32_t microseconds = 0);
  ~FakeClock();
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  void Set(int64_t seconds, int32_t microseconds);
  void AdvanceMs(int64_t milliseconds) { AdvanceUs(milliseconds * 1000); }
  void AdvanceUs(int64_t microseconds);
  int64_t NowUs() const;
};

}  // namespace corvane_test
