// Decoded remote frames as the engine could hand them over: a size, a format code and bytes.
// What the renderer takes is a picture the software path converts without reading or writing
// past it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/camera/colour/qv_yuv2rgb_ffmpeg.h"
#include "app/camera/yw_video_render.h"
#include "tests/support/guard_page.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12 || size > (1 << 20) + 12) return 0;
  int32_t width = 0, height = 0;
  uint32_t format = 0;
  std::memcpy(&width, data, 4);
  std::memcpy(&height, data + 4, 4);
  std::memcpy(&format, data + 8, 4);
  const uint8_t* bytes = data + 12;
  const int len = int(size - 12);
  if (!YWVideoRender::takesFrame(width, height, format, bytes, len)) return 0;
  Check(format == YWVideoRender::kFormatYUV422);
  Check(int64_t{width} * height * 2 <= len);
  // What the view draws in software; an odd width is refused there as here. The frame and the
  // picture each end before a guard page, so a read or write past them faults wherever the heap
  // would have put them.
  const size_t frameBytes = size_t(width) * height * 2;
  corvane_test::BeforeGuardPage frame(frameBytes), rgba(size_t(width) * height * 4);
  Check(frame.data() != nullptr && rgba.data() != nullptr);
  std::memcpy(frame.data(), bytes, frameBytes);
  const int answer = QVYUV2RGBFFMpeg::YUV2RGB(frame.data(), rgba.data(), width, height);
  Check(answer == (width % 2 == 0 ? 0 : -1));
  return 0;
}
