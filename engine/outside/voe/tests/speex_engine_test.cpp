// The Speex voice engine on the stepped file backend: the packets it sends (header, block,
// three equal 40 ms sub-frames), decoded by speexdec and ffmpeg from an Ogg Speex file made of
// them; speexenc's packets played through our receive side as speexdec plays them; the receive
// denoiser's hold-back and what it takes off noise; the speaker test's L16 packets and the
// channels' refusals.
#include <gtest/gtest.h>
#include <speex/speex.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/outside/voe/resampler.h"
#include "engine/outside/voe/speex_engine.h"
#include "engine/outside/voe/tests/voe_test_support.h"
#include "engine/outside/voe/voice_engine.h"
#include "tests/support/audio_signal.h"
#include "tools/media_interop/ogg_speex.h"
#include "tools/media_interop/run_program.h"

namespace {

using Bytes = std::vector<uint8_t>;
using corvane_test::Channel;
using corvane_test::Db;
using corvane_test::Rms;
using voe_test::ScratchDir;
using voe_test::Step;

uint32_t Be32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }

struct PacketSink : IVOE_EngineSink {
  std::mutex mutex;
  std::vector<Bytes> packets;
  std::vector<int> channels;
  int SendPacket(int channelId, const void* data, int length) override {
    std::lock_guard<std::mutex> guard(mutex);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    packets.emplace_back(p, p + length);
    channels.push_back(channelId);
    return 0;
  }
  int OnReadPlayoutToMicphone(void*, int) override { return 0; }
  int OnReadPlayoutToSpeaker(void*, int) override { return 0; }
};

class SpeexEngineTest : public testing::Test {
 protected:
  void Make(const std::string& capture, const std::string& playout) {
    voe_test::UseSteppedBackend(capture, playout);
    engine = static_cast<voe::CSpeexVoiceEngine*>(CreateVOEAudioEngine());
    ASSERT_NE(nullptr, engine);
    engine->SetSink(&sink);
  }
  void Free() {
    DestroyVOEAudioEngine(engine);
    engine = nullptr;
  }
  void TearDown() override { Free(); }

  // Sends `seconds` of a tone at 16 kHz mono from the capture file; returns the packets.
  std::vector<Bytes> SendTone(double hz, double amplitude, int seconds) {
    return Send(corvane_test::Tone(hz, 16000, 16000 * seconds, amplitude), seconds);
  }
  std::vector<Bytes> Send(const std::vector<int16_t>& pcm16, int seconds) {
    voe_test::WriteWav(dir.File("in.wav"), pcm16, 16000, 1);
    Make(dir.File("in.wav"), "");
    EXPECT_EQ(0, engine->SetLocalSSRC(0x11223344));
    int reader = -1;
    EXPECT_EQ(-1, engine->CreateReaderChann(reader, ENCTYPE_HEAAC, 2, 44100));
    EXPECT_EQ(0, engine->CreateReaderChann(reader, ENCTYPE_SPEEX, 1, 16000));
    EXPECT_EQ(voe::CVoiceDevice::kReaderId, reader);
    EXPECT_EQ(0, engine->StartReader(reader));
    EXPECT_TRUE(Step(seconds * 100));
    unsigned int level = 0;
    engine->GetSpeechInputLevel(level);
    inputLevel = level;
    EXPECT_EQ(0, engine->StopReader(reader));
    std::lock_guard<std::mutex> guard(sink.mutex);
    for (int c : sink.channels) EXPECT_EQ(reader, c);
    return sink.packets;
  }

  ScratchDir dir;
  PacketSink sink;
  voe::CSpeexVoiceEngine* engine = nullptr;
  unsigned int inputLevel = 0;
};

