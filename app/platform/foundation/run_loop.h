// platform::RunLoop: one per thread, with the modes default, modal panel and event tracking
// ("common" is all three). Timers and performs fire only in the modes they were added for, in
// order of their due time and then of their adding, whenever the thread's Qt event loop runs
// (QApplication::exec, a nested modal run, or run() of a named thread).
//
// Threads: current() belongs to the calling thread. perform(), performOnThread() and addTimer()
// may be called from any thread; run(), the mode stack and cancelPerforms() only on the loop's
// own thread. All waits read platform::Clock.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>

class QThread;

namespace platform {

inline constexpr char kDefaultRunLoopMode[] = "kCFRunLoopDefaultMode";
inline constexpr char kRunLoopCommonModes[] = "kCFRunLoopCommonModes";
inline constexpr char kModalPanelRunLoopMode[] = "NSModalPanelRunLoopMode";
inline constexpr char kEventTrackingRunLoopMode[] = "NSEventTrackingRunLoopMode";

// The three modes that hand-overs use: common, modal panel, event tracking.
QStringList handOverModes();

class Timer;
class RunLoopDriver;

class RunLoop {
 public:
  // The calling thread's loop, made on first use.
  static RunLoop* current();
  // The main (GUI) thread's loop.
  static RunLoop* main();
  // The loop of a thread, made for it when it has none (work then waits until that thread runs
  // a Qt event loop); nullptr for a thread that has finished.
  static RunLoop* forThread(QThread* thread);

  QThread* thread() const;
  // The mode the loop runs in now: the innermost pushed mode, else default.
  QString currentMode() const;
  void pushMode(const QString& mode);
  void popMode();
  struct ModeScope {
    explicit ModeScope(const QString& mode, RunLoop* loop = RunLoop::current()) : loop_(loop) { loop_->pushMode(mode); }
    ~ModeScope() { loop_->popMode(); }
    ModeScope(const ModeScope&) = delete;
    ModeScope& operator=(const ModeScope&) = delete;
    RunLoop* loop_;
  };

  // Runs the thread's event loop in the default mode until stop() (a named thread's body).
  void run();
  // Ends run(); any thread.
  void stop();
  bool isRunning() const;

  // Queues `work` to run in one of `modes` after `delay_s` seconds (0: the next turn, never
  // inline). A perform with a target is dropped when the target is gone, and can be cancelled
  // by target and selector.
  void perform(std::function<void()> work, const QStringList& modes, double delay_s = 0,
               QObject* target = nullptr, const QByteArray& selector = {});
  // Removes the queued performs of `target` (and `selector` when given). Loop's thread.
  void cancelPerforms(const QObject* target, const QByteArray& selector = {});
  // Hands `work` to this loop's thread. Waiting asks the caller to block until it has run; a
  // waiting hand-over to the calling thread runs at once, any other is queued. False when the
  // thread has finished (a waiting caller is released at once).
  bool performOnThread(std::function<void()> work, const QStringList& modes, bool wait);

  void addTimer(const std::shared_ptr<Timer>& timer, const QString& mode);

  // Runs what is due now in the current mode (the driver calls it; tests may too).
  void serviceDue();
  // How many performs and timers wait in this loop (tests).
  int pendingCount() const;
  // How often the loop started its Qt timer for the next due time on the system clock (tests;
  // loop's thread).
  int timerStarts() const;

  // Called by the thread's end: drops everything and releases waiting callers.
  void finish();

  struct State;

 private:
  explicit RunLoop(QThread* thread);
  std::shared_ptr<State> state_;
  friend class Timer;
  friend class RunLoopDriver;
};

// NSTimer: fires its callback after its interval, once or repeating, in the modes of the loop it
// was added to. Invalidate on the loop's thread.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Callback = std::function<void(Timer&)>;
  static std::shared_ptr<Timer> timer(double interval_s, bool repeats, Callback fire, QVariant userInfo = {});
  // Made and added to the calling thread's loop in the default mode.
  static std::shared_ptr<Timer> scheduledTimer(double interval_s, bool repeats, Callback fire,
                                               QVariant userInfo = {});
  void invalidate();
  bool isValid() const;
  bool repeats() const { return repeats_; }
  double timeInterval() const { return static_cast<double>(interval_ns_) / 1e9; }
  const QVariant& userInfo() const { return user_info_; }
  // Fires now, out of turn; a one-shot timer is then invalidated.
  void fire();

  struct Private;

 private:
  Timer() = default;
  qint64 interval_ns_ = 0;
  bool repeats_ = false;
  Callback callback_;
  QVariant user_info_;
  std::shared_ptr<Private> private_;
  friend class RunLoop;
};

// performSelector:withObject:afterDelay:inModes: on the calling thread's loop.
void performSelectorAfterDelay(QObject* target, const char* selector, const QVariant& argument, double delay_s,
                               const QStringList& modes = {QString::fromLatin1(kDefaultRunLoopMode)});
// cancelPreviousPerformRequestsWithTarget:(selector:) on the calling thread's loop.
void cancelPreviousPerformRequests(QObject* target, const char* selector = nullptr);

}  // namespace platform
