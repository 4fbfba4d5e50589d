// The receive channel's reading of an AVC configuration record into start-code SPS and PPS, on
// arbitrary records of their exact size: nothing is read past the record, and a form that
// comes out is start code, SPS, start code, PPS, start code, within its 128 bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/video_channel_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (video_fuzz::Setup(), true);
  (void)ready;
  if (size > 4096) return 0;
  std::vector<unsigned char> record(data, data + size);
  video_fuzz::CheckingRenderer renderer;
  auto* channel = new CUcVideoChannel(7, &renderer, 0);
  channel->ParseAVCConfigure(record.data(), static_cast<unsigned>(record.size()));
  const std::string& form = channel->Form();
  if (!form.empty()) {
    static const char kStart[4] = {0, 0, 0, 1};
    video_fuzz::Check(size >= 11 && form.size() <= CUcVideoChannel::kFormMax);
    const size_t sps = (static_cast<size_t>(record[6]) << 8) | record[7];
    const size_t pps = (static_cast<size_t>(record[sps + 9]) << 8) | record[sps + 10];
    video_fuzz::Check(form.size() == sps + pps + 12);
    video_fuzz::Check(memcmp(form.data(), kStart, 4) == 0 && memcmp(form.data() + 4, record.data() + 8, sps) == 0);
    video_fuzz::Check(memcmp(form.data() + 4 + sps, kStart, 4) == 0);
    video_fuzz::Check(memcmp(form.data() + 8 + sps, record.data() + sps + 11, pps) == 0);
    video_fuzz::Check(memcmp(form.data() + 8 + sps + pps, kStart, 4) == 0);
  }
  channel->Release();
  return 0;
}
