// The resampler: its buffer and argument rules, and its output held against the ffmpeg
// program's aresample filter with the same swresample settings on the same input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/media/kernel/audio_resample.h"
#include "tests/support/log_capture.h"
#include "tools/media_interop/run_program.h"

namespace {

std::vector<short> Noise(size_t frames, int channels, unsigned seed) {
  // A sweep plus a little noise: every frequency band takes part.
  std::vector<short> pcm(frames * static_cast<size_t>(channels));
  srand(seed);
  for (size_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / 48000.0;
    double v = 0.4 * std::sin(2 * 3.14159265358979 * (200 + 4000 * t) * t) + 0.05 * (rand() % 2001 - 1000) / 1000.0;
    for (int c = 0; c < channels; ++c) pcm[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
        static_cast<short>(std::lround(v * 32767 * (c ? 0.7 : 1.0)));
  }
  return pcm;
}

}  // namespace

TEST(AudioResample, ArgumentsBuffersAndTheFirstBlock) {
  IAudioResample* r = CreateAudioResample();
  unsigned char* out = nullptr;
  int outLen = 0;
  std::vector<short> mono(2205, 1000);
  EXPECT_EQ(10001, r->ReSample(reinterpret_cast<unsigned char*>(mono.data()), 4410, out, outLen));  // before Init
  EXPECT_EQ(nullptr, out);
  corvane_test::LogCapture log;
  ASSERT_EQ(0, r->Init(2, 1, 44100, 1, 1, 22050));
  EXPECT_EQ(1u, log.Count(" in chann = 1 sample rate = 22050 out chann = 2"));
  EXPECT_EQ(10001, r->ReSample(reinterpret_cast<unsigned char*>(mono.data()), 0, out, outLen));
  ASSERT_EQ(0, r->ReSample(reinterpret_cast<unsigned char*>(mono.data()), 4410, out, outLen));
  // About 4410 stereo frames: the filter holds back its delay in the first block.
  EXPECT_NEAR(17640, outLen, 32 * 4);
  EXPECT_EQ(0, outLen % 4);
  auto* convert = static_cast<CUcAudioConvert*>(r);
  unsigned int capacity = convert->GetOutBufSize();
  EXPECT_GE(capacity, (4410u * 2 + 10000) * 4);
  unsigned char* first = out;
  ASSERT_EQ(0, r->ReSample(reinterpret_cast<unsigned char*>(mono.data()), 4411, out, outLen));  // odd: whole samples
  EXPECT_EQ(first, out);  // equal blocks allocate nothing
  EXPECT_EQ(capacity, convert->GetOutBufSize());
  EXPECT_EQ(10001, r->Init(-1, 1, 44100, 2, 1, 44100));  // refused; the context stays
  EXPECT_EQ(0, r->ReSample(reinterpret_cast<unsigned char*>(mono.data()), 4410, out, outLen));
  EXPECT_EQ(10001, r->Init(2, 1, 44100, 0, 1, 22050));  // no such layout
  EXPECT_EQ(10001, r->ReSample(reinterpret_cast<unsigned char*>(mono.data()), 4410, out, outLen));
  EXPECT_EQ(0, DestoryAudioResample(r));
  EXPECT_EQ(0, DestoryAudioResample(nullptr));
}

TEST(AudioResampleAgainstFfmpeg, MatchesAresampleWithTheSameSettingsWithinOneStep) {
  if (!media_interop::ProgramAvailable("ffmpeg")) {
    if (getenv("CORVANE_REQUIRE_PEERS")) FAIL() << "peer missing: ffmpeg";
    GTEST_SKIP() << "peer missing: ffmpeg";
  }
  media_interop::TempDir dir;
  struct Case {
    int inRate, inChannels, outRate, outChannels;
  } cases[] = {
      {48000, 1, 44100, 1}, {44100, 2, 48000, 2}, {44100, 2, 16000, 1}, {16000, 1, 44100, 2},
      {48000, 2, 16000, 2}, {16000, 1, 48000, 1}, {44100, 1, 44100, 2},
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.inRate) + "/" + std::to_string(c.inChannels) + " to " +
                              std::to_string(c.outRate) + "/" + std::to_string(c.outChannels);
    std::vector<short> input = Noise(static_cast<size_t>(c.inRate) / 2, c.inChannels, 7);
    std::string in = dir.File("in.raw");
    std::string ref = dir.File("ref.raw");
    {
      std::ofstream f(in, std::ios::binary);
      f.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size() * 2));
    }
    const char* layouts[] = {"", "mono", "stereo"};
    media_interop::ProgramResult r = media_interop::RunProgram(
        {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "s16le", "-ar", std::to_string(c.inRate),
         "-ch_layout", layouts[c.inChannels], "-i", in, "-af",
         "aresample=osr=" + std::to_string(c.outRate) + ":ochl=" + layouts[c.outChannels] +
             ":resampler=swr:filter_size=16:phase_shift=10:linear_interp=0:cutoff=0.8" +
             (c.inChannels == 1 && c.outChannels == 2 ? ":rematrix_volume=1.4142135623730951" : ""),
         "-f", "s16le", "-ar", std::to_string(c.outRate), "-ch_layout", layouts[c.outChannels], ref});
    ASSERT_EQ(0, r.status) << r.err;
    std::ifstream rf(ref, std::ios::binary);
    std::vector<char> refBytes((std::istreambuf_iterator<char>(rf)), std::istreambuf_iterator<char>());
    const short* expected = reinterpret_cast<const short*>(refBytes.data());
    size_t expectedCount = refBytes.size() / 2;

    IAudioResample* resample = CreateAudioResample();
    ASSERT_EQ(0, resample->Init(c.outChannels, 1, c.outRate, c.inChannels, 1, c.inRate));
    // Blocks of 20 ms, as the device path hands them over.
    std::vector<short> ours;
    size_t block = static_cast<size_t>(c.inRate / 50 * c.inChannels);
    for (size_t at = 0; at + block <= input.size(); at += block) {
      unsigned char* out = nullptr;
      int outLen = 0;
      resample->ReSample(reinterpret_cast<unsigned char*>(input.data() + at), static_cast<int>(block * 2), out, outLen);
      const short* s = reinterpret_cast<const short*>(out);
      ours.insert(ours.end(), s, s + outLen / 2);
    }
    DestoryAudioResample(resample);
    // ffmpeg flushes the filter's tail at the end; the common part must agree.
    size_t common = std::min(ours.size(), expectedCount);
    ASSERT_GT(common, expectedCount * 9 / 10) << label;
    int worst = 0;
    for (size_t i = 0; i < common; ++i) worst = std::max(worst, std::abs(ours[i] - expected[i]));
    EXPECT_LE(worst, 1) << label;
  }
}

