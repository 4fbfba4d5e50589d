/*
 * Builds images from sizes, pixels, files or bundle names, lets callers paint into them, and draws
 * them into the current graphics context. Files are decoded by Qt while their point size is read
 * separately from the PNG bytes. Drawing and focus both derive the points-to-pixels scale from
 * size_ and pixels_ when called, so a changed size takes effect at the next draw. lockFocus and
 * unlockFocus bracket painting into pixels_.
 */
#include "app/platform/drawing/image.h"

#include <QtCore/QBuffer>
#include <QtCore/QHash>
#include <QtCore/QtMath>

#include "app/platform/drawing/cocoa_painter_scope.h"
#include "app/platform/drawing/graphics_context.h"
#include "app/platform/drawing/resource_bundle.h"

namespace platform {

// Lives from lockFocus to unlockFocus. The scope is optional because it can be built only after
// the painter has begun on its target.
struct Image::Focus {
  QPainter painter;
  QImage scratch;  // the target of an image without room for pixels
  std::optional<CocoaPainterScope> scope;
};

ImageRef Image::imageWithSize(const QSizeF& size) {
  auto image = std::make_shared<Image>();
  image->size_ = size;
  return image;
}

ImageRef Image::imageWithCGImage(const QImage& pixels, const QSizeF& size) {
  if (pixels.isNull()) {
    return nullptr;
  }
  auto image = std::make_shared<Image>();
  image->pixels_ = pixels;
  // Only this copy changes, since QImage detaches on write. With a ratio of 2, a painter on these
  // pixels would scale by 2 on top of lockFocus's own scale.
  image->pixels_.setDevicePixelRatio(1.0);
  // isEmpty holds when either side is zero or negative, so 20 x 0 also falls back to the pixel
  // size.
  image->size_ = size.isEmpty() ? QSizeF(pixels.size()) : size;
  return image;
}

QSizeF pointSizeOfPng(const QByteArray& bytes, const QSize& pixels) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
  if (bytes.size() < 8 || bytes.left(8) != QByteArray(kSignature, 8)) {
    return QSizeF(pixels);
  }
  // PNG integers are big-endian. Callers must make sure that four bytes exist at the offset.
  auto u32 = [&](qsizetype at) -> quint32 {
    return quint32(data[at]) << 24 | quint32(data[at + 1]) << 16 | quint32(data[at + 2]) << 8 | data[at + 3];
  };
  qsizetype at = 8;
  // A chunk is length, type, data and CRC, 12 bytes besides the data; the condition keeps the
  // header reads inside the buffer.
  while (at + 12 <= bytes.size()) {
    const quint32 length = u32(at);
    const QByteArray type = bytes.mid(at + 4, 4);
    // A length running past the end stops the walk, so the reads below stay within the data.
    if (length > quint32(bytes.size() - at - 12)) {
      break;
    }
    // Unit 1 means pixels per metre; any other unit gives only an aspect ratio. At 5669 per metre
    // the resolution is about 144 dpi, so 64 pixels become about 32 points.
    if (type == "pHYs" && length == 9 && data[at + 8 + 8] == 1) {
      const double x_dpi = u32(at + 8) * 0.0254;
      const double y_dpi = u32(at + 12) * 0.0254;
      if (x_dpi > 0 && y_dpi > 0) {
        return QSizeF(pixels.width() * 72.0 / x_dpi, pixels.height() * 72.0 / y_dpi);
      }
      break;
    }
    // pHYs must precede the image data, so the search can stop here.
    if (type == "IDAT" || type == "IEND") {
      break;
    }
    at += 12 + qsizetype(length);
  }
  return QSizeF(pixels);
}

ImageRef Image::imageWithContentsOfFile(const QString& path) {
  QByteArray bytes;
  if (path.isEmpty() || !ResourceBundle::readFile(path, &bytes)) {
    return nullptr;
  }
  QImage pixels = QImage::fromData(bytes);
  if (pixels.isNull()) {
    return nullptr;
  }
  // Qt's reader marks "@2x" files with a pixel ratio of 2; here the caller's scale decides.
  pixels.setDevicePixelRatio(1.0);
  // The raw bytes are needed again because the point size comes from them, not from the decoded
  // picture.
  return imageWithCGImage(pixels, pointSizeOfPng(bytes, pixels.size()));
}

