// The audio device of the voice-engine layer on the stepped file and null backends: WAV files in
// and out, channel ids, the playout mix with its saturation, level and mute, the receive noise
// suppression, capture with its gains and its loop over the file, and the device list the
// device's indexes follow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/outside/voe/tests/voe_test_support.h"
#include "engine/outside/voe/voice_device.h"
#include "engine/outside/voe/voice_device_impl.h"
#include "engine/outside/voe/voice_engine.h"
#include "tests/support/audio_signal.h"

namespace {

using voe_test::ReadWav;
using voe_test::ScratchDir;
using voe_test::Step;
using voe_test::UseSteppedBackend;
using voe_test::WriteWav;

// WAV images built here byte by byte, apart from the code under test.
struct WavImage {
  std::vector<uint8_t> bytes;
  void Tag(const char* t) { bytes.insert(bytes.end(), t, t + 4); }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U16(uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, bool extensible = false) {
    Tag("fmt ");
    U32(extensible ? 40 : 16);
    U16(extensible ? 0xFFFE : format);
    U16(channels);
    U32(rate);
    U32(rate * channels * bits / 8);
    U16(static_cast<uint16_t>(channels * bits / 8));
    U16(bits);
    if (extensible) {
      U16(22);
      U16(bits);
      U32(3);
      U16(format);  // the sub-format GUID starts with the format tag
      for (int i = 0; i < 14; ++i) bytes.push_back(0);
    }
  }
  void Data(const std::vector<int16_t>& samples, uint32_t declared = 0) {
    Tag("data");
    U32(declared ? declared : static_cast<uint32_t>(samples.size() * 2));
    for (int16_t s : samples) U16(static_cast<uint16_t>(s));
  }
  static WavImage Riff() {
    WavImage w;
    w.Tag("RIFF");
    w.U32(0);  // readers must not need it
    w.Tag("WAVE");
    return w;
  }
};

TEST(VoeWav, ParsesWhatPlayersWriteAndRefusesWhatIsNotPcm16) {
  const std::vector<int16_t> samples = {1, -2, 300, -32768, 32767, 7};
  struct Case {
    const char* name;
    WavImage image;
    bool ok;
    int rate, channels;
    size_t count;
  };
  std::vector<Case> cases;
  {
    WavImage w = WavImage::Riff();
    w.Fmt(1, 2, 44100, 16);
    w.Data(samples);
    cases.push_back({"plain stereo", w, true, 44100, 2, 6});
  }
  {
    WavImage w = WavImage::Riff();
    w.Tag("LIST");  // an odd-sized chunk before fmt, padded to even
    w.U32(3);
    w.bytes.insert(w.bytes.end(), {'a', 'b', 'c', 0});
    w.Fmt(1, 1, 8000, 16, true);
    w.Data(samples);
    cases.push_back({"extensible after odd chunk", w, true, 8000, 1, 6});
  }
  {
    WavImage w = WavImage::Riff();
    w.Fmt(1, 3, 48000, 16);
    w.Data(samples, 0xFFFFFFFF);  // a stream of unknown length: taken to the end, whole frames
    cases.push_back({"open-ended data", w, true, 48000, 3, 6});
  }
  {
    WavImage w = WavImage::Riff();
    w.Fmt(1, 2, 16000, 16);
    w.Data({samples[0], samples[1], samples[2]});  // half a frame at the end is left out
    cases.push_back({"partial frame", w, true, 16000, 2, 2});
  }
  {
    WavImage w = WavImage::Riff();
    w.Fmt(3, 1, 48000, 32);
    w.Data(samples);
    cases.push_back({"float", w, false, 0, 0, 0});
  }
  {
    WavImage w = WavImage::Riff();
    w.Fmt(1, 1, 8000, 8);
    w.Data(samples);
    cases.push_back({"8-bit", w, false, 0, 0, 0});
  }
  {
    WavImage w = WavImage::Riff();
    w.Fmt(1, 0, 8000, 16);
    w.Data(samples);
    cases.push_back({"no channels", w, false, 0, 0, 0});
  }
  {
    WavImage w = WavImage::Riff();
    w.Data(samples);
    cases.push_back({"data before fmt", w, false, 0, 0, 0});
  }
  {
    WavImage w = WavImage::Riff();
    w.Fmt(1, 1, 8000, 16);
    cases.push_back({"no data", w, false, 0, 0, 0});
  }
  {
    WavImage w = WavImage::Riff();
    w.Fmt(1, 1, 8000, 16);
    w.bytes.resize(w.bytes.size() - 4);  // fmt cut short
    cases.push_back({"short fmt", w, false, 0, 0, 0});
  }
  {
    WavImage w = WavImage::Riff();
    w.Tag("LIST");  // longer than the file reader's first read: its header lies beyond
    w.U32(100000);
    w.bytes.resize(w.bytes.size() + 100000, 'x');
    w.Fmt(1, 2, 22050, 16);
    w.Data(samples);
    cases.push_back({"header beyond 64 KiB", w, true, 22050, 2, 6});
  }
  ScratchDir dir;
  for (const Case& c : cases) {
    voe::WavAudio wav;
    std::string reason;
    bool ok = voe::ParseWav(c.image.bytes.data(), c.image.bytes.size(), wav, &reason);
    // The file reader gives the same.
    const std::string path = dir.File("case.wav");
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    fwrite(c.image.bytes.data(), 1, c.image.bytes.size(), file);
    fclose(file);
    voe::WavAudio read;
    EXPECT_EQ(ok, voe::ReadWavFile(path, read)) << c.name;
    EXPECT_EQ(wav.samples, read.samples) << c.name;
    EXPECT_EQ(wav.rate, read.rate) << c.name;
    EXPECT_EQ(c.ok, ok) << c.name << ": " << reason;
    if (!ok) {
      EXPECT_FALSE(reason.empty()) << c.name;
      continue;
    }
    EXPECT_EQ(c.rate, wav.rate) << c.name;
    EXPECT_EQ(c.channels, wav.channels) << c.name;
    ASSERT_EQ(c.count, wav.samples.size()) << c.name;
    EXPECT_TRUE(std::equal(wav.samples.begin(), wav.samples.end(), samples.begin())) << c.name;
  }
  voe::WavAudio wav;
  EXPECT_FALSE(voe::ParseWav(nullptr, 0, wav));
  // Samples well past the first read, as a device's capture file holds them.
  std::vector<int16_t> many(300001);
  for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<int16_t>(i * 7919);
  WavImage w = WavImage::Riff();
  w.Fmt(1, 3, 48000, 16);
  w.Data(many);
  const std::string path = dir.File("many.wav");
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  fwrite(w.bytes.data(), 1, w.bytes.size(), file);
  fclose(file);
  ASSERT_TRUE(voe::ReadWavFile(path, wav));
  many.resize(300000);  // whole frames of three
  EXPECT_EQ(many, wav.samples);
}

TEST(VoeWav, WriterFixesTheSizesOnClose) {
  ScratchDir dir;
  const std::string path = dir.File("out.wav");
  voe::CWavWriter writer;
  ASSERT_TRUE(writer.Open(path, 8000, 2));
  const int16_t first[] = {1, -1, 256, -256};
  const int16_t second[] = {0x1234, -32768};
  ASSERT_TRUE(writer.Write(first, 4));
  ASSERT_TRUE(writer.Write(second, 2));
  EXPECT_EQ(6u, writer.SamplesWritten());
  writer.Close();
  writer.Close();  // harmless

  WavImage expected = WavImage::Riff();
  expected.bytes.resize(4);
  expected.U32(36 + 12);
  expected.Tag("WAVE");
  expected.Fmt(1, 2, 8000, 16);
  expected.Data({1, -1, 256, -256, 0x1234, -32768});
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(nullptr, f);
  std::vector<uint8_t> bytes(200);
  bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
  fclose(f);
  EXPECT_EQ(expected.bytes, bytes);
}

// The octets after the header that a reader of the growing file sees now.
std::vector<int16_t> OnDisk(const std::string& path) {
  std::vector<int16_t> out;
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  std::vector<uint8_t> bytes(1 << 20);
  bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
  fclose(f);
  for (size_t at = 44; at + 1 < bytes.size(); at += 2) out.push_back(static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8)));
  return out;
}

