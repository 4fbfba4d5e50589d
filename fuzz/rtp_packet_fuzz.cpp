// The RTP packet's header rule, payload view and validity test, and the RTCP compound test,
// on arbitrary datagrams: nothing is read outside the bytes, the payload stays inside them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/media/audio/rtp_packet.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  // An exact-size copy, so a read past the datagram is caught.
  std::vector<unsigned char> bytes(data, data + size);
  unsigned char* p = bytes.empty() ? nullptr : bytes.data();
  CRTPPacket packet(p, static_cast<int>(size), 1);
  int header = packet.get_header_size();
  if (size > 0) {
    Check(packet.get_payload_size() >= 0);
    Check(packet.get_payload_ptr() >= p);
    Check(packet.get_payload_ptr() + packet.get_payload_size() <= p + size);
    Check(header <= static_cast<int>(size) || size < 12);
    bool valid = packet.validate();
    if (valid) Check(header + packet.get_payload_size() == static_cast<int>(size));
    (void)packet.get_first_audio_packet_len();
    for (unsigned i = 0; i < packet.get_contrib_src_count(); ++i) (void)packet.get_contrib_source(static_cast<int>(i));
    char ext[64];
    int len = sizeof(ext);
    (void)packet.get_extension(0, ext, &len);
    Check(len >= 0 && len <= static_cast<int>(sizeof(ext)));
    // The growth operations stay inside the wrapped bytes.
    packet.set_first_audio_packet_len(0x00100001);
    packet.set_contrib_source(3, 1);
    packet.set_extension(0, ext, 8);
    Check(packet.get_packet_size() <= static_cast<int>(size) + 4);
  }
  // An owned copy of the datagram measures alike.
  CRTPPacket owned(p, static_cast<int>(size));
  Check(owned.get_payload_size() >= 0 && owned.get_payload_size() <= static_cast<int>(size));
  (void)CRTCPPacket::validate(p, static_cast<unsigned int>(size));
  return 0;
}
