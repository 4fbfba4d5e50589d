// QVInstanceChannel: one running copy per user. The first copy holds a lock file and listens on
// a local socket, both in $XDG_RUNTIME_DIR/peltrix (mode 0700); a later copy asks it over that
// socket whether it shows a window ("visible"), to come to the front ("raise", answered with a
// status, 0 for success) and takes over a launch link ("link <text>"). One request a line, one
// answer a line, at most kMaxLine bytes. The peer's uid is read with SO_PEERCRED: a connection of
// another user is closed unread. A copy that does not answer within the time-out (2 s) counts
// as one without a visible window.
//
// Main thread; the asking side blocks for at most its time-out.
#pragma once

#include <QtCore/QLockFile>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

class QVInstanceChannel : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxLine = 64 * 1024;
  static constexpr int kAnswerTimeoutMs = 2000;

  static QString runtimeFolder();
  explicit QVInstanceChannel(const QString& folder = runtimeFolder());
  ~QVInstanceChannel() override;

  // Takes the lock (a stale one, whose process is gone, is taken over) and listens.
  bool tryBecomePrimary();
  bool isPrimary() const { return listening_; }
  // After the holder was killed: waits (at most `timeout_ms`) until it has ended, even as a
  // zombie not yet reaped, then takes its lock over.
  bool takeOverFrom(qint64 pid, int timeout_ms = kAnswerTimeoutMs);
  // The process that holds the lock, 0 when none can be read.
  qint64 lockHolderPid() const;
  QString lockHolderName() const;

  // The asking side; nullopt when the holder does not answer in time.
  std::optional<QString> ask(const QString& request, int timeout_ms = kAnswerTimeoutMs) const;

  // The listening side's answers.
  std::function<bool()> visibleWindow = [] { return false; };
  std::function<int()> raise = [] { return -1; };
  std::function<bool(const QString&)> linkReceived = [](const QString&) { return false; };

  // The peer's uid of a connected socket (SO_PEERCRED); tests replace it.
  using PeerUid = std::function<std::optional<uid_t>(int fd)>;
  static void setPeerUidSource(PeerUid source);
  static std::optional<uid_t> peerUid(int fd);

 private:
  void accept();
  void serve(QLocalSocket* socket);

  QString folder_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
  bool listening_ = false;
};
