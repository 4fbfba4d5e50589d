/*
 * Steady and wall time move together through advanceNs, which the pump's timer also reaches by way
 * of advanceMs.
 */
#include "tests/support/qt/fake_platform_clock.h"

#include <QtCore/QTimer>

namespace peltrix_test {

FakePlatformClock::FakePlatformClock() { platform::Clock::setSource(this); }

FakePlatformClock::~FakePlatformClock() {
  // The timer's callback uses this object, so it ends before the clock lets go of its source.
  pump_.reset();
  platform::Clock::setSource(nullptr);
}

void FakePlatformClock::pump(double step_ms) {
  pump_.reset();
  if (step_ms <= 0) return;
  pump_ = std::make_unique<QTimer>();
  pump_->setInterval(0);
  QObject::connect(pump_.get(), &QTimer::timeout, [this, step_ms] { advanceMs(step_ms); });
  pump_->start();
}

void FakePlatformClock::advanceNs(qint64 nanoseconds) {
  steady_ns_ += nanoseconds;
  wall_us_ += nanoseconds / 1000;
  platform::Clock::notifyMoved();
}

}  // namespace peltrix_test
