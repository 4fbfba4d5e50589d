// The H.264 framing on arbitrary bytes: the start-code rewrite of a received frame (which may
// hold a configuration record) stays inside both buffers, and arbitrary NAL unit sequences
// build frames and records that keep their bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/media/kernel/h264_framing.h"

namespace {
void Check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  std::vector<char> in(data, data + size);
  std::vector<char> out(size + 8);
  int cap = size ? static_cast<int>(data[0]) * 4 : 0;
  int n = H264ConvMp4ToAnnexBByFrame(in.data(), static_cast<int>(size), out.data(), std::min<int>(cap, static_cast<int>(out.size())));
  Check(n >= 0 && n <= static_cast<int>(out.size()));
  n = H264ConvMp4ToAnnexBByFrame(in.data(), static_cast<int>(size), out.data(), static_cast<int>(size));
  Check(n >= 0 && n <= static_cast<int>(size));

  // The input as units: one length byte, then that many bytes (prefix and NAL header included).
  H264_Context ctx{};
  VIDEO_FRAME_TYPE type = VIDEO_FRAME_NONE;
  size_t at = 0;
  while (at < size) {
    size_t len = data[at++];
    if (len > size - at) len = size - at;
    std::vector<unsigned char> unit(data + at, data + at + len);
    int r = H264_write_nalu_flv(&ctx, &type, unit.empty() ? nullptr : unit.data(), static_cast<int>(len));
    Check(r >= 0);
    Check(ctx.recordLength >= 0 && ctx.recordLength <= 100);
    Check(ctx.frameLength <= ctx.frameCapacity);
    at += len;
  }
  delete[] ctx.frame;
  return 0;
}
