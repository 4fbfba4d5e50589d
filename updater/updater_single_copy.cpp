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

bool UpdaterSingleCopy::acquire(std::function<void()> show) {
  const QByteArray lock = QFile::encodeName(folder_ + QStringLiteral("/PeltrixUpdater.lock"));
  lock_fd_ = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd_ < 0 || ::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) return false;
  // The lock is ours: a socket file left by a copy that died is stale.
  QLocalServer::removeServer(socketPath());
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, [this, show] {
    while (QLocalSocket* peer = server_->nextPendingConnection()) {
      peer->write("shown\n");
      peer->disconnectFromServer();
      connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      if (show) show();
    }
  });
  server_->listen(socketPath());
  return true;
}

bool UpdaterSingleCopy::askRunningCopyToShow() const {
  QLocalSocket socket;
  socket.connectToServer(socketPath());
  if (!socket.waitForConnected(3000)) return false;
  return socket.waitForReadyRead(3000) && socket.readAll().startsWith("shown");
}
