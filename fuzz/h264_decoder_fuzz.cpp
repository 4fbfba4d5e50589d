// The H.264 decoder on arbitrary records and frames, as a receive channel hands them over:
// the first bytes are a record, the rest frames; nothing crashes and a picture fits its length.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/media/kernel/h264_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 65536) return 0;
  size_t recordLength = data[0];
  const int format = data[1] & 1 ? UCPIXFMT_I420 : UCPIXFMT_RGB24;
  if (recordLength > size - 2) recordLength = size - 2;
  std::vector<unsigned char> record(data + 2, data + 2 + recordLength);
  CH264Decoder* decoder = CreateH264DeCodec();
  if (decoder->Init(record.empty() ? nullptr : record.data(), static_cast<unsigned>(record.size()), format, 0) == 0) {
    unsigned short w = 0, h = 0;
    decoder->GetVideoSize(w, h);
    // Frames: a 2-byte length each, the first one a key frame.
    size_t at = 2 + recordLength;
    bool key = true;
    while (at + 2 <= size) {
      size_t len = (data[at] << 8) | data[at + 1];
      at += 2;
      if (len > size - at) len = size - at;
      std::vector<unsigned char> frame(data + at, data + at + len);
      unsigned char* picture = nullptr;
      unsigned int pictureLength = 0;
      if (!frame.empty() && decoder->DecodeFrame(frame.data(), static_cast<unsigned>(len), key, picture, pictureLength) == 0 &&
          pictureLength) {
        volatile unsigned char sink = picture[pictureLength - 1];
        (void)sink;
      }
      key = false;
      at += len;
    }
  }
  DestoryH264DeCodec(decoder);
  return 0;
}
