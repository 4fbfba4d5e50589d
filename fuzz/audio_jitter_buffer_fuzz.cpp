// The AAC path's jitter buffer driven by received (sequence number, time, length) tuples, with
// the playout side's takes in between, and the decoder noise repair on the bytes themselves as
// a PCM frame: every handed-out packet is the caller's, and repair stays inside the frame.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/media/audio/udp_jitter_buffer.h"
#include "engine/media/audio/voice_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  CUdpJitterBuffer buffer;
  // 8 octets a tuple: sequence number (2), time (4), length (1), takes before the next (1).
  for (size_t at = 0; at + 8 <= size; at += 8) {
    const uint8_t* t = data + at;
    _UCPacketData packet;
    packet.recvsn = static_cast<DWORD>(t[0] << 8 | t[1]);
    packet.recvtm = static_cast<DWORD>(t[2]) << 24 | static_cast<DWORD>(t[3]) << 16 | t[4] << 8 | t[5];
    packet.data.assign(t[6], 'x');
    buffer.ReceivePacket(packet);
    for (int take = 0; take < (t[7] & 7); ++take) {
      _UCPacketData* out = nullptr;
      int lost = 0;
      int result = buffer.GetPacket(out, lost);
      if ((result == 0) != (out == nullptr)) __builtin_trap();
      delete out;
    }
  }
  if (size >= 2) {
    const int channels = 1 + data[0] % 4;
    std::vector<unsigned char> frame(data + 1, data + size);
    CVoiceBuffer repair;
    if (repair.SetBuffer(frame.data(), static_cast<int>(frame.size()), channels) && repair.DealNoise() == 0) {
      const int whole = static_cast<int>(frame.size() / (2u * channels) * 2u * channels);
      int length = whole;
      if (repair.MergeChannel(frame.data(), length) && (length < 0 || length > whole)) __builtin_trap();
    }
  }
  return 0;
}
