// The RTP packet against byte vectors written out here and against tshark's RTP and RTCP
// dissectors reading the same bytes from a pcap file.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/media/audio/rtp_packet.h"
#include "tools/media_interop/pcap_writer.h"
#include "tools/media_interop/run_program.h"

using Bytes = std::vector<unsigned char>;

// Three ways to build a packet. A size alone gives an empty packet with a buffer of its own, a
// pointer with a length gives a 1152-octet buffer holding those octets, and a trailing 1 wraps the
// caller's memory.
TEST(RtpPacket, NewAndWrappedPacketsMeasureTheirHeader) {
  CRTPPacket fresh(64);
  // 0x80 is version 2 in the top two bits, with padding, extension and CSRC count all clear.
  EXPECT_EQ(0x80, fresh.get_buffer()[0]);
  // The fixed header already measures 12 although the packet size is still 0, so the payload size
  // has to stop at 0 and not become -12.
  EXPECT_EQ(12, fresh.get_header_size());
  EXPECT_EQ(0, fresh.get_packet_size());
  EXPECT_EQ(0, fresh.get_payload_size());
  EXPECT_EQ(64, fresh.get_buffer_size());

  // Octet 0 gives version 0 here; the header is still measured as 12, since measuring is separate
  // from validate().
  Bytes zeros(12, 0);
  CRTPPacket wrapped(zeros.data(), 12, 1);
  EXPECT_EQ(12, wrapped.get_header_size());
  EXPECT_EQ(0, wrapped.get_payload_size());
  // The same pointer comes back, so setters write straight into the vector, which must outlive the
  // wrapper.
  EXPECT_EQ(zeros.data(), wrapped.get_buffer());

  unsigned char source[100] = {0x80, 97};
  CRTPPacket owned(source, 100);
  EXPECT_EQ(1152, owned.get_buffer_size());
  EXPECT_EQ(100, owned.get_packet_size());
  // 100 octets less the 12-octet header leave 88.
  EXPECT_EQ(88, owned.get_payload_size());
  owned.from_buffer(source, 8);  // shorter than a header
  EXPECT_EQ(0, owned.get_payload_size());

  // The same 100 octets under the video type report no payload, where the untyped packet above
  // reports 88.
  CRTPPacket typed(source, 100, RTP_PACKET_TYPE_VIDEO);
  EXPECT_EQ(RTP_PACKET_TYPE_VIDEO, typed.get_packet_type());
  EXPECT_EQ(0, typed.get_payload_size());
  // The copy carries the 8 octets last loaded by from_buffer, not the 100 that the packet was
  // built with.
  CRTPPacket copy(owned);
  EXPECT_EQ(8, copy.get_packet_size());

  CRTPPacket none(nullptr, 10, 1);  // nothing to wrap: an empty packet
  EXPECT_EQ(0, none.get_packet_size());
  EXPECT_FALSE(none.validate());
  // A getter on a packet without data answers 0 and does not read through the null pointer.
  EXPECT_EQ(0u, none.get_sequence_number());
}

