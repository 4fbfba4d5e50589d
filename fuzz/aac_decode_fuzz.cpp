// The AAC decoder on arbitrary bytes, as a receive path hands it packets: the first packet
// opens faad2, each later one is decoded and down-mixed; the output stays inside its buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/media/audio/uni_aac_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 32768) return 0;
  _UCAudioCodecInfo info;
  info.codecType = 106;
  info.sampleRate = data[0] & 1 ? 22050 : 44100;
  info.channels = data[0] & 2 ? 1 : 2;
  CUniAudioCodec* codec = CreateUniAudioCodec(info, UC_VOICE_DECODE);
  // The rest is cut into packets at the offsets the second byte chooses.
  std::vector<unsigned char> bytes(data + 2, data + size);
  size_t step = 16 + data[1] * 8u;
  for (size_t at = 0; at < bytes.size(); at += step) {
    size_t n = bytes.size() - at < step ? bytes.size() - at : step;
    std::vector<unsigned char> packet(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n));
    unsigned char* out = nullptr;
    unsigned int length = 0;
    unsigned short a = 0, b = 0;
    codec->DecodeBuff(packet.data(), static_cast<unsigned>(packet.size()), out, length, a, b);
    if (length) {
      volatile unsigned char sink = 0;
      sink = out[0];
      sink = out[length - 1];  // the whole output is readable
      (void)sink;
    }
  }
  DestoryUniAudioCodec(codec);
  return 0;
}
