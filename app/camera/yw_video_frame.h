// YWVideoFrame: one decoded remote frame as the video views draw it: packed YCbCr 4:2:2, two
// bytes per pixel in the order Y0, Cb, Y1, Cr, rows top to bottom without gaps; the plane
// fields stay empty. Or, for a user drawn by one software video view only, the picture already
// converted and scaled on the decode thread to that view's pixels (scaledRGB: scaledWidth x
// scaledHeight Format_RGB32 words, rows without gaps), with yuvData null; width and height stay
// the decoded size either way. userID is the sender's (0 where not known).
// YWVideoFrameRGB: the same for 32-bit pixels. Made by YWVideoRender on the main thread and
// shared through std::shared_ptr; the renderer empties a frame once its receivers have
// returned, so a receiver that keeps the bytes keeps a copy() (or the QByteArray, which shares
// them).
#pragma once

#include <QtCore/QByteArray>

#include <cstdint>
#include <memory>

class YWVideoFrame {
 public:
  float width = 0;
  float height = 0;
  QByteArray luma;
  QByteArray chromaB;
  QByteArray chromaR;
  QByteArray yuvData;
  int64_t userID = 0;
  QByteArray scaledRGB;
  int scaledWidth = 0;
  int scaledHeight = 0;

  // copyWithZone: the sizes, the user and the data fields (shared, so the copy keeps them).
  std::shared_ptr<YWVideoFrame> copy() const { return std::make_shared<YWVideoFrame>(*this); }
  void cleanObj() {
    luma = chromaB = chromaR = yuvData = scaledRGB = QByteArray();
  }
};

class YWVideoFrameRGB {
 public:
  float width = 0;
  float height = 0;
  QByteArray data;  // width x height x 4 bytes, rows top to bottom

  std::shared_ptr<YWVideoFrameRGB> copy() const { return std::make_shared<YWVideoFrameRGB>(*this); }
  void cleanObj() { data = QByteArray(); }
};

// The same aliases as the bridge's delegates use.
using YWVideoFramePtr = std::shared_ptr<YWVideoFrame>;
using YWVideoFrameRGBPtr = std::shared_ptr<YWVideoFrameRGB>;
