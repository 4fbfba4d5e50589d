/*
 * Applies a colour transform to the colours themselves, gradient stops or single pixels, before
 * anything is painted with them.
 */
#include "app/documents/swf/swf_brushes.h"

namespace swf {

QBrush fillBrush(const FillStyle& f, const ColorTransform& cx) {
  switch (f.kind) {
    case FillStyle::Kind::solid:
      return QBrush(cx.apply(f.color));
    case FillStyle::Kind::bitmap:
      return QBrush();
    default:
      break;
  }
  QGradientStops stops;
  for (const auto& stop : f.stops) stops.append({stop.first, cx.apply(stop.second)});
  if (f.kind == FillStyle::Kind::linear) {
    QLinearGradient g(-16384, 0, 16384, 0);
    g.setStops(stops);
    g.setSpread(f.spread);
    QBrush b(g);
    b.setTransform(f.matrix);
    return b;
  }
  // Only a focal style moves the focus off the centre: a focalPoint of 0.5 puts it at x = 8192 on
  // the 16384 radius, before the matrix is applied.
  QRadialGradient g(QPointF(0, 0), 16384,
                    QPointF(f.kind == FillStyle::Kind::focal ? f.focalPoint * 16384 : 0, 0));
  g.setStops(stops);
  g.setSpread(f.spread);
  QBrush b(g);
  b.setTransform(f.matrix);
  return b;
}

QImage recoloured(const QImage& image, const ColorTransform& cx) {
  if (cx.isIdentity()) return image;
  // The 32-bit format lets each row be read as QRgb values; writing to the rows detaches the copy,
  // so the caller's image keeps its pixels.
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) row[x] = cx.apply(QColor::fromRgba(row[x])).rgba();
  }
  return out;
}

}  // namespace swf
