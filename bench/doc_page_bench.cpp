// The page player: an A4 page (shapes, gradients, a bitmap and 600 glyphs) parsed and drawn at
// 1280 pixels wide, beside QPainter drawing the same paths straight into an image (the cost of
// the drawing alone); and reopening identical bytes, which reuses the parse, beside a first open.
#include <benchmark/benchmark.h>

#include <QtGui/QPainter>

#include "app/documents/swf/swf_player.h"
#include "app/documents/swf/tests/swf_scenes.h"

namespace {

using namespace swfscenes;

constexpr int kPageW = 595, kPageH = 842;  // points of an A4 page
constexpr int kWidth = 1280, kHeight = kWidth * kPageH / kPageW;

QByteArray a4Page() {
  SwfWriter w(kPageW, kPageH);
  w.tag(36, lossless(9, 5, true, 200));
  w.tag(48, font23(false));
  ShapeBuilder back;
  back.gradient(0x10, QTransform(kPageW * 20 / 32768.0, 0, 0, kPageH * 20 / 32768.0, kPageW * 10, kPageH * 10),
                {{0, QColor(250, 250, 255)}, {255, QColor(200, 210, 240)}})
      .rect(0, 0, kPageW * 20, kPageH * 20);
  w.shape(1, back);
  for (int i = 0; i < 20; ++i) {
    ShapeBuilder box;
    box.solid(QColor(30 + i * 10, 90, 200 - i * 8, 220)).line(30, Qt::black).rect(800 + i * 500, 2000 + i * 300, 2400, 1200, 1, 1);
    w.shape(static_cast<uint16_t>(10 + i), box);
  }
  ShapeBuilder photo;
  photo.bitmap(9, QTransform::fromScale(4000 / 4.0, 3000 / 4.0).translate(0, 0) * QTransform::fromTranslate(2000, 11000), 0x41)
      .rect(2000, 11000, 4000, 3000);
  w.shape(2, photo);
  w.place2(1, 1).place2(2, 2);
  for (int i = 0; i < 20; ++i) w.place2(10 + i, 10 + i);
  for (int line = 0; line < 30; ++line) {  // 30 lines of 20 glyphs
    Bits b;
    b.u16(100 + line);
    b.rect(0, kPageW * 20, 0, kPageH * 20);
    b.matrix(QTransform::fromTranslate(0, 1000 + line * 500));
    b.u8(1);
    b.u8(11);
    b.u8(0x80 | 0x08 | 0x04 | 0x01);
    b.u16(1);
    b.rgb(QColor(20, 20, 20));
    b.u16(1000);
    b.u16(240);
    b.u8(20);
    for (int g = 0; g < 20; ++g) {
      b.ub(0, 1);
      b.sb(300, 11);
    }
    b.align();
    b.u8(0);
    w.tag(11, b.bytes()).place2(200 + line, 100 + line);
  }
  w.showFrame().end();
  return w.fws();
}

void drawOnce(SwfPlayerBase& player, const QByteArray& swf) {
  player.OpenFile(swf.constData(), static_cast<uint32_t>(swf.size()), nullptr, 0, 0);
  player.SetViewPort(0, 0, kWidth, kHeight);
  player.Draw(nullptr);
  benchmark::DoNotOptimize(player.DrawnImage().constBits());
}

void BM_A4Page_Ours(benchmark::State& state) {
  const QByteArray swf = a4Page();
  for (auto _ : state) {
    auto player = CreateSwfPlayer([](const QString&) {});  // a fresh parse every page
    drawOnce(*player, swf);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_A4Page_Ours)->Unit(benchmark::kMillisecond);

void BM_A4Page_Peer(benchmark::State& state) {
  for (auto _ : state) {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kWidth / (kPageW * 20.0), kHeight / (kPageH * 20.0));
    QLinearGradient g(0, 0, kPageW * 20, 0);
    g.setColorAt(0, QColor(250, 250, 255));
    g.setColorAt(1, QColor(200, 210, 240));
    p.fillRect(QRectF(0, 0, kPageW * 20, kPageH * 20), g);
    for (int i = 0; i < 20; ++i) {
      QPainterPath box;
      box.addRect(800 + i * 500, 2000 + i * 300, 2400, 1200);
      p.fillPath(box, QColor(30 + i * 10, 90, 200 - i * 8, 220));
      p.strokePath(box, QPen(Qt::black, 30));
    }
    p.drawImage(QRectF(2000, 11000, 4000, 3000), halves());
    for (int line = 0; line < 30; ++line) {
      for (int i = 0; i < 20; ++i) p.fillRect(QRectF(1000 + i * 300, 1000 + line * 500 - 120, 120, 120), QColor(20, 20, 20));
    }
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_A4Page_Peer)->Unit(benchmark::kMillisecond);

// Reopening the same bytes (the highlighter path reopens a page for every step) beside opening
// them in a player that has not seen them.
void BM_ReopenPage_Ours(benchmark::State& state) {
  const QByteArray swf = a4Page();
  auto player = CreateSwfPlayer([](const QString&) {});
  player->OpenFile(swf.constData(), static_cast<uint32_t>(swf.size()), nullptr, 0, 0);
  for (auto _ : state) benchmark::DoNotOptimize(player->OpenFile(swf.constData(), static_cast<uint32_t>(swf.size()), nullptr, 0, 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReopenPage_Ours);

void BM_ReopenPage_Peer(benchmark::State& state) {
  const QByteArray swf = a4Page();
  for (auto _ : state) {
    auto player = CreateSwfPlayer([](const QString&) {});
    benchmark::DoNotOptimize(player->OpenFile(swf.constData(), static_cast<uint32_t>(swf.size()), nullptr, 0, 0));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReopenPage_Peer);

}  // namespace

BENCHMARK_MAIN();
