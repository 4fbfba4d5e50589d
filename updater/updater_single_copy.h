// UpdaterSingleCopy: one updater per user at a time, so that two never install at once. The
// first holds a flock on "PeltrixUpdater.lock" in the update folder and listens on a local
// socket in $XDG_RUNTIME_DIR (the update folder without one); a second asks it to show its
// window and ends. Main thread.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

class QLocalServer;

class UpdaterSingleCopy : public QObject {
  Q_OBJECT
 public:
  explicit UpdaterSingleCopy(const QString& update_folder);
  ~UpdaterSingleCopy() override;
  // True when this process is the one copy; `show` then runs on each later start.
  bool acquire(std::function<void()> show);
  // A second copy: asks the first to show its window; true when it answered.
  bool askRunningCopyToShow() const;
  QString socketPath() const;

 private:
  QString folder_;
  int lock_fd_ = -1;
  QLocalServer* server_ = nullptr;
};
