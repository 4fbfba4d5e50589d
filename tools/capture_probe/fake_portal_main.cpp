// peltrix-fake-portal --node N: the desktop portal of the tests (tests/support/qt/fake_portal.h)
// on the session bus, granting every screen share with PipeWire node N of $XDG_RUNTIME_DIR's
// PipeWire (a new connection to it is what each OpenPipeWireRemote hands out). For a headless
// desktop whose compositor cannot give a screen stream. Prints "ready" once it owns the portal's name.
#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>

#include <unistd.h>

#include <cstdio>

#include "tests/support/qt/fake_portal.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOption({"node", "the PipeWire node to grant", "n"});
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
  portal.node = parser.value("node").toUInt();
  portal.pipewire = path;
  portal.sourceTypes = 1;  // screens only, as a wlroots portal
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
