// The AAC codec: the encoder's frames decoded by faad2 (the implicit-SBR layout at 44.1 kHz),
// read by ffprobe and the faad program, tones measured after decoding, streams that ffmpeg
// made decoded with the down-mix rules, and the vectors of the codec's tables.
#include <gtest/gtest.h>
#include <neaacdec.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include "bench/bench_support.h"
#include "engine/media/audio/uni_aac_codec.h"
#include "tests/support/audio_signal.h"
#include "tests/support/log_capture.h"
#include "tools/media_interop/require_program.h"
#include "tools/media_interop/run_program.h"

namespace {

using Bytes = std::vector<unsigned char>;
using corvane_test::kPi;

// Interleaved stereo 16-bit PCM of a tone on both channels.
std::vector<short> StereoTone(double hz, int rate, int frames, double amplitude, int channels = 2) {
  // The size counts samples, not octets: 2048 * 12 stereo frames make 49152 shorts, or 98304
  // octets, which is twelve 8192-octet encoder calls.
  std::vector<short> pcm(static_cast<size_t>(frames * channels));
  for (int i = 0; i < frames; ++i) {
    // The amplitude is a share of full scale, so 0.5 peaks near 16383; a value above 1 would no
    // longer fit a short.
    short v = static_cast<short>(std::lround(amplitude * 32767 * std::sin(2 * kPi * hz * i / rate)));
    for (int c = 0; c < channels; ++c) pcm[static_cast<size_t>(i * channels + c)] = v;
  }
  return pcm;
}

// The caller owns the result and gives it to DestoryUniAudioCodec. A non-null pointer does not
// mean an open codec: an object without a working half reports UC_VOICE_NONE, so tests look at
// GetMode as well.
CUniAudioCodec* MakeCodec(int type, int rate, int channels, int bitrate, UC_VOICE_MODE mode) {
  _UCAudioCodecInfo info;
  info.codecType = type;
  info.sampleRate = rate;
  info.channels = channels;
  info.bitrate = bitrate;
  return CreateUniAudioCodec(info, mode);
}

// The encoder's output for the PCM, handed over 8192 octets at a time: the ADTS frames.
std::vector<Bytes> EncodeAll(CUniAudioCodec* codec, const std::vector<short>& pcm) {
  std::vector<Bytes> frames;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(pcm.data());
  size_t total = pcm.size() * 2;
  // Only whole blocks go in, and a shorter tail is dropped. A block is 2048 stereo frames of 4
  // octets; 94304 octets, for instance, make 11 calls and leave 4192 unused.
  for (size_t at = 0; at + 8192 <= total; at += 8192) {
    unsigned char* out = nullptr;
    unsigned int length = 0;
    unsigned short a = 0;
    EXPECT_EQ(0, codec->EncodeBuff(const_cast<unsigned char*>(bytes + at), 8192, out, length, a, 0));
    // The octets are copied before the next call, so the result does not depend on how long the
    // codec keeps its buffer. Calls that give nothing add no entry, so an index here is not a call
    // number.
    if (length > 0) frames.emplace_back(out, out + length);
  }
  return frames;
}

// Splits an ADTS stream into its frames by their length fields.
std::vector<Bytes> SplitAdts(const Bytes& stream) {
  std::vector<Bytes> frames;
  size_t at = 0;
  // Seven octets are the shortest header, and the sync word is twelve set bits. The first position
  // that does not match ends the split, and the frames found so far are returned.
  while (at + 7 <= stream.size() && stream[at] == 0xFF && (stream[at + 1] & 0xF0) == 0xF0) {
    // The 13-bit length lies across three octets and counts the header too. Octets 0x81, 0x2C,
    // 0x5F give 2048 + 352 + 2 = 2402.
    size_t length = ((stream[at + 3] & 3u) << 11) | (stream[at + 4] << 3) | (stream[at + 5] >> 5);
    // A length of zero would keep the loop on the same spot for ever, and one past the end would
    // copy octets outside the stream.
    if (length < 7 || at + length > stream.size()) break;
    frames.emplace_back(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + length));
    at += length;
  }
  return frames;
}