TEST(RtpPacket, FieldsAreWrittenBigEndianInPlace) {
  Bytes buf(32, 0);
  CRTPPacket p(buf.data(), 32, 1);
  p.set_version(2);
  p.set_marker_flag(true);
  p.set_payload_type(106);
  p.set_sequence_number(0x1234);
  p.set_timestamp(0xA1B2C3D4);
  p.set_sync_source(0x01020304);
  // Octet 0 is version 2 shifted up by six bits; octet 1 is the marker bit 0x80 joined with type
  // 106 (0x6A), giving 0xEA.
  EXPECT_EQ((Bytes{0x80, 0xEA, 0x12, 0x34, 0xA1, 0xB2, 0xC3, 0xD4, 1, 2, 3, 4}), Bytes(buf.begin(), buf.begin() + 12));
  p.set_payload_type(97);  // keeps the marker
  // 0x80 | 97 (0x61) = 0xE1: the type setter replaces the low seven bits and leaves the marker bit
  // alone.
  EXPECT_EQ(0xE1, buf[1]);
  EXPECT_TRUE(p.get_marker_flag());
  EXPECT_EQ(97u, p.get_payload_type());
  EXPECT_EQ(12, p.get_rtp_head_length());
  // Written behind the wrapper's back: the getter reads the buffer afresh. Just the version
  // changes, from 2 to 3, and the head grows from 12 to 20 with the X bit still clear.
  buf[0] = 0xC0;
  EXPECT_EQ(20, p.get_rtp_head_length());
  EXPECT_EQ(0x04030201u, net_to_host_long(0x01020304));
  EXPECT_EQ(0x0201u, host_to_net_short(0x0102));
  unsigned char odd[5] = {1, 2, 3, 4, 5};
  // An odd count leaves the middle octet, 3, where it is.
  swap(odd, 5);
  EXPECT_EQ((Bytes{5, 4, 3, 2, 1}), Bytes(odd, odd + 5));
}

TEST(RtpPacket, FirstAudioPacketLengthBlock) {
  // Builders wrap the whole buffer, so the class knows the room it has, and set the payload.
  Bytes buf(16, 0);
  CRTPPacket p(buf.data(), 16, 1);
  // Wrapping counts the whole buffer as packet, so without this call the 16 octets would be in use
  // and the block would find no room. Now 12 are in use and 4 are free.
  p.set_payload_size(0);
  EXPECT_EQ(12, p.get_packet_size());
  EXPECT_EQ(0u, p.get_first_audio_packet_len());
  // The upper 16 bits are a length, 20 (0x0014), and the lower 16 bits are 1; the word lands
  // big-endian at octets 12 to 15.
  p.set_first_audio_packet_len(20 * 65536 + 1);
  EXPECT_EQ((Bytes{0x00, 0x14, 0x00, 0x01}), Bytes(buf.begin() + 12, buf.end()));
  EXPECT_TRUE(p.get_extension_flag());
  EXPECT_EQ(16, p.get_packet_size());
  EXPECT_EQ(16, p.get_header_size());
  // The pointer is one past the end of the buffer, which is allowed because the payload size is 0.
  EXPECT_EQ(buf.data() + 16, p.get_payload_ptr());
  EXPECT_EQ(0, p.get_payload_size());
  EXPECT_EQ(20u * 65536 + 1, p.get_first_audio_packet_len());
  p.set_first_audio_packet_len(7);  // a second block changes nothing
  EXPECT_EQ(16, p.get_packet_size());
  EXPECT_EQ(20u * 65536 + 1, p.get_first_audio_packet_len());

  // The payload moves behind the block; without room the block is refused.
  Bytes audio = {0x80, 106, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0xAA, 0xBB, 0, 0, 0, 0};
  // 12 octets of header, 2 of audio and 4 spare, exactly what the block needs.
  CRTPPacket a(audio.data(), 18, 1);
  a.set_payload_size(2);
  a.set_first_audio_packet_len(0x00020005);
  // X turns 0x80 into 0x90, and AA BB moves from octet 12 to octet 16 before the block takes its
  // place.
  EXPECT_EQ((Bytes{0x90, 106, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 2, 0, 5, 0xAA, 0xBB}), Bytes(audio.begin(), audio.end()));
  Bytes tight = {0x80, 106, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0xAA, 0xBB};
  CRTPPacket t(tight.data(), 14, 1);
  // The 14 octets are all in use and the block would need 18. The refusal is complete: X stays
  // clear, so no reader would take the audio for a block.
  t.set_first_audio_packet_len(0x00020005);
  EXPECT_FALSE(t.get_extension_flag());
  EXPECT_EQ(14, t.get_packet_size());
}

