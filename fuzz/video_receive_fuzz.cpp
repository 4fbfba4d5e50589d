// A receive channel on arbitrary packages of types 4, 5 and 8, each queued and decoded as it
// comes: the first byte sets hardware mode (bit 0) and the every-frame mode (bit 1); then
// chunks whose selector gives the type (selector % 3: 4, 5, 8), switches the mode (bit 7) and
// moves the clock (bits 2 to 6, in 5 ms steps). Nothing crashes, no picture claims more bytes
// than it holds, and the queue keeps to its bounds.
#include <cstddef>
#include <cstdint>

#include "fuzz/video_channel_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (video_fuzz::Setup(), true);
  (void)ready;
  if (size < 1 || size > 262144) return 0;
  video_fuzz::CheckingRenderer renderer;
  CUcVideoChannel::QueueCap cap;
  cap.packages = 40;
  cap.bytes = 64 << 10;
  auto* channel = new CUcVideoChannel(7, &renderer, data[0] & 2, cap);
  bool hard = data[0] & 1;
  channel->SetHardDecoder(hard);
  static const unsigned short kTypes[3] = {4, 5, 8};
  const uint8_t* at = data + 1;
  video_fuzz::Chunk chunk;
  while (video_fuzz::NextChunk(at, data + size, chunk)) {
    if (chunk.selector & 0x80) {
      hard = !hard;
      channel->SetHardDecoder(hard);
    }
    video_fuzz::g_nowUs += ((chunk.selector >> 2) & 0x1F) * 5000;
    video_fuzz::Deliver(*channel, kTypes[chunk.selector % 3], chunk.data, chunk.size);
    video_fuzz::Check(channel->QueueLength() <= cap.packages && channel->QueueBytes() <= cap.bytes);
    video_fuzz::Decode(*channel, 2);
  }
  for (int i = 0; i < 100 && channel->QueueLength() > 0; ++i) {
    video_fuzz::g_nowUs += 20000;
    video_fuzz::Decode(*channel, 1);
  }
  channel->Release();
  return 0;
}