// Written in 10 ms blocks of 48 kHz stereo, as the playout file is: a reader of the open file
// sees every sample in order, less than 100 ms behind the last Write, and the closed file holds
// them all. A Write longer than a chunk goes out whole; a file that takes nothing fails the Open.
TEST(VoeWav, WriterWritesInChunksAReaderSeesSoon) {
  ScratchDir dir;
  const std::string path = dir.File("played.wav");
  voe::CWavWriter writer;
  ASSERT_TRUE(writer.Open(path, 48000, 2));
  EXPECT_EQ(19200u, writer.ChunkBytes());
  std::vector<int16_t> all;
  size_t grew = 0;
  for (int block = 0; block < 35; ++block) {
    std::vector<int16_t> samples(960);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(block * 1000 - static_cast<int>(i));
    ASSERT_TRUE(writer.Write(samples.data(), samples.size()));
    all.insert(all.end(), samples.begin(), samples.end());
    std::vector<int16_t> seen = OnDisk(path);
    ASSERT_LT(2 * (all.size() - seen.size()), 19200u) << block;
    ASSERT_TRUE(std::equal(seen.begin(), seen.end(), all.begin())) << block;
    if (seen.size() > grew) grew = seen.size();
  }
  EXPECT_EQ(30u * 960, grew);  // three chunks of ten blocks went out, five blocks are held
  std::vector<int16_t> big(48000 * 2);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<int16_t>(i * 7);
  ASSERT_TRUE(writer.Write(big.data(), big.size()));
  all.insert(all.end(), big.begin(), big.end());
  EXPECT_EQ(all, OnDisk(path));
  const int16_t tail[] = {5, -5};
  ASSERT_TRUE(writer.Write(tail, 2));
  all.insert(all.end(), tail, tail + 2);
  writer.Close();
  voe::WavAudio wav = ReadWav(path);
  EXPECT_EQ(48000, wav.rate);
  EXPECT_EQ(2, wav.channels);
  EXPECT_EQ(all, wav.samples);
  EXPECT_EQ(all, OnDisk(path));

  voe::CWavWriter full;
  EXPECT_FALSE(full.Open("/dev/full", 48000, 2));
  EXPECT_FALSE(full.IsOpen());
  EXPECT_FALSE(full.Write(tail, 2));
}