// A mono source goes to both sides at its own level (a media file's mono track is sent as
// stereo AAC); two sides into one are their mean.
TEST(AudioResample, ChannelCountChangesKeepTheLevel) {
  struct Case {
    int inChannels, outChannels;
  } cases[] = {{1, 2}, {2, 1}, {1, 1}, {2, 2}};
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.inChannels) + " to " + std::to_string(c.outChannels);
    // One second of a 440 Hz tone at half of full scale, the same on every input channel.
    std::vector<short> tone(48000 * static_cast<size_t>(c.inChannels));
    for (size_t i = 0; i < tone.size(); ++i)
      tone[i] = static_cast<short>(std::lround(16384 * std::sin(2 * 3.14159265358979 * 440 *
                                                                static_cast<double>(i / static_cast<size_t>(c.inChannels)) / 48000)));
    IAudioResample* resample = CreateAudioResample();
    ASSERT_EQ(0, resample->Init(c.outChannels, 1, 44100, c.inChannels, 1, 48000)) << label;
    std::vector<short> ours;
    const size_t block = static_cast<size_t>(960 * c.inChannels);
    for (size_t at = 0; at + block <= tone.size(); at += block) {
      unsigned char* out = nullptr;
      int outLen = 0;
      ASSERT_EQ(0, resample->ReSample(reinterpret_cast<unsigned char*>(tone.data() + at), static_cast<int>(block * 2),
                                      out, outLen)) << label;
      const short* samples = reinterpret_cast<const short*>(out);
      ours.insert(ours.end(), samples, samples + outLen / 2);
    }
    DestoryAudioResample(resample);
    // Past the filter's start: the RMS of each output channel against the tone's, 16384 / sqrt 2.
    for (int channel = 0; channel < c.outChannels; ++channel) {
      double sum = 0;
      size_t n = 0;
      for (size_t i = 4410 * static_cast<size_t>(c.outChannels) + static_cast<size_t>(channel); i < ours.size();
           i += static_cast<size_t>(c.outChannels), ++n)
        sum += static_cast<double>(ours[i]) * ours[i];
      ASSERT_GT(n, 30000u) << label;
      EXPECT_NEAR(0, 20 * std::log10(std::sqrt(sum / static_cast<double>(n)) / (16384 / std::sqrt(2.0))), 0.1)
          << label << " channel " << channel;
    }
  }
}
