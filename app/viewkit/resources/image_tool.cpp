/*
 * Converts pictures between QImage, platform images, pixel buffers and raw bytes, and crops and
 * scales a frame into a new sample buffer. Pixel memory is reached through a buffer's base address
 * between lockBaseAddress and unlockBaseAddress, so a result that must outlive the lock is copied
 * or drawn before the unlock. The byte export builds on the other conversions: platform image to
 * QImage, QImage to pixel buffer, buffer rows to a byte array. The resizing path asks resizeCrop
 * for the source rectangle, paints it into the target and wraps that target in a sample.
 */
#include "app/viewkit/resources/image_tool.h"

#include <QtGui/QPainter>

#include <cmath>
#include <cstring>

platform::ImageRef QVImageTool::imageFromCGImage(const QImage& image) {
  if (image.isNull()) {
    return nullptr;
  }
  // The size in points is set equal to the size in pixels, so a 640 x 480 image is shown at 640 x
  // 480 points.
  return platform::Image::imageWithCGImage(image, QSizeF(image.width(), image.height()));
}

QImage QVImageTool::imageFromNSImage(const platform::ImageRef& image) {
  if (!image) {
    return QImage();
  }
  QRectF proposed(QPointF(0, 0), image->size());
  return image->CGImageForProposedRect(&proposed);
}

QByteArray QVImageTool::pixelBufferBitmapData(const platform::PixelBufferRef& buffer) {
  if (!buffer) {
    return QByteArray();
  }
  buffer->lockBaseAddress();
  // This constructor makes a deep copy, so the array stays valid after the unlock.
  QByteArray data(reinterpret_cast<const char*>(buffer->baseAddress()), buffer->dataSize());
  buffer->unlockBaseAddress();
  return data;
}

platform::ImageRef QVImageTool::nsimageFromPixelBuffer(const platform::PixelBufferRef& buffer) {
  if (!buffer) {
    return nullptr;
  }
  const platform::PixelBufferRef held = buffer;
  held->lockBaseAddress();
  const QImage view(held->baseAddress(), held->width(), held->height(), held->bytesPerRow(),
                    QImage::Format_ARGB32_Premultiplied);
  // The view only wraps the buffer's memory. The deep copy has to come before the unlock, or the
  // returned image would point at memory that is no longer held.
  QImage copy = view.copy();
  held->unlockBaseAddress();
  return platform::Image::imageWithCGImage(copy, QSizeF(copy.width(), copy.height()));
}

QImage QVImageTool::imageFromPixelBuffer(const platform::PixelBufferRef& buffer) {
  if (!buffer) {
    return QImage();
  }
  buffer->lockBaseAddress();
  QImage made;
  {
    platform::BitmapContext context(buffer->width(), buffer->height(), buffer->bytesPerRow(),
                                    platform::BitmapLayout::kRgbPremultipliedLastLittle, buffer->baseAddress());
    // An invalid context leaves the result a null image. The inner block ends the context before
    // the buffer is unlocked.
    if (context.isValid()) {
      made = context.makeImage();
    }
  }
  buffer->unlockBaseAddress();
  return made;
}

platform::PixelBufferRef QVImageTool::pixelBufferFromCGImage(const QImage& image) {
  if (image.isNull()) {
    return nullptr;
  }
  platform::PixelBufferRef buffer =
      platform::PixelBuffer::create(image.width(), image.height(), platform::kPixelFormat32BGRA);
  if (!buffer) {
    return nullptr;
  }
  buffer->lockBaseAddress();
  {
    platform::BitmapContext context(image.width(), image.height(), image.width() * 4,
                                    platform::BitmapLayout::kRgbPremultipliedLast, buffer->baseAddress());
    context.drawImage(QRectF(0, 0, image.width(), image.height()), image);
  }
  buffer->unlockBaseAddress();
  return buffer;
}

QByteArray QVImageTool::imageDataFromCGImage(const QImage& image) {
  if (image.isNull()) {
    return QByteArray();
  }
  const qsizetype row = qsizetype(image.width()) * 4;
  QByteArray data(row * image.height(), '\0');
  if (data.isEmpty()) {
    return QByteArray();
  }
  platform::PixelBufferRef buffer = pixelBufferFromCGImage(image);
  if (!buffer) {
    // If no buffer can be made, the result is zero bytes at the full length, not an empty array.
    return data;
  }
  buffer->lockBaseAddress();
  for (int y = 0; y < buffer->height(); ++y) {
    // Rows are read at width x 4, the step pixelBufferFromCGImage drew them with: for a width of
    // 10, row 2 starts at byte 80.
    std::memcpy(data.data() + y * row, buffer->baseAddress() + y * row, size_t(row));
  }
  buffer->unlockBaseAddress();
  return data;
}