// A file that cannot be opened comes back empty, so callers check the size before they index into
// the result.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The parts go out back to back with nothing between them; ADTS frames need no container, as each
// header carries its own length.
void WriteFile(const std::string& path, const std::vector<Bytes>& parts) {
  std::ofstream out(path, std::ios::binary);
  for (const Bytes& p : parts) out.write(reinterpret_cast<const char*>(p.data()), static_cast<std::streamsize>(p.size()));
}

// n counts shorts of the interleaved data, not stereo frames, and must be above zero. With a step
// of 2 only the left channel is measured: n = 16384 takes 8192 samples.
double StridedRms(const short* s, size_t n, size_t step) {
  double sum = 0;
  size_t count = 0;
  for (size_t i = 0; i < n; i += step, ++count) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(count));
}

}  // namespace

TEST(AacVectors, TablesAndClamps) {
  unsigned char dsi[7];
  unsigned long length = 0;
  ASSERT_TRUE(GetDecoderSpecificInfo(44100, 2, dsi, length));
  EXPECT_EQ((Bytes{0x13, 0x90, 0x56, 0xE5, 0xA0}), Bytes(dsi, dsi + length));
  ASSERT_TRUE(GetDecoderSpecificInfo(16000, 2, dsi, length));
  EXPECT_EQ((Bytes{0x14, 0x08}), Bytes(dsi, dsi + length));
  // The call for 44100 left other octets here, so zeros show that the whole seven-octet buffer is
  // cleared, not just the part in use.
  EXPECT_EQ((Bytes{0, 0, 0, 0, 0}), Bytes(dsi + 2, dsi + 7));
  EXPECT_FALSE(GetDecoderSpecificInfo(44100, 2, nullptr, length));

  // The loudest magnitude sets the level and its sign does not count. The steps are uneven (1000
  // gives 1, 5000 gives 4) and end at 9, also for -32768, whose magnitude does not fit a short.
  struct Energy {
    short loudest;
    int level;
  } levels[] = {{999, 0}, {1000, 1}, {-1000, 1}, {5000, 4}, {32767, 9}, {-32768, 9}, {0, 0}};
  for (const Energy& e : levels) {
    // The loudest sample sits between small ones, so neither the first nor the last sample can
    // give the answer. The length passed below is in octets: 8 for four shorts.
    short samples[4] = {3, e.loudest, -2, 0};
    EXPECT_EQ(e.level, CUniAudioCodec::CalcFrameEnergy(reinterpret_cast<unsigned char*>(samples), 8, 16)) << e.loudest;
  }
  signed char eight[4] = {40, -40, 0, 0};  // sqrt(3200) / 20 = 2.8
  // Eight-bit samples are measured by the root of their summed squares, not by the loudest one,
  // and the fraction is cut off: 2.8 becomes 2.
  EXPECT_EQ(2, CUniAudioCodec::CalcFrameEnergy(reinterpret_cast<unsigned char*>(eight), 4, 8));
  // A null buffer, or a sample width other than 8 or 16 bits such as 24, counts as silence and is
  // not reported as an error.
  EXPECT_EQ(0, CUniAudioCodec::CalcFrameEnergy(nullptr, 4, 16));
  EXPECT_EQ(0, CUniAudioCodec::CalcFrameEnergy(reinterpret_cast<unsigned char*>(eight), 4, 24));
  short values[3] = {5, 32767, 100};
  EXPECT_EQ(32767, CUniAudioCodec::MaxAbxValue(values, 3));
  EXPECT_EQ(0, CUniAudioCodec::MaxAbxValue(values, 0));

  // A rate inside the row's range passes unchanged, and one outside moves to the nearer end. The
  // low end is 24001, not 24000. A sample rate without a row gives -1, which is why the 16 kHz
  // encoder below cannot open.
  EXPECT_EQ(48000, CUniAACFuncForEncode::ClampBitrate(2, 44100, 48000));
  EXPECT_EQ(72000, CUniAACFuncForEncode::ClampBitrate(2, 44100, 100000));
  EXPECT_EQ(24001, CUniAACFuncForEncode::ClampBitrate(2, 44100, 20000));
  EXPECT_EQ(-1, CUniAACFuncForEncode::ClampBitrate(2, 16000, 48000));
  EXPECT_EQ(1, CUniAACAudioCodec::GetAACTypeByRate(44100));
  EXPECT_EQ(0, CUniAACAudioCodec::GetAACTypeByRate(22050));
  EXPECT_EQ(-1, CUniAACAudioCodec::GetAACTypeByRate(12345));
}