TEST(VoeWav, ConversionKeepsToneLengthAndLevel) {
  // 1 s of a 1 kHz tone at 44.1 kHz on two channels, to 48 kHz stereo and 16 kHz mono.
  const std::vector<int16_t> in = corvane_test::Tone(1000, 44100, 44100, 0.5, 2);
  struct Case {
    int rate, channels;
  } cases[] = {{48000, 2}, {16000, 1}, {44100, 1}};
  for (const Case& c : cases) {
    std::vector<int16_t> out = voe::ConvertAudio(in, 44100, 2, c.rate, c.channels);
    const size_t frames = out.size() / static_cast<size_t>(c.channels);
    EXPECT_NEAR(static_cast<double>(c.rate), static_cast<double>(frames), c.rate * 0.01) << c.rate;
    std::vector<double> mono = corvane_test::Channel(out, c.channels, c.channels - 1, frames / 4, 8192);
    EXPECT_NEAR(1000, corvane_test::PeakHz(mono, 8192, c.rate), static_cast<double>(c.rate) / 8192) << c.rate;
    EXPECT_NEAR(0.5 * 32767 / std::sqrt(2.0), corvane_test::Rms(mono), 0.5 * 32767 * 0.03) << c.rate;
    if (c.channels == 2) {
      EXPECT_EQ(corvane_test::Channel(out, 2, 0), corvane_test::Channel(out, 2, 1));
    }
  }
  EXPECT_TRUE(voe::ConvertAudio(in, 0, 2, 48000, 2).empty());
  // Nothing to change: the samples as they were, a last partial frame left out.
  std::vector<int16_t> odd = in;
  odd.push_back(7);
  EXPECT_EQ(in, voe::ConvertAudio(std::move(odd), 44100, 2, 44100, 2));
}

