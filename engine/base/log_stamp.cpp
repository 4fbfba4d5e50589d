#include "engine/base/log_stamp.h"

#include <cstdio>
#include <cstring>

#include "engine/base/system_clock.h"
#include "engine/base/time_value_wrapper.h"

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace {

bool KernelKeepsTimeWithTheCounter() {
#if defined(__x86_64__)
  FILE* file = fopen("/sys/devices/system/clocksource/clocksource0/current_clocksource", "re");
  if (!file) return false;
  char name[32] = {};
  const bool read = fgets(name, sizeof(name), file) != nullptr;
  fclose(file);
  return read && strcmp(name, "tsc\n") == 0;
#else
  return false;
#endif
}

uint64_t Counter() {
#if defined(__x86_64__)
  return __rdtsc();
#else
  return 0;
#endif
}

int64_t MonotonicUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

CLogStamp::CLogStamp() : m_bCounted(KernelKeepsTimeWithTheCounter()) {}

std::string_view CLogStamp::Now() {
  const bool counted = m_bCounted && CSystemClock::IsSystemSource();
  const uint64_t counter = counted ? Counter() : 0;
  if (counted && m_window.Holds(counter)) {
    ++m_nReused;
  } else {
    Read(counter, counted);
  }
  return {m_text, m_nSecondLength + 3};
}

void CLogStamp::Read(uint64_t counter, bool counted) {
  if (counted && !m_window.Calibrated()) {
    const int64_t before = MonotonicUs();
    const uint64_t sample = Counter();
    m_window.Sample(sample, before, MonotonicUs());
  }
  const CTimeValueWrapper now = CTimeValueWrapper::TimeOfDay();
  const int64_t second = now.GetSec();
  const int32_t microsecond = static_cast<int32_t>(now.GetUsec());
  if (counted) {
    m_window.Open(counter, microsecond);
  } else {
    m_window.Close();
  }
  // Records come in bursts within one second: the date and time up to the second are made once
  // per second, the milliseconds by hand (printf was most of a record's cost).
  if (second != m_second) {
    const time_t seconds = static_cast<time_t>(second);
    struct tm local {};
    localtime_r(&seconds, &local);
    const int n = snprintf(m_text, sizeof(m_text) - 4, "[%04d-%02d-%02d %02d:%02d:%02d.", local.tm_year + 1900,
                           local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    m_nSecondLength = n < 0 ? 0 : static_cast<size_t>(n) < sizeof(m_text) - 4 ? static_cast<size_t>(n) : sizeof(m_text) - 5;
    m_second = second;
  }
  const int ms = microsecond / 1000;
  m_text[m_nSecondLength] = static_cast<char>('0' + ms / 100 % 10);
  m_text[m_nSecondLength + 1] = static_cast<char>('0' + ms / 10 % 10);
  m_text[m_nSecondLength + 2] = static_cast<char>('0' + ms % 10);
}
