/*
 * Lets one updater process at a time own the update folder: a file lock decides which, and a local
 * socket carries word between copies. acquire() and waitToAcquire() both go through tryLock() and
 * call listen() once it succeeds. askRunningCopyToShow() is the other end, where connecting is
 * itself the request.
 */
#include "updater/updater_single_copy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QtCore/QFile>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

UpdaterSingleCopy::UpdaterSingleCopy(const QString& update_folder) : folder_(update_folder) {}

UpdaterSingleCopy::~UpdaterSingleCopy() {
  if (server_ != nullptr) server_->close();
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

QString UpdaterSingleCopy::socketPath() const {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  return (runtime.isEmpty() ? folder_ : QFile::decodeName(runtime)) + QStringLiteral("/PeltrixUpdater.socket");
}

bool UpdaterSingleCopy::tryLock() {
  if (lock_fd_ < 0) {
    const QByteArray lock = QFile::encodeName(folder_ + QStringLiteral("/PeltrixUpdater.lock"));
    // A flock belongs to the open file, which a child process would inherit; close-on-exec keeps a
    // started program from holding the lock after this process has ended.
    lock_fd_ = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  }
  return lock_fd_ >= 0 && ::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0;
}

bool UpdaterSingleCopy::acquire(std::function<void()> show, std::function<bool()> ending) {
  if (!tryLock()) return false;
  listen(std::move(show), std::move(ending));
  return true;
}

bool UpdaterSingleCopy::waitToAcquire(std::function<void()> show, std::function<bool()> ending,
                                      std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!tryLock()) {
    // A negative descriptor means the lock file could not be opened, so waiting is pointless. The
    // lock is tried before the clock is read: a limit of 200 ms gives about five tries, and a
    // limit of 0 still gives one.
    if (lock_fd_ < 0 || std::chrono::steady_clock::now() >= end) return false;
    ::usleep(50000);
  }
  listen(std::move(show), std::move(ending));
  return true;
}

void UpdaterSingleCopy::listen(std::function<void()> show, std::function<bool()> ending) {
  // The lock is ours: a socket file left by a copy that died is stale.
  QLocalServer::removeServer(socketPath());
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, [this, show, ending] {
    while (QLocalSocket* peer = server_->nextPendingConnection()) {
      const bool leaving = ending && ending();
      peer->write(leaving ? "ending\n" : "shown\n");
      peer->disconnectFromServer();
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      if (!leaving && show) show();
    }
  });
  server_->listen(socketPath());
}

UpdaterSingleCopy::Answer UpdaterSingleCopy::askRunningCopyToShow() const {
  QLocalSocket socket;
  socket.connectToServer(socketPath());
  // Blocks for up to 3 s to connect and 3 s more for the answer, 6 s at worst.
  if (!socket.waitForConnected(3000) || !socket.waitForReadyRead(3000)) return Answer::kNone;
  const QByteArray answer = socket.readAll();
  if (answer.startsWith("shown")) return Answer::kShown;
  return answer.startsWith("ending") ? Answer::kEnding : Answer::kNone;
}