// Feeds each started playout channel from its own PCM and keeps what is captured.
struct DeviceSink : IVoiceDeviceSink {
  struct Feed {
    std::vector<int16_t> pcm;
    unsigned char channels = 2;
    unsigned int rate = 48000;
    size_t at = 0;
    std::vector<int16_t> out;
  };
  std::mutex mutex;
  Feed feeds[voe::kWriteChannels];
  std::vector<int> calls;
  std::vector<std::vector<int16_t>> captured;
  bool onOtherThread = true;
  std::thread::id driver = std::this_thread::get_id();

  int OnRecord(int channelId, const void* data, int length, unsigned char channels, unsigned int rate) override {
    std::lock_guard<std::mutex> guard(mutex);
    EXPECT_EQ(voe::CVoiceDevice::kReaderId, channelId);
    EXPECT_EQ(1920, length);
    EXPECT_EQ(2, channels);
    EXPECT_EQ(48000u, rate);
    if (std::this_thread::get_id() == driver) onOtherThread = false;
    const int16_t* p = static_cast<const int16_t*>(data);
    captured.emplace_back(p, p + length / 2);
    return 0;
  }
  int OnNeedPlayData(int channelId, void*& data, unsigned int& length, unsigned char& channels,
                     unsigned int& rate) override {
    std::lock_guard<std::mutex> guard(mutex);
    calls.push_back(channelId);
    if (std::this_thread::get_id() == driver) onOtherThread = false;
    Feed& f = feeds[channelId];
    size_t per10ms = f.rate / 100 * f.channels;
    if (f.at + per10ms > f.pcm.size()) return -1;
    f.out.assign(f.pcm.begin() + static_cast<long>(f.at), f.pcm.begin() + static_cast<long>(f.at + per10ms));
    f.at += per10ms;
    data = f.out.data();
    length = static_cast<unsigned int>(per10ms * 2);
    channels = f.channels;
    rate = f.rate;
    return 0;
  }
};

std::vector<int16_t> Constant(int16_t value, size_t samples) { return std::vector<int16_t>(samples, value); }

class VoeDevice : public testing::Test {
 protected:
  void Make(const std::string& capture, const std::string& playout) {
    UseSteppedBackend(capture, playout);
    device = static_cast<voe::CVoiceDevice*>(CreateAudioEngineDevice());
    ASSERT_NE(nullptr, device);
    device->m_pSink = &sink;
  }
  void TearDown() override { DestroyAudioEngineDevice(device); }
  // The playout file, after the device is gone (which closes it).
  std::vector<int16_t> Played() {
    DestroyAudioEngineDevice(device);
    device = nullptr;
    voe::WavAudio wav = ReadWav(dir.File("out.wav"));
    EXPECT_EQ(48000, wav.rate);
    EXPECT_EQ(2, wav.channels);
    return wav.samples;
  }
  ScratchDir dir;
  DeviceSink sink;
  voe::CVoiceDevice* device = nullptr;
};