ImageRef Image::imageNamed(const QString& name) {
  // Found images stay here for the life of the program and are shared, so a setSize or lockFocus
  // on one shows everywhere. Misses are not stored and are looked up again next time.
  static QHash<QString, ImageRef> named;
  if (name.isEmpty()) {
    return nullptr;
  }
  auto found = named.constFind(name);
  if (found != named.constEnd()) {
    return *found;
  }
  const ResourceBundle& bundle = ResourceBundle::mainBundle();
  QString path = bundle.pathForResource(name, QString());
  if (path.isEmpty()) {
    path = bundle.pathForResource(name, QStringLiteral("png"));
  }
  ImageRef image = imageWithContentsOfFile(path);
  if (image) {
    named.insert(name, image);
  }
  return image;
}

QImage Image::CGImageForProposedRect(QRectF* proposed) const {
  if (proposed != nullptr) {
    *proposed = QRectF(QPointF(0, 0), size_);
  }
  return pixels_;
}

void Image::lockFocus() {
  // The small subtraction keeps rounding noise from adding a pixel: 32.0000000001 gives 32, while
  // 10.5 still gives 11.
  const int width = qCeil(size_.width() - 1e-9);
  const int height = qCeil(size_.height() - 1e-9);
  focus_ = std::make_shared<Focus>();
  QPaintDevice* target = nullptr;
  if (width >= 1 && height >= 1) {
    if (pixels_.isNull()) {
      pixels_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
      pixels_.fill(Qt::transparent);
    } else if (pixels_.format() != QImage::Format_ARGB32_Premultiplied) {
      // Existing pixels keep their content and pixel count; only the format changes.
      pixels_ = pixels_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    target = &pixels_;
  } else {
    // Nothing can be drawn into an empty image; the drawing goes to a scratch pixel.
    focus_->scratch = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    target = &focus_->scratch;
  }
  focus_->painter.begin(target);
  // Points to pixels, should the image's pixels differ from its size.
  if (target == &pixels_ && size_.width() > 0 && size_.height() > 0) {
    focus_->painter.scale(pixels_.width() / size_.width(), pixels_.height() / size_.height());
  }
  // Comes after the scale, so the height is passed in points, not pixels.
  focus_->scope.emplace(&focus_->painter, size_.height(), false);
}

void Image::unlockFocus() {
  if (!focus_) {
    return;
  }
  // The scope was built on the painter, so it must go before the painter ends.
  focus_->scope.reset();
  focus_->painter.end();
  focus_.reset();
}

void Image::drawInRect(const QRectF& rect, const QRectF& from, CompositingOperation operation, double fraction,
                       bool respect_flipped) const {
  GraphicsContext* context = GraphicsContext::current();
  if (context == nullptr || pixels_.isNull() || size_.width() <= 0 || size_.height() <= 0 || rect.width() <= 0 ||
      rect.height() <= 0) {
    return;
  }
  const QRectF source = from.width() <= 0 || from.height() <= 0 ? QRectF(QPointF(0, 0), size_) : from;
  const double sx = pixels_.width() / size_.width();
  const double sy = pixels_.height() / size_.height();
  // Image points (bottom-left origin) to pixel rows counted from the top.
  const QRectF source_px(source.x() * sx, (size_.height() - source.y() - source.height()) * sy,
                         source.width() * sx, source.height() * sy);
  context->drawWithShadow([&](QPainter& painter) {
    painter.save();
    painter.setCompositionMode(compositionMode(operation));
    painter.setOpacity(fraction);
    const QRectF target = context->beginRectSpace(rect, !context->isFlipped() || respect_flipped);
    painter.drawImage(target, pixels_, source_px);
    context->endRectSpace();
    painter.restore();
  });
}

void Image::drawAtPoint(const QPointF& point, const QRectF& from, CompositingOperation operation,
                        double fraction) const {
  const QSizeF drawn = from.width() <= 0 || from.height() <= 0 ? size_ : from.size();
  drawInRect(QRectF(point, drawn), from, operation, fraction, false);
}

QByteArray Image::TIFFRepresentation() const {
  QByteArray bytes;
  if (pixels_.isNull()) {
    return bytes;
  }
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  pixels_.save(&buffer, "PNG");
  return bytes;
}

}  // namespace platform
