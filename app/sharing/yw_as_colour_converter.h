// YWASColourConverter: a received share's packed 4:2:2 (Y0 Cb Y1 Cr) into opaque 32-bit R, G,
// B, 255 pixels in one pass, BT.601 limited range with rounding. The sender's converter
// averages each chroma sample over its pixels, so both pixels of a pair take the pair's
// chroma. swscale's packed-RGB writer truncates through 8-bit tables instead (white came back
// as 251..254 and every level up to 4 below itself).
// Threads: none of its own; any thread may call. The caller owns both buffers.
#pragma once

#include <QtCore/QtGlobal>

class YWASColourConverter {
 public:
  // width × height pixels (width even, sides at least 1) from rows of width × 2 bytes into
  // rows of outStride bytes; false, with nothing written, for any other size or a null buffer.
  static bool yuyvToRGBX(const uchar* yuyv, int width, int height, uchar* out, qsizetype outStride);
};
