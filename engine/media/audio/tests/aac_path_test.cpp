// The AAC path end to end on the stepped file devices: a sweep is captured, encoded, packed,
// received, decoded and played into a file, and comes out whole, level kept, at a steady
// delay; the ADTS frames it sent read in faad and ffprobe; the path's bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "engine/base/tick_count.h"
#include "engine/media/audio/us_av_device_snd_aac.h"
#include "engine/media/audio/lod_av_sync.h"
#include "engine/outside/voe/tests/voe_test_support.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/audio_signal.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tools/media_interop/run_program.h"

namespace {

using Bytes = std::vector<uint8_t>;
using corvane_test::Channel;
using corvane_test::Db;
using corvane_test::Rms;

struct PacketSink : IVOE_EngineSink {
  std::mutex mutex;
  std::vector<Bytes> packets;
  int SendPacket(int, const void* data, int length) override {
    std::lock_guard<std::mutex> guard(mutex);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    packets.emplace_back(p, p + length);
    return 0;
  }
  int OnReadPlayoutToMicphone(void*, int) override { return 0; }
  int OnReadPlayoutToSpeaker(void*, int) override { return 0; }
  std::vector<Bytes> Take() {
    std::lock_guard<std::mutex> guard(mutex);
    std::vector<Bytes> out;
    out.swap(packets);
    return out;
  }
};

// A 48 kHz stereo sweep from 200 Hz to 5 kHz over `seconds`, no period, so one lag fits.
std::vector<int16_t> Sweep(int seconds, double amplitude) {
  const int frames = 48000 * seconds;
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
  const double rate = (5000.0 - 200.0) / seconds;
  for (int i = 0; i < frames; ++i) {
    const double t = i / 48000.0;
    const auto v = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * corvane_test::kPi * (200 * t + rate * t * t / 2))));
    pcm[2 * static_cast<size_t>(i)] = pcm[2 * static_cast<size_t>(i) + 1] = v;
  }
  return pcm;
}

class AacPathTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(nullptr, CThreadManager::Instance()); }

  // Captures the input file through the path, loops every sent packet back into write
  // channel `id`, and plays it into the output file; returns what was sent.
  // emittedAt, when given, gets the 10 ms capture block after which each packet left.
  std::vector<Bytes> RunLoop(const std::vector<int16_t>& input, int extraBlocks = 30, bool loopBack = true,
                             std::vector<int>* emittedAt = nullptr) {
    voe_test::WriteWav(dir.File("in.wav"), input, 48000, 2);
    voe_test::UseSteppedBackend(dir.File("in.wav"), dir.File("out.wav"));
    auto* path = new UsAvDeviceSndAac();
    int reader = -1, id = -1;
    EXPECT_EQ(0, path->CreateReaderChann(reader, ENCTYPE_HEAAC, 2, 44100));
    EXPECT_EQ(0, path->CreateWriteChann(id));
    path->AttachSndSink(&sink);
    EXPECT_EQ(0, path->StartPlay(id));
    EXPECT_EQ(0, path->StartReader(reader));
    std::vector<Bytes> sent;
    const int blocks = static_cast<int>(input.size() / 960) + extraBlocks;
    for (int b = 0; b < blocks; ++b) {
      EXPECT_TRUE(voe_test::Step(1));
      path->FlushEncoder();
      for (Bytes& p : sink.Take()) {
        if (loopBack) {
          EXPECT_EQ(0, path->ReceivedRTPPacket(id, p.data(), static_cast<unsigned>(p.size())));
        }
        sent.push_back(std::move(p));
        if (emittedAt) emittedAt->push_back(b);
      }
      // The capture file loops: stop it once it has gone round.
      if (b == static_cast<int>(input.size() / 960) - 1) path->StopReader(reader);
    }
    delete path;
    return sent;
  }

  // A path on a device that never asks by itself, with write channel id playing (and its
  // reader channel in *readerOut); null (the test failed) when it could not be opened.
  static std::unique_ptr<UsAvDeviceSndAac> OpenPlayout(int& id, int* readerOut = nullptr) {
    voe_test::UseSteppedBackend("", "");
    auto path = std::make_unique<UsAvDeviceSndAac>();
    int reader = -1;
    if (readerOut) *readerOut = -1;
    if (path->CreateReaderChann(reader, ENCTYPE_HEAAC, 2, 44100) != 0 || path->CreateWriteChann(id) != 0 ||
        path->StartPlay(id) != 0) {
      ADD_FAILURE() << "the playout path did not open";
      return nullptr;
    }
    if (readerOut) *readerOut = reader;
    return path;
  }

  // One 10 ms request of the device for write channel id, its 48 kHz stereo block appended.
  static void PlayBlock(UsAvDeviceSndAac& path, int id, std::vector<int16_t>& played) {
    void* data = nullptr;
    unsigned int length = 0, rate = 0;
    unsigned char channels = 0;
    if (path.OnNeedPlayData(id, data, length, channels, rate) == 0 && length == 1920) {
      const int16_t* samples = static_cast<const int16_t*>(data);
      played.insert(played.end(), samples, samples + 960);
    } else {
      played.insert(played.end(), 960, 0);  // the device plays silence
    }
  }

  // The delay, in 48 kHz samples and up to a second, at which half a second of the played left
  // channel from sample `from` on lies in the source's left channel x (where it must match
  // well). Only that second of x is searched: the correlation's transform stays short.
  static double DelayAt(const std::vector<int16_t>& played, const std::vector<double>& x, size_t from) {
    const std::vector<double> window = Channel(played, 2, 0, from, 24000);
    const size_t first = from > 48000 ? from - 48000 : 0, end = std::min(x.size(), from + window.size());
    const std::vector<double> searched(x.begin() + static_cast<std::ptrdiff_t>(first),
                                       x.begin() + static_cast<std::ptrdiff_t>(end));
    double score = 0;
    const int at = corvane_test::DelayOf(window, searched, static_cast<int>(searched.size() - window.size()), &score);
    EXPECT_GT(score, 0.8) << "at " << from;
    return static_cast<double>(from) - static_cast<double>(first) - at;
  }

  voe_test::ScratchDir dir;
  PacketSink sink;
};

