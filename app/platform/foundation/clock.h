// platform::Clock: the one place the application reads time. Steady time drives timers, performs
// and run-loop waits; wall time answers dates. Tests install a source of their own
// (tests/support/qt/fake_platform_clock.h) and move time without sleeping.
// Any thread may read the clock; install a source only while no other thread reads it.
#pragma once

#include <QtCore/QtGlobal>

#include <functional>

namespace platform {

class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual qint64 steadyNs() const = 0;  // monotonic, any origin
  virtual qint64 wallUs() const = 0;    // microseconds since 1970-01-01 00:00:00 UTC
};

class Clock {
 public:
  static qint64 steadyNs();
  static double steadySeconds() { return static_cast<double>(steadyNs()) / 1e9; }
  static qint64 wallUs();
  // Seconds since 2001-01-01 00:00:00 UTC, as the Cocoa date functions count.
  static double timeIntervalSinceReferenceDate();

  // Replaces the system clock while `source` lives (nullptr restores it); not owned.
  static void setSource(const ClockSource* source);
  static bool isFake();

  // Called on the thread that moved a fake clock, after every move, so that run loops and timers
  // waiting on the steady time look at it again. Returns an id for removeTimeObserver.
  static int addTimeObserver(std::function<void()> moved);
  static void removeTimeObserver(int id);
  // For a source: tells the observers that time moved.
  static void notifyMoved();
};

}  // namespace platform
