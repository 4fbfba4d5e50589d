// The jitter buffer's timestamp reader on arbitrary session media: the first byte is the media
// kind, the rest the RTP packet. Nothing is read outside the bytes, and where the audio engine's
// RTP packet finds a whole header the reader agrees with it: the RTP timestamp, or for version 3
// audio the little-endian value at the start of the payload.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/media/audio/rtp_packet.h"
#include "engine/conference/av_buffer.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  const uint8_t kind = data[0] % 4 == 0 ? 2 : 3;
  std::vector<unsigned char> bytes(data + 1, data + size);
  CDataPackage pkg(static_cast<unsigned>(bytes.size() ? bytes.size() : 1));
  pkg.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  uint32_t ts = 0;
  bool ok = CAVBuffer::ReadTimeStamp(pkg, kind, ts);
  Check(pkg.GetPackageLength() == bytes.size());  // nothing consumed
  if (bytes.size() < 12) {
    Check(!ok);
    return 0;
  }
  CRTPPacket packet(bytes.data(), static_cast<int>(bytes.size()), 1);
  const bool v3audio = kind == 2 && packet.get_version() == 3;
  if (!v3audio) {
    Check(ok && ts == packet.get_timestamp());
    return 0;
  }
  const unsigned char* payload = packet.get_payload_ptr();
  const size_t offset = static_cast<size_t>(payload - bytes.data());
  if (offset + 4 <= bytes.size()) {
    Check(ok);
    Check(ts == (payload[0] | (payload[1] << 8) | (payload[2] << 16) | (static_cast<uint32_t>(payload[3]) << 24)));
  } else {
    Check(!ok);
  }
  return 0;
}