// Creation fails in two ways: an unknown type gives a null pointer, while a known type that cannot
// open gives an object with mode UC_VOICE_NONE, which must still be destroyed.
TEST(AacCodec, FactoryModesAndMissingHalves) {
  corvane_test::LogCapture log;
  EXPECT_EQ(nullptr, MakeCodec(97, 16000, 1, 23, UC_VOICE_ENCODE));
  EXPECT_EQ(1u, log.Count("CreateAudioCodec::Initlize, Invalid codec type 97"));

  // 16 kHz: no table row, the encoder cannot open; the object comes back without one.
  CUniAudioCodec* low = MakeCodec(106, 16000, 2, 48000, UC_VOICE_ENCODE);
  ASSERT_NE(nullptr, low);
  EXPECT_EQ(UC_VOICE_NONE, low->GetMode());
  unsigned char pcm[16] = {};
  unsigned char* out = nullptr;
  unsigned int length = 0;
  unsigned short a = 0, b = 0;
  // 10001 is the answer of both EncodeBuff and DecodeBuff when the half they need is absent; the
  // object itself stays usable for queries such as the packet length.
  EXPECT_EQ(10001, low->EncodeBuff(pcm, 16, out, length, a, 0));
  EXPECT_EQ(4096, low->GetPerPacketLen());
  // Cleared so that the count below covers the DecodeBuff call alone.
  log.Clear();
  EXPECT_EQ(10001, low->DecodeBuff(pcm, 16, out, length, a, b));
  EXPECT_EQ(1u, log.Count("CUniAACAudioCodec::DecodeBuff, error m_pAACDecoder = NULL."));
  EXPECT_EQ(0, DestoryUniAudioCodec(low));
  EXPECT_EQ(0, DestoryUniAudioCodec(nullptr));

  // Type 105 has no encoder.
  CUniAudioCodec* plain = MakeCodec(105, 44100, 2, 48000, UC_VOICE_ENCODE);
  EXPECT_EQ(UC_VOICE_NONE, plain->GetMode());
  DestoryUniAudioCodec(plain);
  // A mode value of 2 is not answered with a null pointer either: an object comes back that
  // reports UC_VOICE_NONE.
  CUniAudioCodec* bad = MakeCodec(106, 44100, 2, 48000, static_cast<UC_VOICE_MODE>(2));
  EXPECT_EQ(UC_VOICE_NONE, bad->GetMode());
  DestoryUniAudioCodec(bad);

  // 100000 is above the range for 44.1 kHz stereo, so the encoder opens at 72000, as checked
  // below.
  CUniAudioCodec* enc = MakeCodec(106, 44100, 2, 100000, UC_VOICE_ENCODE);
  ASSERT_EQ(UC_VOICE_ENCODE, enc->GetMode());
  EXPECT_EQ(106, enc->GetPayloadType());
  // 8192 octets are 2048 stereo frames of 16 bits, the block size EncodeAll hands over.
  EXPECT_EQ(8192, enc->GetPerPacketLen());
  EXPECT_EQ(1, enc->GetPerPacketNum());
  // The cast is unchecked and relies on type 106 being made as a CUniAACAudioCodec.
  auto* aac = static_cast<CUniAACAudioCodec*>(enc);
  EXPECT_EQ(72000, aac->GetEncoder()->GetBitrate());
  unsigned char* info = nullptr;
  unsigned int infoLength = 0;
  ASSERT_TRUE(aac->GetEncoder()->GetDecoderSpecificInfo(info, infoLength));
  EXPECT_EQ((Bytes{0x13, 0x90, 0x56, 0xE5, 0xA0}), Bytes(info, info + infoLength));
  // 30000 lies between 24001 and 72000, so it must come back unclamped. GetEncoder is asked again
  // afterwards instead of keeping a pointer from before the re-open.
  int rate = 30000;
  enc->EncoderCtl(0, &rate);  // a new bit rate re-opens the encoder
  ASSERT_NE(nullptr, aac->GetEncoder());
  EXPECT_EQ(30000, aac->GetEncoder()->GetBitrate());
  DestoryUniAudioCodec(enc);
}

