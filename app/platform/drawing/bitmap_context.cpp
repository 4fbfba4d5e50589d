/*
 * Wraps raw pixel memory, owned or lent, in short-lived QImage headers so that Qt can paint into
 * it and copy it out. The constructor checks the geometry and sets valid_ last; drawing and image
 * making do nothing without it. A layout Qt cannot read directly has its bytes reversed around
 * each use. Pixel buffers go through one factory, which pairs the bytes with the callback that
 * frees them.
 */
#include "app/platform/drawing/bitmap_context.h"

#include <cstring>
#include <limits>

namespace platform {
namespace {

struct BitmapFormat {
  BitmapLayout layout;
  int bytesPerPixel;
  QImage::Format format;  // how the memory is read; the A, B, G, R layout is swizzled to it
};

// Two layouts share RGBA8888: the last-little one matches it only while its bytes are reversed, so
// view() alone reads its channels backwards.
constexpr BitmapFormat kBitmapFormats[] = {
    {BitmapLayout::kRgbPremultipliedFirstLittle, 4, QImage::Format_ARGB32_Premultiplied},
    {BitmapLayout::kRgbPremultipliedLast, 4, QImage::Format_RGBA8888_Premultiplied},
    {BitmapLayout::kRgbPremultipliedLastLittle, 4, QImage::Format_RGBA8888_Premultiplied},
    {BitmapLayout::kGrayNone, 1, QImage::Format_Grayscale8},
};

const BitmapFormat& formatOf(BitmapLayout layout) {
  for (const BitmapFormat& format : kBitmapFormats) {
    if (format.layout == layout) {
      return format;
    }
  }
  return kBitmapFormats[0];
}

// A, B, G, R bytes to R, G, B, A and back (the same reversal).
void reverseBytes(QImage* image) {
  for (int y = 0; y < image->height(); ++y) {
    uchar* row = image->scanLine(y);
    for (int x = 0; x < image->width(); ++x) {
      uchar* p = row + x * 4;
      std::swap(p[0], p[3]);
      std::swap(p[1], p[2]);
    }
  }
}

}  // namespace

int bytesPerPixel(BitmapLayout layout) { return formatOf(layout).bytesPerPixel; }

BitmapContext::BitmapContext(int width, int height, int bytes_per_row, BitmapLayout layout, uchar* data)
    : width_(width), height_(height), layout_(layout) {
  const int pixel = bytesPerPixel(layout);
  // Keeps width * pixel within half the int range, so the padding sum below cannot overflow.
  if (width <= 0 || height <= 0 || width > std::numeric_limits<int>::max() / pixel / 2) {
    return;
  }
  // Rounds up to a multiple of 16: 5 pixels of 4 bytes are 20, and (20 + 15) / 16 * 16 gives 32.
  bytes_per_row_ = bytes_per_row == 0 ? (width * pixel + 15) / 16 * 16 : bytes_per_row;
  if (bytes_per_row_ < width * pixel || qint64(bytes_per_row_) * height > (qint64(1) << 31)) {
    return;
  }
  if (data == nullptr) {
    own_.reset(new uchar[size_t(bytes_per_row_) * size_t(height)]());
    data = own_.get();
  }
  data_ = data;
  valid_ = true;
}

BitmapContext::~BitmapContext() = default;

QImage BitmapContext::view() const {
  return QImage(data_, width_, height_, bytes_per_row_, formatOf(layout_).format);
}

void BitmapContext::drawImage(const QRectF& rect, const QImage& image) {
  if (!valid_ || image.isNull()) {
    return;
  }
  QImage target = view();
  const bool reversed = layout_ == BitmapLayout::kRgbPremultipliedLastLittle;
  if (reversed) {
    // Reverses the whole surface in place, not just the drawn area, so the second reversal must
    // follow on every path to restore it.
    reverseBytes(&target);
  }
  // Flips the origin from bottom to top: in a height of 100, y 10 with height 20 starts at row 70.
  const QRectF top_down(rect.x(), height_ - rect.y() - rect.height(), rect.width(), rect.height());
  drawImageBlended(&target, top_down, image, blend_);
  if (reversed) {
    reverseBytes(&target);
  }
}

QImage BitmapContext::makeImage() const {
  if (!valid_) {
    return QImage();
  }
  // The deep copy detaches the picture from the context's memory, so later drawing cannot change
  // it and the reversal below leaves the context alone.
  QImage copy = view().copy();
  if (layout_ == BitmapLayout::kRgbPremultipliedLastLittle) {
    reverseBytes(&copy);
  }
  return copy;
}

std::shared_ptr<PixelBuffer> PixelBuffer::create(int width, int height, quint32 format) {
  if (width <= 0 || height <= 0 || width > (1 << 20) || height > (1 << 20)) {
    return nullptr;
  }
  const int bytes_per_row = (width * 4 + 15) / 16 * 16;
  if (qint64(bytes_per_row) * height > (qint64(1) << 31)) {
    return nullptr;
  }
  auto* bytes = new uchar[size_t(bytes_per_row) * size_t(height)]();
  return createWithBytes(width, height, format, bytes_per_row, bytes, [](uchar* owned) { delete[] owned; });
}

std::shared_ptr<PixelBuffer> PixelBuffer::createWithBytes(int width, int height, quint32 format, int bytes_per_row,
                                                          uchar* bytes, ReleaseCallback release) {
  // On refusal the callback is dropped without being run, so the bytes stay with the caller.
  if (width <= 0 || height <= 0 || bytes == nullptr || bytes_per_row < width * 4) {
    return nullptr;
  }
  std::shared_ptr<PixelBuffer> buffer(new PixelBuffer());
  buffer->width_ = width;
  buffer->height_ = height;
  buffer->bytes_per_row_ = bytes_per_row;
  buffer->format_ = format;
  buffer->bytes_ = bytes;
  buffer->release_ = std::move(release);
  return buffer;
}

PixelBuffer::~PixelBuffer() {
  // With an empty callback the bytes are left to whoever supplied them.
  if (release_) {
    release_(bytes_);
  }
}

}  // namespace platform
