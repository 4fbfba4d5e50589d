// A session bus of the test's own: dbus-daemon started once per test program on a socket in a
// temporary folder, and DBUS_SESSION_BUS_ADDRESS pointing at it before anything connects. The
// desktop services the shell calls are played by objects of the test, registered on a second
// connection to that bus. The daemon ends with the program (by its own pid).
#pragma once

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusConnection>

#include <memory>

#include "tests/support/qt/python_peer.h"

namespace shell_test {

class PrivateSessionBus {
 public:
  // The address, or empty (with a failure under CORVANE_REQUIRE_PEERS) when no daemon runs.
  static QString address() {
    static PrivateSessionBus bus;
    started() = true;
    return bus.address_;
  }
  // Cases without the bus call it: the application then finds no session bus at all (never the
  // desktop's own), unless the test's bus already runs.
  static void leaveOut() {
    if (!started()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

  // A connection of the test's own for the fake services (not the application's session bus).
  static QDBusConnection serviceConnection() {
    return QDBusConnection::connectToBus(address(), QStringLiteral("shell-test-services"));
  }

 private:
  static bool& started() {
    static bool once = false;
    return once;
  }
  PrivateSessionBus() {
    if (!peltrix_test::peersAllowed() || !dir_.isValid()) return;
    const QString socket = "unix:path=" + dir_.path() + "/bus";
    daemon_ = std::make_unique<QProcess>();
    daemon_->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), "--address=" + socket,
                    QStringLiteral("--print-address=1")});
    if (!daemon_->waitForStarted(20000) || !daemon_->waitForReadyRead(20000)) return;
    address_ = QString::fromUtf8(daemon_->readLine().trimmed());
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
  }
  ~PrivateSessionBus() {
    if (daemon_ && daemon_->state() != QProcess::NotRunning) {
      daemon_->terminate();
      daemon_->waitForFinished(5000);
    }
  }
  QTemporaryDir dir_;
  std::unique_ptr<QProcess> daemon_;
  QString address_;
};

}  // namespace shell_test
