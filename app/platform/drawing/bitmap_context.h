// Core Graphics bitmap contexts and pixel buffers (CVPixelBuffer, CMSampleBuffer). A bitmap
// context is a QImage over its own or the caller's memory; the layouts map to Qt formats in one
// table (kBitmapFormats in bitmap_context.cpp). A CGImage is an immutable QImage.
// Thread: each object is used by one thread at a time.
#pragma once

#include <QtCore/QRectF>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <functional>
#include <memory>

#include "app/platform/drawing/blend_mode.h"

namespace platform {

// The bitmap layouts the application makes (colour space, alpha, byte order).
enum class BitmapLayout {
  kRgbPremultipliedFirstLittle,  // bytes B, G, R, A: Format_ARGB32_Premultiplied
  kRgbPremultipliedLast,         // default order, bytes R, G, B, A: Format_RGBA8888_Premultiplied
  kRgbPremultipliedLastLittle,   // bytes A, B, G, R: no Qt format; made images are converted
  kGrayNone,                     // device gray without alpha: Format_Grayscale8
};

int bytesPerPixel(BitmapLayout layout);

class BitmapContext {
 public:
  // bytes_per_row 0 lets the context choose. Over `data` (not owned, outliving the context) when
  // given, else over its own zeroed memory. Invalid for non-positive sizes or too short rows.
  BitmapContext(int width, int height, int bytes_per_row, BitmapLayout layout, uchar* data = nullptr);
  ~BitmapContext();
  BitmapContext(const BitmapContext&) = delete;
  BitmapContext& operator=(const BitmapContext&) = delete;

  bool isValid() const { return valid_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int bytesPerRow() const { return bytes_per_row_; }
  uchar* data() { return data_; }

  // Draws a picture into rect (Core Graphics space: origin bottom left), upright, with the
  // context's blend mode (CGContextSetBlendMode; normal, that is source-over, at first).
  void drawImage(const QRectF& rect, const QImage& image);
  void setBlendMode(BlendMode mode) { blend_ = mode; }
  BlendMode blendMode() const { return blend_; }
  // CGBitmapContextCreateImage: a copy of the contents as a picture of its own.
  QImage makeImage() const;

 private:
  QImage view() const;  // the memory as a QImage, channels in Qt's order
  bool valid_ = false;
  int width_ = 0;
  int height_ = 0;
  int bytes_per_row_ = 0;
  BitmapLayout layout_;
  BlendMode blend_ = BlendMode::kNormal;
  uchar* data_ = nullptr;
  std::unique_ptr<uchar[]> own_;
};

// 'BGRA'
inline constexpr quint32 kPixelFormat32BGRA = 0x42475241;

class PixelBuffer {
 public:
  using ReleaseCallback = std::function<void(uchar* bytes)>;
  // CVPixelBufferCreate: zeroed memory of its own, rows padded to 16 bytes.
  static std::shared_ptr<PixelBuffer> create(int width, int height, quint32 format);
  // CVPixelBufferCreateWithBytes: over the caller's bytes, released by the callback when the
  // buffer goes.
  static std::shared_ptr<PixelBuffer> createWithBytes(int width, int height, quint32 format, int bytes_per_row,
                                                      uchar* bytes, ReleaseCallback release);
  ~PixelBuffer();
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int bytesPerRow() const { return bytes_per_row_; }
  quint32 pixelFormatType() const { return format_; }
  qsizetype dataSize() const { return qsizetype(bytes_per_row_) * height_; }
  void lockBaseAddress() { ++locks_; }
  void unlockBaseAddress() { --locks_; }
  bool isLocked() const { return locks_ > 0; }
  uchar* baseAddress() { return bytes_; }

 private:
  PixelBuffer() = default;
  int width_ = 0;
  int height_ = 0;
  int bytes_per_row_ = 0;
  quint32 format_ = 0;
  uchar* bytes_ = nullptr;
  ReleaseCallback release_;
  int locks_ = 0;
};
using PixelBufferRef = std::shared_ptr<PixelBuffer>;

// CMTime: value / timescale, or invalid.
struct MediaTime {
  qint64 value = 0;
  qint32 timescale = 0;
  bool valid = false;
  static MediaTime make(qint64 value, qint32 timescale) { return MediaTime{value, timescale, true}; }
  static MediaTime invalid() { return MediaTime{}; }
  double seconds() const { return valid && timescale != 0 ? double(value) / timescale : 0.0; }
  friend bool operator==(const MediaTime&, const MediaTime&) = default;
};

struct VideoFormatDescription {
  int width = 0;
  int height = 0;
  quint32 pixelFormat = 0;
};

// CMSampleBuffer over a pixel buffer.
struct SampleBuffer {
  PixelBufferRef imageBuffer;
  VideoFormatDescription format;
  MediaTime duration;
  MediaTime presentationTime;
  MediaTime decodeTime;
  bool dataReady = false;
};
using SampleBufferRef = std::shared_ptr<SampleBuffer>;

}  // namespace platform
