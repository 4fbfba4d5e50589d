// The hardware output mode's walk over the length-prefixed units of a frame, on arbitrary
// frames after a valid configuration: each chunk is one frame's payload (selector bit 0: a key
// frame), packed behind an RTP header with the next sequence number. Nothing is read past the
// payload, and what the renderer gets is the SPS and PPS (key frames) or a start code, then at
// most the payload's bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/video_channel_fuzz_support.h"

namespace {

// Width 320, height 240, quality type 3 at 15 fps, and a record with a 4-byte SPS and a
// 2-byte PPS: its start-code form is 18 bytes.
const uint8_t kConfig[] = {0x40, 0x01, 0xF0, 0x00, 0x0F, 0x30, 0x11, 0x00, 0x01, 0x42, 0xC0, 0x1E, 0xFF, 0xE1,
                           0x00, 0x04, 0x67, 0x42, 0xC0, 0x1E, 0x01, 0x00, 0x02, 0x68, 0xCE};
constexpr int kFormSize = 18;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (video_fuzz::Setup(), true);
  (void)ready;
  if (size > 262144) return 0;
  video_fuzz::CheckingRenderer renderer;
  auto* channel = new CUcVideoChannel(7, &renderer, 1);
  channel->SetHardDecoder(1);
  video_fuzz::Deliver(*channel, 8, kConfig, sizeof(kConfig));
  video_fuzz::Decode(*channel, 1);
  video_fuzz::Check(channel->Form().size() == kFormSize);
  const uint8_t* at = data;
  video_fuzz::Chunk chunk;
  uint16_t seq = 0;
  uint32_t stamp = 1000;
  while (video_fuzz::NextChunk(at, data + size, chunk)) {
    const bool key = chunk.selector & 1;
    std::vector<uint8_t> packet = {0x80, 0x62, static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq),
                                   static_cast<uint8_t>(stamp >> 24), static_cast<uint8_t>(stamp >> 16),
                                   static_cast<uint8_t>(stamp >> 8), static_cast<uint8_t>(stamp), 0, 0, 0, 7};
    packet.insert(packet.end(), chunk.data, chunk.data + chunk.size);
    ++seq;
    stamp += 66;
    video_fuzz::g_nowUs += 66000;
    const int before = renderer.pictures;
    video_fuzz::Deliver(*channel, key ? 4 : 5, packet.data(), packet.size());
    video_fuzz::Decode(*channel, 2);
    if (renderer.pictures != before) {
      video_fuzz::Check(renderer.lastSize <= (key ? kFormSize : 4) + static_cast<int>(chunk.size));
      video_fuzz::Check(renderer.last.PixFmt == (key ? UCPIXFMT_H264_KEY : UCPIXFMT_H264_FRAME));
    }
  }
  channel->Release();
  return 0;
}
