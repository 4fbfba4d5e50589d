/*
 * Lets the first copy of the program hold a lock and answer one-line requests from later copies
 * over a local socket. tryBecomePrimary must win the lock before it touches the socket file;
 * accept then admits connections of the same user and serve answers them through the three
 * callbacks. A later copy, which failed to get the lock, uses ask instead, or takeOverFrom once
 * the holder has been killed.
 */
#include "app/shell/instance_channel.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include "app/platform/foundation/log.h"

namespace {
// Empty unless a source was set; peerUid then asks the kernel.
QVInstanceChannel::PeerUid g_peer_uid;
}

QString QVInstanceChannel::runtimeFolder() {
  QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // The fallback carries the user ID, as in peltrix-1000 under the temporary folder, so that users
  // do not share one folder.
  if (base.isEmpty()) base = QDir::tempPath() + QStringLiteral("/peltrix-%1").arg(getuid());
  return base + "/peltrix";
}

QVInstanceChannel::QVInstanceChannel(const QString& folder) : folder_(folder) {
  QDir().mkpath(folder_);
  // Applied on each construction, so a folder that already existed is narrowed to its owner too.
  QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  lock_ = std::make_unique<QLockFile>(folder_ + "/instance.lock");
  lock_->setStaleLockTime(0);  // stale only when its process is gone
}

QVInstanceChannel::~QVInstanceChannel() {
  if (server_ != nullptr) server_->close();
}

bool QVInstanceChannel::tryBecomePrimary() {
  if (listening_) return true;
  // A zero wait makes this a plain test: when another copy holds the lock, nothing is created or
  // removed.
  if (!lock_->tryLock(0)) return false;
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  const QString name = folder_ + "/instance.sock";
  QLocalServer::removeServer(name);  // ours by the lock: an old socket file is stale
  listening_ = server_->listen(name);
  if (!listening_) platform::log("instance socket: " + server_->errorString());
  connect(server_.get(), &QLocalServer::newConnection, this, &QVInstanceChannel::accept);
  return true;
}

namespace {

// Until it is a zombie or gone, a dying process may still hold its files and their locks (its
// executable link goes earlier, with its memory).
bool stillRunning(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  // The name in parentheses may itself contain spaces or parentheses, so the search runs from the
  // end. In "42 (a) b) S 1" the last parenthesis is the one after b, and the state S stands two
  // characters further on.
  const qsizetype end = line.lastIndexOf(')');
  return end >= 0 && end + 2 < line.size() && line[end + 2] != 'Z' && line[end + 2] != 'X';
}

}  // namespace

bool QVInstanceChannel::takeOverFrom(qint64 pid, int timeout_ms) {
  for (int waited = 0; stillRunning(pid); waited += 10) {
    // Even after the time-out one attempt is made, in case the lock was released meanwhile.
    if (waited >= timeout_ms) return tryBecomePrimary();
    usleep(10000);
  }
  // A zombie still owns its PID, so a check by process could take its lock as held; it is removed
  // by hand. The holder is compared first, because another copy may have taken the lock during the
  // wait.
  if (lockHolderPid() == pid) lock_->removeStaleLockFile();
  return tryBecomePrimary();
}

qint64 QVInstanceChannel::lockHolderPid() const {
  qint64 pid = 0;
  QString host, app;
  return lock_->getLockInfo(&pid, &host, &app) ? pid : 0;
}

QString QVInstanceChannel::lockHolderName() const {
  qint64 pid = 0;
  QString host, app;
  return lock_->getLockInfo(&pid, &host, &app) ? app : QString();
}

void QVInstanceChannel::setPeerUidSource(PeerUid source) { g_peer_uid = std::move(source); }

std::optional<uid_t> QVInstanceChannel::peerUid(int fd) {
  if (g_peer_uid) return g_peer_uid(fd);
  struct ucred credentials {};
  socklen_t length = sizeof(credentials);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
  return credentials.uid;
}

void QVInstanceChannel::accept() {
  // Drains the whole queue, as several connections may be waiting by the time the signal is
  // handled.
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    const std::optional<uid_t> uid = peerUid(static_cast<int>(socket->socketDescriptor()));
    if (!uid.has_value() || *uid != getuid()) {
      socket->abort();  // another user's: closed unread
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Data may have arrived before readyRead was connected, and would otherwise wait for a further
    // signal.
    serve(socket);
  }
}

// Answers each complete line in order; a partial line stays in the socket's buffer until more data
// arrives, unless it already exceeds the limit, in which case the connection is aborted.
void QVInstanceChannel::serve(QLocalSocket* socket) {
  while (socket->canReadLine()) {
    const QString line = QString::fromUtf8(socket->readLine(kMaxLine + 1)).chopped(1);
    QString answer;
    if (line == QLatin1String("visible")) {
      answer = visibleWindow() ? "1" : "0";
    } else if (line == QLatin1String("raise")) {
      answer = QString::number(raise());
    } else if (line.startsWith(QLatin1String("link "))) {
      answer = linkReceived(line.mid(5)) ? "ok" : "no";
    } else {
      answer = "?";
    }
    socket->write((answer + "\n").toUtf8());
    socket->flush();
  }
  if (socket->bytesAvailable() > kMaxLine) socket->abort();
}

std::optional<QString> QVInstanceChannel::ask(const QString& request, int timeout_ms) const {
  // A newline would split the request in two. The size is counted in UTF-8 bytes and leaves room
  // for the closing newline: at most 65535 + 1 = 65536.
  if (request.contains('\n') || request.toUtf8().size() >= kMaxLine) return std::nullopt;
  QLocalSocket socket;
  socket.connectToServer(folder_ + "/instance.sock");
  if (!socket.waitForConnected(timeout_ms)) return std::nullopt;
  socket.write((request + "\n").toUtf8());
  socket.flush();
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(timeout_ms)) return std::nullopt;
  }
  return QString::fromUtf8(socket.readLine(kMaxLine)).chopped(1);
}