// The sub-frames of our packets, checked against the layout the receive path splits.
std::vector<Bytes> SubFramesOf(const std::vector<Bytes>& packets) {
  std::vector<Bytes> frames;
  for (size_t k = 0; k < packets.size(); ++k) {
    const Bytes& p = packets[k];
    EXPECT_GE(p.size(), 16u);
    if (p.size() < 16) return frames;
    EXPECT_EQ(0x90, p[0]) << k;  // version 2, X, no CSRC
    EXPECT_EQ(97, p[1]) << k;    // no marker
    EXPECT_EQ(k & 0xFFFF, (p[2] << 8u) | p[3]) << k;
    EXPECT_EQ(1920u * k, Be32(&p[4])) << k;
    EXPECT_EQ(0x11223344u, Be32(&p[8])) << k;
    const uint32_t block = Be32(&p[12]);
    const size_t audio = block >> 16;
    EXPECT_EQ(p.size() - 16, audio) << k;
    EXPECT_LE(block & 0xFFFF, 9u) << k;
    EXPECT_EQ(0u, audio % 3) << k;
    const size_t each = audio / 3;
    EXPECT_EQ(139u, each) << k;  // wideband CBR at quality 8: 2 frames of 70 octets minus spare bits
    for (int s = 0; s < 3; ++s) frames.emplace_back(p.begin() + 16 + s * each, p.begin() + 16 + (s + 1) * each);
  }
  return frames;
}

TEST_F(SpeexEngineTest, SendsOnePacketOf120MsWithItsBlockAndThreeEqualSubFrames) {
  std::vector<Bytes> packets = SendTone(1000, 0.3, 3);
  // 3 s of capture less the resampler's delay: 24 packets of 120 ms.
  EXPECT_GE(packets.size(), 24u);
  EXPECT_LE(packets.size(), 25u);
  std::vector<Bytes> frames = SubFramesOf(packets);
  EXPECT_EQ(3 * packets.size(), frames.size());
  // A 0.3 tone peaks at 9830: entry 9 of the level table, 5.
  EXPECT_EQ(5u, inputLevel);
  EXPECT_EQ(5u, Be32(&packets.back()[12]) & 0xFFFF);
  // Each sub-frame decodes by itself into two 20 ms frames.
  void* decoder = speex_decoder_init(&speex_wb_mode);
  SpeexBits bits;
  speex_bits_init(&bits);
  short pcm[320];
  for (const Bytes& f : frames) {
    speex_bits_read_from(&bits, reinterpret_cast<const char*>(f.data()), static_cast<int>(f.size()));
    EXPECT_EQ(0, speex_decode_int(decoder, &bits, pcm));
    EXPECT_EQ(0, speex_decode_int(decoder, &bits, pcm));
    EXPECT_EQ(-1, speex_decode_int(decoder, &bits, pcm));  // the terminator
  }
  speex_bits_destroy(&bits);
  speex_decoder_destroy(decoder);
}

TEST_F(SpeexEngineTest, SpeexdecAndFfmpegDecodeOurSubFrames) {
  const double hz = 1000, amplitude = 0.3;
  std::vector<Bytes> frames = SubFramesOf(SendTone(hz, amplitude, 2));
  ASSERT_GE(frames.size(), 45u);
  const std::string spx = dir.File("ours.spx");
  ASSERT_TRUE(media_interop::WriteOggSpeex(spx, frames, voe::kSpeexFramesPerSubFrame, voe::kSpeexSubFrameStep));
  const std::string byDec = dir.File("speexdec.wav"), byFfmpeg = dir.File("ffmpeg.wav");
  media_interop::ProgramResult dec = media_interop::RunProgram({"speexdec", spx, byDec});
  ASSERT_EQ(0, dec.status) << dec.err;
  media_interop::ProgramResult ff =
      media_interop::RunProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", spx, byFfmpeg});
  ASSERT_EQ(0, ff.status) << ff.err;
  for (const std::string& path : {byDec, byFfmpeg}) {
    voe::WavAudio wav = voe_test::ReadWav(path);
    EXPECT_EQ(16000, wav.rate) << path;
    ASSERT_EQ(1, wav.channels) << path;
    // 320 samples for each 20 ms frame (a decoder may hold back its look-ahead).
    EXPECT_NEAR(static_cast<double>(frames.size() * 640), static_cast<double>(wav.samples.size()), 320) << path;
    std::vector<double> x = Channel(wav.samples, 1, 0, 8000, 8192);
    ASSERT_EQ(8192u, x.size()) << path;
    EXPECT_NEAR(hz, corvane_test::PeakHz(x, 8192, 16000), 16000.0 / 8192) << path;
    EXPECT_NEAR(0, Db(Rms(x) / (amplitude * 32767 / std::sqrt(2.0))), 3.0) << path;
  }
}

