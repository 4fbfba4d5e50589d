// The view kit's drawn views beside Qt's own: the state-drawn view's gradient body (its own arc
// path, fill and gradient) against filling the same rounded rectangle with a QLinearGradient
// directly, and the 128 × 128 colour transform (one call of each colour helper per pixel)
// against the same decoding with the arithmetic inlined in a bare loop. Runs on Qt's offscreen
// platform (./bench.sh).
#include <benchmark/benchmark.h>

#include <QtCore/QtEndian>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/platform/drawing/cocoa_painter_scope.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/image_color_transform.h"

namespace {

constexpr int kW = 120;
constexpr int kH = 32;

void BM_GradientBody_Ours(benchmark::State& state) {
  std::unique_ptr<platform::View> parent(platform::make<platform::View>(platform::Rect(0, 0, kW, kH)));
  // The view gets its parent when it is made, and the plain pointer is used only while that parent
  // is alive.
  auto* view = platform::make<QVBaseView>(platform::Rect(0, 0, kW, kH), parent.get());
  view->setXRadius(6);
  view->setYRadius(6);
  view->setIsDrawFill(true);
  view->setRectFill(platform::Color::colorWithDeviceRed(0.2, 0.4, 0.8, 1));
  view->setGradientStartColor(platform::Color::colorWithDeviceRed(1, 1, 1, 0.6));
  view->setGradientStopColor(platform::Color::colorWithDeviceRed(1, 1, 1, 0));
  view->setGradientAngle(90);
  QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // drawRectStyle receives just a rectangle, so the painter has to reach it through this scope.
    // The scope is declared after the painter and therefore ends first, while the painter still
    // exists.
    platform::CocoaPainterScope scope(&painter, kH, false);
    // The drawing method is called directly, so no window, paint event or update handling is part
    // of the time.
    view->drawRectStyle(view->bounds());
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_GradientBody_Peer(benchmark::State& state) {
  QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    // Half a pixel is left free on each side, which gives a body of 119 x 31 with the same radius
    // of 6.
    path.addRoundedRect(QRectF(0.5, 0.5, kW - 1, kH - 1), 6, 6);
    painter.fillPath(path, QColor::fromRgbF(0.2f, 0.4f, 0.8f));
    // Qt's y axis points down, so the gradient starts at the bottom edge, 31.5, and ends at the
    // top, 0.5. White at 0.6 alpha fades to nothing on the way, and at mid-height, y = 16, it is
    // 0.3.
    QLinearGradient g(QPointF(kW / 2.0, kH - 0.5), QPointF(kW / 2.0, 0.5));
    g.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.6f));
    g.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    painter.fillPath(path, QBrush(g));
    benchmark::DoNotOptimize(image.constBits());
  }
}

platform::ImageRef picture() {
  QImage pixels(128, 128, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) pixels.setPixel(x, y, qRgba(x * 2, y * 2, 128, 255));
  }
  // 128 pixels are declared as 64 points, two pixels to a point. The peer has to restore this size
  // on its result.
  return platform::Image::imageWithCGImage(pixels, QSizeF(64, 64));
}

void BM_ColorTransform128_Ours(benchmark::State& state) {
  const platform::ImageRef source = picture();
  for (auto _ : state) {
    // The four factors come first and the four offsets after them, in the order red, green, blue,
    // alpha. Alpha gets factor 1 and offset 0, which is why the peer can copy it unchanged.
    benchmark::DoNotOptimize(MyImageColorTransform::transformColorWithImage(source, 0.8, 0.9, 1.1, 1, 10, 0, 5, 0));
  }
}

// The same decoding and contexts, each pixel's channels transformed in place.
void BM_ColorTransform128_Peer(benchmark::State& state) {
  const platform::ImageRef source = picture();
  auto channel = [](quint32 c, double m, qint32 o) {
    // The product is cut to a whole number before the offset is added: 128 * 1.1 = 140.8 becomes
    // 140, and with 5 it is 145. The clamp is needed because a result above 255 would spill into
    // the next channel when the pixel is packed.
    return static_cast<quint32>(std::clamp<qint64>(o + static_cast<qint64>(c * m), 0, 255));
  };
  for (auto _ : state) {
    // Encoding the source as TIFF and decoding it again is repeated in each step, so it counts in
    // the time.
    const QImage bitmap = QImage::fromData(source->TIFFRepresentation());
    const int w = bitmap.width();
    const int h = bitmap.height();
    QImage from(w, h, QImage::Format_RGBA8888_Premultiplied);
    from.fill(Qt::transparent);
    {
      // The inner block ends the painter before the pixels of its image are read.
      QPainter painter(&from);
      painter.drawImage(QRectF(0, 0, w, h), bitmap);
    }
    QImage to(w, h, QImage::Format_RGBA8888_Premultiplied);
    to.fill(Qt::transparent);
    for (int y = 0; y < h; ++y) {
      const uchar* in = from.constScanLine(y);
      uchar* out = to.scanLine(y);
      for (int x = 0; x < w; ++x) {
        quint32 p;
        // memcpy avoids reading a pixel through a pointer of another type. The conversion then
        // puts the first byte, red, into the lowest eight bits on any host, so the shifts below
        // hold everywhere.
        std::memcpy(&p, in + x * 4, 4);
        p = qFromLittleEndian(p);
        const quint32 r = channel(p & 0xFF, 0.8, 10);
        const quint32 g = channel((p >> 8) & 0xFF, 0.9, 0);
        const quint32 b = channel((p >> 16) & 0xFF, 1.1, 5);
        const quint32 q = qToLittleEndian((p & 0xFF000000u) | (b << 16) | (g << 8) | r);
        std::memcpy(out + x * 4, &q, 4);
      }
    }
    auto result = platform::Image::imageWithCGImage(to, QSizeF(w, h));
    // The image was made with its pixel size as its size in points, so the source's 64 x 64 is put
    // back here.
    result->setSize(source->size());
    benchmark::DoNotOptimize(result);
  }
}

}  // namespace

BENCHMARK(BM_GradientBody_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GradientBody_Peer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColorTransform128_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColorTransform128_Peer)->Unit(benchmark::kMicrosecond);
