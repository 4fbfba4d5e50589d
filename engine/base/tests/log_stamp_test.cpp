#include "engine/base/log_stamp.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "tests/support/fake_clock.h"

using corvane_test::FakeClock;

namespace {

void UseUtcZone() {
  setenv("TZ", "UTC", 1);
  tzset();
}

// Milliseconds since 1970 of a "[YYYY-MM-DD hh:mm:ss.mmm" text in UTC; -1 when malformed.
int64_t StampToMs(const std::string& text) {
  struct tm t {};
  int ms = 0;
  if (text.size() != 24 || sscanf(text.c_str(), "[%4d-%2d-%2d %2d:%2d:%2d.%3d", &t.tm_year, &t.tm_mon, &t.tm_mday,
                                  &t.tm_hour, &t.tm_min, &t.tm_sec, &ms) != 7) {
    return -1;
  }
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  return static_cast<int64_t>(timegm(&t)) * 1000 + ms;
}

int64_t WallMs() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

}  // namespace

TEST(LogStamp, ATestClockIsReadAtEveryCall) {
  UseUtcZone();
  FakeClock clock(1781784000, 123456);
  CLogStamp stamp;
  struct Step {
    int64_t advanceUs;
    const char* text;
  } const steps[] = {
      {0, "[2026-06-18 12:00:00.123"},    {543, "[2026-06-18 12:00:00.123"}, {1, "[2026-06-18 12:00:00.124"},
      {875999, "[2026-06-18 12:00:00.999"}, {1, "[2026-06-18 12:00:01.000"}, {86400000000, "[2026-06-19 12:00:01.000"},
  };
  for (const Step& step : steps) {
    clock.AdvanceUs(step.advanceUs);
    EXPECT_EQ(stamp.Now(), step.text) << step.advanceUs;
  }
  EXPECT_EQ(stamp.Reused(), 0u);
}

// The system clock, with the cycle counter standing in for most reads where this machine
// allows it: every stamp lies between the clock's readings just before and after it.
TEST(LogStamp, EveryCallCarriesTheMillisecondItWasMadeIn) {
  UseUtcZone();
  CLogStamp stamp;
  const int64_t start = WallMs();
  long calls = 0, outside = 0;
  std::string example;
  // Long enough for the counter's calibration and a few hundred millisecond changes.
  while (WallMs() - start < 300) {
    const int64_t before = WallMs();
    const std::string text(stamp.Now());
    const int64_t after = WallMs();
    const int64_t at = StampToMs(text);
    ++calls;
    if (at < before || at > after) {
      if (outside++ == 0) example = text + " outside " + std::to_string(before) + ".." + std::to_string(after);
    }
  }
  EXPECT_EQ(outside, 0) << "of " << calls << ", e.g. " << example;
  if (stamp.Counted()) {
    EXPECT_GT(stamp.Reused(), 0u) << "the counter never stood in for a read";
  }
}
