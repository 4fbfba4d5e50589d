// PcapWriter: writes UDP datagrams into a classic pcap file (link type Ethernet) behind
// synthetic Ethernet, IPv4 and UDP headers, so that dissectors such as tshark read packets
// the system builds. Header-only, for tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace media_interop {

class PcapWriter {
 public:
  explicit PcapWriter(const std::string& path) : m_file(fopen(path.c_str(), "wb")) {
    if (!m_file) return;
    // Global header: magic, version 2.4, zone 0, accuracy 0, snap length, Ethernet.
    PutLe32(0xA1B2C3D4);
    PutLe16(2);
    PutLe16(4);
    PutLe32(0);
    PutLe32(0);
    PutLe32(65535);
    PutLe32(1);
    Flush();
  }
  ~PcapWriter() {
    if (m_file) fclose(m_file);
  }
  PcapWriter(const PcapWriter&) = delete;
  PcapWriter& operator=(const PcapWriter&) = delete;

  bool ok() const { return m_file != nullptr; }

  // One datagram from 127.0.0.1:srcPort to 127.0.0.1:dstPort, at second n of the capture.
  void WriteUdp(const uint8_t* payload, size_t length, uint16_t srcPort, uint16_t dstPort) {
    if (!m_file) return;
    const size_t frame = 14 + 20 + 8 + length;
    PutLe32(m_count);  // seconds
    PutLe32(0);
    PutLe32(static_cast<uint32_t>(frame));
    PutLe32(static_cast<uint32_t>(frame));
    // Ethernet: two made-up addresses, IPv4.
    for (int i = 0; i < 12; ++i) m_bytes.push_back(static_cast<uint8_t>(i < 6 ? 0x02 : 0x04));
    PutBe16(0x0800);
    // IPv4 with its header checksum.
    size_t ip = m_bytes.size();
    m_bytes.push_back(0x45);
    m_bytes.push_back(0);
    PutBe16(static_cast<uint16_t>(20 + 8 + length));
    PutBe16(static_cast<uint16_t>(m_count));
    PutBe16(0x4000);
    m_bytes.push_back(64);
    m_bytes.push_back(17);
    PutBe16(0);
    for (int i = 0; i < 2; ++i) {
      m_bytes.push_back(127);
      m_bytes.push_back(0);
      m_bytes.push_back(0);
      m_bytes.push_back(1);
    }
    uint32_t sum = 0;
    for (size_t i = 0; i < 20; i += 2) sum += (m_bytes[ip + i] << 8) | m_bytes[ip + i + 1];
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    m_bytes[ip + 10] = static_cast<uint8_t>(~sum >> 8);
    m_bytes[ip + 11] = static_cast<uint8_t>(~sum);
    // UDP without a checksum (0 means none over IPv4).
    PutBe16(srcPort);
    PutBe16(dstPort);
    PutBe16(static_cast<uint16_t>(8 + length));
    PutBe16(0);
    m_bytes.insert(m_bytes.end(), payload, payload + length);
    ++m_count;
    Flush();
  }

 private:
  void PutLe16(uint16_t v) {
    m_bytes.push_back(static_cast<uint8_t>(v));
    m_bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void PutLe32(uint32_t v) {
    PutLe16(static_cast<uint16_t>(v));
    PutLe16(static_cast<uint16_t>(v >> 16));
  }
  void PutBe16(uint16_t v) {
    m_bytes.push_back(static_cast<uint8_t>(v >> 8));
    m_bytes.push_back(static_cast<uint8_t>(v));
  }
  void Flush() {
    fwrite(m_bytes.data(), 1, m_bytes.size(), m_file);
    fflush(m_file);
    m_bytes.clear();
  }

  FILE* m_file = nullptr;
  std::vector<uint8_t> m_bytes;
  uint32_t m_count = 0;
};

}  // namespace media_interop