TEST_F(SpeexEngineTest, SpeexencPacketsPlayAsSpeexdecDecodesThem) {
  // 2 s of a sweep from 200 Hz to 3 kHz at 16 kHz (no period, so one lag fits), encoded by
  // speexenc at two frames an Ogg packet.
  std::vector<int16_t> source(32000);
  for (size_t i = 0; i < source.size(); ++i) {
    const double t = static_cast<double>(i) / 16000;
    source[i] = static_cast<int16_t>(std::lround(0.25 * 32767 * std::sin(2 * corvane_test::kPi * (200 * t + 700 * t * t))));
  }
  const std::string wavIn = dir.File("src.wav"), spx = dir.File("src.spx"), ref = dir.File("ref.wav");
  voe_test::WriteWav(wavIn, source, 16000, 1);
  media_interop::ProgramResult enc =
      media_interop::RunProgram({"speexenc", "--wideband", "--nframes", "2", wavIn, spx});
  ASSERT_EQ(0, enc.status) << enc.err;
  media_interop::ProgramResult dec = media_interop::RunProgram({"speexdec", spx, ref});
  ASSERT_EQ(0, dec.status) << dec.err;
  std::vector<Bytes> ogg = media_interop::ReadOggPackets(spx);
  ASSERT_GE(ogg.size(), 2u + 48u);
  // The last Ogg packet holds what was left: one frame.
  std::vector<Bytes> subFrames(ogg.begin() + 2, ogg.end() - 1);
  // Our packets: three sub-frames behind a header and the block, as a sender sends them.
  std::vector<Bytes> packets;
  for (size_t k = 0; k + 3 <= subFrames.size(); k += 3) {
    const size_t each = subFrames[k].size();
    Bytes p = {0x90, 97, static_cast<uint8_t>(packets.size() >> 8), static_cast<uint8_t>(packets.size())};
    const uint32_t ts = static_cast<uint32_t>(packets.size() * 1920);
    const uint32_t block = static_cast<uint32_t>(3 * each) << 16;
    for (uint32_t word : {ts, 0x0A0B0C0Du, block})
      for (int b = 3; b >= 0; --b) p.push_back(static_cast<uint8_t>(word >> (8 * b)));
    for (int s = 0; s < 3; ++s) {
      ASSERT_EQ(each, subFrames[k + s].size()) << "CBR sub-frames are all one size";
      p.insert(p.end(), subFrames[k + s].begin(), subFrames[k + s].end());
    }
    packets.push_back(p);
  }
  Make("", dir.File("out.wav"));
  int id = -1;
  for (int c = 0; c < 5; ++c) ASSERT_EQ(0, engine->CreateWriteChann(id));
  EXPECT_EQ(4, id);
  EXPECT_EQ(0, engine->ReceivedRTPPacket(4, packets[0].data(), static_cast<unsigned>(packets[0].size())))
      << "taken without effect while not playing";
  ASSERT_EQ(0, engine->StartPlay(4));
  ASSERT_EQ(0, engine->StartPlay(0));
  // Whole packets with the block go to channel 4 only.
  EXPECT_EQ(-1, engine->ReceivedRTPPacket(0, packets[0].data(), static_cast<unsigned>(packets[0].size())));
  // One packet each 120 ms, one ahead.
  ASSERT_EQ(0, engine->ReceivedRTPPacket(4, packets[0].data(), static_cast<unsigned>(packets[0].size())));
  for (size_t k = 1; k < packets.size(); ++k) {
    ASSERT_EQ(0, engine->ReceivedRTPPacket(4, packets[k].data(), static_cast<unsigned>(packets[k].size())));
    ASSERT_TRUE(Step(12));
  }
  ASSERT_TRUE(Step(24));
  unsigned int level = 0;
  engine->GetSpeechOutputLevel(-1, level);
  Free();
  voe::WavAudio played = voe_test::ReadWav(dir.File("out.wav"));
  voe::WavAudio reference = voe_test::ReadWav(ref);
  ASSERT_EQ(16000, reference.rate);
  // speexdec's output through the resampler our player uses, then against the left channel.
  voe::CSpeexResampler up;
  ASSERT_TRUE(up.Init(1, 16000, 48000));
  std::vector<int16_t> expected;
  up.Process(reference.samples.data(), static_cast<int>(reference.samples.size()), expected);
  std::vector<double> left = Channel(played.samples, 2, 0);
  EXPECT_EQ(left, Channel(played.samples, 2, 1));
  std::vector<double> want(expected.begin(), expected.end());
  ASSERT_GT(left.size(), 48000u);
  double score = 0;
  const int lag = corvane_test::DelayOf(want, left, 48000 / 2, &score);
  EXPECT_GT(score, 0.9);  // the exact comparison below is the test; this only finds the lag
  // After the first 100 ms, sample for sample within one step of speexdec's, up to the last
  // packet (where speexdsp's jitter buffer may shorten its delay, as the feed ends).
  const size_t end = static_cast<size_t>((packets.size() - 1) * 1920 * 3) - static_cast<size_t>(lag);
  size_t compared = 0, off = 0;
  for (size_t i = 4800; i + static_cast<size_t>(lag) < left.size() && i < std::min(end, want.size()); ++i, ++compared)
    if (std::fabs(left[i + static_cast<size_t>(lag)] - want[i]) > 1) ++off;
  EXPECT_GT(compared, 48000u);
  EXPECT_EQ(0u, off) << "of " << compared << " at lag " << lag;
}

