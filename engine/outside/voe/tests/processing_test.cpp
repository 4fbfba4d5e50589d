// The device's capture processing on the stepped file backend: the echo of what the device
// plays, 50 ms late and attenuated, is cancelled while a near-end tone stays; noise
// suppression, gain control and voice detection each do their part; the speexdsp stand-in runs
// when asked for.
#include <gtest/gtest.h>
#include <speex/speex_preprocess.h>

#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/outside/voe/audio_processing.h"
#include "engine/outside/voe/tests/voe_test_support.h"
#include "engine/outside/voe/voice_device.h"
#include "engine/outside/voe/voice_device_impl.h"
#include "tests/support/audio_signal.h"

namespace {

using corvane_test::Channel;
using corvane_test::Db;
using corvane_test::Rms;

const int kRate = 48000;

// Band-limited noise, deterministic: white noise through a one-pole low-pass.
std::vector<int16_t> Noise(int frames, double rms, uint32_t seed) {
  std::vector<double> x(static_cast<size_t>(frames));
  double y = 0;
  for (double& v : x) {
    seed = seed * 1664525u + 1013904223u;
    double white = static_cast<double>(static_cast<int32_t>(seed)) / 2147483648.0;
    y = 0.7 * y + 0.3 * white;
    v = y;
  }
  double scale = rms / Rms(x);
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  for (size_t i = 0; i < x.size(); ++i) out[2 * i] = out[2 * i + 1] = static_cast<int16_t>(std::lround(x[i] * scale));
  return out;
}

// Plays channel 0 from far (48 kHz stereo), keeps the processed capture.
struct Sink : voe_test::CapturingSink {
  std::vector<int16_t> far;
  size_t at = 0;
  int16_t block[960] = {};
  int OnNeedPlayData(int, void*& data, unsigned int& length, unsigned char& channels, unsigned int& rate) override {
    if (at + 960 > far.size()) return -1;
    std::copy(far.begin() + static_cast<long>(at), far.begin() + static_cast<long>(at + 960), block);
    at += 960;
    data = block;
    length = 1920;
    channels = 2;
    rate = kRate;
    return 0;
  }
};

struct Flags {
  bool ec = false, ns = false, agc = false, vad = false;
};

class VoeProcessing : public testing::Test {
 protected:
  // Captures `capture` (48 kHz stereo) for its whole length while far plays; returns what the
  // processing gave. voiced: HasVoice after each block.
  std::vector<int16_t> Run(const std::vector<int16_t>& capture, const std::vector<int16_t>& far, Flags flags,
                           voe::Processing kind = voe::Processing::kWebRtc, std::vector<bool>* voiced = nullptr) {
    voe_test::WriteWav(dir.File("in.wav"), capture, kRate, 2);
    voe_test::UseSteppedBackend(dir.File("in.wav"), dir.File("out.wav"), kind);
    Sink sink;
    sink.far = far;
    auto* device = static_cast<voe::CVoiceDevice*>(CreateAudioEngineDevice());
    device->m_pSink = &sink;
    kindMade = device->GetProcessing();
    device->SetEc(flags.ec);
    device->SetNs(flags.ns);
    device->SetAgc(flags.agc);
    device->SetVad(flags.vad);
    unsigned char on = 0;
    device->GetEc(on);
    EXPECT_EQ(flags.ec, on != 0);
    int id = -1, reader = -1;
    EXPECT_EQ(0, device->CreateWriteChann(id));
    EXPECT_EQ(0, device->CreateReaderChann(reader));
    if (!far.empty()) {
      EXPECT_EQ(0, device->StartPlay(id));
    }
    EXPECT_EQ(0, device->StartReader(reader));
    const int blocks = static_cast<int>(capture.size() / 960);
    for (int b = 0; b < blocks; ++b) {
      EXPECT_TRUE(voe_test::Step(1));
      if (voiced) voiced->push_back(device->HasVoice());
    }
    DestroyAudioEngineDevice(device);
    return sink.captured;
  }
  // The magnitude of the bin nearest hz over 2^15 samples of the left channel from second s.
  static double ToneMagnitude(const std::vector<int16_t>& pcm, double s, double hz) {
    std::vector<double> x = Channel(pcm, 2, 0, static_cast<size_t>(s * kRate), 32768);
    std::vector<double> mag = corvane_test::Spectrum(x, 32768);
    size_t bin = static_cast<size_t>(std::lround(hz * 32768 / kRate));
    return std::max({mag[bin - 1], mag[bin], mag[bin + 1]});
  }
  static double RmsBetween(const std::vector<int16_t>& pcm, double from, double to) {
    return Rms(Channel(pcm, 2, 0, static_cast<size_t>(from * kRate), static_cast<size_t>((to - from) * kRate)));
  }
  voe_test::ScratchDir dir;
  voe::Processing kindMade = voe::Processing::kWebRtc;
};

// 0-5 s the far end alone, its echo 50 ms late at -10 dB; 5-8 s the near-end tone alone. The
// canceller's suppression also bites the near end while both talk (4 to 13 dB on this scene,
// by suppression level), so the near end is held where the converged canceller meets it alone.
struct EchoScene {
  std::vector<int16_t> far, near, capture;
  EchoScene() {
    const int frames = 8 * kRate;
    const double gain = 0.316;
    far = Noise(frames, 4000, 7);
    std::fill(far.begin() + 5 * kRate * 2, far.end(), 0);
    near = corvane_test::Tone(1000, kRate, frames, 0.1, 2);
    std::fill(near.begin(), near.begin() + 5 * kRate * 2, 0);
    capture.resize(far.size());
    const size_t delay = static_cast<size_t>(kRate / 20) * 2;
    for (size_t i = 0; i < capture.size(); ++i) {
      double echo = i >= delay ? gain * far[i - delay] : 0;
      capture[i] = static_cast<int16_t>(std::lround(echo + near[i]));
    }
  }
};

TEST_F(VoeProcessing, EchoOfThePlayoutIsCancelledAndTheNearEndStays) {
  EchoScene scene;
  std::vector<int16_t> off = Run(scene.capture, scene.far, Flags{});
  std::vector<int16_t> on = Run(scene.capture, scene.far, Flags{true});
  ASSERT_EQ(voe::Processing::kWebRtc, kindMade);
  ASSERT_EQ(scene.capture.size(), on.size());
  // Untouched with every flag off.
  EXPECT_EQ(scene.capture, off);
  // Echo return loss enhancement over the far-end-only stretch, once converged.
  const double erleOff = Db(RmsBetween(scene.capture, 3, 5) / RmsBetween(off, 3, 5));
  const double erleOn = Db(RmsBetween(scene.capture, 3, 5) / RmsBetween(on, 3, 5));
  EXPECT_GE(erleOn - erleOff, 15.0) << "on " << erleOn << " dB, off " << erleOff << " dB";
  const double nearIn = ToneMagnitude(scene.near, 6.5, 1000);
  EXPECT_NEAR(0, Db(ToneMagnitude(on, 6.5, 1000) / nearIn), 3.0);
}

TEST_F(VoeProcessing, TheSpeexStandInCancelsEchoToo) {
  EchoScene scene;
  std::vector<int16_t> on = Run(scene.capture, scene.far, Flags{true}, voe::Processing::kSpeex);
  ASSERT_EQ(voe::Processing::kSpeex, kindMade);
  ASSERT_EQ(scene.capture.size(), on.size());
  const double erle = Db(RmsBetween(scene.capture, 3, 5) / RmsBetween(on, 3, 5));
  EXPECT_GE(erle, 10.0);
}

TEST_F(VoeProcessing, NoiseSuppressionGainControlAndVoiceDetection) {
  const int frames = 4 * kRate;
  // Steady noise is suppressed.
  std::vector<int16_t> noise = Noise(frames, 1500, 3);
  std::vector<int16_t> ns = Run(noise, {}, Flags{false, true});
  EXPECT_GE(Db(RmsBetween(noise, 2, 4) / RmsBetween(ns, 2, 4)), 6.0);
  // A quiet tone is brought up.
  std::vector<int16_t> quiet = corvane_test::Tone(500, kRate, frames, 0.02, 2);
  std::vector<int16_t> agc = Run(quiet, {}, Flags{false, false, true});
  EXPECT_GE(Db(RmsBetween(agc, 3, 4) / RmsBetween(quiet, 3, 4)), 3.0);
  // Silence holds no voice, a loud burst of noise in it does.
  std::vector<int16_t> scene(static_cast<size_t>(frames) * 2, 0);
  std::vector<int16_t> burst = Noise(kRate, 8000, 11);
  std::copy(burst.begin(), burst.end(), scene.begin() + 2 * kRate * 2);
  std::vector<bool> voiced;
  Run(scene, {}, Flags{false, false, false, true}, voe::Processing::kWebRtc, &voiced);
  ASSERT_EQ(400u, voiced.size());
  int silentVoiced = 0, burstVoiced = 0;
  for (int b = 100; b < 200; ++b) silentVoiced += voiced[static_cast<size_t>(b)];
  for (int b = 200; b < 300; ++b) burstVoiced += voiced[static_cast<size_t>(b)];
  EXPECT_LE(silentVoiced, 5);
  EXPECT_GE(burstVoiced, 50);
}

}  // namespace

