// ReadPcapUdp: the UDP datagrams of a classic pcap file as PcapWriter writes them (Ethernet,
// IPv4 without options, UDP), with their capture times. Records that are cut short or carry
// anything else are skipped. Header-only, for tests and the tools.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace media_interop {

struct UdpRecord {
  uint64_t timeUs = 0;
  uint16_t srcPort = 0;
  uint16_t dstPort = 0;
  std::vector<uint8_t> payload;
};

inline std::vector<UdpRecord> ReadPcapUdp(const std::string& path) {
  std::vector<UdpRecord> records;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return records;
  auto le32 = [](const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  };
  auto be16 = [](const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); };
  uint8_t global[24];
  if (fread(global, 1, 24, f) != 24 || le32(global) != 0xA1B2C3D4) {
    fclose(f);
    return records;
  }
  uint8_t head[16];
  std::vector<uint8_t> frame;
  while (fread(head, 1, 16, f) == 16) {
    const uint32_t length = le32(head + 8);
    if (length > (1u << 20)) break;
    frame.resize(length);
    if (fread(frame.data(), 1, length, f) != length) break;
    if (length < 42 || be16(&frame[12]) != 0x0800 || frame[14] != 0x45 || frame[23] != 17) continue;
    const uint16_t udpLength = be16(&frame[38]);
    if (udpLength < 8 || 34u + udpLength > length) continue;
    UdpRecord r;
    r.timeUs = uint64_t{le32(head)} * 1000000u + le32(head + 4);
    r.srcPort = be16(&frame[34]);
    r.dstPort = be16(&frame[36]);
    r.payload.assign(frame.begin() + 42, frame.begin() + 34 + udpLength);
    records.push_back(std::move(r));
  }
  fclose(f);
  return records;
}

}  // namespace media_interop