// Plays `packets` on channel 4, one each 120 ms and one ahead, with the receive denoiser on
// or off; returns the played file's left channel.
std::vector<double> PlayOnChannel4(const std::string& out, const std::vector<Bytes>& packets, bool rxNs) {
  voe_test::UseSteppedBackend("", out);
  auto* engine = static_cast<voe::CSpeexVoiceEngine*>(CreateVOEAudioEngine());
  int id = -1;
  for (int c = 0; c < 5; ++c) EXPECT_EQ(0, engine->CreateWriteChann(id));
  EXPECT_EQ(0, engine->SetRxNs(4, rxNs ? 1 : 0));
  EXPECT_EQ(0, engine->StartPlay(4));
  for (size_t k = 0; k < packets.size(); ++k) {
    EXPECT_EQ(0, engine->ReceivedRTPPacket(4, packets[k].data(), static_cast<unsigned>(packets[k].size())));
    if (k > 0) EXPECT_TRUE(Step(12));
  }
  EXPECT_TRUE(Step(24));
  DestroyVOEAudioEngine(engine);
  return Channel(voe_test::ReadWav(out).samples, 2, 0);
}

TEST_F(SpeexEngineTest, TheReceiveDenoiserHoldsTheVoiceBackOneTenMsFrameAndQuietsNoise) {
  // 3 s of white noise, with a sweep 20 dB above it in the first 2 s (one lag fits).
  std::vector<int16_t> source(48000);
  uint32_t seed = 5;
  for (size_t i = 0; i < source.size(); ++i) {
    const double t = static_cast<double>(i) / 16000;
    seed = seed * 1664525u + 1013904223u;
    double v = 0.025 * static_cast<double>(static_cast<int32_t>(seed)) / 2147483648.0;
    if (i < 32000) v += 0.25 * std::sin(2 * corvane_test::kPi * (200 * t + 700 * t * t));
    source[i] = static_cast<int16_t>(std::lround(32767 * v));
  }
  const std::vector<Bytes> packets = Send(source, 3);
  Free();
  ASSERT_GE(packets.size(), 24u);
  const std::vector<double> plain = PlayOnChannel4(dir.File("plain.wav"), packets, false);
  const std::vector<double> denoised = PlayOnChannel4(dir.File("denoised.wav"), packets, true);
  ASSERT_EQ(plain.size(), denoised.size());
  ASSERT_GT(plain.size(), 48000u * 29 / 10);
  double score = 0;
  // The denoiser's overlap-add holds back one of its frames: 10 ms, 480 samples at 48 kHz.
  EXPECT_EQ(480, corvane_test::DelayOf(plain, denoised, 4800, &score));
  EXPECT_GT(score, 0.8);
  // From 2.5 s to 2.9 s of the playout the source is noise alone (its delay is under 0.2 s).
  const auto from = static_cast<long>(48000 * 5 / 2), to = static_cast<long>(48000 * 29 / 10);
  const double kept = Rms(std::vector<double>(denoised.begin() + from, denoised.begin() + to)) /
                      Rms(std::vector<double>(plain.begin() + from, plain.begin() + to));
  EXPECT_LT(Db(kept), -6);
}

