#include "engine/base/system_clock.h"

#include <sys/time.h>
#include <time.h>

#include <atomic>

namespace {

void SystemTimeOfDay(int64_t& seconds, int32_t& microseconds) {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  seconds = tv.tv_sec;
  microseconds = static_cast<int32_t>(tv.tv_usec);
}

std::atomic<CSystemClock::Source> g_source{&SystemTimeOfDay};

}  // namespace

void CSystemClock::TimeOfDay(int64_t& seconds, int32_t& microseconds) {
  g_source.load(std::memory_order_acquire)(seconds, microseconds);
}

void CSystemClock::CoarseTimeOfDay(int64_t& seconds, int32_t& microseconds) {
  Source source = g_source.load(std::memory_order_acquire);
  timespec ts{};
  if (source != &SystemTimeOfDay || clock_gettime(CLOCK_REALTIME_COARSE, &ts) != 0) {
    source(seconds, microseconds);
    return;
  }
  seconds = ts.tv_sec;
  microseconds = static_cast<int32_t>(ts.tv_nsec / 1000);
}

void CSystemClock::SetSource(Source source) {
  g_source.store(source ? source : &SystemTimeOfDay, std::memory_order_release);
}

bool CSystemClock::IsSystemSource() {
  return g_source.load(std::memory_order_acquire) == &SystemTimeOfDay;
}
