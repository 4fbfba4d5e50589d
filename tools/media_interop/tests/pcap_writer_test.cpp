// PcapWriter against tshark: the capture times, lengths and UDP checksums it writes are those
// Wireshark's dissectors read back, and a datagram too long for IPv4 is refused.
#include "tools/media_interop/pcap_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tools/media_interop/require_program.h"
#include "tools/media_interop/run_program.h"

namespace {

using media_interop::PcapWriter;
using media_interop::RunProgram;

// One line a packet: time, IPv4 length, UDP length, ports and tshark's checksum verdict.
std::vector<std::string> Dissect(const std::string& file) {
  media_interop::ProgramResult r = RunProgram({"tshark", "-n",
                                               "-r",     file,
                                               "-o",     "udp.check_checksum:TRUE",
                                               "-T",     "fields",
                                               "-e",     "frame.time_epoch",
                                               "-e",     "ip.len",
                                               "-e",     "udp.length",
                                               "-e",     "udp.srcport",
                                               "-e",     "udp.dstport",
                                               "-e",     "udp.checksum.status"});
  EXPECT_EQ(0, r.status) << r.err;
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<uint8_t> Payload(size_t n) {
  std::vector<uint8_t> p(n);
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(i * 37 + 11);
  return p;
}

TEST(PcapAgainstTshark, TimesLengthsAndChecksumsReadBack) {
  REQUIRE_PROGRAM("tshark");
  media_interop::TempDir dir;
  // Odd and even lengths (the checksum pads an odd last byte), an empty datagram, and times
  // that differ below the second.
  struct Case {
    size_t length;
    uint64_t timeUs;
    const char* expected;
  };
  const Case cases[] = {
      {13, 1700000000123456u, "1700000000.123456000\t41\t21\t5000\t40000\t1"},
      {0, 1700000000123457u, "1700000000.123457000\t28\t8\t5000\t40000\t1"},
      {1200, 1700000001000001u, "1700000001.000001000\t1228\t1208\t5000\t40000\t1"},
  };
  {
    PcapWriter pcap(dir.File("a.pcap"));
    ASSERT_TRUE(pcap.ok());
    for (const Case& c : cases) {
      std::vector<uint8_t> p = Payload(c.length);
      EXPECT_TRUE(pcap.WriteUdp(p.data(), p.size(), 5000, 40000, c.timeUs));
    }
    EXPECT_EQ(0u, pcap.Refused());
  }
  std::vector<std::string> lines = Dissect(dir.File("a.pcap"));
  ASSERT_EQ(3u, lines.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(cases[i].expected, lines[i]) << i;

  // A payload byte changed after writing: tshark's verdict turns to bad, so the good verdicts
  // above were checked, not skipped.
  FILE* f = fopen(dir.File("a.pcap").c_str(), "r+b");
  ASSERT_NE(nullptr, f);
  ASSERT_EQ(0, fseek(f, 24 + 16 + 42 + 5, SEEK_SET));
  fputc(0xEE, f);
  fclose(f);
  lines = Dissect(dir.File("a.pcap"));
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ('0', lines[0].back()) << lines[0];
}

TEST(PcapAgainstTshark, TheLargestIpv4DatagramIsWrittenAndALongerOneRefused) {
  REQUIRE_PROGRAM("tshark");
  media_interop::TempDir dir;
  {
    PcapWriter pcap(dir.File("big.pcap"));
    std::vector<uint8_t> p = Payload(PcapWriter::kMaxPayload + 1);
    EXPECT_FALSE(pcap.WriteUdp(p.data(), p.size(), 5000, 40000, 2000000u));
    EXPECT_TRUE(pcap.WriteUdp(p.data(), PcapWriter::kMaxPayload, 5000, 40000, 3000000u));
    EXPECT_EQ(1u, pcap.Refused());
    EXPECT_EQ(1u, pcap.Written());
  }
  std::vector<std::string> lines = Dissect(dir.File("big.pcap"));
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ("3.000000000\t65535\t65515\t5000\t40000\t1", lines[0]);
}

}  // namespace