TEST_F(AacPathTest, ASweepComesOutWholeAtOneDelayAndItsLevel) {
  const std::vector<int16_t> input = Sweep(2, 0.3);
  std::vector<Bytes> sent = RunLoop(input);
  // HE-AAC: 2048 samples of 44.1 kHz a frame (1024 of the 22.05 kHz core), one frame a packet.
  EXPECT_NEAR(2 * 44100.0 / 2048, static_cast<double>(sent.size()), 3);
  for (const Bytes& p : sent) {
    ASSERT_GE(p.size(), 16u + 7u);
    EXPECT_EQ(0x90, p[0]);
    EXPECT_EQ(106, p[1]);
    EXPECT_EQ(p.size() - 16, (static_cast<size_t>(p[12]) << 8 | p[13]) & 0xFFF);
    EXPECT_EQ(0xFF, p[16]);  // an ADTS frame begins behind the block
  }
  voe::WavAudio played = voe_test::ReadWav(dir.File("out.wav"));
  std::vector<double> in = Channel(input, 2, 0), out = Channel(played.samples, 2, 0);
  std::vector<double> outRight = Channel(played.samples, 2, 1);
  const int lag = corvane_test::DelayOf(in, out, 48000 / 2);
  // Encoder priming, the decoder's first frame (which opens it), the frame being filled, the
  // 20 ms of silence a channel starts behind and the 10 ms blocks: about 230 ms from capture to
  // playout with no network.
  EXPECT_GT(lag, 48000 * 100 / 1000);
  EXPECT_LT(lag, 48000 * 250 / 1000);
  RecordProperty("aac_path_delay_ms", std::to_string(lag / 48.0));
  // Sample for sample the sweep at that one delay from the first window on, at its level, on
  // both channels: a playout block cut short would shift what follows and break a window. The
  // last frames stay in the encoder when capture stops, so the final 300 ms are left out.
  const size_t window = 2400, checked = in.size() - 48000 * 3 / 10;
  for (const std::vector<double>& channel : {out, outRight}) {
    ASSERT_GE(channel.size(), in.size() + static_cast<size_t>(lag));
    for (size_t from = 0; from + window <= checked; from += window) {
      const std::vector<double> x(in.begin() + static_cast<std::ptrdiff_t>(from),
                                  in.begin() + static_cast<std::ptrdiff_t>(from + window));
      const auto y0 = channel.begin() + static_cast<std::ptrdiff_t>(from) + lag;
      const std::vector<double> y(y0, y0 + static_cast<std::ptrdiff_t>(window));
      double dot = 0;
      for (size_t i = 0; i < window; ++i) dot += x[i] * y[i];
      const double correlation = dot / (Rms(x) * Rms(y) * static_cast<double>(window) + 1e-9);
      EXPECT_GT(correlation, 0.97) << "from " << from * 1000 / 48000 << " ms, lag " << lag;
      EXPECT_NEAR(0, Db(Rms(y) / Rms(x)), 2.0) << "from " << from * 1000 / 48000 << " ms";
    }
  }
  fprintf(stderr, "AAC path: delay %.1f ms\n", lag / 48.0);
}

