// MyImageRotateBytes: turns 32-bit pictures by quarter turns (state 1 clockwise, 2 a half turn,
// 3 counter-clockwise; 0 unchanged). Stateless; any thread; results belong to the caller.
#pragma once

#include <QtGui/QImage>

#include "app/platform/drawing/image.h"

class MyImageRotateBytes {
 public:
  // The image's own pixels; null for nil.
  static QImage imageFromNSImage(const platform::ImageRef& image);
  // A new image drawn as R, G, B, A premultiplied and turned; nil for nil, an empty image or a
  // state outside 0 to 3.
  static platform::ImageRef rotateImageBitsByState(qint64 state, const platform::ImageRef& image);
  // Moves each 4-byte pixel of the source (rows top first) to its turned place in the target;
  // false when a buffer is missing. States other than 1 to 3 copy nothing.
  static bool rotateBitsByState(qint64 state, const uchar* src, int src_width, int src_height, uchar* tag,
                                int tag_width, int tag_height);
};
