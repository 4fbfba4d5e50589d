// The annotation layer with 10,000 annotations (50-point strokes, lines, rectangles, texts) on a
// 1280 x 960 page: the redraw-all beside QPainter stroking the same shapes into an image of the
// same size (the drawing alone); the screen redraw at 10,000 annotations beside 10 (it composes
// the cache, so it must not grow with them); and one eraser hit test over all of them.
#include <benchmark/benchmark.h>

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <random>

#include "app/annotation/my_anno_drawing_view.h"
#include "app/platform/drawing/graphics_context.h"

namespace {

constexpr int kW = 1280, kH = 960;

// Builds a page whose four kinds of shape take turns by i % 4: 10,000 annotations give 2,500 of
// each, and ten give three strokes, three lines, two rectangles and two texts. The fixed seed
// makes each call with the same count produce the same page within one build, so the layer and the
// plain painter are timed on equal work.
YWDocPagePtr pageOf(int count) {
  auto page = std::make_shared<YWDocPage>();
  page->docID = 1;
  page->pageID = 0;
  std::mt19937 random(70);
  // Gives a whole number from 0 to limit - 1, as a double.
  auto coordinate = [&](int limit) { return static_cast<double>(random() % static_cast<unsigned>(limit)); };
  for (int i = 0; i < count; ++i) {
    YWAnnoBasePtr anno;
    switch (i % 4) {
      case 0: {
        auto pen = std::make_shared<YWAnnoFreePen>();
        double x = coordinate(kW), y = coordinate(kH);
        for (int p = 0; p < 50; ++p) {
          pen->points.append(QPointF(x, y));
          // Each step moves -4 to 4 on either axis, so a stroke is a short random walk that may
          // run over the page's edge.
          x += coordinate(9) - 4;
          y += coordinate(9) - 4;
        }
        pen->lineSize = 3;
        pen->lineColor = Qt::red;
        // Strokes fall on i = 0, 4, 8 and so on, where i % 2 would always be 0. Dividing by 4
        // first numbers the strokes themselves, so every second one (i = 4, 12, 20) is a
        // highlight.
        pen->isHighlight = (i / 4) % 2 == 1;
        anno = pen;
        anno->type = 2;
        break;
      }
      case 1: {
        auto line = std::make_shared<YWAnnoLine>();
        line->startPoint = QPointF(coordinate(kW), coordinate(kH));
        line->endPoint = QPointF(coordinate(kW), coordinate(kH));
        line->lineSize = 2;
        anno = line;
        anno->type = 7;
        break;
      }
      case 2: {
        auto rect = std::make_shared<YWAnnoRect>();
        rect->rect = QRectF(coordinate(kW), coordinate(kH), coordinate(200), coordinate(200));
        rect->lineSize = 2;
        anno = rect;
        anno->type = 6;
        break;
      }
      default: {
        auto text = std::make_shared<YWAnnoText>();
        text->rect = QRectF(coordinate(kW), coordinate(kH), 80, 16);
        text->fontSize = 12;
        text->text = QStringLiteral("Note %1").arg(i);
        anno = text;
        anno->type = 4;
        break;
      }
    }
    // IDs start at 1 and are unique within the page; docID matches the page's own.
    anno->annoID = i + 1;
    anno->docID = 1;
    page->insertReceiveAnnotation(anno);
  }
  return page;
}

// The caller owns the returned layer; the benchmarks here hold it in a unique_ptr. It is a view,
// so the QApplication in main must already exist.
MyAnnoDrawingView* layerWith(int count) {
  auto* layer = platform::make<MyAnnoDrawingView>(platform::Rect(0, 0, kW, kH));
  layer->drawPage(pageOf(count), 0);
  return layer;
}

void BM_RedrawAll_Ours(benchmark::State& state) {
  // The page and layer are made before the loop, so building them is not part of the time.
  std::unique_ptr<MyAnnoDrawingView> layer(layerWith(10000));
  for (auto _ : state) layer->resetDrawDocPageAnnotions();
}
BENCHMARK(BM_RedrawAll_Ours)->Unit(benchmark::kMillisecond);

// The same shapes stroked straight into a picture of the layer's size (y flipped as the layer's).
void BM_RedrawAll_Peer(benchmark::State& state) {
  const YWDocPagePtr page = pageOf(10000);
  QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
  const QFont font = platform::Font::systemFontOfSize(13.2).qfont();
  for (auto _ : state) {
    // Each pass starts from an empty picture; otherwise the half-transparent highlights would
    // build up from pass to pass.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const YWAnnoBasePtr& anno : page->annos) {
      if (const auto* pen = dynamic_cast<const YWAnnoFreePen*>(anno.get())) {
        // first() needs at least one point; pageOf gives every stroke 50.
        QPainterPath path(pen->points.first());
        for (qsizetype i = 1; i < pen->points.size(); ++i) path.lineTo(pen->points[i]);
        painter.setOpacity(pen->isHighlight ? 0.5 : 1.0);
        painter.strokePath(path, QPen(pen->lineColor, pen->lineSize, Qt::SolidLine, Qt::RoundCap));
        // Back to full opacity, or the shapes after a highlight would be drawn at half strength
        // too.
        painter.setOpacity(1);
      } else if (const auto* line = dynamic_cast<const YWAnnoLine*>(anno.get())) {
        painter.setPen(QPen(Qt::black, line->lineSize));
        painter.drawLine(line->startPoint, line->endPoint);
      } else if (const auto* rect = dynamic_cast<const YWAnnoRect*>(anno.get())) {
        painter.setPen(QPen(Qt::black, rect->lineSize));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect->rect);
      } else if (const auto* text = dynamic_cast<const YWAnnoText*>(anno.get())) {
        painter.setFont(font);
        painter.setPen(Qt::black);
        // drawText takes the baseline at the left, not the top corner, so the point is moved down
        // by 12: a text rectangle with its top at 100 gets its baseline at 112.
        painter.drawText(text->rect.topLeft() + QPointF(0, 12), text->text);
      }
    }
  }
  benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_RedrawAll_Peer)->Unit(benchmark::kMillisecond);

