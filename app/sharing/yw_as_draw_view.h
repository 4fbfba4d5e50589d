// YWASDrawView: the OpenGL view that draws a received share's packed 4:2:2 frames stretched over
// itself, through the video views' 4:2:2 shader (libswscale and QPainter without OpenGL). It
// keeps one buffer that grows to the largest frame; a frame shorter than its picture is
// zero-filled; a new size sets the texture up again (the old one deleted). cleanPixelBuffer
// clears it for good: later frames change nothing and every draw only clears to transparent.
// Main thread.
#pragma once

#include <QtCore/QByteArray>

#include "app/camera/yw_show_video_view.h"
#include "app/camera/yw_video_frame.h"

class YWASDrawView : public YWShowVideoView {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
  // A copy of the frame's bytes (padded with zeros to width x height x 2), then a redraw;
  // nil does nothing.
  void setPixelBuffer(const YWVideoFramePtr& frame);
  void cleanPixelBuffer();
  void drawRect(const platform::Rect& dirty) override;

  bool freeBufferBit = false;
  QByteArray theBuffer;
};
