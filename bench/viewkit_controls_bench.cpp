// The view kit's text controls beside Qt's own, each rendered into a picture of its size the
// same way (QWidget::render): the drawn label with one 13-point line and with three wrapped
// lines against QLabel showing the same text in the same font, and the text field at rest (fill,
// rounded border, text) against a QLineEdit. Runs on Qt's offscreen platform (./bench.sh).
#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <memory>

#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/base_text_field.h"

namespace {

const QString kOneLine = QStringLiteral("会议室 Peltrix meeting room");
const QString kWrapped = QStringLiteral("three wrapped lines of label text in the meeting window");

void renderLoop(benchmark::State& state, QWidget* widget) {
  QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    benchmark::DoNotOptimize(image.constBits());
  }
}

std::unique_ptr<QVBaseLabel> label(double w, double h, const QString& text, qint64 lines) {
  std::unique_ptr<QVBaseLabel> l(platform::make<QVBaseLabel>(platform::Rect(0, 0, w, h)));
  l->setFont(QVBaseFont::systemFontOfSize(13));
  l->setNumberOfLines(lines);
  l->setText(text);
  return l;
}

std::unique_ptr<QLabel> qlabel(int w, int h, const QString& text, bool wrap) {
  auto l = std::make_unique<QLabel>(text);
  l->setFont(platform::Font::systemFontOfSize(13).qfont());
  l->setWordWrap(wrap);
  l->resize(w, h);
  return l;
}

void BM_LabelOneLine_Ours(benchmark::State& state) {
  auto l = label(240, 20, kOneLine, 1);
  renderLoop(state, l.get());
}

void BM_LabelOneLine_Peer(benchmark::State& state) {
  auto l = qlabel(240, 20, kOneLine, false);
  renderLoop(state, l.get());
}

void BM_LabelThreeLines_Ours(benchmark::State& state) {
  auto l = label(130, 60, kWrapped, 0);
  renderLoop(state, l.get());
}

void BM_LabelThreeLines_Peer(benchmark::State& state) {
  auto l = qlabel(130, 60, kWrapped, true);
  renderLoop(state, l.get());
}

void BM_TextFieldAtRest_Ours(benchmark::State& state) {
  std::unique_ptr<QVBaseTextField> f(platform::make<QVBaseTextField>(platform::Rect(0, 0, 200, 24)));
  f->setIsDrawFill(true);
  f->setIsDrawStroke(true);
  f->setBezeled(false);
  f->setText(kOneLine);
  renderLoop(state, f.get());
}

void BM_TextFieldAtRest_Peer(benchmark::State& state) {
  QLineEdit f(kOneLine);
  f.setFont(platform::Font::systemFontOfSize(12).qfont());
  f.resize(200, 24);
  renderLoop(state, &f);
}

}  // namespace

BENCHMARK(BM_LabelOneLine_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelOneLine_Peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelThreeLines_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelThreeLines_Peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextFieldAtRest_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextFieldAtRest_Peer)->Unit(benchmark::kMicrosecond);