TEST_F(SpeexEngineTest, SpeakerTestL16PlaysOnChannel4AndBadPacketsAreRefused) {
  Make("", dir.File("out.wav"));
  int id = -1;
  for (int c = 0; c < 5; ++c) ASSERT_EQ(0, engine->CreateWriteChann(id));
  ASSERT_EQ(0, engine->StartPlay(4));
  ASSERT_EQ(0, engine->StartPlay(0));
  // 160 samples of 16 kHz a packet, big-endian.
  std::vector<int16_t> tone = corvane_test::Tone(500, 16000, 16000, 0.25);
  auto l16 = [&](size_t k) {
    Bytes p = {0x80, 108, static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k)};
    p.resize(12);
    for (size_t i = 0; i < 160; ++i) {
      p.push_back(static_cast<uint8_t>(tone[k * 160 + i] >> 8));
      p.push_back(static_cast<uint8_t>(tone[k * 160 + i]));
    }
    return p;
  };
  Bytes first = l16(0);
  EXPECT_EQ(-1, engine->ReceivedRTPPacket(0, first.data(), static_cast<unsigned>(first.size())));
  struct Bad {
    const char* name;
    Bytes bytes;
  };
  const Bad bad[] = {
      {"short", {0x80, 97, 0, 1}},
      {"version 1", {0x40, 97, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}},
      {"CSRCs beyond the end", {0x8F, 97, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}},
      {"other payload", {0x80, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}},
      {"block longer than the packet", {0x90, 97, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 1, 2, 3}},
      {"block not three sub-frames", {0x90, 97, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 1, 2}},
  };
  for (const Bad& b : bad) EXPECT_EQ(-1, engine->ReceivedRTPPacket(4, b.bytes.data(), static_cast<unsigned>(b.bytes.size()))) << b.name;
  EXPECT_EQ(-1, engine->ReceivedRTPPacket(7, first.data(), static_cast<unsigned>(first.size())));
  for (size_t k = 0; k < 100; ++k) {
    Bytes p = l16(k);
    ASSERT_EQ(0, engine->ReceivedRTPPacket(4, p.data(), static_cast<unsigned>(p.size())));
    ASSERT_TRUE(Step(1));
  }
  unsigned int level = 0;
  EXPECT_EQ(0, engine->GetSpeechOutputLevel(4, level));
  EXPECT_EQ(5u, level);  // peaks of 8191: entry 8 of the level table
  EXPECT_EQ(0, engine->GetSpeechOutputLevel(0, level));
  EXPECT_EQ(0u, level);
  Free();
  voe::WavAudio played = voe_test::ReadWav(dir.File("out.wav"));
  std::vector<double> left = Channel(played.samples, 2, 0, 24000, 16384);
  ASSERT_EQ(16384u, left.size());
  EXPECT_NEAR(500, corvane_test::PeakHz(left, 16384, 48000), 48000.0 / 16384);
  EXPECT_NEAR(0, Db(Rms(left) / (0.25 * 32767 / std::sqrt(2.0))), 1.0);
}


