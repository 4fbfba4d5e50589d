#include "app/platform/windowserver/video_frame.h"

#include <utility>

#include "app/platform/windowserver/bgr_rows.h"

namespace platform {
namespace {

// R and B change places and the fourth byte becomes 0xFF: RGBx bytes into BGRx ones.
void swappedOpaqueRow(const uint8_t* in, int count, uint8_t* out) {
  for (int x = 0; x < count; ++x, in += 4, out += 4) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
    out[3] = 0xFF;
  }
}

}  // namespace

QImage pictureOfVideoFrame(const VideoFrame& frame, QImage reused) {
  if (frame.data == nullptr || frame.width <= 0 || frame.height <= 0) return {};
  const size_t row = static_cast<size_t>(frame.width) * 4;
  const size_t stride = frame.stride == 0 ? row : static_cast<size_t>(frame.stride);
  if (frame.stride < 0 || stride < row) return {};
  if (stride * static_cast<size_t>(frame.height - 1) + row > frame.length) return {};
  const bool reusable = reused.isDetached() && reused.size() == QSize(frame.width, frame.height) &&
                        reused.format() == QImage::Format_RGB32;
  QImage picture = reusable ? std::move(reused) : QImage(frame.width, frame.height, QImage::Format_RGB32);
  if (picture.isNull()) return {};
  for (int y = 0; y < frame.height; ++y) {
    const uint8_t* in = frame.data + stride * static_cast<size_t>(y);
    uchar* out = picture.scanLine(y);
    // Format_RGB32 is B, G, R, 0xFF in memory on the little-endian machines we build for.
    if (frame.layout == VideoLayout::kBGRx) {
      opaqueRowOfPixels(in, frame.width, out);
    } else {
      swappedOpaqueRow(in, frame.width, out);
    }
  }
  return picture;
}

}  // namespace platform