void drawRectOf(benchmark::State& state, int count) {
  std::unique_ptr<MyAnnoDrawingView> layer(layerWith(count));
  QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // The painter and context are made anew in each pass, so their cost is in the figures for both
    // counts alike. The context is declared second and therefore goes away before the painter it
    // was given.
    QPainter painter(&image);
    platform::GraphicsContext context(painter, false);
    layer->drawRect(layer->bounds());
  }
}
void BM_DrawRect_Ours(benchmark::State& state) { drawRectOf(state, 10000); }
BENCHMARK(BM_DrawRect_Ours)->Unit(benchmark::kMillisecond);
// The peer: the same screen redraw over ten annotations.
void BM_DrawRect_Peer(benchmark::State& state) { drawRectOf(state, 10); }
BENCHMARK(BM_DrawRect_Peer)->Unit(benchmark::kMillisecond);

void BM_EraserHit(benchmark::State& state) {
  std::unique_ptr<MyAnnoDrawingView> layer(layerWith(10000));
  // The displayed page is also set as the edit page, once, before the timed hit tests.
  layer->editPage = layer->docPage();
  std::mt19937 random(7);
  for (auto _ : state) {
    const platform::Point p(random() % kW, random() % kH);
    // The same spot is passed twice, the second time with y counted from the opposite edge: y =
    // 100 becomes 860. Drawing the random point is inside the timed loop as well.
    benchmark::DoNotOptimize(layer->hitAnnoByViewPoint(p, QPointF(p.x, kH - p.y)));
  }
}
BENCHMARK(BM_EraserHit)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Comes before benchmark::Initialize, so Qt takes its own options out of argc and argv first,
  // and it outlives every layer the benchmarks make.
  QApplication app(argc, argv);  // widgets and fonts (bench.sh sets the offscreen platform)
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