// A play slot that passes to another speaker flushes its channel: what the channel plays of the
// new stream is, sample for sample, what a fresh channel plays of it (the old speaker's queued
// sub-frames, decoder, resampler and denoiser state all gone), and it plays on without a start.
TEST_F(SpeexEngineTest, AFlushedChannelPlaysTheNextStreamAsAFreshOneDoes) {
  const std::vector<Bytes> a = SubFramesOf(SendTone(500, 0.3, 2));
  Free();
  sink.packets.clear();
  sink.channels.clear();
  const std::vector<Bytes> b = SubFramesOf(SendTone(1500, 0.3, 2));
  ASSERT_GE(a.size(), 30u);
  ASSERT_GE(b.size(), 30u);
  Free();
  Make("", "");  // the null backend: the test pulls the channels' PCM itself
  int id = -1;
  for (int c = 0; c < 2; ++c) ASSERT_EQ(0, engine->CreateWriteChann(id));
  for (int c = 0; c < 2; ++c) {
    ASSERT_EQ(0, engine->SetRxNs(c, 1));
    ASSERT_EQ(0, engine->StartPlay(c));
  }
  auto put = [&](int channel, const Bytes& subFrame, uint32_t k) {
    const uint32_t stamp = 640 * (k + 1);  // the receive path's clock for a new stream
    Bytes p = {0x80, 97, static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k)};
    for (uint32_t word : {stamp, 0x77u})
      for (int i = 3; i >= 0; --i) p.push_back(static_cast<uint8_t>(word >> (8 * i)));
    p.insert(p.end(), subFrame.begin(), subFrame.end());
    return engine->ReceivedRTPPacket(channel, p.data(), static_cast<unsigned>(p.size()));
  };
  auto pull = [&](int channel, int blocks) {
    std::vector<int16_t> pcm;
    for (int k = 0; k < blocks; ++k) {
      void* data = nullptr;
      unsigned int length = 0, rate = 0;
      unsigned char channels = 0;
      if (engine->OnNeedPlayData(channel, data, length, channels, rate) != 0) {
        pcm.insert(pcm.end(), voe::kBlockSamples, 0);
        continue;
      }
      const int16_t* p = static_cast<const int16_t*>(data);
      pcm.insert(pcm.end(), p, p + length / 2);
    }
    return pcm;
  };
  // Channel 0 plays the first speaker for a while, more of it still queued, and is flushed.
  for (uint32_t k = 0; k < 20; ++k) ASSERT_EQ(0, put(0, a[k], k));
  EXPECT_GT(Rms(Channel(pull(0, 40), 2, 0)), 1000.0);
  ASSERT_EQ(0, engine->FlashNetBuffer(0));
  // The second speaker's stream then goes to it and to the fresh channel 1, 40 ms a turn.
  std::vector<int16_t> flushed, fresh;
  for (uint32_t k = 0; k < 24; ++k) {
    ASSERT_EQ(0, put(0, b[k], k));
    ASSERT_EQ(0, put(1, b[k], k));
    for (auto [channel, out] : {std::pair{0, &flushed}, std::pair{1, &fresh}}) {
      const std::vector<int16_t> got = pull(channel, 4);
      out->insert(out->end(), got.begin(), got.end());
    }
  }
  EXPECT_GT(Rms(Channel(fresh, 2, 0)), 1000.0);
  EXPECT_NEAR(1500, corvane_test::PeakHz(Channel(fresh, 2, 0, fresh.size() / 4, 8192), 8192, 48000), 48000.0 / 8192);
  EXPECT_TRUE(flushed == fresh) << "the flushed channel's output differs from a fresh channel's";
  EXPECT_EQ(-1, engine->FlashNetBuffer(5)) << "a channel that does not exist";
}

}  // namespace