TEST_F(VoeDevice, ChannelIdsAreZeroToSixteenAndTheReaderSeventeen) {
  Make("", "");
  EXPECT_EQ(voe::Backend::kNull, device->GetBackend());
  int ids[voe::kWriteChannels];
  for (int i = 0; i < voe::kWriteChannels; ++i) {
    ASSERT_EQ(0, device->CreateWriteChann(ids[i]));
    EXPECT_EQ(i, ids[i]);
  }
  int extra = -7;
  EXPECT_EQ(-1, device->CreateWriteChann(extra));
  EXPECT_EQ(0, device->DestroyWriteChann(2));
  EXPECT_EQ(-1, device->DestroyWriteChann(2));
  EXPECT_EQ(0, device->CreateWriteChann(extra));
  EXPECT_EQ(2, extra);
  int reader = -1;
  ASSERT_EQ(0, device->CreateReaderChann(reader));
  EXPECT_EQ(17, reader);
  EXPECT_EQ(-1, device->CreateReaderChann(reader));
  EXPECT_EQ(-1, device->StartReader(4));
  EXPECT_EQ(-1, device->StartPlay(17));
  EXPECT_EQ(-1, device->SetRxNs(18, 1));
  unsigned char flag = 9;
  EXPECT_EQ(0, device->SetRxAgc(1, 1));
  EXPECT_EQ(0, device->GetRxAgc(1, flag));
  EXPECT_EQ(1, flag);
  EXPECT_EQ(0, device->GetRxAgc(0, flag));
  EXPECT_EQ(0, flag);
  EXPECT_FALSE(device->IsSupportMixer());
  EXPECT_EQ(-1, device->StartRecordSpeaker(0, nullptr));
}

TEST_F(VoeDevice, MixSaturatesThenTakesThePlayerLevelAndMute) {
  Make("", dir.File("out.wav"));
  sink.feeds[0].pcm = Constant(20000, 960 * 40);
  sink.feeds[1].pcm = Constant(20000, 960 * 40);
  sink.feeds[3].pcm = Constant(-3000, 960 * 40);
  int id;
  for (int i = 0; i < 4; ++i) ASSERT_EQ(0, device->CreateWriteChann(id));
  ASSERT_EQ(0, device->StartPlay(0));
  ASSERT_EQ(0, device->StartPlay(3));
  ASSERT_TRUE(Step(2));  // 20000 - 3000
  ASSERT_EQ(0, device->StartPlay(1));
  ASSERT_TRUE(Step(2));  // 40000 - 3000 saturates at 32767 first
  device->SetPlayerLevel(50);
  ASSERT_TRUE(Step(2));
  device->SetPlayerMute(1);
  unsigned int level = 9;
  ASSERT_TRUE(Step(2));
  device->GetSpeechOutputLevel(level);
  EXPECT_EQ(0u, level);
  device->SetPlayerMute(0);
  device->SetPlayerLevel(100);
  ASSERT_TRUE(Step(1));
  device->GetSpeechOutputLevel(level);
  EXPECT_EQ(9u, level);
  ASSERT_EQ(0, device->StopPlay(1));
  ASSERT_TRUE(Step(1));  // channel 1 is out of the mix again
  {
    std::lock_guard<std::mutex> guard(sink.mutex);
    // Once per started channel per tick, in id order.
    std::vector<int> expected = {0, 3, 0, 3, 0, 1, 3, 0, 1, 3, 0, 1, 3, 0, 1, 3, 0, 1, 3, 0, 1, 3, 0, 1, 3, 0, 3};
    EXPECT_EQ(expected, sink.calls);
    EXPECT_TRUE(sink.onOtherThread);
  }
  std::vector<int16_t> out = Played();
  ASSERT_EQ(static_cast<size_t>(960 * 10), out.size());
  const int16_t per[10] = {17000, 17000, 32767, 32767, 16384, 16384, 0, 0, 32767, 17000};
  for (int block = 0; block < 10; ++block)
    for (int i = 0; i < 960; ++i) ASSERT_EQ(per[block], out[static_cast<size_t>(block * 960 + i)]) << block << " " << i;
}

TEST_F(VoeDevice, PlayoutOfOtherFormatsIsConvertedBeforeMixing) {
  Make("", dir.File("out.wav"));
  sink.feeds[0].pcm = corvane_test::Tone(1000, 16000, 16000, 0.3, 1);
  sink.feeds[0].channels = 1;
  sink.feeds[0].rate = 16000;
  int id;
  ASSERT_EQ(0, device->CreateWriteChann(id));
  ASSERT_EQ(0, device->StartPlay(id));
  ASSERT_TRUE(Step(100));
  // While it plays, a reader of the file is less than 100 ms (ten blocks) behind.
  EXPECT_GE(OnDisk(dir.File("out.wav")).size(), static_cast<size_t>(960 * 91));
  ASSERT_EQ(0, device->StopPlay(id));
  std::vector<int16_t> out = Played();
  ASSERT_GE(out.size(), static_cast<size_t>(96000 - 960 * 2));
  for (int c = 0; c < 2; ++c) {
    std::vector<double> x = corvane_test::Channel(out, 2, c, 4800, 32768);
    EXPECT_NEAR(1000, corvane_test::PeakHz(x, 32768, 48000), 1.5);
    EXPECT_NEAR(0.3 * 32767 / std::sqrt(2.0), corvane_test::Rms(x), 0.3 * 32767 * 0.05);
  }
}

