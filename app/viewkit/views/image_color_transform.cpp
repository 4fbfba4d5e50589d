/*
 * Decodes a picture into a bitmap, changes the pixels that walkRegion visits, and wraps the
 * outcome in a new picture given the original's size. The mask transform writes into the decoded
 * bitmap itself, so pixels outside the rectangle stay as they were; the colour transform reads one
 * bitmap and writes another that starts transparent. Both handle a pixel as a little-endian word,
 * so bit positions do not depend on the host. The animation helpers stand apart from this and end
 * in one animation group.
 */
#include "app/viewkit/views/image_color_transform.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <cstring>

#include "app/platform/appkit/animation_context.h"
#include "app/viewkit/resources/color_config.h"

using platform::Image;
using platform::ImageRef;
using platform::Rect;
using platform::Size;

namespace {

// The rectangle's pixels clipped to a W × H bitmap, four at a time where the rectangle allows,
// each step cut at the row's end. Comparisons are unsigned: a negative origin walks nothing.
template <class Visit>
void walkRegion(int W, int H, const Rect& rect, Visit&& visit) {
  Rect r = rect;
  // Only a rectangle equal to Rect{} is widened to the whole bitmap; one with an origin but no
  // size has a count of 0 and visits nothing.
  if (r == Rect{}) r.size = Size{static_cast<double>(W), static_cast<double>(H)};
  const qint64 x0 = static_cast<qint64>(r.origin.x);
  const qint64 y0 = static_cast<qint64>(r.origin.y);
  // The cast drops fractions, so a width of 10.7 walks 10 pixels.
  const auto rw = static_cast<quint64>(static_cast<qint64>(r.size.width));
  const auto rh = static_cast<quint64>(static_cast<qint64>(r.size.height));
  for (qint64 i = y0; static_cast<quint64>(i) < static_cast<quint64>(H) && static_cast<quint64>(i - y0) < rh; ++i) {
    for (qint64 j = x0; static_cast<quint64>(j) < static_cast<quint64>(W) && static_cast<quint64>(j - x0) < rw;) {
      // With W 10, x0 3 and a width of 6, one step covers 3 to 6, then 7 and 8 go singly. With x0
      // 8 the step of four is cut at 10, and j becomes 12, which ends the row.
      const qint64 step = rw - static_cast<quint64>(j - x0) >= 4 ? 4 : 1;
      const qint64 end = std::min<qint64>(j + step, W);
      for (qint64 k = j; k < end; ++k) visit(static_cast<int>(i), static_cast<int>(k));
      j += step;
    }
  }
}

quint32 readWord(const uchar* p) {
  quint32 word;
  // Copying the bytes puts no alignment demand on p; the conversion keeps the first byte in memory
  // in the low bits on either kind of host.
  std::memcpy(&word, p, 4);
  return qFromLittleEndian(word);
}

void writeWord(uchar* p, quint32 word) {
  word = qToLittleEndian(word);
  std::memcpy(p, &word, 4);
}

}  // namespace

quint32 MyImageColorTransform::swapInt32(quint32 value) {
  // Reverses the byte order: 0x11223344 becomes 0x44332211.
  return ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) | (value >> 24);
}

QImage MyImageColorTransform::imageFromNSImage(const ImageRef& image) {
  if (!image) return QImage();
  QRectF proposed(QPointF(0, 0), image->size());
  return image->CGImageForProposedRect(&proposed);
}

QImage MyImageColorTransform::decodedBitmap(const ImageRef& image) {
  if (!image) return QImage();
  const QByteArray tiff = image->TIFFRepresentation();
  if (tiff.isEmpty()) return QImage();
  QImage decoded = QImage::fromData(tiff);
  // The fallback covers data that is present but cannot be read; an empty TIFF form has already
  // returned a null image.
  if (decoded.isNull()) decoded = imageFromNSImage(image);
  if (decoded.isNull() || decoded.constBits() == nullptr) return QImage();
  return decoded;
}

Size MyImageColorTransform::imageRefSizeFromNSImage(const ImageRef& image) {
  const QImage bitmap = decodedBitmap(image);
  return bitmap.isNull() ? Size{} : Size{static_cast<double>(bitmap.width()), static_cast<double>(bitmap.height())};
}

