#include "app/videotiles/qv_video_label_bar.h"

#include <QtGui/QPaintEngine>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

#include "app/viewkit/controls/base_label.h"

namespace {

QRgb rgba(const QColor& c) { return c.isValid() ? c.rgba() : 0; }

bool integral(double v) { return v == std::floor(v); }

// The surfaces whose pixels the picture is made for: 32-bit, opaque where the bar is laid.
bool keptFormat(QImage::Format f) {
  return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

bool QVVideoLabelBar::Key::holds(const platform::View* part) const {
  return std::any_of(labels.begin(), labels.end(), [part](const LabelKey& l) { return l.label == part; });
}

QVVideoLabelBar::Parts QVVideoLabelBar::partsNow() const {
  Parts parts;
  for (QObject* child : children()) {
    if (auto* sub = qobject_cast<platform::View*>(child); sub != nullptr && drawsSubviewNow(sub))
      parts.push_back(sub);
  }
  return parts;
}

bool QVVideoLabelBar::keyNow(QImage::Format format, qreal ratio, const Parts& parts, Key* key) const {
  key->size = size();
  key->ratio = ratio;
  key->dpi_x = logicalDpiX();
  key->dpi_y = logicalDpiY();
  key->format = format;
  const platform::Layer* own = layer();
  key->fill = own != nullptr ? rgba(own->backgroundColor()) : 0;
  key->border = own != nullptr ? rgba(own->borderColor()) : 0;
  key->border_width = own != nullptr ? own->borderWidth() : 0;
  // Subviews are drawn scaled by the bar's sublayer transform: kept only without one.
  if (own != nullptr && (own->sublayerScaleX() != 1 || own->sublayerScaleY() != 1)) return false;
  if (bounds().origin.x != 0 || bounds().origin.y != 0 || boundsRotation() != 0) return false;
  key->labels.clear();
  bool live_seen = false;
  for (platform::View* sub : parts) {
    const auto* label = qobject_cast<const QVBaseLabel*>(sub);
    if (label == nullptr) {
      live_seen = true;
      continue;
    }
    // A label drawn after a live part cannot be laid from a picture beneath that part.
    if (live_seen) return false;
    const platform::Rect b = label->bounds();
    const platform::Layer* l = label->layer();
    const platform::Color colour = label->isHighlighted() && !label->highlightedTextColor().isNull()
                                       ? label->highlightedTextColor()
                                       : label->textColor();
    if (label->boundsRotation() != 0) return false;
    key->labels.push_back(LabelKey{label,
                                   label->geometry(),
                                   QRectF(b.origin.x, b.origin.y, b.size.width, b.size.height),
                                   label->text(),
                                   label->font().get(),
                                   colour,
                                   label->shadowColor(),
                                   {colour.colorSpace(), label->shadowColor().colorSpace()},
                                   QSizeF(label->shadowOffset().width, label->shadowOffset().height),
                                   label->textAlignment(),
                                   label->lineBreakMode(),
                                   label->numberOfLines(),
                                   l != nullptr ? rgba(l->backgroundColor()) : 0,
                                   l != nullptr ? rgba(l->borderColor()) : 0,
                                   l != nullptr ? l->borderWidth() : 0});
  }
  return true;
}

QImage QVVideoLabelBar::imageFor(const Key& key, QImage::Format format) const {
  QImage image(QSize(int(std::lround(width() * key.ratio)), int(std::lround(height() * key.ratio))), format);
  image.setDevicePixelRatio(key.ratio);
  image.setDotsPerMeterX(int(std::lround(key.dpi_x / 0.0254)));
  image.setDotsPerMeterY(int(std::lround(key.dpi_y / 0.0254)));
  return image;
}

QImage QVVideoLabelBar::drawnOver(const Key& key, const QColor& under,
                                  const std::function<bool(const platform::View*)>& part) {
  QImage image =
      imageFor(key, key.format == QImage::Format_ARGB32 ? QImage::Format_ARGB32_Premultiplied : key.format);
  image.fill(under);
  QPainter painter(&image);
  // As a painter of the bar's own starts.
  painter.setPen(QPen(palette().brush(foregroundRole()), 1));
  painter.setFont(font());
  painter.setBackground(palette().brush(backgroundRole()));
  paintDrawing(painter, rect(), true, part);
  painter.end();
  return image;
}

QVVideoLabelBar::MeterKey QVVideoLabelBar::meterNow(const Parts& parts) const {
  const QVVideoWaveValueView* meter = nullptr;
  QVarLengthArray<QRect, 4> others;
  for (platform::View* sub : parts) {
    if (qobject_cast<const QVBaseLabel*>(sub) != nullptr) continue;
    if (const auto* m = qobject_cast<const QVVideoWaveValueView*>(sub); m != nullptr && meter == nullptr) {
      meter = m;
    } else {
      others.push_back(sub->geometry());
    }
  }
  if (meter == nullptr) return {};
  // Laid in beneath the other live parts: only where it overlaps none of them.
  for (const QRect& other : others) {
    if (other.intersects(meter->geometry())) return {};
  }
  return MeterKey{meter, meter->geometry(), meter->drawnNow()};
}

void QVVideoLabelBar::makePicture(const Key& key) {
  with_meter_ = QImage();
  const auto isKept = [&key](const platform::View* sub) { return key.holds(sub); };
  // The bar drawn onto opaque black gives each pixel's colour (premultiplied), onto opaque white
  // what shows through: the two blends of the same drawing, glyph gamma included.
  const QImage black = drawnOver(key, Qt::black, isKept);
  const QImage white = drawnOver(key, Qt::white, isKept);
  picture_ = imageFor(key, QImage::Format_ARGB32_Premultiplied);
  const QSize pixels = picture_.size();
  usable_ = true;
  for (int y = 0; y < pixels.height() && usable_; ++y) {
    const auto* k = reinterpret_cast<const QRgb*>(black.constScanLine(y));
    const auto* w = reinterpret_cast<const QRgb*>(white.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(picture_.scanLine(y));
    for (int x = 0; x < pixels.width(); ++x) {
      const int r = qRed(w[x]) - qRed(k[x]), g = qGreen(w[x]) - qGreen(k[x]), b = qBlue(w[x]) - qBlue(k[x]);
      // One coverage for the three channels: coloured glyph edges, gamma-blended per channel,
      // let each channel show through by its own amount, which no picture can lay.
      if (std::max({r, g, b}) - std::min({r, g, b}) > 1) {
        usable_ = false;
        break;
      }
      const int a = std::clamp(255 - (r + g + b + 1) / 3, 0, 255);
      out[x] = qRgba(std::min(qRed(k[x]), a), std::min(qGreen(k[x]), a), std::min(qBlue(k[x]), a), a);
    }
  }
  // Over a translucent bar the blend of glyph edges is no straight line between the two: the
  // picture must give the pixels drawn over greys between black and white too.
  for (const int grey : {64, 128, 192}) {
    if (!usable_) break;
    const QImage over = drawnOver(key, QColor(grey, grey, grey), isKept);
    for (int y = 0; y < pixels.height() && usable_; ++y) {
      const auto* o = reinterpret_cast<const QRgb*>(over.constScanLine(y));
      const auto* p = reinterpret_cast<const QRgb*>(picture_.constScanLine(y));
      for (int x = 0; x < pixels.width(); ++x) {
        const int laid = qGreen(p[x]) + (grey * (255 - qAlpha(p[x])) + 127) / 255;
        if (std::abs(laid - qGreen(o[x])) > 1) {
          usable_ = false;
          break;
        }
      }
    }
  }
  if (!usable_) picture_ = QImage();
  key_ = key;
  ++made_;
}

void QVVideoLabelBar::paintEvent(QPaintEvent* e) {
  if (drawnBySuperview() || graphicsEffect() != nullptr || (opaque_beneath_ && !opaque_beneath_())) {
    platform::View::paintEvent(e);
    return;
  }
  QPainter painter(this);
  const QTransform to_device = painter.deviceTransform();
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* surface = engine != nullptr ? engine->paintDevice() : nullptr;
  const qreal ratio = devicePixelRatioF();
  const bool raster_image = engine != nullptr && engine->type() == QPaintEngine::Raster &&
                            surface != nullptr && surface->devType() == QInternal::Image;
  const QImage::Format format =
      raster_image ? static_cast<QImage*>(surface)->format() : QImage::Format_Invalid;
  // One whole device pixel per pixel of the picture, at a whole offset.
  const bool whole = to_device.type() <= QTransform::TxScale && to_device.m11() == ratio &&
                     to_device.m22() == ratio && integral(ratio) && integral(to_device.dx()) &&
                     integral(to_device.dy());
  Key& key = scratch_;
  const Parts parts = partsNow();
  if (!raster_image || !keptFormat(format) || !whole || width() <= 0 || height() <= 0 ||
      !keyNow(format, ratio, parts, &key)) {
    paintDrawing(painter, e->rect());
    return;
  }
  const bool remade = made_ == 0 || !(key == key_);
  if (remade) makePicture(key);
  if (!usable_) {
    paintDrawing(painter, e->rect());
    return;
  }
  const MeterKey meter = meterNow(parts);
  if (meter.meter != nullptr && (remade || with_meter_.isNull() || !(meter == meter_key_))) {
    // The steps are fills: laid over the picture they give its pixels over the video.
    with_meter_ = picture_.copy();  // the ratio and DPI the meter is drawn at come with it
    QPainter into(&with_meter_);
    paintDrawing(into, rect(), false, [&meter](const platform::View* sub) { return sub == meter.meter; });
    into.end();
    meter_key_ = meter;
    ++meter_copies_;
  }
  painter.drawImage(QPointF(0, 0), meter.meter != nullptr ? with_meter_ : picture_);
  // The parts drawn over the picture: none while the record mark is hidden and the meter laid in.
  if (int(key_.labels.size()) + (meter.meter != nullptr ? 1 : 0) == parts.size()) return;
  paintDrawing(painter, e->rect(), false,
               [this, &meter](const platform::View* sub) { return sub != meter.meter && !key_.holds(sub); });
}
