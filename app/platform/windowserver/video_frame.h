// A frame of the portal's PipeWire stream (32-bit pixels in shared memory) made into the window
// server's picture: an opaque Format_RGB32 QImage of its own memory. Threads: any.
#pragma once

#include <QtGui/QImage>

#include <cstddef>
#include <cstdint>

namespace platform {

// The byte order of one pixel in memory; the fourth byte (padding or alpha) is not read.
enum class VideoLayout { kBGRx, kRGBx };

struct VideoFrame {
  const uint8_t* data = nullptr;
  size_t length = 0;  // bytes readable from data
  int width = 0;
  int height = 0;
  int stride = 0;  // 0: width × 4
  VideoLayout layout = VideoLayout::kBGRx;
};

// Null when the frame is empty or its rows would run past `length`. A reused picture of the
// frame's size that nothing else holds is written over in place, which spares allocating (and
// faulting in) a screen's worth of memory per frame.
QImage pictureOfVideoFrame(const VideoFrame& frame, QImage reused = QImage());

}  // namespace platform
