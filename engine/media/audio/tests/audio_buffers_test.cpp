// The received-audio buffers: the jitter buffer's order, gaps, late packets, resets and
// thinning with its loss windows, and the decoder noise repair's blocks, flags and merge.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/media/audio/udp_jitter_buffer.h"
#include "engine/media/audio/voice_buffer.h"
#include "tests/support/log_capture.h"

namespace {

_UCPacketData Packet(DWORD sn, DWORD tm = 0) {
  _UCPacketData p;
  p.recvsn = sn;
  p.recvtm = tm;
  p.data = std::to_string(sn);
  p.packetpayload = 106;
  return p;
}

struct Out {
  int result;
  DWORD sn;
  int lost;
};

Out Get(CUdpJitterBuffer& buffer) {
  _UCPacketData* p = nullptr;
  int lost = 0;
  int r = buffer.GetPacket(p, lost);
  Out out{r, p ? p->recvsn : 0xFFFFFFFFu, lost};
  if (p) {
    EXPECT_EQ(std::to_string(p->recvsn), p->data);
  }
  delete p;
  return out;
}

TEST(UdpJitterBuffer, OrderGapsLateAndWrappingPackets) {
  corvane_test::LogCapture log;
  {
    CUdpJitterBuffer b;
    EXPECT_EQ(0, Get(b).result);
    for (DWORD sn : {3u, 1u, 2u}) b.ReceivePacket(Packet(sn, sn * 40));
    for (DWORD sn : {1u, 2u, 3u}) {
      Out o = Get(b);
      EXPECT_EQ(1, o.result);
      EXPECT_EQ(sn, o.sn);
    }
  }
  CUdpJitterBuffer b;
  b.ReceivePacket(Packet(10, 400));
  b.ReceivePacket(Packet(11, 440));
  Out first = Get(b);
  EXPECT_EQ(3, first.result);
  EXPECT_EQ(10u, first.sn);
  EXPECT_EQ(9, first.lost);
  EXPECT_EQ(1u, log.Count("GetPacket expect packet 1 play 10"));
  Out second = Get(b);
  EXPECT_EQ(1, second.result);
  EXPECT_EQ(0, second.lost);
  // A late 9 and a duplicate 11 are removed on the way to 12, in the same call.
  b.ReceivePacket(Packet(12, 480));
  b.ReceivePacket(Packet(9, 360));
  b.ReceivePacket(Packet(11, 440));
  Out third = Get(b);
  EXPECT_EQ(1, third.result);
  EXPECT_EQ(12u, third.sn);
  EXPECT_EQ(1u, log.Count("remove packet 9, last package sn=11"));
  EXPECT_EQ(1u, log.Count("remove packet 11, last package sn=11"));
  EXPECT_EQ(0u, b.Size());
  // Only late ones: removed, nothing to hand out.
  b.ReceivePacket(Packet(12, 480));
  EXPECT_EQ(0, Get(b).result);
  // 65535 then 0 follow each other; 2 after 0 is a gap of one.
  CUdpJitterBuffer w;
  w.ReceivePacket(Packet(65535, 0));
  w.ReceivePacket(Packet(0, 40));
  w.ReceivePacket(Packet(2, 120));
  EXPECT_EQ(3, Get(w).result);
  EXPECT_EQ(1, Get(w).result);
  EXPECT_EQ(1u, log.Count("GetPacket receive id == 0 packet!"));
  Out gap = Get(w);
  EXPECT_EQ(3, gap.result);
  EXPECT_EQ(1, gap.lost);
}

TEST(UdpJitterBuffer, JumpsAndAFullListRestartIt) {
  struct Case {
    const char* name;
    DWORD sn, tm;
    bool cleared;
  };
  const Case cases[] = {
      {"10000 ms on", 60, 1000 + 10000, false},
      {"10001 ms on", 60, 1000 + 10001, true},
      {"10001 ms back", 60, 0xFFFFFFFFu - 9000, true},
      {"300 numbers on", 50 + 300, 1040, false},
      {"301 numbers on", 50 + 301, 1040, true},
      {"301 numbers back", (50 + 65536 - 301) & 0xFFFF, 1040, true},
  };
  for (const Case& c : cases) {
    corvane_test::LogCapture log;
    CUdpJitterBuffer b;
    // The first packet after construction passes the test against the zero state.
    b.ReceivePacket(Packet(49, 960));
    b.ReceivePacket(Packet(50, 1000));
    b.ReceivePacket(Packet(c.sn, c.tm));
    EXPECT_EQ(c.cleared ? 1u : 3u, b.Size()) << c.name;
    EXPECT_EQ(c.cleared ? 1u : 0u, log.Count("ReceivePacket clear list, m_lstPacket.size()=2")) << c.name;
    if (c.cleared) {
      Out o = Get(b);  // the first state again: the survivor is handed out against number 0
      EXPECT_EQ(c.sn, o.sn) << c.name;
    }
  }
  // The 502nd packet finds 501 stored and starts over.
  CUdpJitterBuffer b;
  for (DWORD sn = 1; sn <= 501; ++sn) b.ReceivePacket(Packet(sn, sn * 10));
  EXPECT_EQ(501u, b.Size());
  b.ReceivePacket(Packet(502, 5020));
  EXPECT_EQ(1u, b.Size());
}

TEST(UdpJitterBuffer, ALongQueueLosesOnePacketIn21In16OrIn11) {
  struct Case {
    int left;
    int period;
  };
  for (const Case c : {Case{30, 21}, Case{60, 16}, Case{120, 11}, Case{25, 0}}) {
    CUdpJitterBuffer b;
    DWORD next = 1;
    for (int i = 0; i <= c.left; ++i, ++next) b.ReceivePacket(Packet(next, next * 40));
    std::vector<int> discards;
    for (int call = 1; call <= 70; ++call) {
      Out o = Get(b);
      ASSERT_NE(0, o.result);
      if (o.result == 2) discards.push_back(call);
      b.ReceivePacket(Packet(next, next * 40));  // keep `left` behind each call
      ++next;
    }
    if (c.period == 0) {
      EXPECT_TRUE(discards.empty()) << c.left;
      continue;
    }
    ASSERT_GE(discards.size(), 3u) << c.left;
    for (size_t i = 0; i < discards.size(); ++i)
      EXPECT_EQ(static_cast<int>(i + 1) * c.period, discards[i]) << c.left;
    EXPECT_EQ(static_cast<int>(discards.size()), b.DiscardStat().Total()) << c.left;  // one window still open
  }
}

TEST(LostRateStat, WindowsOf100NumbersAcrossTheWrap) {
  corvane_test::LogCapture log;
  CLostRateStat stat;
  stat.SetKeyWord("lost");
  for (unsigned int sn = 65500; sn < 65500 + 99; ++sn) stat.RecvSeq(sn & 0xFFFF, 1);
  EXPECT_FALSE(stat.Restart());
  EXPECT_EQ(99, stat.Total());
  stat.RecvSeq(63, 2);  // (63 + 1 - 65500) mod 65536 = 100
  EXPECT_TRUE(stat.Restart());
  EXPECT_EQ(1u, log.Count("CUdpJitterBuffer::RecvSeq # recv ,current sn=63, beginsn=65500, diff=100 lost 101"));
  stat.RecvSeq(64, 0);
  EXPECT_EQ(64u, stat.FirstSeq());
  EXPECT_EQ(0, stat.Total());
  // The counting form adds the gap before each number.
  CLostRateStat gaps;
  gaps.SetKeyWord("gaps");
  gaps.RecvSeq(10);
  gaps.RecvSeq(13);
  gaps.RecvSeq(12);  // late: nothing
  gaps.RecvSeq(20);
  EXPECT_EQ(2 + 6, gaps.Total());
  gaps.RecvSeq(109);
  EXPECT_EQ(1u, log.Count("CUdpJitterBuffer::RecvSeq currentsn=109, beginsn=10100 gaps 96"));
}

// Noise as a decoder makes it after a loss: full-scale alternation.
void Burst(std::vector<short>& pcm, int channels, int channel, int block) {
  for (int i = 0; i < 16; ++i)
    pcm[static_cast<size_t>((block * 16 + i) * channels + channel)] = static_cast<short>(i % 2 ? 12000 : -12000);
}

// A smooth ramp per channel that no test of noise mistakes for it.
std::vector<short> Smooth(int samples, int channels) {
  std::vector<short> pcm(static_cast<size_t>(samples * channels));
  for (int j = 0; j < samples; ++j)
    for (int c = 0; c < channels; ++c) pcm[static_cast<size_t>(j * channels + c)] = static_cast<short>(j * (c + 1));
  return pcm;
}

TEST(VoiceBuffer, LoadsFramesAndRefusesBadOnes) {
  CVoiceBuffer v;
  std::vector<short> pcm = Smooth(2048, 2);
  ASSERT_TRUE(v.SetBuffer(reinterpret_cast<unsigned char*>(pcm.data()), 2048 * 4, 2));
  EXPECT_EQ(2048, v.SamplesPerChannel());
  EXPECT_EQ(2, v.DealNoise());  // clean
  std::vector<short> eight = Smooth(8, 1);
  ASSERT_TRUE(v.SetBuffer(reinterpret_cast<unsigned char*>(eight.data()), 16, 1));
  EXPECT_EQ(2, v.DealNoise());
  int length = 16;
  EXPECT_TRUE(v.MergeChannel(reinterpret_cast<unsigned char*>(eight.data()), length));
  EXPECT_EQ(0, length);  // no whole block
  std::vector<unsigned char> bytes(256 * 64);
  EXPECT_FALSE(v.SetBuffer(bytes.data(), static_cast<int>(bytes.size()), 32));
  EXPECT_FALSE(v.SetBuffer(bytes.data(), static_cast<int>(bytes.size()), 0));
  EXPECT_FALSE(v.SetBuffer(nullptr, 64, 1));
  EXPECT_FALSE(v.SetBuffer(bytes.data(), -2, 1));
  EXPECT_FALSE(v.SetBuffer(bytes.data(), 2, 2));  // no whole sample frame
  length = 8;
  ASSERT_TRUE(v.SetBuffer(bytes.data(), 64, 1));
  EXPECT_FALSE(v.MergeChannel(bytes.data(), length));  // not the loaded frame's length
  EXPECT_FALSE(v.MergeChannel(nullptr, length));
}

// Whether block b lies within six blocks of one of the bursts.
bool NearBurst(int b, const std::vector<int>& bursts) {
  for (int n : bursts)
    if (b >= n - 6 && b <= n + 6) return true;
  return false;
}

TEST(VoiceBuffer, MarksBurstsWithTheirHoldAndRepairsFromACleanChannel) {
  const int samples = 2048, blocks = 128;
  // Four noisy blocks are not enough: answer 2, the frame stays as it is.
  std::vector<short> four = Smooth(samples, 1);
  const std::vector<int> fourBursts = {40, 60, 80, 100};
  for (int b : fourBursts) Burst(four, 1, 0, b);
  CVoiceBuffer v;
  ASSERT_TRUE(v.SetBuffer(reinterpret_cast<unsigned char*>(four.data()), samples * 2, 1));
  EXPECT_EQ(2, v.DealNoise());
  // An isolated burst marks itself, six blocks before and six after.
  for (int b = 0; b < blocks; ++b) EXPECT_EQ(NearBurst(b, fourBursts), v.Flags()[b] != 0) << b;

  // Stereo, five bursts on the left: the right channel's samples mend every marked block.
  std::vector<short> stereo = Smooth(samples, 2);
  const std::vector<int> fiveBursts = {20, 40, 60, 80, 100};
  for (int b : fiveBursts) Burst(stereo, 2, 0, b);
  std::vector<short> loaded = stereo;
  ASSERT_TRUE(v.SetBuffer(reinterpret_cast<unsigned char*>(stereo.data()), samples * 4, 2));
  EXPECT_EQ(0, v.DealNoise());
  for (int b = 0; b < blocks; ++b) EXPECT_EQ(0, v.Flags()[b]) << b;
  int length = samples * 4;
  ASSERT_TRUE(v.MergeChannel(reinterpret_cast<unsigned char*>(stereo.data()), length));
  EXPECT_EQ(samples * 4, length);
  for (int j = 0; j < samples; ++j) {
    const bool marked = NearBurst(j / 16, fiveBursts);
    EXPECT_EQ(loaded[2 * j + 1], stereo[2 * j + 1]) << j;
    EXPECT_EQ(marked ? loaded[2 * j + 1] : loaded[2 * j], stereo[2 * j]) << j;
  }
}

TEST(VoiceBuffer, MonoFlaggedBlocksTakeTheNeighbouringCleanBlockOrAreTooMany) {
  // Bursts at 0, 1 and 2 with four more far on: blocks 0 to 8 are marked, so 3 to 8 too; the
  // first clean block is 9. Blocks 0 to 8 are written as copies of block 9 as loaded.
  const int samples = 64 * 16;
  std::vector<short> pcm = Smooth(samples, 1);
  for (int b : {0, 1, 2, 40, 41, 42}) Burst(pcm, 1, 0, b);
  std::vector<short> loaded = pcm;
  CVoiceBuffer v;
  ASSERT_TRUE(v.SetBuffer(reinterpret_cast<unsigned char*>(pcm.data()), samples * 2, 1));
  EXPECT_EQ(0, v.DealNoise());
  int length = samples * 2;
  ASSERT_TRUE(v.MergeChannel(reinterpret_cast<unsigned char*>(pcm.data()), length));
  EXPECT_EQ(samples * 2, length);
  for (int j = 0; j < 9 * 16; ++j) EXPECT_EQ(loaded[9 * 16 + j % 16], pcm[j]) << j;
  for (int j = 9 * 16; j < 34 * 16; ++j) EXPECT_EQ(loaded[j], pcm[j]) << j;
  // Blocks 34 to 48 are marked: each a copy of block 33, the block written before them.
  for (int j = 34 * 16; j < 49 * 16; ++j) EXPECT_EQ(loaded[33 * 16 + j % 16], pcm[j]) << j;

  // Marks over more than three quarters of the blocks: too damaged.
  std::vector<short> bad = Smooth(samples, 1);
  for (int b = 0; b < 64; b += 4) Burst(bad, 1, 0, b);
  ASSERT_TRUE(v.SetBuffer(reinterpret_cast<unsigned char*>(bad.data()), samples * 2, 1));
  EXPECT_EQ(1, v.DealNoise());
  // Every block marked: nothing clean is left to write.
  length = samples * 2;
  ASSERT_TRUE(v.MergeChannel(reinterpret_cast<unsigned char*>(bad.data()), length));
  EXPECT_EQ(0, length);
}

}  // namespace
