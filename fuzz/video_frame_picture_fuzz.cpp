// A screen stream's frame (its size, stride and layout as the compositor announces them, its
// bytes as they arrive) made into a picture: rows that would run past the buffer give nothing,
// and a picture has exactly the frame's size, each pixel the frame's opaque colour.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/platform/windowserver/video_frame.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // width (2 bytes), height (2), stride (4, signed), layout (1), then the pixel bytes.
  if (size < 9 || size > (1 << 20)) return 0;
  uint16_t width = 0;
  uint16_t height = 0;
  int32_t stride = 0;
  memcpy(&width, data, 2);
  memcpy(&height, data + 2, 2);
  memcpy(&stride, data + 4, 4);
  platform::VideoFrame frame;
  frame.width = width % 512;
  frame.height = height % 512;
  frame.stride = stride;
  frame.layout = (data[8] & 1) != 0 ? platform::VideoLayout::kRGBx : platform::VideoLayout::kBGRx;
  frame.data = data + 9;
  frame.length = size - 9;
  const QImage picture = platform::pictureOfVideoFrame(frame);
  if (picture.isNull()) return 0;
  Check(picture.width() == frame.width && picture.height() == frame.height);
  Check(picture.format() == QImage::Format_RGB32);
  const uint8_t* first = frame.data;
  const QRgb expected = frame.layout == platform::VideoLayout::kBGRx ? qRgb(first[2], first[1], first[0]) : qRgb(first[0], first[1], first[2]);
  Check(picture.pixel(0, 0) == expected);
  return 0;
}