ImageRef MyImageColorTransform::transformBitsWithImage(const ImageRef& image, quint32 bit, const Rect& rect) {
  QImage bitmap = decodedBitmap(image);
  if (bitmap.isNull()) return nullptr;
  const int W = bitmap.width();
  const int H = bitmap.height();
  if (bitmap.depth() == 32) {
    walkRegion(W, H, rect, [&](int i, int j) {
      // The non-const scanLine detaches pixel data shared with another QImage, so other holders
      // keep their pixels. No format conversion happens here: which channel a mask bit hits
      // depends on the decoded bitmap's own layout.
      uchar* p = bitmap.scanLine(i) + j * 4;
      writeWord(p, readWord(p) & bit);
    });
  }
  ImageRef result = Image::imageWithCGImage(bitmap, QSizeF(W, H));
  // The picture was made with its pixel size. Restoring the original size keeps a 20 × 20 picture
  // with a 40 × 40 bitmap from showing twice as large.
  if (result) result->setSize(image->size());
  return result;
}

ImageRef MyImageColorTransform::transformColorWithImage(const ImageRef& image, double redMultiplier,
                                                        double greenMultiplier, double blueMultiplier,
                                                        double alphaMultiplier, quint32 redOffset, quint32 greenOffset,
                                                        quint32 blueOffset, quint32 alphaOffset, const Rect& rect) {
  const QImage bitmap = decodedBitmap(image);
  if (bitmap.isNull()) return nullptr;
  const int W = bitmap.width();
  const int H = bitmap.height();
  if (W == 0 || H == 0) return nullptr;
  // Source and destination: 8 bits per channel, R, G, B, A in memory, premultiplied.
  QImage source(W, H, QImage::Format_RGBA8888_Premultiplied);
  source.fill(Qt::transparent);
  {
    // Drawing converts whatever format was decoded to the one the walk expects. The block ends the
    // painter before the pixels are read.
    QPainter painter(&source);
    painter.drawImage(QRectF(0, 0, W, H), bitmap);
  }
  QImage destination(W, H, QImage::Format_RGBA8888_Premultiplied);
  destination.fill(Qt::transparent);
  walkRegion(W, H, rect, [&](int i, int j) {
    // Bytes 10, 20, 30, FF (hex) in R, G, B, A order read as 0xFF302010, so alpha is the top byte.
    const quint32 p = readWord(source.constScanLine(i) + j * 4);
    const quint32 alpha = p >> 24;
    QVColorConfig::Color c = QVColorConfig::colorFromRgba(p);
    // The casts let an unsigned offset carry a negative value: 0xFFFFFFF6 arrives as -10.
    c = QVColorConfig::getColorTransform(c, redMultiplier, greenMultiplier, blueMultiplier, alphaMultiplier,
                                         static_cast<qint32>(redOffset), static_cast<qint32>(greenOffset),
                                         static_cast<qint32>(blueOffset), static_cast<qint32>(alphaOffset));
    // Puts the source alpha back after the transform, whatever the alpha multiplier and offset
    // made of it.
    c = QVColorConfig::getReplaceColorAlpha(c, alpha & 0xFF);
    writeWord(destination.scanLine(i) + j * 4, QVColorConfig::colorToRgba(c));
  });
  ImageRef result = Image::imageWithCGImage(destination, QSizeF(W, H));
  if (result) result->setSize(image->size());
  return result;
}

void QVCoreAnimation::animateWithDuration(double duration, const std::function<void()>& animations,
                                          const std::function<void(bool)>& completion) {
  // Both functions are captured by copy, so the wrappers do not depend on the caller's objects.
  // The tests inside matter because calling an empty std::function throws.
  runAnimationWithDuration(
      duration, [animations] { if (animations) animations(); },
      [completion] { if (completion) completion(true); });
}

void QVCoreAnimation::runAnimationWithDuration(double duration, const std::function<void()>& changes,
                                               const std::function<void()>& completion) {
  platform::AnimationContext::runAnimationGroup(
      [&](platform::AnimationContext& context) {
        // The duration is set before the changes run, so that they are made under it.
        context.setDuration(duration);
        if (changes) changes();
      },
      completion ? std::function<void()>(completion) : std::function<void()>());
}
