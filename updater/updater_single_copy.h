// UpdaterSingleCopy: one updater per user at a time, so that two never install at once. The
// first holds a flock on "PeltrixUpdater.lock" in the update folder and listens on a local
// socket in $XDG_RUNTIME_DIR (the update folder without one). A second asks it to show its
// window: a copy at work answers "shown" and goes on to end in a running program, so the second
// ends; a copy on its way out (it has started the program, which may be the one that started
// the second) answers "ending", or nothing once its loop has ended, and the second waits for its
// lock instead, so that an update asked for meanwhile is never dropped. Main thread.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <chrono>
#include <functional>

class QLocalServer;

class UpdaterSingleCopy : public QObject {
  Q_OBJECT
 public:
  enum class Answer { kShown, kEnding, kNone };

  explicit UpdaterSingleCopy(const QString& update_folder);
  ~UpdaterSingleCopy() override;
  // True when this process is the one copy; each later start then runs `show`, unless `ending`
  // (asked at that moment) says this copy is on its way out.
  bool acquire(std::function<void()> show, std::function<bool()> ending = nullptr);
  // A second copy: asks the first to show its window.
  Answer askRunningCopyToShow() const;
  // A second copy: waits (polling) until the lock is free, then is the one copy as acquire()
  // makes it; false when it is still held after `limit`. Blocks the calling thread.
  bool waitToAcquire(std::function<void()> show, std::function<bool()> ending, std::chrono::milliseconds limit);
  QString socketPath() const;

 private:
  bool tryLock();
  void listen(std::function<void()> show, std::function<bool()> ending);

  QString folder_;
  int lock_fd_ = -1;
  QLocalServer* server_ = nullptr;
};