TEST(AacCodec, EncodedFramesDecodeInFaad2AtTheFullRateWith2048SamplesAFrame) {
  CUniAudioCodec* enc = MakeCodec(106, 44100, 2, 48000, UC_VOICE_ENCODE);
  ASSERT_EQ(UC_VOICE_ENCODE, enc->GetMode());
  std::vector<short> pcm = StereoTone(1000, 44100, 2048 * 12, 0.5);
  // A first call of less than a frame keeps it in the ring and gives nothing.
  unsigned char* out = nullptr;
  // Starts at 7 so that the zero below proves the call wrote it.
  unsigned int length = 7;
  unsigned short a = 0;
  // 4000 octets are 1000 stereo frames, less than half of the 2048 a frame needs.
  EXPECT_EQ(0, enc->EncodeBuff(reinterpret_cast<unsigned char*>(pcm.data()), 4000, out, length, a, 0));
  EXPECT_EQ(0u, length);
  // The first call took 2000 shorts, so the rest begins right behind them and the tone runs on
  // without a jump.
  std::vector<short> rest(pcm.begin() + 2000, pcm.end());
  // Eleven whole blocks follow the 4000 octets, 23528 stereo frames in all. That fills 11 encoder
  // frames, so at least nine packets leaves room for the priming.
  std::vector<Bytes> frames = EncodeAll(enc, rest);
  DestoryUniAudioCodec(enc);
  // FFmpeg keeps a frame of priming: the PCM is consumed, the first packets come later.
  ASSERT_GE(frames.size(), 9u);
  for (const Bytes& f : frames) {
    ASSERT_GE(f.size(), 7u);
    EXPECT_EQ(0xFF, f[0]);
    // The low bit set means no checksum follows, so the header is 7 octets long, the length the
    // payload test strips.
    EXPECT_EQ(0xF1, f[1]);
    EXPECT_EQ((1 << 6) | (7 << 2), f[2]);  // LC, 22050 Hz
    EXPECT_EQ(2 << 6, f[3] & 0xC0);         // two channels
    size_t frameLength = ((f[3] & 3u) << 11) | (f[4] << 3) | (f[5] >> 5);
    EXPECT_EQ(f.size(), frameLength);  // one frame per call
  }
  NeAACDecHandle h = NeAACDecOpen();
  NeAACDecSetConfiguration(h, NeAACDecGetCurrentConfiguration(h));
  unsigned long rate = 0;
  unsigned char channels = 0;
  // The result is negative on failure. The rate given is 44100 although the header names 22050,
  // because faad2 expects SBR to double a low core rate even when the stream does not announce it.
  ASSERT_GE(NeAACDecInit(h, frames[0].data(), static_cast<unsigned long>(frames[0].size()), &rate, &channels), 0);
  EXPECT_EQ(44100u, rate);
  EXPECT_EQ(2, channels);
  int full = 0;
  for (const Bytes& f : frames) {
    NeAACDecFrameInfo info{};
    NeAACDecDecode(h, &info, const_cast<unsigned char*>(f.data()), static_cast<unsigned long>(f.size()));
    ASSERT_EQ(0, info.error) << NeAACDecGetErrorMessage(info.error);
    EXPECT_EQ(f.size(), info.bytesconsumed);
    if (info.samples) {
      // faad2 counts samples over both channels: 2048 * 2 = 4096.
      EXPECT_EQ(4096u, info.samples);
      EXPECT_EQ(44100u, info.samplerate);
      ++full;
    }
  }
  NeAACDecClose(h);
  // The decoder may give nothing for its first frame while it primes; each later one must give a
  // full frame.
  EXPECT_GE(full, static_cast<int>(frames.size()) - 1);
}