// The receive denoiser against speexdsp run as before, a state per side from the first block:
// a mono source comes out the same to the sample; once the sides differ the left stays so and
// the right gets a state of its own, which then quiets its noise too.
TEST(VoeDenoiser, AMonoSourceSoundsAsWithTwoStatesAndAStereoOneGetsBothSidesDenoised) {
  const int blocks = 300, twinBlocks = 100;
  const std::vector<int16_t> mono = Noise(blocks * 480, 3000, 7);
  std::vector<int16_t> stereo = mono;
  const std::vector<int16_t> other = Noise(blocks * 480, 3000, 11);
  for (size_t i = static_cast<size_t>(twinBlocks) * 960; i < stereo.size(); i += 2) stereo[i + 1] = other[i];
  for (const std::vector<int16_t>* input : {&mono, static_cast<const std::vector<int16_t>*>(&stereo)}) {
    voe::CVoeDenoiser denoiser;
    SpeexPreprocessState* side[2];
    for (SpeexPreprocessState*& s : side) {
      s = speex_preprocess_state_init(480, kRate);
      int on = 1;
      speex_preprocess_ctl(s, SPEEX_PREPROCESS_SET_DENOISE, &on);
    }
    std::vector<int16_t> ours = *input, reference = *input;
    for (int b = 0; b < blocks; ++b) {
      denoiser.Process(ours.data() + static_cast<size_t>(b) * 960);
      for (int c = 0; c < 2; ++c) {
        int16_t one[480];
        for (int i = 0; i < 480; ++i) one[i] = reference[static_cast<size_t>(b) * 960 + 2 * i + c];
        speex_preprocess_run(side[c], one);
        for (int i = 0; i < 480; ++i) reference[static_cast<size_t>(b) * 960 + 2 * i + c] = one[i];
      }
    }
    for (SpeexPreprocessState* s : side) speex_preprocess_state_destroy(s);
    const bool twin = input == &mono;
    EXPECT_EQ(Channel(reference, 2, 0), Channel(ours, 2, 0)) << twin;
    const size_t split = twin ? ours.size() / 2 : static_cast<size_t>(twinBlocks) * 480;
    EXPECT_EQ(Channel(reference, 2, 1, 0, split), Channel(ours, 2, 1, 0, split)) << twin;
    if (twin) {
      EXPECT_EQ(Channel(reference, 2, 1), Channel(ours, 2, 1));
    } else {
      // The last second of the right side: its own noise quieted by its own state.
      const size_t last = static_cast<size_t>(blocks - 100) * 480;
      EXPECT_LT(Db(Rms(Channel(ours, 2, 1, last, 48000)) / Rms(Channel(*input, 2, 1, last, 48000))), -6);
    }
  }
}
