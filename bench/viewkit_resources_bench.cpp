// The view kit's resource helpers beside Qt's own: the image-source cache against a bare QHash,
// cell cuts against QImage::copy, the nine-part stretch against qDrawBorderPixmap and one scaled
// drawPixmap, line layout against QFontMetricsF::boundingRect, and the camera frame's
// crop-and-scale against QImage::scaled. Runs on Qt's offscreen platform (./bench.sh); the
// pictures are the build's generated placeholders.
#include <benchmark/benchmark.h>

#include <QtCore/QHash>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/qdrawutil.h>

#include <cstdio>
#include <memory>

#include "app/platform/drawing/bitmap_context.h"
#include "app/viewkit/resources/image_data_factory.h"
#include "app/viewkit/resources/image_source.h"
#include "app/viewkit/resources/image_tool.h"
#include "app/viewkit/resources/stretchable_image.h"
#include "app/viewkit/resources/text_string_drawing.h"

namespace {

// A sprite sheet of the table (900 x 180, cells of 180 x 180).
const QString kSheet = QStringLiteral("btnHomeBg");

// The sheet's source, or null after marking the run as failed.
QVImageSourceRef loadSheet(QVImageDataFactory& factory, benchmark::State& state) {
  QVImageSourceRef source = factory.imageSourceWithName(kSheet);
  // SkipWithError only marks the run as failed and does not leave the function, so a caller that
  // uses the source must test the returned reference and return before its timed loop.
  if (!source) state.SkipWithError("the placeholder picture did not load");
  return source;
}

void BM_ImageCacheHit_Ours(benchmark::State& state) {
  QVImageDataFactory factory;
  // This first load puts the sheet into the local factory before timing starts, so the loop
  // measures lookups and not the reading of a picture.
  if (!loadSheet(factory, state)) return;
  for (auto _ : state) {
    benchmark::DoNotOptimize(factory.imageSourceWithName(kSheet, QStringLiteral("png")));
  }
}

void BM_ImageCacheHit_Peer(benchmark::State& state) {
  QHash<QString, QVImageSourceRef> infos;
  // An empty source is enough here, since the lookup depends on the key alone and no pixels are
  // touched.
  infos.insert(kSheet, std::make_shared<QVImageSource>());
  for (auto _ : state) {
    // value() hands back a copy of the shared pointer, so a step costs one hash lookup plus a
    // reference count going up and down.
    benchmark::DoNotOptimize(infos.value(kSheet));
  }
}

// A name outside the table: the cache misses and every row is compared.
void BM_ImageCacheMiss_Ours(benchmark::State& state) {
  QVImageDataFactory factory;
  // Only the entry this call leaves behind matters, so its result is dropped. The absent name is
  // then looked up with one picture already loaded, like the peer's hash with its one entry.
  factory.imageSourceWithName(kSheet);
  const QString absent = QStringLiteral("notInTheTable");
  for (auto _ : state) {
    benchmark::DoNotOptimize(factory.imageSourceWithName(absent, QStringLiteral("png")));
  }
}

void BM_ImageCacheMiss_Peer(benchmark::State& state) {
  QHash<QString, QVImageSourceRef> infos;
  infos.insert(kSheet, std::make_shared<QVImageSource>());
  const QString absent = QStringLiteral("notInTheTable");
  for (auto _ : state) {
    // For an absent key value() returns a null reference and inserts nothing, so every step stays
    // a miss. With operator[] the first step would add the key and the later ones would be hits.
    benchmark::DoNotOptimize(infos.value(absent));
  }
}

void BM_CutCell_Ours(benchmark::State& state) {
  QVImageDataFactory factory;
  const QVImageSourceRef source = loadSheet(factory, state);
  if (!source) return;
  int x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(source->imageDataWithIndex(x, 0));
    // The index runs 0, 1, 2, 3, 4 and back to 0, because a sheet 900 wide holds five cells of
    // 180. It must not reach 5, which would ask for a cell past the right edge.
    x = (x + 1) % 5;
  }
}

