// peltrix-fake-portal --grant FILE: the desktop portal of the tests (tests/support/qt/fake_portal.h)
// on the session bus, granting every screen share with the PipeWire node of $XDG_RUNTIME_DIR's
// PipeWire (a new connection to it is what each OpenPipeWireRemote hands out) that FILE names
// when the share starts: one line "NODE X Y WIDTH HEIGHT", the node and the monitor's place and
// size in the compositor's layout, as a portal tells them. For a headless desktop whose
// compositor cannot give a screen stream. Prints "ready" once it owns the portal's name.
#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

#include <unistd.h>

#include <cstdio>

#include "tests/support/qt/fake_portal.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOption({"grant", "the file naming the node to grant and its monitor's place", "file"});
  parser.process(app);
  const QString path = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pipewire-0");
  const int probe = peltrix_test::connectUnixSocket(path);
  if (probe < 0) {
    std::fprintf(stderr, "no PipeWire at %s\n", qPrintable(path));
    return 1;
  }
  close(probe);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    std::fprintf(stderr, "no session bus\n");
    return 1;
  }
  peltrix_test::FakePortal portal(bus);
  const QString grant = parser.value("grant");
  portal.beforeStart = [grant](peltrix_test::FakePortal& p) {
    QFile file(grant);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "cannot read %s\n", qPrintable(grant));
      return;
    }
    const QList<QByteArray> words = file.readLine().simplified().split(' ');
    if (words.size() != 5) {
      std::fprintf(stderr, "%s does not hold NODE X Y WIDTH HEIGHT\n", qPrintable(grant));
      return;
    }
    p.node = words[0].toUInt();
    p.streamPosition = peltrix_test::FakePortalSize{words[1].toInt(), words[2].toInt()};
    p.streamSize = {words[3].toInt(), words[4].toInt()};
    p.streamSourceType = 1;
  };
  portal.pipewire = path;
  portal.sourceTypes = 1;  // screens only, as a wlroots portal
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
