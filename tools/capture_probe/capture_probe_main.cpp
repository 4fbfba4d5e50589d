// peltrix-capture-probe [--fps N] [--seconds S] [--out DIR] [--every K] [--size WxH] [--node N]
// Opens a screen share on the process's window server (in a Wayland session through the
// desktop portal, else X11 over the screen's --size), or with --node the PipeWire node N of
// $XDG_RUNTIME_DIR's PipeWire straight, as the portal would hand it over; then captures the screen N times a second for S seconds and makes
// each picture into the encoder's 24-bit rows, as a share does. Prints "opened", one line per
// K-th capture ("frame <n> <width>x<height>", its picture kept as DIR/frame-<n>.png), and at
// the end "cpu <seconds> frames <n>": the process's CPU time over the captures alone. With --age,
// each picture's mark stamp (peltrix-pipewire-marks' drawing time) is read back and the end
// prints "age p50 <ms> p95 <ms>": how old the captured screen already was.
#include <QtCore/QCommandLineParser>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <memory>
#include <vector>

#include "app/platform/windowserver/bgr_rows.h"
#include "app/platform/windowserver/pipewire_stream.h"
#include "app/platform/windowserver/portal_window_server.h"

namespace {

// A connection to the PipeWire of $XDG_RUNTIME_DIR, as OpenPipeWireRemote gives one.
int pipewireSocket() {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = qgetenv("XDG_RUNTIME_DIR") + "/pipewire-0";
  if (fd < 0 || path.size() >= static_cast<int>(sizeof(address.sun_path))) return -1;
  memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int monotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int>((now.tv_sec * 1000 + now.tv_nsec / 1000000) & 0xFFFFF);
}

// The marks' third row (20 cells, white for 1) when the first two hold a counter and its
// complement; -1 for any other picture.
int stampOf(const QImage& picture) {
  const auto row = [&](int r) {
    uint32_t word = 0;
    const int y = picture.height() * (2 * r + 1) / 24;
    for (int bit = 0; bit < 20; ++bit) {
      const int x = bit * picture.width() / 20 + picture.width() / 40;
      word = (word << 1) | ((qGreen(picture.pixel(x, y)) > 128) ? 1u : 0u);
    }
    return word;
  };
  if ((row(0) ^ row(1)) != 0xFFFFF) return -1;
  return static_cast<int>(row(2));
}

double cpuSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOption({"fps", "captures a second", "n", "10"});
  parser.addOption({"seconds", "how long", "s", "10"});
  parser.addOption({"out", "folder for pictures", "dir"});
  parser.addOption({"every", "keep every k-th picture", "k", "10"});
  parser.addOption({"size", "the X11 screen's size", "wxh", "1920x1080"});
  parser.addOption({"node", "a PipeWire node to read straight", "n"});
  parser.addOption({"age", "read the marks' stamps back"});
  parser.process(app);
  const int fps = parser.value("fps").toInt();
  const int total = fps * parser.value("seconds").toInt();
  const int every = qMax(1, parser.value("every").toInt());
  const QString out = parser.value("out");
  platform::WindowServer& server = platform::WindowServer::shared();
  const QStringList size = parser.value("size").split('x');
  const QRect screen(0, 0, size.value(0).toInt(), size.value(1).toInt());
  std::unique_ptr<platform::PipeWireStream> stream;
  if (parser.isSet("node")) {
    QString error;
    const int fd = pipewireSocket();
    stream = platform::PipeWireStream::open(fd, parser.value("node").toUInt(), &error);
    if (fd >= 0) close(fd);
    if (!stream) {
      std::printf("refused %s\n", qPrintable(error));
      return 1;
    }
  }
  std::vector<uchar> rows;
  std::vector<int> ages;
  const bool age = parser.isSet("age");
  int taken = 0;
  double cpuStart = 0;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const QImage picture = stream ? stream->take() : std::move(server.captureScreenAndCursor(screen, {}).picture).finished();
    if (!picture.isNull() && platform::bgrRowsRead(picture.format())) {
      rows.resize(static_cast<size_t>(picture.width()) * 3);
      for (int y = 0; y < picture.height(); ++y) platform::bgrRowOfPixels(picture.constScanLine(y), picture.width(), picture.format(), rows.data());
    }
    if (age && !picture.isNull()) {
      const int stamp = stampOf(picture);
      if (stamp >= 0) ages.push_back((monotonicMilliseconds() - stamp) & 0xFFFFF);
    }
    ++taken;
    if (taken % every == 0) {
      std::printf("frame %d %dx%d\n", taken, picture.width(), picture.height());
      if (!out.isEmpty() && !picture.isNull()) picture.save(QDir(out).filePath(QStringLiteral("frame-%1.png").arg(taken)));
      std::fflush(stdout);
    }
    if (taken >= total) {
      std::printf("cpu %.3f frames %d\n", cpuSeconds() - cpuStart, taken);
      if (!ages.empty()) {
        std::sort(ages.begin(), ages.end());
        std::printf("age p50 %d p95 %d samples %zu\n", ages[ages.size() / 2], ages[ages.size() * 95 / 100], ages.size());
      }
      std::fflush(stdout);
      server.closeShare();
      app.quit();
    }
  });
  auto begin = [&] {
    std::printf("opened\n");
    std::fflush(stdout);
    cpuStart = cpuSeconds();
    timer.start(1000 / fps);
  };
  if (stream) {
    begin();
  } else if (platform::PortalWindowServer* portal = server.asPortal()) {
    portal->openShare(platform::PortalSource::kMonitor, [&](const platform::ShareOpening& opening) {
      if (opening.outcome != platform::PortalOpening::Outcome::kReady) {
        std::printf("refused %s\n", qPrintable(opening.reason));
        app.exit(1);
        return;
      }
      begin();
    });
  } else {
    begin();
  }
  return app.exec();
}