TEST(RtpPacket, HeaderSizeByTheBlockOrTheExtensionAndNeverPastThePacket) {
  struct Case {
    const char* what;
    Bytes bytes;
    // The measured header is capped at the packet size: 15 CSRCs would need 12 + 60 = 72 octets,
    // but in a 16-octet packet the answer is 16.
    int header;
    // Padding octets still count as payload: "padding 2" has two octets after the header, both
    // padding, and reports 2.
    int payload;
    bool valid;
  } cases[] = {
      {"plain", {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9}, 12, 2, true},
      {"two CSRCs", {0x82, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 9}, 20, 1, true},
      {"audio block", {0x90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 9}, 16, 1, true},
      // Upper half 0: an RFC 3550 extension of 1 word (the lower half).
      {"extension", {0x90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 7, 7, 7, 7, 9}, 20, 1, true},
      // A non-zero profile identifier is measured as the 4-octet block.
      {"profile", {0x90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xBE, 0xDE, 0, 1, 7, 7, 7, 7}, 16, 4, true},
      // Lengths from the wire that run past the packet: no payload, invalid.
      {"long extension", {0x90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 9, 9}, 18, 0, false},
      {"block cut", {0x90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 14, 0, false},
      {"CSRCs cut", {0x8F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 16, 0, false},
      {"short", {0x80, 0, 0, 0, 0}, 5, 0, false},
      {"version 3", {0xC0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 12, 0, false},
      {"version 1", {0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 12, 0, false},
      {"RTCP type 72", {0x80, 72, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 12, 0, false},
      {"RTCP type 76", {0x80, 76, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 12, 0, false},
      {"type 77", {0x80, 77, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 12, 0, true},
      {"padding 2", {0xA0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 2}, 12, 2, true},
      {"padding 0", {0xA0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0}, 12, 2, false},
      {"padding too long", {0xA0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 3}, 12, 2, false},
      // With X set, the padding limit is 8 lower.
      {"padding with X", {0xB0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, 16, 12,
       true},
      {"padding with X too long", {0xB0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9},
       16, 12, false},
  };
  // Rows 17 and 18 are patched by position, so a row inserted above them would shift these writes
  // to the wrong cases.
  cases[17].bytes.back() = 8;   // 28 - 12 - 8 = 8: the limit
  // One more than the limit: 28 - 12 - 9 = 7, which is below 8.
  cases[18].bytes.back() = 9;
  for (Case& c : cases) {
    CRTPPacket p(c.bytes.data(), static_cast<int>(c.bytes.size()), 1);
    EXPECT_EQ(c.header, p.get_header_size()) << c.what;
    EXPECT_EQ(c.payload, p.get_payload_size()) << c.what;
    EXPECT_EQ(c.valid, p.validate()) << c.what;
    // Pointer and size are used together, so their sum must stay inside the packet even when the
    // header was capped; the payload then starts at the end with size 0.
    EXPECT_LE(p.get_payload_ptr() + p.get_payload_size(), c.bytes.data() + c.bytes.size()) << c.what;
  }
}

TEST(RtpPacket, CsrcsAndExtensionsGrowTheHeaderWithinTheBuffer) {
  Bytes buf(40, 0);
  buf[0] = 0x80;
  // Two marker octets stand for the payload, so each move of it can be seen at its new offset.
  buf[12] = 0xAA;
  buf[13] = 0xBB;
  CRTPPacket p(buf.data(), 40, 1);
  p.set_payload_size(2);
  // Index 1 makes room for index 0 too, hence 8 octets and not 4: the header goes from 12 to 20.
  p.set_contrib_source(1, 0x11223344);  // CC 2: the payload moves 8 octets on
  EXPECT_EQ(2u, p.get_contrib_src_count());
  EXPECT_EQ(0x11223344u, p.get_contrib_source(1));
  EXPECT_EQ(0xAA, buf[20]);
  p.set_payload_size(2);
  char ext[5] = {1, 2, 3, 4, 5};
  // Five octets are rounded up to two words. With the extension's own 4 octets the header becomes
  // 20 + 4 + 8 = 32.
  p.set_extension(0, ext, 5);  // profile 0, two words
  p.set_payload_size(2);
  EXPECT_EQ(32, p.get_header_size());
  EXPECT_EQ(0xAA, buf[32]);
  char out[16] = {};
  // The length goes in as the room in out and comes back as the octets written, so it is set again
  // before each call.
  int len = 16;
  EXPECT_TRUE(p.get_extension(0, out, &len));
  EXPECT_EQ(8, len);
  EXPECT_EQ((std::vector<char>{1, 2, 3, 4, 5, 0, 0, 0}), std::vector<char>(out, out + 8));
  len = 16;
  // The stored profile is 0, so asking for another one fails.
  EXPECT_FALSE(p.get_extension(0x0200, out, &len));
  p.set_extension(0, ext, 5);  // X is set already: nothing
  EXPECT_EQ(32, p.get_header_size());
  // A profile other than 0 is read by the header rule as the 4-octet audio block.
  Bytes other(40, 0);
  other[0] = 0x80;
  CRTPPacket q(other.data(), 40, 1);
  q.set_payload_size(0);
  q.set_extension(0x0100, ext, 5);
  q.set_payload_size(0);
  // The header rule stops at 12 + 4 = 16 for a non-zero profile, while get_extension below still
  // returns the 8 octets behind it.
  EXPECT_EQ(16, q.get_header_size());
  len = 16;
  EXPECT_TRUE(q.get_extension(0x0100, out, &len));
  EXPECT_EQ(8, len);
  // No room for 15 CSRCs: refused, nothing moves.
  p.set_contrib_source(14, 1);
  EXPECT_EQ(2u, p.get_contrib_src_count());
  EXPECT_EQ(0xAA, buf[32]);
}

TEST(RtcpPacket, CompoundLengthsMustFillTheBuffer) {
  // The RTCP length field counts 32-bit words less one: 1 means 8 octets here, and 2 means 12 in
  // the SDES packet below.
  const Bytes rr = {0x80, 201, 0, 1, 0, 0, 0, 1};
  const Bytes sdes = {0x81, 202, 0, 2, 0, 0, 0, 1, 1, 0, 0, 0};
  auto join = [](Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  Bytes good = join(rr, sdes);
  EXPECT_TRUE(CRTCPPacket::validate(good.data(), static_cast<unsigned>(good.size())));
  // The same two packets in the other order: a compound has to start with a report, not with SDES.
  Bytes sdesFirst = join(sdes, rr);
  EXPECT_FALSE(CRTCPPacket::validate(sdesFirst.data(), static_cast<unsigned>(sdesFirst.size())));
  // 16 octets remain, but the report's 8 and the SDES packet's 12 add up to 20.
  EXPECT_FALSE(CRTCPPacket::validate(good.data(), static_cast<unsigned>(good.size() - 4)));  // overshoots
  Bytes paddedFirst = good;
  // 0x20 is the padding bit, which is accepted on the last packet of a compound but not on the
  // first or a middle one.
  paddedFirst[0] |= 0x20;
  EXPECT_FALSE(CRTCPPacket::validate(paddedFirst.data(), static_cast<unsigned>(paddedFirst.size())));
  Bytes paddedMiddle = join(join(rr, Bytes{0xA1, 202, 0, 2, 0, 0, 0, 1, 1, 0, 0, 0}), sdes);
  EXPECT_FALSE(CRTCPPacket::validate(paddedMiddle.data(), static_cast<unsigned>(paddedMiddle.size())));
  Bytes paddedLast = join(rr, Bytes{0xA1, 202, 0, 2, 0, 0, 0, 1, 1, 0, 0, 4});
  EXPECT_TRUE(CRTCPPacket::validate(paddedLast.data(), static_cast<unsigned>(paddedLast.size())));
  EXPECT_FALSE(CRTCPPacket::validate(good.data(), 2));
  Bytes middleV1 = good;
  // Octet 8 is where the second packet starts; 0x41 keeps its count of 1 but lowers the version to
  // 1.
  middleV1[8] = 0x41;
  EXPECT_FALSE(CRTCPPacket::validate(middleV1.data(), static_cast<unsigned>(middleV1.size())));
  EXPECT_FALSE(CRTCPPacket::validate(nullptr, 8));
}

namespace {

// Splits tshark's output into one entry per line. The final newline adds no empty entry, so the
// count can be compared with the number of packets written.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(RtpAgainstTshark, DissectsTheHeadersWeWriteAndTheAudioBlockAsAnExtension) {
  if (!media_interop::ProgramAvailable("tshark")) {
    // The variable's presence is what counts, not its value: with it set, a missing tshark fails
    // the test instead of skipping it.
    if (getenv("CORVANE_REQUIRE_PEERS")) FAIL() << "peer missing: tshark";
    GTEST_SKIP() << "peer missing: tshark";
  }
  media_interop::TempDir dir;
  // Has to match the port written out in the -d argument below, which tells tshark to decode that
  // port as RTP.
  const uint16_t port = 40000;
  std::vector<Bytes> packets;
  std::vector<std::string> expected;
  // A plain packet, one with CSRCs, one with the audio block (level 1 word of "extension").
  {
    Bytes b(64, 0);
    CRTPPacket p(b.data(), 64, 1);
    p.set_payload_size(20);
    p.set_version(2);
    p.set_payload_type(98);
    // Values near the top of their ranges: a sequence number cut short or a timestamp read as
    // signed would show in tshark's text.
    p.set_sequence_number(65535);
    p.set_timestamp(4000000000u);
    p.set_sync_source(0xCAFEBABE);
    p.set_payload_size(20);
    // Keeps just the octets in use, 12 + 20 = 32 of the 64, so tshark sees no trailing zeros.
    packets.emplace_back(b.begin(), b.begin() + p.get_packet_size());
    // The columns follow the -e order of the command below. Without an extension the last two are
    // empty, which leaves the trailing tabs.
    expected.push_back("2\t98\t65535\t4000000000\t0xcafebabe\t0\t0\t\t");
  }
  {
    Bytes b(64, 0);
    CRTPPacket p(b.data(), 64, 1);
    p.set_payload_size(10);
    p.set_version(2);
    p.set_payload_type(97);
    p.set_sequence_number(7);
    p.set_timestamp(160);
    p.set_sync_source(1);
    p.set_contrib_source(0, 5);
    p.set_contrib_source(1, 6);
    p.set_payload_size(10);
    packets.emplace_back(b.begin(), b.begin() + p.get_packet_size());
    expected.push_back("2\t97\t7\t160\t0x00000001\t2\t0\t\t");
  }
  {
    Bytes b(64, 0);
    CRTPPacket p(b.data(), 64, 1);
    p.set_payload_size(24);
    p.set_version(2);
    p.set_payload_type(106);
    p.set_sequence_number(300);
    p.set_timestamp(46);
    p.set_sync_source(0x10);
    p.set_first_audio_packet_len((24u << 16) | 1u);
    packets.emplace_back(b.begin(), b.begin() + p.get_packet_size());
    // tshark reads the block as an extension header: the upper half, 24, shows as profile 0x0018
    // and the lower half, 1, as the length in words.
    expected.push_back("2\t106\t300\t46\t0x00000010\t0\t1\t0x0018\t1");
  }
  {
    // The inner scope ends the writer's life before tshark opens the file.
    media_interop::PcapWriter pcap(dir.File("rtp.pcap"));
    ASSERT_TRUE(pcap.ok());
    for (const Bytes& b : packets) pcap.WriteUdp(b.data(), b.size(), 5000, port);
    // A version-3 packet: tshark calls it no RTP, and validate refuses it.
    Bytes v3 = {0xC0, 98, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 9, 9};
    CRTPPacket p(v3.data(), static_cast<int>(v3.size()), 1);
    EXPECT_FALSE(p.validate());
    pcap.WriteUdp(v3.data(), v3.size(), 5000, port);
  }
  media_interop::ProgramResult r = media_interop::RunProgram(
      {"tshark", "-n", "-r", dir.File("rtp.pcap"), "-d", "udp.port==40000,rtp", "-T", "fields", "-e", "rtp.version",
       "-e", "rtp.p_type", "-e", "rtp.seq", "-e", "rtp.timestamp", "-e", "rtp.ssrc", "-e", "rtp.cc", "-e", "rtp.ext",
       "-e", "rtp.ext.profile", "-e", "rtp.ext.len"});
  ASSERT_EQ(0, r.status) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  // Three packets and the version-3 one, a line each even when it is not RTP. Being an assertion,
  // it also guards the indexing below.
  ASSERT_EQ(4u, lines.size()) << r.out;
  for (size_t i = 0; i < packets.size(); ++i) {
    EXPECT_EQ(expected[i], lines[i]) << i;
    CRTPPacket parsed(packets[i].data(), static_cast<int>(packets[i].size()), 1);
    EXPECT_TRUE(parsed.validate());
  }
  // 98 would be the payload type; its absence as a column shows that the packet was not dissected
  // as RTP.
  EXPECT_EQ(std::string::npos, lines[3].find("\t98\t")) << lines[3];
}

TEST(RtpAgainstTshark, CraftedRtcpCompoundsGetTheVerdictOfTsharksDissector) {
  if (!media_interop::ProgramAvailable("tshark")) {
    if (getenv("CORVANE_REQUIRE_PEERS")) FAIL() << "peer missing: tshark";
    GTEST_SKIP() << "peer missing: tshark";
  }
  const Bytes rr = {0x80, 201, 0, 1, 0, 0, 0, 1};
  const Bytes sdes = {0x81, 202, 0, 2, 0, 0, 0, 1, 1, 0, 0, 0};
  // The padding bit is set but the last octet, where the padding count belongs, is 0.
  const Bytes paddedSdes = {0xA1, 202, 0, 2, 0, 0, 0, 1, 1, 0, 0, 0};
  auto join = [](std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  Bytes overshoot = join({rr, sdes});
  overshoot.resize(overshoot.size() - 4);
  Bytes firstV1 = join({rr, sdes});
  firstV1[0] = 0x40;
  // tshark holds neither the first packet to SR or RR nor later packets to version 2: those
  // compounds are tested above only.
  const std::vector<Bytes> compounds = {join({rr, sdes}), overshoot, join({rr, paddedSdes, sdes}),
                                        join({paddedSdes, rr}), firstV1};
  media_interop::TempDir dir;
  {
    media_interop::PcapWriter pcap(dir.File("rtcp.pcap"));
    for (const Bytes& c : compounds) pcap.WriteUdp(c.data(), c.size(), 5001, 40001);
  }
  media_interop::ProgramResult r = media_interop::RunProgram(
      {"tshark", "-n", "-r", dir.File("rtcp.pcap"), "-d", "udp.port==40001,rtcp", "-T", "fields", "-e",
       "rtcp.length_check", "-e", "_ws.malformed", "-e", "_ws.expert.message", "-E", "occurrence=a"});
  ASSERT_EQ(0, r.status) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(compounds.size(), lines.size()) << r.out;
  for (size_t i = 0; i < compounds.size(); ++i) {
    // Valid for tshark: the lengths add up, nothing malformed, no padding complaint.
    bool tsharkValid = lines[i] == "1\t\t";
    Bytes c = compounds[i];
    // Compared both ways, so validate may be neither laxer nor stricter than tshark on these
    // compounds.
    EXPECT_EQ(tsharkValid, CRTCPPacket::validate(c.data(), static_cast<unsigned>(c.size())))
        << i << ": " << lines[i];
  }
}