void BM_CutCell_Peer(benchmark::State& state) {
  QVImageDataFactory factory;
  const QVImageSourceRef source = loadSheet(factory, state);
  if (!source) return;
  const QImage sheet = source->imageSource->representation();
  // The cells are square and the sheet is one row high, so its height is also the cell width: at
  // 180, index 4 covers columns 720 to 899.
  const int cell = sheet.height();
  int x = 0;
  for (auto _ : state) {
    // QImage::copy with a rectangle makes a deep copy, so each step allocates and fills a new
    // cell. constBits() then reads it without detaching.
    QImage cut = sheet.copy(x * cell, 0, cell, cell);
    benchmark::DoNotOptimize(cut.constBits());
    x = (x + 1) % 5;
  }
}

// A 30 x 30 bubble with 10-point insets, stretched to 200 x 80.
QImage bubble() {
  QImage pixels(30, 30, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < 30; ++y) {
    // The largest coordinate, 29, gives 29 * 8 = 232, so no channel overflows. Alpha is 255
    // throughout, which makes these plain values valid in a premultiplied format too.
    for (int x = 0; x < 30; ++x) pixels.setPixel(x, y, qRgba(x * 8, y * 8, 128, 255));
  }
  return pixels;
}

void BM_NinePartStretch_Ours(benchmark::State& state) {
  // 30 pixels shown at 30 points is one pixel to a point, so the 10-point insets below cut at the
  // same places as the peer's 10-pixel margins.
  const platform::ImageRef source = platform::Image::imageWithCGImage(bubble(), QSizeF(30, 30));
  for (auto _ : state) {
    benchmark::DoNotOptimize(Stretchable::stretchableImageWithSize(source, QSizeF(200, 80), {10, 10, 10, 10}));
  }
}