// A call of one whole frame hands out the frame of the call before it: the encoder holds one frame
// and nothing more. (The rate halving holds back a few samples of its first call; were that
// waited for, every frame would come one call later, 46 ms more on the way to the ear.)
TEST(AacCodec, EachWholeFrameCallHandsOutThePreviousCallsFrame) {
  CUniAudioCodec* enc = MakeCodec(106, 44100, 2, 48000, UC_VOICE_ENCODE);
  ASSERT_EQ(UC_VOICE_ENCODE, enc->GetMode());
  std::vector<short> pcm = StereoTone(1000, 44100, 2048 * 6, 0.5);
  for (size_t call = 0; call < 6; ++call) {
    unsigned char* out = nullptr;
    unsigned int length = 0;
    unsigned short a = 0;
    // The offset is in shorts: 4096 of them are the 2048 stereo frames, or 8192 octets, of one
    // call.
    EXPECT_EQ(0, enc->EncodeBuff(reinterpret_cast<unsigned char*>(pcm.data() + call * 4096), 8192, out, length, a, 0));
    if (call == 0) {
      EXPECT_EQ(0u, length);
      continue;
    }
    ASSERT_NE(nullptr, out) << call;
    EXPECT_EQ(1u, SplitAdts(Bytes(out, out + length)).size()) << call;
  }
  DestoryUniAudioCodec(enc);
}

TEST(AacCodec, TonesKeepTheirFrequencyAndLevelThroughOurDecoder) {
  for (double hz : {440.0, 1000.0, 5000.0}) {
    CUniAudioCodec* enc = MakeCodec(106, 44100, 2, 64000, UC_VOICE_ENCODE);
    CUniAudioCodec* dec = MakeCodec(106, 44100, 2, 64000, UC_VOICE_DECODE);
    ASSERT_EQ(UC_VOICE_DECODE, dec->GetMode());
    const double amplitude = 0.3;
    std::vector<short> pcm = StereoTone(hz, 44100, 2048 * 16, amplitude);
    std::vector<short> decoded;
    for (const Bytes& f : EncodeAll(enc, pcm)) {
      unsigned char* out = nullptr;
      unsigned int length = 0;
      unsigned short a = 0, b = 0;
      EXPECT_EQ(0, dec->DecodeBuff(const_cast<unsigned char*>(f.data()), static_cast<unsigned>(f.size()), out, length,
                                   a, b));
      const short* s = reinterpret_cast<const short*>(out);
      // The length is in octets, so half of it is the number of shorts. A call that gives nothing
      // is skipped.
      if (length) decoded.insert(decoded.end(), s, s + length / 2);
    }
    auto* codec = static_cast<CUniAACAudioCodec*>(dec);
    EXPECT_EQ(44100u, codec->GetDecoder()->GetFormat().nSamplesPerSec);
    DestoryUniAudioCodec(enc);
    DestoryUniAudioCodec(dec);
    // 8192 left samples from the middle, past the priming.
    const size_t n = 8192;
    // Two codec frames of 2048 are skipped and 8192 stereo frames measured, so at least 12288 of
    // them, 24576 shorts, must have been decoded.
    ASSERT_GE(decoded.size(), 2 * (4096 + n)) << hz;
    std::vector<double> left(n);
    for (size_t i = 0; i < n; ++i) left[i] = decoded[2 * (4096 + i)];
    std::vector<double> mag = corvane_test::Spectrum(left, left.size());
    // The search begins at bin 1 so that a constant offset in bin 0 cannot pass for the tone.
    size_t peak = 1;
    for (size_t i = 1; i < mag.size(); ++i)
      if (mag[i] > mag[peak]) peak = i;
    // A bin is 44100 / 8192 = 5.4 Hz wide; 1000 Hz is expected at bin 185.8, and the peak may be
    // one bin away.
    double expectedBin = hz * n / 44100.0;
    EXPECT_LE(std::fabs(static_cast<double>(peak) - expectedBin), 1.0) << hz;
    // A sine's RMS is its peak over the root of 2, here about 6951. Within 2 dB means roughly 5500
    // to 8750.
    double level = 20 * std::log10(StridedRms(decoded.data() + 2 * 4096, 2 * n, 2) / (amplitude * 32767 / std::sqrt(2.0)));
    EXPECT_LE(std::fabs(level), 2.0) << hz << " Hz at " << level << " dB";
  }
}