// Receive noise suppression is for the voices, not for a shared media file's sound: with two
// flagged channels of steady noise (independent on each side) and an unflagged tone, the noise
// falls and the tone passes whole; with the flags off again the mix is the plain sum.
TEST_F(VoeDevice, ReceiveNoiseSuppressionQuietsTheFlaggedChannelsOnly) {
  Make("", dir.File("out.wav"));
  const int on = 300, off = 20, blocks = on + off;
  const size_t samples = static_cast<size_t>(blocks) * 960;
  uint32_t seed = 12345;
  auto noise = [&] {
    std::vector<int16_t> pcm(samples);
    for (int16_t& v : pcm) {
      seed = seed * 1664525u + 1013904223u;
      v = static_cast<int16_t>(static_cast<int>(seed >> 21) - 1024);  // +-1024, about -36 dBFS
    }
    return pcm;
  };
  sink.feeds[0].pcm = noise();
  sink.feeds[1].pcm = noise();
  sink.feeds[2].pcm = corvane_test::Tone(1000, 48000, blocks * 480, 0.2, 2);
  int id;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(0, device->CreateWriteChann(id));
  ASSERT_EQ(0, device->SetRxNs(0, 1));
  ASSERT_EQ(0, device->SetRxNs(1, 1));
  unsigned char flag = 9;
  ASSERT_EQ(0, device->GetRxNs(2, flag));
  EXPECT_EQ(0, flag);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(0, device->StartPlay(i));
  ASSERT_TRUE(Step(on));
  ASSERT_EQ(0, device->SetRxNs(0, 0));
  ASSERT_EQ(0, device->SetRxNs(1, 0));
  ASSERT_TRUE(Step(off));
  std::vector<int16_t> out = Played();
  ASSERT_EQ(samples, out.size());
  const std::vector<int16_t>& tone = sink.feeds[2].pcm;
  // The last second with the flags on: what is left beside the tone, against the noise fed.
  const size_t from = static_cast<size_t>(on - 100) * 480, count = 100 * 480;
  for (int side = 0; side < 2; ++side) {
    double fed = 0, left = 0, re = 0, im = 0;
    for (size_t i = from; i < from + count; ++i) {
      const size_t at = i * 2 + static_cast<size_t>(side);
      const double n = static_cast<double>(sink.feeds[0].pcm[at]) + sink.feeds[1].pcm[at];
      const double rest = static_cast<double>(out[at]) - tone[at];
      fed += n * n;
      left += rest * rest;
      re += rest * std::cos(2 * corvane_test::kPi * 1000 * static_cast<double>(i) / 48000);
      im += rest * std::sin(2 * corvane_test::kPi * 1000 * static_cast<double>(i) / 48000);
    }
    EXPECT_LT(corvane_test::Db(std::sqrt(left / fed)), -6) << side;
    // What is left at the tone's frequency: its amplitude moved by under 1 %.
    EXPECT_LT(2 * std::hypot(re, im) / static_cast<double>(count), 0.01 * 0.2 * 32767) << side;
  }
  for (size_t i = static_cast<size_t>(on) * 960; i < samples; ++i)
    ASSERT_EQ(sink.feeds[0].pcm[i] + sink.feeds[1].pcm[i] + tone[i], out[i]) << i;
}

