// MyImageColorTransform: recoloured copies of pictures, made by walking their pixels: a 32-bit
// mask ANDed into every pixel word of the decoded bitmap (32-bit bitmaps only; others come back
// unchanged), or a multiplier and an offset per colour channel on the picture drawn into an
// RGBA, premultiplied-last bitmap (alpha kept from the source; pixels outside the rectangle
// transparent). Rows count from the top; a zero rectangle means the whole picture; every step
// of the four-pixel walk stays inside its row. QVCoreAnimation: one animation group with a
// duration and a completion. Main thread, no state.
#pragma once

#include <functional>

#include "app/platform/drawing/image.h"
#include "app/platform/foundation/geometry.h"

class MyImageColorTransform {
 public:
  static quint32 swapInt32(quint32 value);
  // The picture's pixels (the caller does not own them); null for nil.
  static QImage imageFromNSImage(const platform::ImageRef& image);
  // The pixel size of the decoded bitmap; zero when nil or undecodable.
  static platform::Size imageRefSizeFromNSImage(const platform::ImageRef& image);

  static platform::ImageRef transformBitsWithImage(const platform::ImageRef& image, quint32 bit,
                                                   const platform::Rect& rect = platform::Rect{});
  static platform::ImageRef transformColorWithImage(const platform::ImageRef& image, double redMultiplier,
                                                    double greenMultiplier, double blueMultiplier,
                                                    double alphaMultiplier, quint32 redOffset, quint32 greenOffset,
                                                    quint32 blueOffset, quint32 alphaOffset,
                                                    const platform::Rect& rect = platform::Rect{});
  // The bitmap the transforms decode from the picture (its PNG form read back, else its own
  // pixels); null on failure.
  static QImage decodedBitmap(const platform::ImageRef& image);
};

class QVCoreAnimation {
 public:
  // The completion always receives YES.
  static void animateWithDuration(double duration, const std::function<void()>& animations,
                                  const std::function<void(bool)>& completion);
  static void runAnimationWithDuration(double duration, const std::function<void()>& changes,
                                       const std::function<void()>& completion);
};