TEST_F(AacPathTest, PacketsOutsideTheBoundsAreRefused) {
  int id = -1, reader = -1;
  std::unique_ptr<UsAvDeviceSndAac> playout = OpenPlayout(id, &reader);
  ASSERT_TRUE(playout);
  UsAvDeviceSndAac& path = *playout;
  auto packet = [](bool extension, uint32_t block, size_t payload) {
    Bytes p = {static_cast<uint8_t>(extension ? 0x90 : 0x80), 106, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9};
    if (extension)
      for (int b = 3; b >= 0; --b) p.push_back(static_cast<uint8_t>(block >> (8 * b)));
    p.resize(p.size() + payload, 0x11);
    return p;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    int result;
  };
  const Case cases[] = {
      {"block length beyond what arrived", packet(true, 101u << 16, 100), -1},
      {"block length above 1012", packet(true, 1013u << 16, 1013), -1},
      {"1012 under a source key", packet(true, 0xA0000000u | (1012u << 16), 1012), 0},
      {"plain, 1012", packet(false, 0, 1012), 0},
      {"plain, 1013", packet(false, 0, 1013), -1},
      {"header only", packet(false, 0, 0), 0},
      {"short", {0x80, 106, 0}, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.result, path.ReceivedRTPPacket(id, c.bytes.data(), static_cast<unsigned>(c.bytes.size()))) << c.name;
  EXPECT_EQ(10001, path.ReceivedRTPPacket(7, cases[3].bytes.data(), static_cast<unsigned>(cases[3].bytes.size())));
  // Captured blocks above 10 ms of 48 kHz stereo are refused.
  std::vector<uint8_t> block(1921);
  EXPECT_EQ(-1, path.OnRecord(reader, block.data(), 1921, 2, 48000));
  EXPECT_EQ(0, path.OnRecord(reader, block.data(), 1920, 2, 48000));
  path.FlushEncoder();
}

uint32_t Be32(const Bytes& p, size_t at) {
  return uint32_t{p[at]} << 24 | uint32_t{p[at + 1]} << 16 | uint32_t{p[at + 2]} << 8 | p[at + 3];
}

TEST_F(AacPathTest, BlocksCarryLengthAndLevelAndPlayoutGives10msOf48kHzPaddingTheLast) {
  // Half a second of silence, then a loud tone.
  std::vector<int16_t> input(48000, 0);
  const std::vector<int16_t> tone = corvane_test::Tone(1000, 48000, 48000, 0.5, 2);
  input.insert(input.end(), tone.begin(), tone.end());
  const std::vector<Bytes> sent = RunLoop(input, 10, false);
  ASSERT_GT(sent.size(), 22u);
  // Input frame f holds 44.1 kHz samples 2048 f to 2048 f + 2047, so frames 0 to 9 are silent.
  // A packet carries the level of the frame just handed to the encoder, which runs two frames
  // ahead of the numbered packets (the first two give none): packets 0 to 7 carry level 0, sent
  // as 1, and from packet 9 on every one the tone's level.
  const uint32_t loud = Be32(sent[11], 12) & 0xFFFF;
  EXPECT_GT(loud, 1u);
  for (size_t k = 0; k < sent.size(); ++k) {
    const Bytes& p = sent[k];
    EXPECT_EQ(0x90, p[0]) << k;
    EXPECT_EQ(k, static_cast<size_t>(p[2] << 8 | p[3]));
    EXPECT_EQ(p.size() - 16, Be32(p, 12) >> 16) << k;
    if (k < 8) {
      EXPECT_EQ(1u, Be32(p, 12) & 0xFFFF) << k;
    } else if (k >= 9 && k < 22) {
      EXPECT_EQ(loud, Be32(p, 12) & 0xFFFF) << k;
    }
  }

  // Twelve of the loud frames into a path whose device never asks for itself (never stepped):
  // the first opens the decoder, eleven come out as 2048 frames of 44.1 kHz stereo behind the
  // 20 ms of start silence, 93640 bytes. Each request takes 1764 of them and gives 10 ms of
  // 48 kHz stereo, so 54 requests, the last with 148 bytes and silence; then nothing.
  int id = -1;
  std::unique_ptr<UsAvDeviceSndAac> playout = OpenPlayout(id);
  ASSERT_TRUE(playout);
  UsAvDeviceSndAac& path = *playout;
  for (size_t k = 11; k < 23; ++k)
    ASSERT_EQ(0, path.ReceivedRTPPacket(id, const_cast<uint8_t*>(sent[k].data()), static_cast<unsigned>(sent[k].size())));
  std::vector<int16_t> played;
  std::vector<unsigned> lengths;
  for (int request = 0; request < 100; ++request) {
    void* data = nullptr;
    unsigned int length = 0, rate = 0;
    unsigned char channels = 0;
    if (path.OnNeedPlayData(id, data, length, channels, rate) != 0) {
      // The first request only opens the decoder.
      if (request == 0) continue;
      break;
    }
    EXPECT_EQ(48000u, rate);
    EXPECT_EQ(2, channels);
    lengths.push_back(length);
    const int16_t* samples = static_cast<const int16_t*>(data);
    played.insert(played.end(), samples, samples + length / 2);
  }
  ASSERT_EQ(54u, lengths.size());
  for (size_t r = 1; r < lengths.size(); ++r) EXPECT_NEAR(1920, static_cast<double>(lengths[r]), 8) << r;
  // The start silence, then the tone at its level, then the padded end.
  std::vector<double> left = Channel(played, 2, 0);
  EXPECT_LT(Rms(std::vector<double>(left.begin(), left.begin() + 800)), 1.0);
  EXPECT_NEAR(0, Db(Rms(std::vector<double>(left.begin() + 4800, left.begin() + 4800 + 16384)) /
                    (0.5 * 32767 / std::sqrt(2.0))), 2.0);
  EXPECT_LT(Rms(std::vector<double>(left.end() - 400, left.end())), 100.0);
}

// Played in real time (one 10 ms request each 10 ms, one frame arriving each 46.4 ms), a stream
// that loses bursts of frames for four seconds comes back to the delay it had before: the time
// the channel played dry is not kept queued behind the concealment and the start silence.
TEST_F(AacPathTest, DelayComesBackWithinOneFrameAfterLossStops) {
  const std::vector<int16_t> source = Sweep(8, 0.3);
  const std::vector<Bytes> sent = RunLoop(source, 10, false);
  ASSERT_GT(sent.size(), 160u);
  int id = -1;
  std::unique_ptr<UsAvDeviceSndAac> playout = OpenPlayout(id);
  ASSERT_TRUE(playout);
  UsAvDeviceSndAac& path = *playout;
  const double frameMs = 2048 * 1000.0 / 44100;
  // Bursts of one to three frames lost, one burst in twenty frames at random (one seed), between
  // 1.5 s and 5.5 s.
  std::mt19937 random(20261220);
  std::vector<bool> drops(sent.size());
  for (size_t k = 0; k < sent.size(); ++k) {
    const double at = static_cast<double>(k) * frameMs;
    if (at < 1500 || at >= 5500 || random() % 20 != 0) continue;
    for (size_t burst = 1 + random() % 3; burst > 0 && k < sent.size(); --burst) drops[k++] = true;
  }
  auto lost = [&](size_t k) { return drops[k]; };
  // Each frame arrives 60 ms after it was made.
  std::vector<double> arrival(sent.size());
  for (size_t k = 0; k < sent.size(); ++k) arrival[k] = static_cast<double>(k) * frameMs + 60;
  std::vector<int16_t> played;
  size_t next = 0;
  for (int tick = 0; tick < 850; ++tick) {
    for (; next < sent.size() && arrival[next] <= tick * 10.0; ++next) {
      if (lost(next)) continue;
      ASSERT_EQ(0, path.ReceivedRTPPacket(id, const_cast<uint8_t*>(sent[next].data()),
                                          static_cast<unsigned>(sent[next].size())));
    }
    PlayBlock(path, id, played);
  }
  // The delay of the sweep at a second and after the loss, where a window of it lies in the source.
  const std::vector<double> x = Channel(source, 2, 0);
  const double before = DelayAt(played, x, 48000), after = DelayAt(played, x, 48000 * 7);
  EXPECT_NEAR(before, after, 48000 * frameMs / 1000) << "before " << before / 48 << " ms, after " << after / 48
                                                     << " ms";
}

// A listen-only member gets its frames paced by the conference's buffer, each at the last 50 ms
// tick before it is due, and the reliable link loses none: it is only late. Played in real
// time, a stall the frames come out of late is played dry once, for its own length:
// - paced on from later (the buffer's pacing moved to now), the stream plays whole behind the
//   larger delay: the time played dry is not cut from the frames that follow, each of which
//   would then run dry as long again, for the rest of the call;
// - caught up in a burst (the link's resend), the time played dry is cut from the burst and
//   the delay comes back within a frame.
TEST_F(AacPathTest, LateFramesPlayWholeAtTheirPaceAndABurstGivesTheDryTimeBack) {
  const std::vector<int16_t> source = Sweep(5, 0.3);
  const std::vector<Bytes> sent = RunLoop(source, 10, false);
  ASSERT_GT(sent.size(), 100u);
  const double frameMs = 2048 * 1000.0 / 44100, stallAt = 2000, stallMs = 150;
  const std::vector<double> x = Channel(source, 2, 0);
  struct Case {
    const char* name;
    bool burst;
    double delayGainMs;
  };
  for (const Case& c : {Case{"paced on from later", false, stallMs}, Case{"caught up in a burst", true, 0}}) {
    SCOPED_TRACE(c.name);
    int id = -1;
    std::unique_ptr<UsAvDeviceSndAac> playout = OpenPlayout(id);
    ASSERT_TRUE(playout);
    // Due 60 ms after it was made; from the stall on, later by its length, or (a burst) only
    // those made during it, all at once.
    std::vector<double> arrival(sent.size());
    for (size_t k = 0; k < sent.size(); ++k) {
      const double made = static_cast<double>(k) * frameMs;
      const bool late = made >= stallAt && (!c.burst || made < stallAt + stallMs);
      const double due = made + 60 + (late ? stallMs : 0);
      arrival[k] = c.burst && late ? std::ceil((stallAt + stallMs + 60) / 50) * 50 : std::floor(due / 50) * 50;
    }
    std::vector<int16_t> played;
    size_t next = 0;
    for (int tick = 0; tick < 560; ++tick) {
      for (; next < sent.size() && arrival[next] <= tick * 10.0; ++next)
        ASSERT_EQ(0, playout->ReceivedRTPPacket(id, const_cast<uint8_t*>(sent[next].data()),
                                                static_cast<unsigned>(sent[next].size())));
      PlayBlock(*playout, id, played);
    }
    // Quiet 10 ms blocks from the first second to the sweep's end: the stall's one dry spell.
    const std::vector<double> left = Channel(played, 2, 0);
    int quiet = 0;
    for (size_t at = 480 * 100; at + 480 <= 480 * 490; at += 480)
      quiet += Db(Rms(std::vector<double>(left.begin() + static_cast<std::ptrdiff_t>(at),
                                          left.begin() + static_cast<std::ptrdiff_t>(at + 480))) / 32768) < -50;
    EXPECT_LE(quiet, static_cast<int>(stallMs / 10) + 2);
    const double before = DelayAt(played, x, 48000), after = DelayAt(played, x, 48000 * 4);
    EXPECT_NEAR(before + c.delayGainMs * 48, after, 48000 * frameMs / 1000)
        << "before " << before / 48 << " ms, after " << after / 48 << " ms";
  }
}

// A shared media file's sound: 40 ms beeps a second apart. A burst leaves 30 units queued ahead
// of a stream that then arrives in real time, and playout pulls in real time (10 ms each 10 ms).
// In the server's framing (the block kept) the standing backlog drains to the target within a
// few seconds, dropping only silent units, so every beep of the content pulled is played. In
// voice's framing (the block taken off by the audio engine) only the jitter buffer's thinning
// acts, which stops at 25 units.
TEST_F(AacPathTest, AMediaFilesStandingBacklogDrainsInSilenceAndVoiceKeepsTheThinningAlone) {
  const int seconds = 14;
  std::vector<int16_t> source(static_cast<size_t>(48000) * seconds * 2, 0);
  for (int second = 0; second < seconds; ++second) {
    const std::vector<int16_t> beep = corvane_test::Tone(1000, 48000, 1920, 0.5, 2);
    std::copy(beep.begin(), beep.end(), source.begin() + static_cast<std::ptrdiff_t>(second) * 96000);
  }
  const std::vector<Bytes> sent = RunLoop(source, 10, false);
  ASSERT_GT(sent.size(), 290u);
  const double frameMs = 2048 * 1000.0 / 44100;
  const size_t burst = 30;
  for (const bool media : {true, false}) {
    SCOPED_TRACE(media ? "the server's framing" : "voice's framing");
    corvane_test::LogCapture log;
    int id = -1;
    std::unique_ptr<UsAvDeviceSndAac> playout = OpenPlayout(id);
    ASSERT_TRUE(playout);
    UsAvDeviceSndAac& path = *playout;
    CUcAvSndChann* channel = nullptr;
    for (int i = 1; i < UsAvDeviceSndAac::kSlots; ++i)
      if (path.Slot(i).GetChannelId() == id) channel = &path.Slot(i);
    ASSERT_NE(nullptr, channel);
    std::vector<int16_t> played;
    size_t next = 0, deepestLate = 0;
    const int ticks = 1200;
    for (int tick = 0; tick < ticks; ++tick) {
      for (; next < sent.size() && (next < burst || (next - burst + 1) * frameMs <= tick * 10.0); ++next) {
        Bytes p = sent[next];
        if (!media) {  // as the audio engine hands voice on: extension flag clear, block gone
          p[0] = static_cast<uint8_t>(p[0] & ~0x10);
          p.erase(p.begin() + 12, p.begin() + 16);
        }
        ASSERT_EQ(0, path.ReceivedRTPPacket(id, p.data(), static_cast<unsigned>(p.size())));
      }
      PlayBlock(path, id, played);
      if (tick >= ticks - 400) deepestLate = std::max(deepestLate, channel->QueuedUnits());
    }
    if (!media) {
      EXPECT_FALSE(channel->DrainsBacklog());
      EXPECT_EQ(0, channel->DrainedUnits());
      EXPECT_GE(deepestLate, 24u);
      continue;
    }
    EXPECT_TRUE(channel->DrainsBacklog());
    // Back at the target, one unit of slack for the pull that is owed its unit.
    EXPECT_LE(deepestLate, CUcAvSndChann::kDrainTarget + 1);
    EXPECT_GE(channel->DrainedUnits(), static_cast<int64_t>(burst - CUcAvSndChann::kDrainTarget - 4));
    EXPECT_LE(channel->DrainedUnits(), static_cast<int64_t>(burst));
    // One episode, its start and its end logged once.
    EXPECT_EQ(1u, log.Count("drains a standing backlog"));
    EXPECT_EQ(1u, log.Count("drained, " + std::to_string(channel->DrainedUnits()) + " units in all"));
    // The beeps played: onsets of 10 ms blocks well above silence after a quiet one.
    const std::vector<double> left = Channel(played, 2, 0);
    int beeps = 0;
    bool loud = false;
    for (size_t from = 0; from + 480 <= left.size(); from += 480) {
      const bool now = Rms(std::vector<double>(left.begin() + static_cast<std::ptrdiff_t>(from),
                                               left.begin() + static_cast<std::ptrdiff_t>(from + 480))) > 1000;
      if (now && !loud) ++beeps;
      loud = now;
    }
    // The content pulled spans the units taken from the queue; the last unit pulled may still be
    // pending, so a beep within its span is not counted either way.
    const double pulledMs = static_cast<double>(next - channel->QueuedUnits()) * frameMs;
    const int whole = static_cast<int>((pulledMs - 2 * frameMs) / 1000) + 1;
    EXPECT_GE(beeps, whole) << "pulled " << pulledMs << " ms, " << channel->DrainedUnits() << " drained";
    EXPECT_LE(beeps, whole + 1);
  }
}

// A shared media file's sound tells when the content of each owner time is heard. The units
// carry the stamps the owner's file player gives (the start of the 20 ms block that completed the
// frame each unit left the encoder with) and arrive in real time; the beeps' onsets in what the
// device plays come at their owner times plus the offset the playout noted, so the file's
// pictures, released by it, are drawn with their sound. Voice's framing notes nothing.
TEST_F(AacPathTest, AMediaFilesSoundTellsWhenTheContentOfEachOwnerTimeIsHeard) {
  const int seconds = 6;
  std::vector<int16_t> source(static_cast<size_t>(48000) * seconds * 2, 0);
  for (int second = 1; second < seconds; ++second) {
    const std::vector<int16_t> beep = corvane_test::Tone(1000, 48000, 1920, 0.5, 2);
    std::copy(beep.begin(), beep.end(), source.begin() + static_cast<std::ptrdiff_t>(second) * 96000);
  }
  std::vector<int> emittedAt;
  const std::vector<Bytes> sent = RunLoop(source, 10, false, &emittedAt);
  ASSERT_GT(sent.size(), 120u);
  const uint32_t owner0 = 4294960000u;  // the owner's time of the content's start; wraps
  corvane_test::FakeClock clock;
  for (const bool media : {true, false}) {
    SCOPED_TRACE(media ? "the server's framing" : "voice's framing");
    CLodAvSync::Instance().Reset();
    // The device plays into a file, one 10 ms block a step.
    const std::string out = dir.File(media ? "media.wav" : "voice.wav");
    voe_test::UseSteppedBackend("", out);
    auto playout = std::make_unique<UsAvDeviceSndAac>();
    int reader = -1, id = -1;
    ASSERT_EQ(0, playout->CreateReaderChann(reader, ENCTYPE_HEAAC, 2, 44100));
    ASSERT_EQ(0, playout->CreateWriteChann(id));
    playout->AttachSndSink(&sink);
    ASSERT_EQ(0, playout->StartPlay(id));
    const uint32_t local0 = get_tick_count();
    size_t next = 0;
    for (int tick = 0; tick < 100 * seconds; ++tick) {
      for (; next < sent.size(); ++next) {
        // Stamped at the start of the owner's 20 ms block (two capture blocks) it left with.
        const uint32_t stamp = 20 * static_cast<uint32_t>(emittedAt[next] / 2);
        if (stamp + 30 > static_cast<uint32_t>(10 * tick)) break;  // 30 ms on the way
        Bytes p = sent[next];
        const uint32_t owner = owner0 + stamp;
        for (int i = 0; i < 4; ++i)
          p[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(owner >> (24 - 8 * i));
        if (!media) {
          p[0] = static_cast<uint8_t>(p[0] & ~0x10);
          p.erase(p.begin() + 12, p.begin() + 16);
        }
        ASSERT_EQ(0, playout->ReceivedRTPPacket(id, p.data(), static_cast<unsigned>(p.size())));
      }
      EXPECT_TRUE(voe_test::Step(1));
      clock.AdvanceMs(10);
    }
    playout.reset();
    const std::vector<int16_t> played = voe_test::ReadWav(out).samples;
    const CLodAvSync::Figures f = CLodAvSync::Instance().Snapshot();
    if (!media) {
      EXPECT_FALSE(f.sound);
      continue;
    }
    ASSERT_TRUE(f.sound);
    // Each beep's onset: the first loud sample after a quiet 100 ms, at local0 + i / 48 ms.
    const std::vector<double> left = Channel(played, 2, 0);
    std::vector<double> onsets;
    size_t quiet = 0;
    for (size_t i = 0; i < left.size(); ++i) {
      if (std::abs(left[i]) > 3000 && quiet >= 4800) onsets.push_back(static_cast<double>(i) / 48);
      quiet = std::abs(left[i]) > 3000 ? 0 : quiet + 1;
    }
    ASSERT_GE(onsets.size(), static_cast<size_t>(seconds - 2));
    const double offset = static_cast<int32_t>(f.soundOffset - (local0 - owner0));
    for (size_t n = 0; n < onsets.size(); ++n) {
      SCOPED_TRACE(n);
      // Beep n + 1 is the content of owner time owner0 + 1000 (n + 1).
      const double heard = onsets[n] - 1000.0 * static_cast<double>(n + 1);
      EXPECT_NEAR(offset, heard, 12) << "noted " << offset << " ms, heard " << heard
                                     << " ms after the owner time";
    }
  }
  CLodAvSync::Instance().Reset();
}

// A play slot that passes to another speaker flushes its channel: the new speaker's stream then
// plays, sample for sample, as on a fresh channel, behind the same start silence: nothing of the
// old one's queued frames, decoder, pending PCM, resampler or level comes before or into it. Each
// channel's level is its own speaker's.
TEST_F(AacPathTest, AFlushedChannelPlaysTheNextStreamAsAFreshOneDoes) {
  // As the audio engine hands a microphone's packets on: the block gone, from a source each.
  auto voice = [](std::vector<Bytes> sent, uint8_t ssrc) {
    for (Bytes& p : sent) {
      p.erase(p.begin() + 12, p.begin() + 16);
      p[0] = static_cast<uint8_t>(p[0] & ~0x10);
      p[11] = ssrc;
    }
    return sent;
  };
  const std::vector<Bytes> a = voice(RunLoop(Sweep(1, 0.3), 10, false), 0xA);
  const std::vector<Bytes> b = voice(RunLoop(corvane_test::Tone(1500, 48000, 48000 * 2, 0.3, 2), 10, false), 0xB);
  ASSERT_GT(a.size(), 15u);
  ASSERT_GT(b.size(), 35u);
  int first = -1, second = -1;
  std::unique_ptr<UsAvDeviceSndAac> playout = OpenPlayout(first);
  ASSERT_TRUE(playout);
  UsAvDeviceSndAac& path = *playout;
  ASSERT_EQ(0, path.CreateWriteChann(second));
  ASSERT_EQ(0, path.StartPlay(second));
  auto receive = [&](int id, const Bytes& p) {
    return path.ReceivedRTPPacket(id, const_cast<uint8_t*>(p.data()), static_cast<unsigned>(p.size()));
  };
  // The first speaker on the first channel for 0.3 s, more of it queued, then the flush.
  std::vector<int16_t> before;
  for (size_t k = 0; k < 15; ++k) ASSERT_EQ(0, receive(first, a[k]));
  for (int tick = 0; tick < 30; ++tick) PlayBlock(path, first, before);
  EXPECT_GT(Rms(Channel(before, 2, 0)), 1000.0);
  // Each channel's level is its own speaker's; -1 asks for the loudest.
  unsigned int levelFirst = 0, levelSecond = 99, loudest = 0;
  ASSERT_EQ(0, path.GetSpeechOutputLevel(first, levelFirst));
  ASSERT_EQ(0, path.GetSpeechOutputLevel(second, levelSecond));
  ASSERT_EQ(0, path.GetSpeechOutputLevel(-1, loudest));
  EXPECT_GT(levelFirst, 0u);
  EXPECT_EQ(0u, levelSecond);
  EXPECT_EQ(levelFirst, loudest);
  ASSERT_EQ(0, path.FlashNetBuffer(first));
  ASSERT_EQ(0, path.GetSpeechOutputLevel(first, levelFirst));
  EXPECT_EQ(0u, levelFirst) << "the new speaker has said nothing yet";
  // The second speaker to both channels, each frame when it is due.
  const double frameMs = 2048 * 1000.0 / 44100;
  std::vector<int16_t> flushed, fresh;
  size_t next = 0;
  for (int tick = 0; tick < 150; ++tick) {
    for (; next < b.size() && static_cast<double>(next) * frameMs <= tick * 10.0; ++next) {
      ASSERT_EQ(0, receive(first, b[next]));
      ASSERT_EQ(0, receive(second, b[next]));
    }
    PlayBlock(path, first, flushed);
    PlayBlock(path, second, fresh);
  }
  const std::vector<double> heard = Channel(fresh, 2, 0, 48000, 8192);
  ASSERT_EQ(8192u, heard.size());
  EXPECT_NEAR(1500, corvane_test::PeakHz(heard, 8192, 48000), 48000.0 / 8192);
  EXPECT_TRUE(flushed == fresh) << "the flushed channel's output differs from a fresh channel's";
  EXPECT_EQ(-1, path.FlashNetBuffer(9)) << "a channel that does not exist";
}

TEST_F(AacPathTest, FaadAndFfprobeReadTheAdtsFramesItSends) {
  std::vector<Bytes> sent = RunLoop(corvane_test::Tone(1000, 48000, 48000, 0.3, 2), 10);
  ASSERT_GT(sent.size(), 15u);
  const std::string adts = dir.File("sent.aac"), wav = dir.File("faad.wav");
  FILE* f = fopen(adts.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  for (const Bytes& p : sent) fwrite(p.data() + 16, 1, p.size() - 16, f);
  fclose(f);
  media_interop::ProgramResult probe = media_interop::RunProgram(
      {"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels", "-of", "csv=p=0", adts});
  ASSERT_EQ(0, probe.status) << probe.err;
  // The ADTS header names the core's rate; the SBR doubles it implicitly.
  EXPECT_EQ("aac,22050,2\n", probe.out);
  media_interop::ProgramResult faad = media_interop::RunProgram({"faad", "-q", "-o", wav, adts});
  ASSERT_EQ(0, faad.status) << faad.err;
  voe::WavAudio decoded = voe_test::ReadWav(wav);
  EXPECT_EQ(44100, decoded.rate);
  ASSERT_EQ(2, decoded.channels);
  std::vector<double> left = Channel(decoded.samples, 2, 0, 8192, 16384);
  ASSERT_EQ(16384u, left.size());
  EXPECT_NEAR(1000, corvane_test::PeakHz(left, 16384, 44100), 44100.0 / 16384);
  EXPECT_NEAR(0, Db(Rms(left) / (0.3 * 32767 / std::sqrt(2.0))), 2.0);
}

}  // namespace
