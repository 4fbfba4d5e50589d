// The view kit's owner-drawn button beside Qt's own push button: painting a 120 × 32
// QVBaseButton (rounded fill, stroke, a 16 × 16 image and a 13-point title) into an image,
// against a Fusion-style QPushButton of the same size, text and icon rendered the same way
// (QWidget::render). Runs on Qt's offscreen platform (./bench.sh).
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>

#include <memory>

#include "app/platform/drawing/color.h"
#include "app/platform/drawing/font.h"
#include "app/util/version_guards.h"
#include "app/viewkit/views/base_button.h"

namespace {

QImage icon() {
  QImage pixels(16, 16, QImage::Format_ARGB32_Premultiplied);
  pixels.fill(QColor(40, 120, 200));
  return pixels;
}

void BM_PaintButton_Ours(benchmark::State& state) {
  platform::View parent;
  parent.initWithFrame(platform::Rect(0, 0, 120, 32));
  QVBaseButton* button = platform::make<QVBaseButton>(platform::Rect(0, 0, 120, 32), &parent);
  button->setIsDrawFill(true);
  button->setIsDrawStroke(true);
  button->setXRadius(6);
  button->setYRadius(6);
  button->setRectFill(platform::Color::colorWithDeviceRed(0.93, 0.95, 1.0, 1));
  button->setRectStroke(platform::Color::colorWithDeviceRed(0.3, 0.4, 0.6, 1));
  button->setTextFont(platform::Font::systemFontOfSize(13));
  button->setImageNormal(QVImageData::imageDataWithImage(platform::Image::imageWithCGImage(icon(), QSizeF(16, 16))));
  button->setTitle(QStringLiteral("Join meeting"));
  button->setImagePosition(platform::kImageLeft);
  QImage target(120, 32, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    target.fill(Qt::white);
    QPainter painter(&target);
    button->render(&painter);
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
  }
}

void BM_PaintButton_Peer(benchmark::State& state) {
  std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  QPushButton button(QStringLiteral("Join meeting"));
  button.setStyle(fusion.get());
  button.setIcon(QIcon(QPixmap::fromImage(icon())));
  QFont font = platform::Font::systemFontOfSize(13).qfont();
  button.setFont(font);
  button.resize(120, 32);
  QImage target(120, 32, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    target.fill(Qt::white);
    QPainter painter(&target);
    button.render(&painter);
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
  }
}

}  // namespace

BENCHMARK(BM_PaintButton_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintButton_Peer)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  QApplication app(argc, argv);  // fonts and styles; offscreen under ./bench.sh
  installVersionGuards();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
