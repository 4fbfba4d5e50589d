#include "tests/support/qt/fake_platform_clock.h"

namespace peltrix_test {

FakePlatformClock::FakePlatformClock() { platform::Clock::setSource(this); }

FakePlatformClock::~FakePlatformClock() { platform::Clock::setSource(nullptr); }

void FakePlatformClock::advanceNs(qint64 nanoseconds) {
  steady_ns_ += nanoseconds;
  wall_us_ += nanoseconds / 1000;
  platform::Clock::notifyMoved();
}

}  // namespace peltrix_test
