// QVVideoConvert and the planar 4:2:0 readers over the table converters: one frame of a Y
// plane (width x height bytes), then Cb, then Cr (each width x height / 4), into 24-bit
// (B, G, R) or 32-bit (B, G, R, 0) pixels. Stateless; any thread. Results belong to the caller.
#pragma once

#include <QtCore/QByteArray>

#include "app/platform/drawing/image.h"

// False for a size below 1 or a missing buffer.
bool QVI420ToRGB24(const unsigned char* yuv, unsigned char* rgb, int width, int height);
bool QVI420ToRGB32(const unsigned char* yuv, unsigned char* rgb, int width, int height);

class QVVideoConvert {
 public:
  // Null for missing bytes or a length, width or height below 1.
  static QByteArray ConvertYV12ToRGB24(const unsigned char* data, int len, int width, int height);
  static QByteArray ConvertYV12ToRGB32(const unsigned char* data, int len, int width, int height);
  // The 32-bit result read as opaque RGB32 words 0x00RRGGBB, so the colours are the true ones.
  static platform::ImageRef ConvertYV12ToRGB32Image(const unsigned char* data, int len, int width, int height);
};
