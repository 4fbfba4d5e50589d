// QVImageTool: conversions between images, CGImages (QImage), pixel buffers and raw bytes, and
// the camera frame's crop-and-scale into a sample buffer. Stateless; any thread (it touches only
// its arguments and what it makes). A created result belongs to the caller (shared pointers).
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QSizeF>
#include <QtGui/QImage>

#include "app/platform/drawing/bitmap_context.h"
#include "app/platform/drawing/image.h"

class QVImageTool {
 public:
  static platform::ImageRef imageFromCGImage(const QImage& image);  // null image gives nil
  static QImage imageFromNSImage(const platform::ImageRef& image);   // the image's own pixels
  // A copy of the buffer's bytes, row padding included; empty for null.
  static QByteArray pixelBufferBitmapData(const platform::PixelBufferRef& buffer);
  static platform::ImageRef nsimageFromPixelBuffer(const platform::PixelBufferRef& buffer);
  // The bytes read as A, B, G, R (premultiplied last, 32-bit little-endian), copied.
  static QImage imageFromPixelBuffer(const platform::PixelBufferRef& buffer);
  // R, G, B, A premultiplied, packed at width x 4 bytes per row from the buffer's start.
  static platform::PixelBufferRef pixelBufferFromCGImage(const QImage& image);
  // Width x height x 4 bytes R, G, B, A premultiplied, top row first; empty for nothing.
  static QByteArray imageDataFromNSImage(const platform::ImageRef& image);
  static QByteArray imageDataFromCGImage(const QImage& image);
  // Crops the largest part of the final size's aspect ratio out of a BGRA frame (centred across,
  // four fifths of the spare rows above it), scales it to the final size and stores a new sample
  // buffer (1/30 s duration and presentation time) in the slot. A null source leaves the slot.
  static void pixelImageCreateResizedSampleBuffer(const platform::PixelBufferRef& source, const QSizeF& final_size,
                                                  platform::SampleBufferRef* sample_buffer);
  // The same crop and scale into a BGRA buffer of the final size, all of whose pixels it
  // replaces: for a caller that draws every frame into one buffer. False for a null buffer.
  static bool pixelImageResizeInto(const platform::PixelBufferRef& source, const platform::PixelBufferRef& target);

  struct Crop {
    int x = 0;
    int y = 0;  // rows from the top
    int width = 0;
    int height = 0;
  };
  // The crop of the resizing operation, for a source of w x h and a final size of W x H.
  static Crop resizeCrop(int source_width, int source_height, int final_width, int final_height);
};
