// PrivateSessionBus and FakePortal: a D-Bus session bus of the test's own (dbus-daemon, ended
// by its pid with the object) and, on it, a desktop portal of ours that speaks ScreenCast as the
// real one does: each request answers with its Request object's path (from the caller's handle
// token) and then sends that object's Response signal. What it answers is set per test; what it
// was asked is kept. Header only: include it from a test linked with Qt6::DBus. Main thread.
#pragma once

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusUnixFileDescriptor>
#include <QtDBus/QDBusVirtualObject>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>

namespace peltrix_test {

// A new connection to the Unix socket at `path`, or -1.
inline int connectUnixSocket(const QString& path) {
  const QByteArray bytes = path.toUtf8();
  sockaddr_un address{};
  if (bytes.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) return -1;
  address.sun_family = AF_UNIX;
  memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// No service directories: a name nobody owns stays unowned, where the system's session
// configuration would start the installed portal.
inline constexpr char kPrivateBusConfig[] =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";

class PrivateSessionBus {
 public:
  PrivateSessionBus() {
    QFile config(dir_.filePath(QStringLiteral("bus.conf")));
    if (!dir_.isValid() || !config.open(QIODevice::WriteOnly) || config.write(kPrivateBusConfig) < 0) return;
    config.close();
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    daemon_.setArguments({QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                          QStringLiteral("--print-address=1")});
    daemon_.start();
    if (!daemon_.waitForStarted(20000)) return;
    while (!daemon_.canReadLine() && daemon_.state() == QProcess::Running) daemon_.waitForReadyRead(20000);
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~PrivateSessionBus() {
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    if (daemon_.state() != QProcess::NotRunning) {
      daemon_.kill();
      daemon_.waitForFinished(20000);
    }
  }
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  QString address() const { return address_; }
  // A connection of its own to the bus, under a name unique to this bus.
  QDBusConnection connect(const QString& name) {
    names_ << name;
    return QDBusConnection::connectToBus(address_, name);
  }

 private:
  QTemporaryDir dir_;
  QProcess daemon_;
  QString address_;
  QStringList names_;
};

// One stream of Start's answer, (ua{sv}), and its size, (ii).
struct FakePortalSize {
  int width = 0;
  int height = 0;
};
struct FakePortalStream {
  uint node = 0;
  QVariantMap properties;
};

inline QDBusArgument& operator<<(QDBusArgument& out, const FakePortalSize& size) {
  out.beginStructure();
  out << size.width << size.height;
  out.endStructure();
  return out;
}
inline const QDBusArgument& operator>>(const QDBusArgument& in, FakePortalSize& size) {
  in.beginStructure();
  in >> size.width >> size.height;
  in.endStructure();
  return in;
}
inline QDBusArgument& operator<<(QDBusArgument& out, const FakePortalStream& stream) {
  out.beginStructure();
  out << stream.node << stream.properties;
  out.endStructure();
  return out;
}
inline const QDBusArgument& operator>>(const QDBusArgument& in, FakePortalStream& stream) {
  in.beginStructure();
  in >> stream.node >> stream.properties;
  in.endStructure();
  return in;
}

}  // namespace peltrix_test

Q_DECLARE_METATYPE(peltrix_test::FakePortalSize)
Q_DECLARE_METATYPE(peltrix_test::FakePortalStream)

namespace peltrix_test {

class FakePortal final : public QDBusVirtualObject {
 public:
  // What it answers.
  bool screenCast = true;    // false: the ScreenCast interface is not there
  uint sourceTypes = 3;      // monitor and window
  uint cursorModes = 3;      // hidden and embedded
  uint startResponse = 0;    // 0 granted, 1 cancelled by the person, 2 ended otherwise
  uint node = 42;
  // The stream's properties in Start's answer: its size, a monitor's place in the layout (none:
  // not told) and the kind of source (0: not told).
  FakePortalSize streamSize{64, 48};
  std::optional<FakePortalSize> streamPosition;
  uint streamSourceType = 0;
  // Called before Start answers, to change what it grants.
  std::function<void(FakePortal&)> beforeStart;
  // Start's answer waits, as the portal's dialog does for the person, until releaseStart().
  bool holdStart = false;
  // The PipeWire socket OpenPipeWireRemote connects to, afresh for every call as the real portal
  // does, keeping no copy (a remote is one client: a second stream client on a connection whose
  // first one ended finds the server's state of that one); empty: a plain socket.
  QString pipewire;
  QString restoreToken = QStringLiteral("restore-1");

  // What it was asked.
  QStringList calls;              // member names, in order
  QVariantMap selectOptions;      // SelectSources' last options
  int closedSessions = 0;

  explicit FakePortal(QDBusConnection bus) : bus_(std::move(bus)) {
    qDBusRegisterMetaType<FakePortalSize>();
    qDBusRegisterMetaType<FakePortalStream>();
    qDBusRegisterMetaType<QList<FakePortalStream>>();
    bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/portal/desktop"), this, QDBusConnection::SubPath);
    bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
  }
  ~FakePortal() override {
    bus_.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"), QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(bus_.name());
  }
  FakePortal(const FakePortal&) = delete;
  FakePortal& operator=(const FakePortal&) = delete;

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString member = message.member();
    calls << member;
    const QList<QVariant> args = message.arguments();
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("GetAll")) {
      if (!screenCast || args.value(0).toString() != QLatin1String("org.freedesktop.portal.ScreenCast")) {
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"), QStringLiteral("no such interface")));
        return true;
      }
      QVariantMap properties;
      properties.insert(QStringLiteral("AvailableSourceTypes"), sourceTypes);
      properties.insert(QStringLiteral("AvailableCursorModes"), cursorModes);
      properties.insert(QStringLiteral("version"), 4u);
      connection.send(message.createReply(QVariant::fromValue(properties)));
      return true;
    }
    if (message.interface() == QLatin1String("org.freedesktop.portal.Session") && member == QLatin1String("Close")) {
      ++closedSessions;
      connection.send(message.createReply());
      return true;
    }
    if (message.interface() != QLatin1String("org.freedesktop.portal.ScreenCast")) return false;
    const QVariantMap options = qdbus_cast<QVariantMap>(args.value(args.size() - 1));
    QVariantMap results;
    uint response = 0;
    if (member == QLatin1String("CreateSession")) {
      results.insert(QStringLiteral("session_handle"), QStringLiteral("/org/freedesktop/portal/desktop/session/") + sender(message) +
                                                           QLatin1Char('/') + options.value(QStringLiteral("session_handle_token")).toString());
    } else if (member == QLatin1String("SelectSources")) {
      selectOptions = options;
    } else if (member == QLatin1String("Start")) {
      if (beforeStart) beforeStart(*this);
      response = startResponse;
      FakePortalStream stream;
      stream.node = node;
      stream.properties.insert(QStringLiteral("size"), QVariant::fromValue(streamSize));
      if (streamPosition) stream.properties.insert(QStringLiteral("position"), QVariant::fromValue(*streamPosition));
      if (streamSourceType != 0) stream.properties.insert(QStringLiteral("source_type"), streamSourceType);
      results.insert(QStringLiteral("streams"), QVariant::fromValue(QList<FakePortalStream>{stream}));
      results.insert(QStringLiteral("restore_token"), restoreToken);
    } else if (member == QLatin1String("OpenPipeWireRemote")) {
      if (!pipewire.isEmpty()) {
        const int remote = connectUnixSocket(pipewire);
        if (remote < 0) {
          connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"), QStringLiteral("no PipeWire")));
          return true;
        }
        connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(remote))));
        ::close(remote);
        return true;
      }
      int pair[2];
      if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
      connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(pair[0]))));
      ::close(pair[0]);
      ::close(pair[1]);
      return true;
    } else {
      return false;
    }
    const QString request = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender(message) + QLatin1Char('/') +
                            options.value(QStringLiteral("handle_token")).toString();
    connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    QDBusMessage signal = QDBusMessage::createSignal(request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    signal << response << results;
    if (holdStart && member == QLatin1String("Start")) {
      held_ = signal;
      return true;
    }
    connection.send(signal);
    return true;
  }

  // Sends the answer Start holds; false when none is held.
  bool releaseStart() {
    if (held_.type() != QDBusMessage::SignalMessage) return false;
    const bool sent = bus_.send(held_);
    held_ = QDBusMessage();
    return sent;
  }

 private:
  static QString sender(const QDBusMessage& message) {
    QString name = message.service();
    name.remove(0, 1);
    return name.replace(QLatin1Char('.'), QLatin1Char('_'));
  }

  QDBusConnection bus_;
  QDBusMessage held_;
};

}  // namespace peltrix_test
