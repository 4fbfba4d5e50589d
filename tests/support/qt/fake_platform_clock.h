// FakePlatformClock: while alive, the application's clock (platform::Clock) stands still until
// the test moves it; moving it wakes the run loops so that due timers and performs fire when the
// events are next processed. One at a time per process; move it from the main thread.
#pragma once

#include <QtCore/QtGlobal>

#include <atomic>
#include <memory>

class QTimer;

#include "app/platform/foundation/clock.h"

namespace peltrix_test {

class FakePlatformClock : public platform::ClockSource {
 public:
  // Starts at a fixed day in 2026, 12:00:00 UTC, steady time 1000 s.
  FakePlatformClock();
  ~FakePlatformClock() override;
  FakePlatformClock(const FakePlatformClock&) = delete;
  FakePlatformClock& operator=(const FakePlatformClock&) = delete;

  void advanceMs(double milliseconds) { advanceNs(static_cast<qint64>(milliseconds * 1e6)); }
  void advanceNs(qint64 nanoseconds);
  // Moves the clock by `step_ms` at every turn of whichever Qt event loop runs, so that nested
  // runs (modal panels, menus) that wait for their own timelines come to an end; 0 stops it.
  void pump(double step_ms);

  qint64 steadyNs() const override { return steady_ns_.load(); }
  qint64 wallUs() const override { return wall_us_.load(); }

 private:
  std::atomic<qint64> steady_ns_{1000LL * 1000 * 1000 * 1000};
  std::atomic<qint64> wall_us_{1781784000LL * 1000 * 1000};
  std::unique_ptr<QTimer> pump_;
};

}  // namespace peltrix_test