TEST(AacAgainstPeers, FfprobeAndFaadReadOurAdtsFile) {
  REQUIRE_PROGRAM("ffprobe");
  REQUIRE_PROGRAM("faad");
  media_interop::TempDir dir;
  CUniAudioCodec* enc = MakeCodec(106, 44100, 2, 48000, UC_VOICE_ENCODE);
  std::vector<Bytes> frames = EncodeAll(enc, StereoTone(440, 44100, 2048 * 20, 0.4));
  DestoryUniAudioCodec(enc);
  WriteFile(dir.File("ours.aac"), frames);
  media_interop::ProgramResult probe = media_interop::RunProgram({"ffprobe", "-hide_banner", dir.File("ours.aac")});
  ASSERT_EQ(0, probe.status) << probe.err;
  // ffprobe prints its summary on the error stream. It names the core rate from the header, while
  // faad below writes the doubled 44100 from the same file.
  EXPECT_NE(std::string::npos, probe.err.find("aac (LC), 22050 Hz, stereo")) << probe.err;
  media_interop::ProgramResult faad =
      media_interop::RunProgram({"faad", "-q", "-o", dir.File("ours.wav"), dir.File("ours.aac")});
  ASSERT_EQ(0, faad.status) << faad.out << faad.err;
  Bytes wav = ReadFile(dir.File("ours.wav"));
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ("RIFF", std::string(wav.begin(), wav.begin() + 4));
  // WAV fields are little-endian: 44100 is stored as 0x44, 0xAC, 0, 0. The top octet is widened
  // first because a shift by 24 could overflow an int.
  uint32_t rate = wav[24] | (wav[25] << 8) | (wav[26] << 16) | (static_cast<uint32_t>(wav[27]) << 24);
  EXPECT_EQ(44100u, rate);
  EXPECT_EQ(2, wav[22]);
}

