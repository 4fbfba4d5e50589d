// PcapWriter: writes UDP datagrams into a classic pcap file (link type Ethernet) behind
// synthetic Ethernet, IPv4 and UDP headers, so that dissectors such as tshark read packets
// the system builds. Each record carries its capture time in microseconds (the caller's, or the
// wall clock's) and a UDP checksum over the IPv4 pseudo-header. A datagram that IPv4 cannot
// carry (over 65,507 bytes of payload) is refused and counted rather than written with a
// wrong length. Header-only, for tests and the tools.
//
// Threads: one thread at a time per writer (no lock).
#pragma once

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace media_interop {

class PcapWriter {
 public:
  // The largest UDP payload one IPv4 datagram holds: 65,535 less 20 (IPv4) and 8 (UDP).
  static constexpr size_t kMaxPayload = 65507;

  explicit PcapWriter(const std::string& path) : m_file(fopen(path.c_str(), "wb")) {
    if (!m_file) return;
    // Global header: magic (microsecond times), version 2.4, zone 0, accuracy 0, snap length
    // (room for the largest datagram and its headers), Ethernet.
    PutLe32(0xA1B2C3D4);
    PutLe16(2);
    PutLe16(4);
    PutLe32(0);
    PutLe32(0);
    PutLe32(262144);
    PutLe32(1);
    Flush();
  }
  ~PcapWriter() {
    if (m_file) fclose(m_file);
  }
  PcapWriter(const PcapWriter&) = delete;
  PcapWriter& operator=(const PcapWriter&) = delete;

  bool ok() const { return m_file != nullptr; }
  // Datagrams refused for their size.
  uint64_t Refused() const { return m_refused; }
  uint64_t Written() const { return m_count; }

  // The wall clock in microseconds since the epoch, the default capture time.
  static uint64_t NowUs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
  }

  // One datagram from 127.0.0.1:srcPort to 127.0.0.1:dstPort captured at timeUs (microseconds
  // since the epoch). False when the file is not open or the datagram is too long for IPv4.
  bool WriteUdp(const uint8_t* payload, size_t length, uint16_t srcPort, uint16_t dstPort, uint64_t timeUs) {
    if (!m_file) return false;
    if (length > kMaxPayload) {
      ++m_refused;
      return false;
    }
    const size_t frame = 14 + 20 + 8 + length;
    PutLe32(static_cast<uint32_t>(timeUs / 1000000u));
    PutLe32(static_cast<uint32_t>(timeUs % 1000000u));
    PutLe32(static_cast<uint32_t>(frame));
    PutLe32(static_cast<uint32_t>(frame));
    // Ethernet: two made-up addresses, IPv4.
    for (int i = 0; i < 12; ++i) m_bytes.push_back(static_cast<uint8_t>(i < 6 ? 0x02 : 0x04));
    PutBe16(0x0800);
    // IPv4 with its header checksum.
    const size_t ip = m_bytes.size();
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
    const uint16_t ipSum = Fold(Sum(&m_bytes[ip], 20, 0));
    m_bytes[ip + 10] = static_cast<uint8_t>(ipSum >> 8);
    m_bytes[ip + 11] = static_cast<uint8_t>(ipSum);
    // UDP, its checksum over the pseudo-header (addresses, protocol, length), header and payload.
    const size_t udp = m_bytes.size();
    const uint16_t udpLength = static_cast<uint16_t>(8 + length);
    PutBe16(srcPort);
    PutBe16(dstPort);
    PutBe16(udpLength);
    PutBe16(0);
    m_bytes.insert(m_bytes.end(), payload, payload + length);
    uint32_t sum = Sum(&m_bytes[ip + 12], 8, 17u + udpLength);
    uint16_t udpSum = Fold(Sum(&m_bytes[udp], m_bytes.size() - udp, sum));
    if (udpSum == 0) udpSum = 0xFFFF;  // 0 would mean "no checksum"
    m_bytes[udp + 6] = static_cast<uint8_t>(udpSum >> 8);
    m_bytes[udp + 7] = static_cast<uint8_t>(udpSum);
    ++m_count;
    Flush();
    return true;
  }
  bool WriteUdp(const uint8_t* payload, size_t length, uint16_t srcPort, uint16_t dstPort) {
    return WriteUdp(payload, length, srcPort, dstPort, NowUs());
  }

 private:
  // The one's-complement sum of big-endian 16-bit words (an odd last byte padded with zero).
  static uint32_t Sum(const uint8_t* p, size_t n, uint32_t sum) {
    for (size_t i = 0; i + 1 < n; i += 2) sum += static_cast<uint32_t>((p[i] << 8) | p[i + 1]);
    if (n & 1) sum += static_cast<uint32_t>(p[n - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return sum;
  }
  static uint16_t Fold(uint32_t sum) { return static_cast<uint16_t>(~sum & 0xFFFF); }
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
  uint64_t m_count = 0;
  uint64_t m_refused = 0;
};

}  // namespace media_interop
