// The engine's receiver of captured camera frames and its frame description. The public headers
// only name the receiver (engine/sdk/include/video_event.h); the engine's video layer declares
// it, and these declarations are the same, member for member, so that the bridge can hand it
// frames. Bridge only.
#pragma once

#include <cstdint>

#include "engine/sdk/include/video_event.h"

struct VideoParam {
  int32_t Width = 0;
  int32_t Height = 0;  // a negative height counts by its absolute value
  int32_t PixFmt = -1;
  int32_t Stride = 0;  // carried; rows are width x bytes per pixel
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