TEST(AacAgainstPeers, DecodesFfmpegLcStreamsWithTheDownMixRules) {
  REQUIRE_PROGRAM("ffmpeg");
  media_interop::TempDir dir;
  struct Case {
    int rate;
    int channels;
    // What the codec is told, which may differ from the stream. Stereo at 44100 described as mono
    // at 22050 is halved once for the channels and once for the rate, hence the divisor 4.
    int describedRate;
    int describedChannels;
    int divisor;  // decoded octets per octet kept
  } cases[] = {
      {44100, 2, 44100, 2, 1}, {44100, 2, 44100, 1, 2}, {44100, 2, 22050, 1, 4},
      {48000, 2, 48000, 1, 2}, {48000, 1, 48000, 1, 2}, {44100, 1, 44100, 2, 1},
  };
  // faad2 gives a mono stream as two equal channels, so the rules see a stereo format.
  const int decodedChannels = 2;
  for (const Case& c : cases) {
    // The name holds only the stream's rate and channels, so the first three cases write the same
    // file again, which -y allows.
    std::string name = dir.File("lc" + std::to_string(c.rate) + "_" + std::to_string(c.channels) + ".aac");
    media_interop::ProgramResult r = media_interop::RunProgram(
        {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
         "sine=frequency=1000:duration=0.5:sample_rate=" + std::to_string(c.rate), "-ac", std::to_string(c.channels),
         "-c:a", "aac", "-f", "adts", name});
    ASSERT_EQ(0, r.status) << r.err;
    std::vector<Bytes> frames = SplitAdts(ReadFile(name));
    ASSERT_GT(frames.size(), 10u);
    CUniAudioCodec* dec = MakeCodec(105, c.describedRate, c.describedChannels, 48000, UC_VOICE_DECODE);
    ASSERT_EQ(UC_VOICE_DECODE, dec->GetMode());
    EXPECT_EQ(105, dec->GetPayloadType());
    size_t full = 0;
    size_t kept = 0;
    for (const Bytes& f : frames) {
      unsigned char* out = nullptr;
      unsigned int length = 0;
      unsigned short a = 0, b = 0;
      dec->DecodeBuff(const_cast<unsigned char*>(f.data()), static_cast<unsigned>(f.size()), out, length, a, b);
      if (length) {
        // Only calls that gave output are counted, each as a whole decoded frame: 1024 samples * 2
        // octets * 2 channels = 4096. With divisor 4, 1024 of them are kept.
        full += 1024u * 2 * decodedChannels;
        kept += length;
      }
    }
    auto* codec = static_cast<CUniAACAudioCodec*>(dec);
    // The decoder's format is that of the stream, not the described one: 44100 even where 22050
    // was asked for.
    EXPECT_EQ(static_cast<unsigned>(c.rate), codec->GetDecoder()->GetFormat().nSamplesPerSec);
    EXPECT_EQ(decodedChannels, codec->GetDecoder()->GetFormat().nChannels);
    EXPECT_GT(kept, 0u);
    EXPECT_EQ(full / static_cast<size_t>(c.divisor), kept) << c.rate << "/" << c.channels << " as " << c.describedRate;
    DestoryUniAudioCodec(dec);

    // Several frames in one call come back together, through the decoder's ring.
    CUniAudioCodec* batch = MakeCodec(105, c.rate, 2, 48000, UC_VOICE_DECODE);
    Bytes joined;
    for (size_t i = 0; i < 5; ++i) joined.insert(joined.end(), frames[i].begin(), frames[i].end());
    unsigned char* out = nullptr;
    unsigned int length = 0;
    unsigned short a = 0, b = 0;
    batch->DecodeBuff(joined.data(), static_cast<unsigned>(joined.size()), out, length, a, b);
    EXPECT_EQ(4u * 1024 * 2 * decodedChannels, length);  // the first frame primes
    DestoryUniAudioCodec(batch);
  }
}

