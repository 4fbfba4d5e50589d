// tiles_shown_floor WIDTH HEIGHT SECONDS FPS STREAM.h264...: the sixteen-tile measurement's
// floor with the pictures shown. A bare Qt Widgets window lays one plain opaque widget per
// stream in a grid, as the tiles are laid; each draws its stream's latest picture, WIDTH x HEIGHT,
// and over it a name bar as a tile's (22 pixels of translucent grey with a white name), drawn
// once and then laid from a kept picture. All on one thread: each stream's pictures fall due at
// FPS, the streams' phases spread evenly over a frame's time (as from independent senders), and
// a turn comes when a picture is due, at most once per 1/60 s, as the tiles' display batch
// redraws; it decodes, repacks and converts (TileStream) the pictures due and redraws their
// widgets together. A looped stream starts again at its end. After one second to settle, SECONDS
// are measured; prints "shown_floor_ms_per_s N" (this process's user + system CPU per wall
// second) and "frames_per_s N turns_per_s N"; status 1 with a message when a stream cannot be
// read or decoded.
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/support/tiles_streams.h"

namespace {

constexpr int kBarHeight = 22;
constexpr qint64 kTurnNs = 1000000000LL / 60;

int fail(const std::string& why) {
  std::fprintf(stderr, "tiles_shown_floor: %s\n", why.c_str());
  return 1;
}

double cpuSeconds() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

class Tile final : public QWidget {
 public:
  Tile(QWidget* parent, QSize size, const QString& name) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(size);
    bar_ = QImage(size.width(), kBarHeight, QImage::Format_ARGB32_Premultiplied);
    bar_.fill(QColor(93, 93, 93, 219));
    QPainter painter(&bar_);
    QFont font = this->font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(6, 0, size.width() - 12, kBarHeight), Qt::AlignVCenter | Qt::AlignLeft, name);
  }
  void setPicture(const std::vector<uint32_t>& pixels) {
    picture_ = QImage(reinterpret_cast<const uchar*>(pixels.data()), width(), height(), width() * 4,
                      QImage::Format_RGB32);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (picture_.isNull())
      painter.fillRect(rect(), Qt::black);
    else
      painter.drawImage(0, 0, picture_);
    painter.drawImage(0, 0, bar_);
  }

 private:
  QImage bar_;
  QImage picture_;  // over the stream's pixels, which live until its next picture
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 6) return fail("usage: tiles_shown_floor WIDTH HEIGHT SECONDS FPS STREAM.h264...");
  const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
  const double seconds = std::atof(argv[3]), fps = std::atof(argv[4]);
  if (width < 1 || height < 1 || width > 4096 || height > 4096 || seconds <= 0 || fps <= 0)
    return fail("bad sizes, time or rate");
  const int count = argc - 5;
  std::vector<std::unique_ptr<TileStream>> streams;
  for (int k = 5; k < argc; ++k) {
    streams.push_back(std::make_unique<TileStream>());
    if (const std::string why = streams.back()->open(argv[k]); !why.empty()) return fail(why);
  }
  const int columns = count <= 1 ? 1 : count <= 4 ? 2 : count <= 9 ? 3 : 4;
  const int gap = 2;
  QWidget window;
  window.setAttribute(Qt::WA_OpaquePaintEvent);
  window.resize(columns * (width + gap), ((count + columns - 1) / columns) * (height + gap));
  std::vector<Tile*> tiles;
  for (int k = 0; k < count; ++k) {
    tiles.push_back(new Tile(&window, QSize(width, height), QStringLiteral("Member %1").arg(k + 1)));
    tiles.back()->move((k % columns) * (width + gap), (k / columns) * (height + gap));
  }
  window.show();

  const qint64 frameNs = qint64(1e9 / fps);
  // Stream k's picture n falls due at n frames plus k/count of a frame.
  const auto dueAt = [&](int k, qint64 n) { return n * frameNs + frameNs * k / count; };
  std::vector<qint64> next(size_t(count), 0);  // each stream's next picture
  QElapsedTimer clock;
  clock.start();
  double cpu0 = 0;
  qint64 start = -1, last_turn = -kTurnNs;
  long frames = 0, turns = 0;
  std::string error;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setSingleShot(true);
  const auto arm = [&] {
    qint64 at = dueAt(0, next[0]);
    for (int k = 1; k < count; ++k) at = std::min(at, dueAt(k, next[size_t(k)]));
    at = std::max(at, last_turn + kTurnNs);
    timer.start(int(std::max<qint64>(0, (at - clock.nsecsElapsed() + 999999) / 1000000)));
  };
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (start < 0 && now >= 1000000000LL) {
      start = now;
      cpu0 = cpuSeconds();
      frames = turns = 0;
    }
    last_turn = now;
    ++turns;
    for (int k = 0; k < count; ++k) {
      if (dueAt(k, next[size_t(k)]) > now) continue;
      // One picture a turn: the latest due, as a tile shows the newest frame.
      while (dueAt(k, next[size_t(k)] + 1) <= now) ++next[size_t(k)];
      ++next[size_t(k)];
      TileStream& s = *streams[size_t(k)];
      if (!s.next(width, height)) {
        s.restart();
        if (!s.next(width, height)) {
          error = "a stream failed after " + std::to_string(s.done()) + " frames";
          app.exit(1);
          return;
        }
      }
      tiles[size_t(k)]->setPicture(s.pixels());
      ++frames;
    }
    if (start >= 0 && now - start >= qint64(seconds * 1e9)) {
      const double wall = double(now - start) / 1e9;
      std::printf("shown_floor_ms_per_s %.1f\n", (cpuSeconds() - cpu0) * 1000.0 / wall);
      std::printf("frames_per_s %.1f turns_per_s %.1f\n", double(frames) / wall, double(turns) / wall);
      app.exit(0);
      return;
    }
    arm();
  });
  arm();
  const int status = app.exec();
  if (!error.empty()) return fail(error);
  return status;
}
