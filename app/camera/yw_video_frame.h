// YWVideoFrame: one decoded remote frame as the video views draw it: packed YCbCr 4:2:2, two
// bytes per pixel in the order Y0, Cb, Y1, Cr. Made by YWVideoRender on the main thread; a
// plain value shared through std::shared_ptr.
#pragma once

#include <QtCore/QByteArray>

#include <memory>

class YWVideoFrame {
 public:
  float width = 0;
  float height = 0;
  QByteArray yuvData;
};