QByteArray QVImageTool::imageDataFromNSImage(const platform::ImageRef& image) {
  const QImage pixels = imageFromNSImage(image);
  return pixels.isNull() ? QByteArray() : imageDataFromCGImage(pixels);
}

bool QVImageTool::pixelImageResizeInto(const platform::PixelBufferRef& source, const platform::PixelBufferRef& target) {
  if (!source || !target || target->baseAddress() == nullptr) return false;
  const int W = target->width();
  const int H = target->height();
  source->lockBaseAddress();
  const QImage frame(source->baseAddress(), source->width(), source->height(), source->bytesPerRow(),
                     QImage::Format_ARGB32_Premultiplied);
  const Crop crop = resizeCrop(source->width(), source->height(), W, H);
  {
    QImage pixels(target->baseAddress(), W, H, target->bytesPerRow(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Source mode overwrites colour and alpha. With the default blending, a translucent frame
    // would let the previous contents of a reused target show through.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(0, 0, W, H), frame, QRectF(crop.x, crop.y, crop.width, crop.height));
  }
  source->unlockBaseAddress();
  return true;
}

QVImageTool::Crop QVImageTool::resizeCrop(int source_width, int source_height, int final_width, int final_height) {
  const int w = source_width;
  const int h = source_height;
  const int W = final_width;
  const int H = final_height;
  // The smaller ratio is the largest scale at which the crop still fits both ways. For 640 x 480
  // to 320 x 180 the ratios are 2 and 2.67, so the crop is 640 x 360. A zero final side divides by
  // 1 and gives a zero crop side.
  const float s = std::min(static_cast<float>(w) / static_cast<float>(W == 0 ? 1 : W),
                           static_cast<float>(h) / static_cast<float>(H == 0 ? 1 : H));
  Crop crop;
  crop.width = static_cast<int>(std::floor(static_cast<float>(W) * s));
  crop.height = static_cast<int>(std::floor(static_cast<float>(H) * s));
  // Float rounding could carry the product past the source, so the crop is held to its bounds.
  crop.width = std::min(crop.width, w);
  crop.height = std::min(crop.height, h);
  crop.x = w > W ? static_cast<int>(std::floor((w - crop.width) * 0.5)) : 0;
  // With 480 rows and a crop of 360, the 120 spare rows put the crop at row 96, leaving 24 below.
  // An axis on which the source is not larger than the target starts at 0.
  crop.y = h > H ? static_cast<int>(std::floor((h - crop.height) * 0.8)) : 0;
  return crop;
}

void QVImageTool::pixelImageCreateResizedSampleBuffer(const platform::PixelBufferRef& source,
                                                      const QSizeF& final_size,
                                                      platform::SampleBufferRef* sample_buffer) {
  if (!source || sample_buffer == nullptr) {
    return;
  }
  // A fractional part is dropped before any use; the final size is at least 1 x 1.
  const int W = std::max(1, static_cast<int>(final_size.width() > 0 ? final_size.width() : 1));
  // A height of 0.5 passes the test, truncates to 0 and is raised to 1.
  const int H = std::max(1, static_cast<int>(final_size.height() > 0 ? final_size.height() : 1));
  // A side above 16384 leaves the caller's slot as it was.
  if (W > (1 << 14) || H > (1 << 14)) {
    return;
  }
  auto* bytes = new uchar[size_t(W) * size_t(H) * 4]();
  platform::PixelBufferRef resized = platform::PixelBuffer::createWithBytes(
      W, H, platform::kPixelFormat32BGRA, W * 4, bytes, [](uchar* owned) { delete[] owned; });
  if (!resized) {
    // Once a buffer exists, its deleter frees the array; without one it is freed here.
    delete[] bytes;
    return;
  }
  pixelImageResizeInto(source, resized);
  auto sample = std::make_shared<platform::SampleBuffer>();
  sample->imageBuffer = resized;
  sample->format = platform::VideoFormatDescription{W, H, platform::kPixelFormat32BGRA};
  sample->duration = platform::MediaTime::make(1, 30);
  sample->presentationTime = platform::MediaTime::make(1, 30);
  sample->decodeTime = platform::MediaTime::invalid();
  sample->dataReady = true;
  *sample_buffer = sample;
}
