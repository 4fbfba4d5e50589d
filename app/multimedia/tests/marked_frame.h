// Frames for the media page's tests: flat grey pictures, and grey ones whose top quarter carries
// a counter as the test clips do. Any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtGui/QImage>

#include <cstdint>
#include <memory>

#include "app/camera/yw_video_frame.h"

namespace media_test {

// YUYV 4:2:2 of one luma, neutral chroma.
inline QByteArray grey(int w, int h, uchar y) {
  QByteArray bytes(qsizetype(w) * h * 2, char(128));
  for (qsizetype i = 0; i < qsizetype(w) * h; ++i) bytes[i * 2] = char(y);
  return bytes;
}

inline YWVideoFramePtr frame(float w, float h, QByteArray bytes) {
  auto f = std::make_shared<YWVideoFrame>();
  f->width = w;
  f->height = h;
  f->yuvData = std::move(bytes);
  return f;
}

inline YWVideoFramePtr frame(int w, int h) { return frame(float(w), float(h), grey(w, h, 128)); }

// Three rows of 20 cells (counter, complement, stamp), each a twelfth of the height, white for
// a 1 bit, over grey.
inline YWVideoFramePtr marked(int w, int h, uint32_t counter) {
  QByteArray bytes = grey(w, h, 90);
  const uint32_t words[3] = {counter & 0xFFFFF, ~counter & 0xFFFFF, 0x12345};
  for (int y = 0; y < h / 4; ++y)
    for (int x = 0; x < w; ++x) {
      const bool white = (words[y * 12 / h] >> (19 - x * 20 / w)) & 1;
      bytes[(qsizetype(y) * w + x) * 2] = char(white ? 235 : 16);
    }
  return frame(float(w), float(h), bytes);
}

// The bars beside a 16:9 picture in a 640 x 480 page, above (0..59) and below (420..479): black
// at their corners and middles.
inline bool barsAreBlack(const QImage& page) {
  for (int y : {0, 30, 59, 420, 450, 479})
    for (int x : {0, 320, 639})
      if (page.pixel(x, y) != qRgb(0, 0, 0)) return false;
  return true;
}

}  // namespace media_test
