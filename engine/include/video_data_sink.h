// The engine's receiver of camera frames and the description of one frame: the application's
// camera code hands each frame to the IVideoDataSink the engine gives it (IVideoEvent's
// OnVideoStartCaptureVideo). The layout is part of the interface.
#pragma once

#include <cstdint>

struct VideoParam {
  int32_t Width = 0;
  int32_t Height = 0;  // a negative height counts by its absolute value
  int32_t PixFmt = -1;
  int32_t Stride = 0;  // bytes per row; 0 or width x bytes per pixel for packed rows
  int32_t BitCount = 0;
  int32_t QpType = 3;
  int32_t Reserved1 = 0;
  int32_t Reserved2 = 0;
};

// The receiver of frames; data holds len bytes valid only during the call.
class IVideoDataSink {
 public:
  virtual int OnVideoData(const VideoParam& param, void* data, int len) = 0;

 protected:
  ~IVideoDataSink() = default;
};

static_assert(sizeof(VideoParam) == 32);
