// YWASStreamFrame: one picture of a received desktop share as the renderer hands it on: an
// image (the 4:2:2 path and the RGB-image entry), a YWVideoFrame (packed 4:2:2 bytes) or a
// YWVideoFrameRGB (32-bit pixels). Exactly one is set. Made on the main thread and shared.
#pragma once

#include <memory>

#include "app/camera/yw_video_frame.h"
#include "app/platform/drawing/image.h"

class YWASStreamFrame {
 public:
  platform::ImageRef image;
  YWVideoFramePtr frame;
  YWVideoFrameRGBPtr frameRGB;
};

using YWASStreamFramePtr = std::shared_ptr<YWASStreamFrame>;
