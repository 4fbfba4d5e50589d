// QVScreenSaverHelper: keeps the screen awake while a meeting runs. Switched on, it counts the
// seconds without user input (a repeating 1 s timer in the common and modal-panel modes) and,
// after 50, nudges the pointer 4 points across and 1 down or up and back, or, while the screen
// saver is on, posts Escape down and up. Pointer motion, left drags and key presses anywhere
// (the global monitor) or in our windows (the local monitor) set the count back to 0. The count
// is touched on the main thread only: the timer and the monitors queue their changes there,
// holding the guard weakly.
//
// While on, it also holds the desktop's screen-saver inhibition
// (org.freedesktop.ScreenSaver.Inhibit), since some desktops' idle timers ignore synthetic input,
// and releases it (UnInhibit) when switched off; without that service only the nudges remain.
//
// Input goes through platform::SessionEventTap, whose points have their origin at the top left.
// On X11 there is no frontmost application: "the screen saver is frontmost" is the X screen
// saver's state, and activeAppBundleIdentifier answers the screen saver's identifier then and
// nothing otherwise.
//
// Main thread.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <optional>

#include "app/platform/appkit/event_monitor_pair.h"
#include "app/platform/foundation/geometry.h"

namespace platform {
class Event;
class RunLoop;
class Timer;
}  // namespace platform

class QVScreenSaverHelper : public QObject {
  Q_OBJECT
 public:
  static constexpr double kIdleTimerInterval = 1.0;
  static constexpr qint64 kIdleTimerThreshold = 50;
  // Mouse moved, left mouse dragged, key down.
  static constexpr quint64 kWatchedInputMask = 1120;
  static constexpr char kScreenSaverBundleIdentifier[] = "com.apple.ScreenSaver.Engine";

  static QVScreenSaverHelper* sharedInstance();
  ~QVScreenSaverHelper() override;

  void setIdleTimerDisabled(bool disabled);
  bool isIdleTimerDisabled() const { return idle_timer_disabled_; }
  qint64 idleTimerCount() const { return idle_timer_count_; }
  bool hasIdleTimer() const { return idle_timer_ != nullptr; }
  bool hasMonitors() const { return monitors_.globalMonitor() != 0 || monitors_.localMonitor() != 0; }
  // The inhibition's cookie while held.
  std::optional<uint> inhibitCookie() const { return inhibit_cookie_; }

  void installDisabledIdleTimer(bool ignored = false);
  void uninstallDisabledIdleTimer();
  void testIdleTimerDisabledFunc();
  void insertMonitorForMouseEvent();
  void removeMonitorForMouseEvent();
  void monitorForEventsMatching(const platform::Event* event);

  static std::optional<QString> activeAppBundleIdentifier();
  static bool activeAppIsScreenSaverEngine();
  static void dismissScreenSaverAppIfActive();
  static void moveMouseToPoint(const platform::Point& point);
  // Where the nudge goes from a pointer at `from`.
  static platform::Point nudgedPoint(const platform::Point& from);

 private:
  QVScreenSaverHelper();
  void inhibit();
  void uninhibit();

  bool idle_timer_disabled_ = false;
  std::shared_ptr<platform::Timer> idle_timer_;
  qint64 idle_timer_count_ = 0;
  platform::RunLoop* idle_timer_run_loop_ = nullptr;
  platform::EventMonitorPair monitors_;
  std::optional<uint> inhibit_cookie_;
  // Counts Inhibit calls, so that an answer arriving after a later switch is recognised.
  quint64 inhibit_generation_ = 0;
};