// The frames' payloads are exactly what FFmpeg's own encoder makes of the same PCM resampled the
// same way (halved rate, planar float, the resampler's delay in silence ahead) and fed 1024
// samples at a time: nothing of ours (buffers kept between calls, the rings) changes the bits.
TEST(AacAgainstPeers, PayloadsAreFfmpegsOwnEncodeOfTheHalvedInput) {
  const int frames = 2048 * 40;
  std::vector<short> pcm(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    // The channels carry different signals, a steady tone on the left and a rising one on the
    // right, so swapped or mixed channels would change the payload.
    pcm[2 * static_cast<size_t>(i)] = static_cast<short>(std::lround(12000 * std::sin(2 * kPi * 440.0 * i / 44100)));
    pcm[2 * static_cast<size_t>(i) + 1] =
        static_cast<short>(std::lround(9000 * std::sin(2 * kPi * (300.0 + i / 400.0) * i / 44100)));
  }
  CUniAudioCodec* enc = MakeCodec(106, 44100, 2, 48000, UC_VOICE_ENCODE);
  ASSERT_NE(nullptr, enc);
  Bytes ours;
  for (const Bytes& part : EncodeAll(enc, pcm))
    for (const Bytes& f : SplitAdts(part)) ours.insert(ours.end(), f.begin() + 7, f.end());
  DestoryUniAudioCodec(enc);

  // The benchmarks' bare encoder: AAC-LC, 22.05 kHz stereo, 48 kbit/s, one thread.
  AVCodecContext* ctx = bench_support::OpenAacCoreEncoder();
  ASSERT_NE(nullptr, ctx);
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  SwrContext* swr = nullptr;
  ASSERT_EQ(0, swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLTP, 22050, &stereo, AV_SAMPLE_FMT_S16, 44100, 0,
                                   nullptr));
  ASSERT_EQ(0, swr_init(swr));
  AVAudioFifo* fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, 4096);
  AVFrame* frame = bench_support::AllocAacCoreFrame();
  ASSERT_NE(nullptr, frame);
  AVPacket* packet = av_packet_alloc();
  Bytes bare;
  std::vector<float> left(4096), right(4096);
  for (int at = 0; at + 2048 <= frames; at += 2048) {
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(pcm.data() + 2 * static_cast<size_t>(at))};
    uint8_t* planes[2] = {reinterpret_cast<uint8_t*>(left.data()), reinterpret_cast<uint8_t*>(right.data())};
    const int got = swr_convert(swr, planes, 4096, in, 2048);
    ASSERT_GE(got, 0);
    if (at == 0) {
      // What the resampler holds back of the first call goes ahead of the stream as silence.
      std::vector<float> silence(static_cast<size_t>(swr_get_delay(swr, 22050)), 0.0f);
      // The whole comparison rests on this number: a different lead would shift each later sample
      // and change the encoded bits.
      ASSERT_EQ(16u, silence.size());
      void* lead[2] = {silence.data(), silence.data()};
      av_audio_fifo_write(fifo, lead, static_cast<int>(silence.size()));
    }
    av_audio_fifo_write(fifo, reinterpret_cast<void**>(planes), got);
    while (av_audio_fifo_size(fifo) >= 1024) {
      // The encoder may still hold a reference to the frame's buffer from the send before; writing
      // into it unasked could alter samples it has yet to use.
      ASSERT_GE(av_frame_make_writable(frame), 0);
      av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->data), 1024);
      ASSERT_EQ(0, avcodec_send_frame(ctx, frame));
      // One send may give no packet or several, so packets are taken until none is left. The
      // encoder is not flushed at the end, just as EncodeAll collects nothing after its last
      // block.
      while (avcodec_receive_packet(ctx, packet) == 0) {
        bare.insert(bare.end(), packet->data, packet->data + packet->size);
        av_packet_unref(packet);
      }
    }
  }
  av_packet_free(&packet);
  av_frame_free(&frame);
  av_audio_fifo_free(fifo);
  swr_free(&swr);
  avcodec_free_context(&ctx);
  // A lower bound on the size, so that two empty or very short streams cannot pass as equal.
  ASSERT_GT(bare.size(), 30u * 100);
  EXPECT_TRUE(ours == bare) << ours.size() << " octets against FFmpeg's " << bare.size();
}

TEST(AacCodec, GarbageGivesAnEmptyOutput) {
  CUniAudioCodec* dec = MakeCodec(106, 44100, 2, 48000, UC_VOICE_DECODE);
  Bytes junk(300, 0x5A);
  unsigned char* out = nullptr;
  unsigned int length = 5;
  unsigned short a = 0, b = 0;
  // Undecodable input still returns 0; a caller can tell only from the length, set to 5
  // beforehand, that nothing came out.
  EXPECT_EQ(0, dec->DecodeBuff(junk.data(), 300, out, length, a, b));
  EXPECT_EQ(0u, length);
  DestoryUniAudioCodec(dec);
}
