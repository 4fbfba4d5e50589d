// peltrix-fake-portal --node N: the desktop portal of the tests (tests/support/qt/fake_portal.h)
// on the session bus, granting every screen share with PipeWire node N of $XDG_RUNTIME_DIR's
// PipeWire (a connection to it is what OpenPipeWireRemote hands out). For a headless desktop
// whose compositor cannot give a screen stream. Prints "ready" once it owns the portal's name.
#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "tests/support/qt/fake_portal.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOption({"node", "the PipeWire node to grant", "n"});
  parser.process(app);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = qgetenv("XDG_RUNTIME_DIR") + "/pipewire-0";
  memcpy(address.sun_path, path.constData(), qMin(static_cast<size_t>(path.size()), sizeof(address.sun_path) - 1));
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    std::fprintf(stderr, "no PipeWire at %s\n", path.constData());
    return 1;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    std::fprintf(stderr, "no session bus\n");
    return 1;
  }
  peltrix_test::FakePortal portal(bus);
  portal.node = parser.value("node").toUInt();
  portal.pipewire = fd;
  portal.sourceTypes = 1;  // screens only, as a wlroots portal
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}
