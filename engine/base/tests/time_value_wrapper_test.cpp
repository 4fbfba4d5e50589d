#include "engine/base/time_value_wrapper.h"

#include <gtest/gtest.h>

#include "engine/base/system_clock.h"
#include "tests/support/fake_clock.h"

TEST(TimeValue, Normalises) {
  struct Case {
    int64_t sec, usec, want_sec, want_usec;
  } cases[] = {
      {1, 1000000, 2, 0},         {0, -1000000, -1, 0},    {2, -1, 1, 999999},
      {-2, 1, -1, -999999},       {0, -5, 0, -5},          {0, 2500000, 2, 500000},
      {0, -2500000, -2, -500000}, {1, -300000, 0, 700000}, {-1, 300000, 0, -700000},
  };
  for (const Case& c : cases) {
    CTimeValueWrapper value(c.sec, c.usec);
    EXPECT_EQ(value.GetSec(), c.want_sec) << c.sec << "," << c.usec;
    EXPECT_EQ(value.GetUsec(), c.want_usec) << c.sec << "," << c.usec;
  }
}

TEST(TimeValue, FromSecondsCutsTowardsZero) {
  EXPECT_EQ(CTimeValueWrapper(3.7), CTimeValueWrapper(3, 700000));
  EXPECT_EQ(CTimeValueWrapper(-0.25), CTimeValueWrapper(0, -250000));
  EXPECT_EQ(CTimeValueWrapper(0.0000004), CTimeValueWrapper::s_zero);
  EXPECT_EQ(CTimeValueWrapper(-1.5), CTimeValueWrapper(-1, -500000));
}

TEST(TimeValue, ComparesAndComputes) {
  CTimeValueWrapper a(1, 500000), b(1, 499999), c(2, 0);
  EXPECT_GT(a, b);
  EXPECT_LT(a, c);
  EXPECT_LE(a, a);
  EXPECT_NE(a, b);
  EXPECT_EQ(a + CTimeValueWrapper::s_zero, a);
  EXPECT_EQ(a + b, CTimeValueWrapper(2, 999999));
  EXPECT_EQ(b - c, CTimeValueWrapper(0, -500001));
  EXPECT_EQ(CTimeValueWrapper(-1, -500000).TotalMilliseconds(), -1500);
  EXPECT_EQ(CTimeValueWrapper(0, 999).TotalMilliseconds(), 0);
  EXPECT_GT(CTimeValueWrapper::s_max, CTimeValueWrapper::TimeOfDay());
}

TEST(TimeValue, TimeOfDayFollowsTheEngineClock) {
  corvane_test::FakeClock clock(1000, 250000);
  EXPECT_EQ(CTimeValueWrapper::TimeOfDay(), CTimeValueWrapper(1000, 250000));
  clock.AdvanceMs(1750);
  EXPECT_EQ(CTimeValueWrapper::TimeOfDay(), CTimeValueWrapper(1002, 0));
}

TEST(TimeValue, CoarseReadFollowsAnInstalledClockExactlyAndTheSystemClockToItsTick) {
  auto coarse = [] {
    int64_t seconds = 0;
    int32_t microseconds = 0;
    CSystemClock::CoarseTimeOfDay(seconds, microseconds);
    return CTimeValueWrapper(seconds, microseconds);
  };
  {
    corvane_test::FakeClock clock(1000, 250123);
    EXPECT_EQ(coarse(), CTimeValueWrapper(1000, 250123));
  }
  // The system clock: never ahead of the precise read taken after it, and at most a tick (a
  // few ms; 50 ms leaves room for a preempted test) behind the one taken before it.
  CTimeValueWrapper before = CTimeValueWrapper::TimeOfDay();
  CTimeValueWrapper read = coarse();
  CTimeValueWrapper after = CTimeValueWrapper::TimeOfDay();
  EXPECT_LE(read, after);
  EXPECT_GT(read, before - CTimeValueWrapper(0, 50000));
}
