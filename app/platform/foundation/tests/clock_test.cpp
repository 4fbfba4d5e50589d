/*
 * Checks the clock against real time first, then under a FakePlatformClock that stands still until
 * it is advanced, and once more after the inner block ends and destroys the fake. A time observer
 * hears an advance only while it is registered.
 */
#include "app/platform/foundation/clock.h"

#include <gtest/gtest.h>

#include "tests/support/qt/fake_platform_clock.h"

namespace {

TEST(PlatformClock, SystemTimeRunsAndFakeTimeStandsStillUntilMoved) {
  const qint64 before = platform::Clock::steadyNs();
  EXPECT_FALSE(platform::Clock::isFake());
  // 2026 or later, in Cocoa's reference-date seconds.
  EXPECT_GT(platform::Clock::timeIntervalSinceReferenceDate(), 7.8e8);
  {
    peltrix_test::FakePlatformClock clock;
    EXPECT_TRUE(platform::Clock::isFake());
    const qint64 start = platform::Clock::steadyNs();
    const qint64 wall = platform::Clock::wallUs();
    EXPECT_EQ(platform::Clock::steadyNs(), start);
    int moves = 0;
    const int id = platform::Clock::addTimeObserver([&] { ++moves; });
    clock.advanceMs(6300);
    EXPECT_EQ(platform::Clock::steadyNs() - start, 6300LL * 1000 * 1000);
    EXPECT_EQ(platform::Clock::wallUs() - wall, 6300LL * 1000);
    // The fake's wall time began at 1781784000 Unix seconds: 6300 ms adds 6.3, and 978307200 moves
    // the origin from 1970 to 2001.
    EXPECT_DOUBLE_EQ(platform::Clock::timeIntervalSinceReferenceDate(), 1781784006.3 - 978307200.0);
    EXPECT_EQ(moves, 1);
    platform::Clock::removeTimeObserver(id);
    clock.advanceMs(1);
    EXPECT_EQ(moves, 1);
  }
  EXPECT_FALSE(platform::Clock::isFake());
  EXPECT_GE(platform::Clock::steadyNs(), before);
}

}  // namespace