void BM_NinePartStretch_Peer(benchmark::State& state) {
  const QPixmap source = QPixmap::fromImage(bubble());
  const QMargins insets(10, 10, 10, 10);
  for (auto _ : state) {
    QImage target(200, 80, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and the painter blends over whatever is there, so
    // the target has to be cleared before drawing.
    target.fill(Qt::transparent);
    QPainter painter(&target);
    // The four 10 x 10 corners keep their size. The top and bottom edges go from 10 to 200 - 20 =
    // 180 wide, the side edges from 10 to 80 - 20 = 60 high, and the centre from 10 x 10 to 180 x
    // 60.
    qDrawBorderPixmap(&painter, QRect(0, 0, 200, 80), insets, source);
    // The painter is ended by hand so that drawing is complete before the pixels are handed over;
    // its destructor would run only after that line.
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
  }
}

// The same target drawn as one scaled picture: the floor for any stretch into a new image.
void BM_NinePartStretchOneDraw_Ours(benchmark::State& state) { BM_NinePartStretch_Ours(state); }

void BM_NinePartStretchOneDraw_Peer(benchmark::State& state) {
  const QPixmap source = QPixmap::fromImage(bubble());
  for (auto _ : state) {
    QImage target(200, 80, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    // The whole bubble is scaled by 200 / 30 across and 80 / 30 down, corners included. The
    // picture therefore differs from the nine-part one, and only the size of the output is the
    // same.
    painter.drawPixmap(QRect(0, 0, 200, 80), source);
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
  }
}

// 200 characters of words at 13 points in a width that holds three lines of them.
const QString kText = QStringLiteral(
    "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma tau upsilon "
    "phi chi psi omega alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron")
                          .left(200);

double threeLineWidth(const QFont& font) {
  // A third of the one-line width alone would be too tight, since lines break at words and leave
  // gaps at their ends. If the text were 900 wide, the result would be 340, and three such lines
  // offer 1020, leaving 120 for the gaps.
  return QFontMetricsF(font).horizontalAdvance(kText) / 3.0 + 40.0;
}

void BM_TextLines_Ours(benchmark::State& state) {
  const QVBaseFontRef font = QVBaseFont::systemFontOfSize(13);
  // Both text benchmarks take the width from the same QFont, so they wrap at the same place.
  const double width = threeLineWidth(font->CTFont().qfont());
  std::size_t lines = 0;
  for (auto _ : state) {
    QSizeF used;
    // The height of 1e6 is there so that it does not limit the layout; only the width does. The
    // line count is kept from the last step and reported below, which shows whether the text
    // really took three lines.
    lines = QVLayoutTextLines(kText, font, 0, QSizeF(width, 1e6), &used).size();
    benchmark::DoNotOptimize(used);
  }
  state.counters["chars"] = kText.size();
  state.counters["lines"] = double(lines);
}

void BM_TextLines_Peer(benchmark::State& state) {
  const QFont font = QVBaseFont::systemFontOfSize(13)->CTFont().qfont();
  const double width = threeLineWidth(font);
  const QFontMetricsF metrics(font);
  for (auto _ : state) {
    // The peer wraps the text but returns only the enclosing rectangle, so it has no line count to
    // report. The metrics object is made once, outside the timing.
    benchmark::DoNotOptimize(metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, kText));
  }
  state.counters["chars"] = kText.size();
}

platform::PixelBufferRef cameraFrame(int width, int height) {
  platform::PixelBufferRef frame = platform::PixelBuffer::create(width, height, platform::kPixelFormat32BGRA);
  for (int y = 0; y < height; ++y) {
    // Rows are stepped by bytesPerRow() and not by width * 4, because a pixel buffer may pad its
    // rows. On a little-endian machine a QRgb lies in memory as blue, green, red, alpha, which is
    // the order of 32BGRA.
    auto* row = reinterpret_cast<QRgb*>(frame->baseAddress() + y * frame->bytesPerRow());
    // The mask wraps each ramp every 256 pixels, so x = 300 gives 44.
    for (int x = 0; x < width; ++x) row[x] = qRgba(x & 255, y & 255, (x + y) & 255, 255);
  }
  return frame;
}

void BM_CameraResize_Ours(benchmark::State& state) {
  const platform::PixelBufferRef frame = cameraFrame(1280, 720);
  for (auto _ : state) {
    platform::SampleBufferRef sample;
    QVImageTool::pixelImageCreateResizedSampleBuffer(frame, QSizeF(640, 480), &sample);
    benchmark::DoNotOptimize(sample);
  }
}

// The same crop and scale with Qt's smooth scaling.
void BM_CameraResize_Peer(benchmark::State& state) {
  const platform::PixelBufferRef frame = cameraFrame(1280, 720);
  // The rectangle comes from QVImageTool's own resizeCrop, so the peer does not have to choose
  // one. It is worked out before the loop and is not part of the peer's time.
  const QVImageTool::Crop crop = QVImageTool::resizeCrop(1280, 720, 640, 480);
  // This QImage wraps the frame's memory without copying it, so the frame must outlive it.
  // Declaring the frame first ensures that, as locals are destroyed in reverse order.
  const QImage image(frame->baseAddress(), 1280, 720, int(frame->bytesPerRow()), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    // IgnoreAspectRatio makes the result exactly 640 x 480 whatever the shape of the crop. Both
    // the copy of the crop and the scaled image are new allocations in each step.
    QImage out = image.copy(crop.x, crop.y, crop.width, crop.height)
                     .scaled(640, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(out.constBits());
  }
}

}  // namespace

// The cache lookups keep the default unit of nanoseconds, while the later entries ask for
// microseconds or milliseconds. The unit changes only how the figures are printed.
BENCHMARK(BM_ImageCacheHit_Ours);
BENCHMARK(BM_ImageCacheHit_Peer);
BENCHMARK(BM_ImageCacheMiss_Ours);
BENCHMARK(BM_ImageCacheMiss_Peer);
BENCHMARK(BM_CutCell_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CutCell_Peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NinePartStretch_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NinePartStretch_Peer)->Unit(benchmark::kMicrosecond);
// This entry runs the body of BM_NinePartStretch_Ours a second time, so that the one-draw peer has
// a partner of the same name in the results.
BENCHMARK(BM_NinePartStretchOneDraw_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NinePartStretchOneDraw_Peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextLines_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextLines_Peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CameraResize_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CameraResize_Peer)->Unit(benchmark::kMillisecond);