TEST_F(VoeDevice, CaptureLoopsTheFileThroughLevelBoostAndMute) {
  // 25 ms of a ramp at 48 kHz stereo: every block's samples are known, and the loop shows.
  std::vector<int16_t> ramp(1200 * 2);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i + 1);
  WriteWav(dir.File("in.wav"), ramp, 48000, 2);
  Make(dir.File("in.wav"), "");
  int reader;
  ASSERT_EQ(0, device->CreateReaderChann(reader));
  ASSERT_EQ(0, device->StartReader(reader));
  EXPECT_TRUE(device->Capturing());
  ASSERT_TRUE(Step(3));
  device->SetRecordLevel(50);
  ASSERT_TRUE(Step(1));
  device->SetRecordingDeviceBoost(1, 30);  // three times, over the level of 50
  ASSERT_TRUE(Step(1));
  device->SetRecordMute(1);
  ASSERT_TRUE(Step(1));
  device->SetRecordMute(0);
  device->PauseReader(reader, 1);
  ASSERT_TRUE(Step(1));
  device->PauseReader(reader, 0);
  ASSERT_EQ(0, device->StopReader(reader));
  ASSERT_TRUE(Step(2));  // stopped: nothing more comes
  std::lock_guard<std::mutex> guard(sink.mutex);
  ASSERT_EQ(6u, sink.captured.size());
  EXPECT_TRUE(sink.onOtherThread);
  auto source = [&](int block, int i) { return ramp[(static_cast<size_t>(block) * 960 + i) % ramp.size()]; };
  for (int i = 0; i < 960; ++i) {
    ASSERT_EQ(source(0, i), sink.captured[0][i]) << i;
    ASSERT_EQ(source(2, i), sink.captured[2][i]) << i;  // 2400 samples in the file: wrapped
    ASSERT_EQ((source(3, i) * 50 + 50) / 100, sink.captured[3][i]) << i;
    ASSERT_EQ(std::min(32767, (source(4, i) * 150 + 50) / 100), sink.captured[4][i]) << i;
    ASSERT_EQ(0, sink.captured[5][i]) << i;
  }
  unsigned char on = 0;
  int value = 0;
  device->GetRecordingDeviceBoost(on, value);
  EXPECT_EQ(1, on);
  EXPECT_EQ(30, value);
  EXPECT_EQ(-1, device->SetRecordingDeviceBoost(1, 101));
}

TEST_F(VoeDevice, ACaptureFileThatCannotBeReadFailsTheStart) {
  Make(dir.File("missing.wav"), "");
  int reader;
  ASSERT_EQ(0, device->CreateReaderChann(reader));
  EXPECT_EQ(-1, device->StartReader(reader));
  EXPECT_FALSE(device->Capturing());
  EXPECT_EQ(0, device->StopReader(reader));
}

TEST_F(VoeDevice, TheDeviceListNamesWhatTheDeviceSelects) {
  Make("", "");
  IVoiceDeviceMgr* list = CreateVOEVoiceDeviceMgr();
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(1, list->GetNumOfRecordingDevices());
  EXPECT_EQ(1, list->GetNumOfPlayoutDevices());
  char name[300] = {};
  char id[300] = {};
  ASSERT_EQ(0, list->GetRecordingDeviceName(0, 2, name, id));
  EXPECT_STREQ("null-capture", id);
  EXPECT_NE(0, list->GetRecordingDeviceName(1, 2, name, id));
  EXPECT_NE(0, list->GetPlayoutDeviceName(-1, name, id));
  ASSERT_EQ(0, list->GetPlayoutDeviceName(0, name, id));
  EXPECT_STREQ("null-playout", id);
  EXPECT_EQ(0, device->SetCurrSpeaker(0, nullptr));
  EXPECT_EQ("null-playout", device->CurrentSpeaker());
  char mic[] = "null-capture";
  EXPECT_EQ(0, device->SetCurrMicphone(5, mic));  // the id wins over the index
  EXPECT_EQ("null-capture", device->CurrentMicrophone());
  char other[] = "nothing-here";
  EXPECT_EQ(-1, device->SetCurrMicphone(3, other));
  DestroyVOEVoiceDeviceMgr(list);
}

}  // namespace
