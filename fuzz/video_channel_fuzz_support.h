// What the receive-channel fuzz targets share: the input-moved clock (pacing reads the tick
// count), a renderer that checks each picture against what it claims to hold, and the
// input read as a list of chunks.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/media/video/video_channel_mgr.h"
#include "fuzz/fuzz_clock.h"

namespace video_fuzz {

using fuzz_clock::Check;
using fuzz_clock::g_nowUs;

inline void Setup() { fuzz_clock::UseFakeClock(); }

// Reads every byte of each picture, so a picture shorter than its size is caught; pictures in
// start-code form must begin with a start code.
class CheckingRenderer : public IRenderer {
 public:
  int OnVideoData(const VideoDisPlayParam& param, void* data, int size) override {
    Check(data != nullptr && size > 0);
    const auto* bytes = static_cast<const uint8_t*>(data);
    unsigned sum = 0;
    for (int i = 0; i < size; ++i) sum += bytes[i];
    checksum += sum;
    if (param.PixFmt == UCPIXFMT_H264_KEY || param.PixFmt == UCPIXFMT_H264_FRAME) {
      static const uint8_t kStart[4] = {0, 0, 0, 1};
      Check(size >= 4 && memcmp(bytes, kStart, 4) == 0);
    } else {
      Check(param.PixFmt == UCPIXFMT_YUYV && size == param.Width * param.Height * 2);
    }
    last = param;
    lastSize = size;
    ++pictures;
    return 0;
  }
  VideoDisPlayParam last;
  int lastSize = 0;
  int pictures = 0;
  unsigned checksum = 0;
};

// One chunk of the input: a selector byte, a big-endian 16-bit length (bounded by what is left)
// and the bytes.
struct Chunk {
  uint8_t selector = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

inline bool NextChunk(const uint8_t*& at, const uint8_t* end, Chunk& chunk) {
  if (end - at < 3) return false;
  chunk.selector = at[0];
  size_t size = (static_cast<size_t>(at[1]) << 8) | at[2];
  at += 3;
  if (size > static_cast<size_t>(end - at)) size = static_cast<size_t>(end - at);
  chunk.data = at;
  chunk.size = size;
  at += size;
  return true;
}

// Queues the bytes as a package of the type; the channel keeps its own copy.
inline void Deliver(CUcVideoChannel& channel, unsigned short type, const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);  // exact size, so a read past the end is caught
  CDataPackage package(static_cast<unsigned>(copy.size()), reinterpret_cast<const char*>(copy.data()), 0,
                       static_cast<unsigned>(copy.size()));
  channel.VideoData(type, package);
}

// Decode steps, at most n (a held picture stays queued, so the queue need not empty).
inline void Decode(CUcVideoChannel& channel, int n) {
  for (int i = 0; i < n && channel.QueueLength() > 0; ++i) channel.OnDecode();
}

}  // namespace video_fuzz
