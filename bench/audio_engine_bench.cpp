// The audio engine beside what it is built on, in one run:
// - Speex: 60 s of speech (espeak-ng) through the Speex voice engine, its capture side fed the
//   48 kHz stereo blocks a device gives and its packets played back on channel 4, beside
//   speexenc --wideband --nframes 2 and speexdec on the same speech at 16 kHz (at our quality
//   and complexity); CPU seconds, with the real-time factor;
// - processing: a 10 ms block of 48 kHz stereo through the capture processing with echo
//   cancellation, noise suppression and gain control (the far end as the reverse stream),
//   beside the same webrtc-audio-processing calls made bare on the same blocks;
// - the echo canceller: a near-end tone's level in double talk, beside the same tone met alone
//   by the converged canceller (the far end stopped), with the echo left beside the tone and the
//   speexdsp stand-in's two figures as counters, and both figures again with speech at both ends;
// - the whole engine in a call on the file devices at real-time pace, for each path: one
//   sender (its microphone) and four receivers (its own packets back as four other speakers),
//   as process CPU per wall second, beside the bare codec calls for the same audio (one encode,
//   four decodes: libspeex; FFmpeg's AAC encoder and faad2); the AAC call again with two
//   receivers, a member's share of a three-member meeting; and both paths with fifteen, every
//   key the server stamps, and with none (the sender alone): the four- and fifteen-receiver
//   calls' counters give each speaker's share, what the call costs beyond the sender's alone
//   per receiver, beside the same share of the bare calls and of their floor, and at fifteen
//   over that at four (at most 1: fifteen cost no more a speaker). The four-receiver calls' counters
//   also set them beside their floor: the bare calls plus the resampling, the HE-AAC decoding
//   and the receive denoising the engine must do on the same frames; the AAC call's also beside
//   that floor plus the bare wakes of its threads (a capture, an encode, a playout and a pumped
//   main thread, each every 10 ms, doing nothing), which a bare loop never pays;
// - the latency inside the engine on that call: capture to sent packet to receive to playout,
//   found by cross-correlating the captured and the played file, beside ITU-T G.114's 150 ms
//   mouth-to-ear budget and beside a loop of bare calls on the same 10 ms blocks (speexdsp's
//   resampler and libspeex; swresample, FFmpeg's AAC encoder and faad2), played by an ideal
//   player that starts as late as it must never to run dry: the floor, the codecs' look-ahead
//   included. The engine's own share leaves out the packet duration the wire format fixes
//   (120 ms Speex, 1024 samples at 22.05 kHz AAC);
// - where that time goes: one more call with the latency probe's recorder set, each packet's
//   stages from its first sample's capture block to its first sample leaving the voice engine
//   for the device (the file back end writes that block in the same pass), p50 and p95.
// The CPU comparisons report CPU seconds as their time, so the ratio is the CPU ratio. Ours and
// the peer run in turn five times; the medians count, and the spread is reported beside them
// (the lowest and highest per-round ratio).
#include <benchmark/benchmark.h>
#include <neaacdec.h>
#include <speex/speex.h>
#include <speex/speex_preprocess.h>
#include <speex/speex_resampler.h>
#include <stdlib.h>
#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "engine/outside/voe/latency_probe.h"
#include "engine/media/audio/uc_audio_engine.h"
#include "engine/media/audio/uni_audio_codec.h"
#include "engine/base/log_wrapper.h"
#include "engine/outside/voe/audio_processing.h"
#include "engine/outside/voe/resampler.h"
#include "engine/outside/voe/speex_engine.h"
#include "engine/outside/voe/voe_settings.h"
#include "engine/outside/voe/wav_file.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "engine/media/video/multimedia_manager.h"
#include "tests/support/audio_signal.h"
#include "tests/support/quiet_audio_engine_sink.h"
#include "tools/media_interop/run_program.h"

namespace {

using Bytes = std::vector<uint8_t>;
using SteadyClock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr int kSpeechSeconds = 60;
constexpr int kCallSeconds = 6;
constexpr int kReceivers = 4;
constexpr int kAllReceivers = 15;  // every source key the conference server stamps
// The devices' block and the application's pump: each thread of a call runs every 10 ms.
constexpr int kPaceMs = 10;
constexpr int kMeetingReceivers = 2;  // a member of a three-member meeting hears two
constexpr double kG114Seconds = 0.150;

using bench_support::ChildCpuSeconds;
using bench_support::ProcessCpuSeconds;
void Quiet() { bench_support::QuietEngine(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Per-round figures of ours and the peer: medians and the spread of their ratio.
struct Paired {
  std::vector<double> ours, peer;
  void Add(double o, double p) {
    ours.push_back(o);
    peer.push_back(p);
  }
  double OursMedian() const { return Median(ours); }
  double PeerMedian() const { return Median(peer); }
  std::vector<double> Ratios() const {
    std::vector<double> r;
    for (size_t i = 0; i < ours.size(); ++i) r.push_back(peer[i] > 0 ? ours[i] / peer[i] : 0);
    return r;
  }
  void Report(benchmark::State& state) const {
    const std::vector<double> r = Ratios();
    if (r.empty()) return;
    state.counters["round_ratio_median"] = Median(r);
    state.counters["round_ratio_low"] = *std::min_element(r.begin(), r.end());
    state.counters["round_ratio_high"] = *std::max_element(r.begin(), r.end());
  }
};

// ---- the shared speech ----

struct Speech {
  std::string dir;
  std::string wav16;           // 16 kHz mono
  std::string wav48;           // 48 kHz stereo, as a device captures
  std::vector<int16_t> pcm16;  // the same, in memory
  std::vector<int16_t> pcm48;
  std::vector<int16_t> pcm22;  // 22.05 kHz stereo, the AAC core rate
  bool ok = false;
};

bool Run(const std::vector<std::string>& argv) {
  media_interop::ProgramResult r = media_interop::RunProgram(argv, 300000);
  if (r.status != 0) fprintf(stderr, "%s failed: %s\n", argv[0].c_str(), r.err.c_str());
  return r.status == 0;
}

bool ReadWav(const std::string& path, std::vector<int16_t>& out) {
  voe::WavAudio wav;
  std::string reason;
  if (!voe::ReadWavFile(path, wav, &reason)) {
    fprintf(stderr, "%s: %s\n", path.c_str(), reason.c_str());
    return false;
  }
  out = std::move(wav.samples);
  return true;
}

const Speech& TheSpeech() {
  static Speech s = [] {
    Speech m;
    char pattern[] = "/tmp/corvane-audio-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return m;
    m.dir = made;
    static std::string scratch = m.dir;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratch, ignored);
    });
    const std::string raw = m.dir + "/espeak.wav", looped = m.dir + "/speech16.wav";
    m.wav16 = looped;
    m.wav48 = m.dir + "/speech48.wav";
    const std::string wav22 = m.dir + "/speech22.wav";
    const char* text =
        "The meeting begins at nine. Every participant joins with a microphone and a camera, "
        "and the presenter shares a document while the others listen, ask questions and vote. "
        "Audio travels in small packets, one every hundred and twenty milliseconds, and each "
        "receiver plays what arrives through a buffer that smooths the network's jitter.";
    m.ok = Run({"espeak-ng", "-w", raw, text}) &&
           Run({"sox", raw, "-r", "16000", "-c", "1", "-b", "16", looped, "repeat", "20", "trim", "0",
                std::to_string(kSpeechSeconds)}) &&
           Run({"sox", looped, "-r", "48000", "-c", "2", m.wav48}) &&
           Run({"sox", looped, "-r", "22050", "-c", "2", wav22}) && ReadWav(looped, m.pcm16) &&
           ReadWav(m.wav48, m.pcm48) && ReadWav(wav22, m.pcm22);
    m.ok = m.ok && m.pcm16.size() >= static_cast<size_t>(16000 * (kSpeechSeconds - 1));
    return m;
  }();
  return s;
}

// ---- Speex: the voice engine beside speexenc and speexdec ----

struct LoopSink final : IVOE_EngineSink {
  std::vector<Bytes> packets;
  int SendPacket(int, const void* data, int length) override {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    packets.emplace_back(p, p + length);
    return length;
  }
  int OnReadPlayoutToMicphone(void*, int) override { return 0; }
  int OnReadPlayoutToSpeaker(void*, int) override { return 0; }
};

// Our encode and decode of the speech: the capture side takes each 10 ms block, each packet
// goes whole to channel 4, which hands out 10 ms of playout per block. The devices stay idle
// on the stepped clock that nobody steps. Gives CPU seconds; played gets the output's energy.
double RunOurSpeex(const Speech& s, double& played) {
  voe::VoeSettings settings;
  settings.backend = voe::Backend::kNull;
  settings.stepped = true;
  voe::SetVoeSettings(settings);
  auto* engine = static_cast<voe::CSpeexVoiceEngine*>(CreateVOEAudioEngine());
  LoopSink sink;
  engine->SetSink(&sink);
  int reader = -1, id = -1;
  engine->CreateReaderChann(reader, ENCTYPE_SPEEX, 1, 16000);
  for (int c = 0; c < 5; ++c) engine->CreateWriteChann(id);
  engine->StartPlay(4);
  played = 0;
  const double cpu0 = ProcessCpuSeconds();
  const size_t blocks = s.pcm48.size() / voe::kBlockSamples;
  for (size_t b = 0; b < blocks; ++b) {
    engine->OnRecord(reader, s.pcm48.data() + b * voe::kBlockSamples, voe::kBlockBytes, 2, 48000);
    for (const Bytes& p : sink.packets) engine->ReceivedRTPPacket(4, p.data(), static_cast<unsigned>(p.size()));
    sink.packets.clear();
    void* data = nullptr;
    unsigned int length = 0, rate = 0;
    unsigned char channels = 0;
    if (engine->OnNeedPlayData(4, data, length, channels, rate) == 0 && data) {
      const int16_t* pcm = static_cast<const int16_t*>(data);
      for (unsigned int i = 0; i < length / 2; i += 97) played += std::abs(pcm[i]);
    }
  }
  const double cpu = ProcessCpuSeconds() - cpu0;
  engine->StopPlay(4);
  DestroyVOEAudioEngine(engine);
  return cpu;
}

double RunSpeexTools(const Speech& s) {
  const std::string spx = s.dir + "/speech.spx", dec = s.dir + "/speexdec.wav";
  const double cpu0 = ChildCpuSeconds();
  Run({"speexenc", "--wideband", "--nframes", "2", "--quality", std::to_string(voe::kSpeexQuality), "--comp", "3",
       s.wav16, spx});
  Run({"speexdec", spx, dec});
  return ChildCpuSeconds() - cpu0;
}

struct SpeexResult {
  Paired cpu;
  double played = 0;
};

const SpeexResult& SpeexFigures() {
  static SpeexResult r = [] {
    SpeexResult m;
    const Speech& s = TheSpeech();
    if (!s.ok) return m;
    for (int round = 0; round < kRounds; ++round) {
      const double ours = RunOurSpeex(s, m.played);
      m.cpu.Add(ours, RunSpeexTools(s));
    }
    return m;
  }();
  return r;
}

void BM_Speex_Ours(benchmark::State& state) {
  Quiet();
  const SpeexResult& r = SpeexFigures();
  if (r.cpu.ours.empty()) state.SkipWithError("no speech: espeak-ng or sox failed");
  for (auto _ : state) state.SetIterationTime(r.cpu.OursMedian());
  state.counters["real_time_factor"] = r.cpu.OursMedian() / kSpeechSeconds;
  state.counters["played_energy"] = r.played;
  r.cpu.Report(state);
}

void BM_Speex_Peer(benchmark::State& state) {
  Quiet();
  const SpeexResult& r = SpeexFigures();
  if (r.cpu.peer.empty()) state.SkipWithError("no speech: espeak-ng or sox failed");
  for (auto _ : state) state.SetIterationTime(r.cpu.PeerMedian());
  state.counters["real_time_factor"] = r.cpu.PeerMedian() / kSpeechSeconds;
}

// ---- processing: ours beside bare webrtc-audio-processing ----

constexpr int kProcessingBlocks = 1000;  // 10 s

// The near end: the speech; the far end: the same speech 1.3 s on, whose echo (delayed 50 ms,
// at a quarter) the near end also holds.
struct Blocks {
  std::vector<int16_t> near, far;
};

const Blocks& ProcessingBlocks() {
  static Blocks b = [] {
    Blocks m;
    const Speech& s = TheSpeech();
    const size_t n = static_cast<size_t>(kProcessingBlocks) * voe::kBlockSamples;
    const size_t farOffset = 48000 * 2 * 13 / 10, echo = 48000 * 2 / 20;
    if (!s.ok || s.pcm48.size() < n + farOffset + echo) return m;
    m.far.assign(s.pcm48.begin() + static_cast<long>(farOffset), s.pcm48.begin() + static_cast<long>(farOffset + n));
    m.near.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const int echoed = i >= echo ? m.far[i - echo] / 4 : 0;
      m.near[i] = static_cast<int16_t>(std::clamp(s.pcm48[i] / 2 + echoed, -32768, 32767));
    }
    return m;
  }();
  return b;
}

double RunOurProcessing(const Blocks& b) {
  voe::CVoeProcessing processing(voe::Processing::kWebRtc);
  processing.SetEc(true);
  processing.SetNs(true);
  processing.SetAgc(true);
  std::vector<int16_t> block(voe::kBlockSamples);
  const double cpu0 = ProcessCpuSeconds();
  for (int k = 0; k < kProcessingBlocks; ++k) {
    const size_t at = static_cast<size_t>(k) * voe::kBlockSamples;
    processing.AnalyzeReverse(b.far.data() + at);
    memcpy(block.data(), b.near.data() + at, voe::kBlockBytes);
    processing.ProcessCapture(block.data());
    benchmark::DoNotOptimize(block.data());
  }
  return ProcessCpuSeconds() - cpu0;
}

void FillFrame(webrtc::AudioFrame& frame, const int16_t* block) {
  frame.sample_rate_hz_ = voe::kDeviceRate;
  frame.num_channels_ = 2;
  frame.samples_per_channel_ = voe::kBlockFrames;
  memcpy(frame.data_, block, voe::kBlockBytes);
}

// The library set up as ours sets it up: extended and delay-agnostic echo cancellation at
// low suppression, moderate noise suppression, adaptive digital gain control.
double RunBareProcessing(const Blocks& b) {
  webrtc::Config config;
  config.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
  config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(true));
  config.Set<webrtc::ExperimentalAgc>(new webrtc::ExperimentalAgc(false));
  webrtc::AudioProcessing* apm = webrtc::AudioProcessing::Create(config);
  apm->Initialize(voe::kDeviceRate, voe::kDeviceRate, voe::kDeviceRate, webrtc::AudioProcessing::kStereo,
                  webrtc::AudioProcessing::kStereo, webrtc::AudioProcessing::kStereo);
  apm->echo_cancellation()->set_suppression_level(webrtc::EchoCancellation::kLowSuppression);
  apm->noise_suppression()->set_level(webrtc::NoiseSuppression::kModerate);
  apm->gain_control()->set_mode(webrtc::GainControl::kAdaptiveDigital);
  apm->echo_cancellation()->Enable(true);
  apm->noise_suppression()->Enable(true);
  apm->gain_control()->Enable(true);
  webrtc::AudioFrame frame;
  const double cpu0 = ProcessCpuSeconds();
  for (int k = 0; k < kProcessingBlocks; ++k) {
    const size_t at = static_cast<size_t>(k) * voe::kBlockSamples;
    FillFrame(frame, b.far.data() + at);
    apm->ProcessReverseStream(&frame);
    FillFrame(frame, b.near.data() + at);
    apm->set_stream_delay_ms(0);
    apm->ProcessStream(&frame);
    benchmark::DoNotOptimize(frame.data_);
  }
  const double cpu = ProcessCpuSeconds() - cpu0;
  delete apm;
  return cpu;
}

const Paired& ProcessingFigures() {
  static Paired r = [] {
    Paired m;
    const Blocks& b = ProcessingBlocks();
    if (b.near.empty()) return m;
    for (int round = 0; round < kRounds; ++round) m.Add(RunOurProcessing(b), RunBareProcessing(b));
    return m;
  }();
  return r;
}

// Time: CPU seconds per 10 ms block.
void BM_Processing_Ours(benchmark::State& state) {
  Quiet();
  const Paired& r = ProcessingFigures();
  if (r.ours.empty()) state.SkipWithError("no speech");
  for (auto _ : state) state.SetIterationTime(r.OursMedian() / kProcessingBlocks);
  state.counters["real_time_share"] = r.OursMedian() / (kProcessingBlocks * 0.010);
  r.Report(state);
}

void BM_Processing_Peer(benchmark::State& state) {
  Quiet();
  const Paired& r = ProcessingFigures();
  if (r.peer.empty()) state.SkipWithError("no speech");
  for (auto _ : state) state.SetIterationTime(r.PeerMedian() / kProcessingBlocks);
}

// ---- the echo canceller in double talk ----

// 8 s: band-limited noise played to the far end (its echo 50 ms late at -10 dB in the capture),
// and from 5 s a 1 kHz near-end tone; the far end either goes on (double talk) or stops at 5 s
// (the near end alone, met by the converged canceller). The figures, with cancellation alone on:
// the tone's level in the processed capture at 6.5 s against the tone captured, and the echo
// left beside it from 6 s (the output without its 1 kHz component, against the echo captured).
constexpr int kEchoSeconds = 8, kEchoNearFrom = 5;

struct EchoFigures {
  double nearEnd = 0;  // amplitude out over in
  double residual = 0;  // energy out over in
  double farOnly = 0;  // energy out over the echo captured, far end alone (3 s to 5 s)
};

EchoFigures NearEndLevel(bool doubleTalk, voe::Processing kind = voe::Processing::kWebRtc) {
  const size_t frames = static_cast<size_t>(kEchoSeconds) * voe::kDeviceRate;
  std::vector<int16_t> far(frames * 2), near = corvane_test::Tone(1000, voe::kDeviceRate, static_cast<int>(frames), 0.1, 2);
  const size_t nearFrom = static_cast<size_t>(kEchoNearFrom) * voe::kDeviceRate * 2;
  std::fill(near.begin(), near.begin() + static_cast<long>(nearFrom), 0);
  // White noise through a one-pole low-pass, at an RMS of 4000.
  std::vector<double> noise(frames);
  uint32_t seed = 7;
  double y = 0;
  for (double& v : noise) {
    seed = seed * 1664525u + 1013904223u;
    v = y = 0.7 * y + 0.3 * static_cast<double>(static_cast<int32_t>(seed)) / 2147483648.0;
  }
  const double scale = 4000 / corvane_test::Rms(noise);
  for (size_t i = 0; i < frames; ++i) far[2 * i] = far[2 * i + 1] = static_cast<int16_t>(std::lround(noise[i] * scale));
  if (!doubleTalk) std::fill(far.begin() + static_cast<long>(nearFrom), far.end(), 0);
  std::vector<int16_t> capture(far.size()), out(far.size());
  const size_t echo = static_cast<size_t>(voe::kDeviceRate / 20) * 2;
  for (size_t i = 0; i < capture.size(); ++i)
    capture[i] = static_cast<int16_t>(std::lround((i >= echo ? 0.316 * far[i - echo] : 0) + near[i]));
  voe::CVoeProcessing processing(kind);
  processing.SetEc(true);
  for (size_t at = 0; at + voe::kBlockSamples <= capture.size(); at += voe::kBlockSamples) {
    processing.AnalyzeReverse(far.data() + at);
    memcpy(out.data() + at, capture.data() + at, voe::kBlockBytes);
    processing.ProcessCapture(out.data() + at);
  }
  auto tone = [](const std::vector<int16_t>& pcm) {
    const size_t n = 32768, bin = static_cast<size_t>(std::lround(1000.0 * n / voe::kDeviceRate));
    const std::vector<double> mag =
        corvane_test::Spectrum(corvane_test::Channel(pcm, 2, 0, static_cast<size_t>(6.5 * voe::kDeviceRate), n), n);
    return std::max({mag[bin - 1], mag[bin], mag[bin + 1]});
  };
  EchoFigures f;
  f.nearEnd = tone(out) / tone(near);
  // A 10 ms block holds ten whole cycles of the tone: each block's 1 kHz component is its projection.
  double left = 0, captured = 0;
  for (size_t at = static_cast<size_t>(6 * voe::kDeviceRate); at + voe::kBlockFrames <= frames; at += voe::kBlockFrames) {
    double s = 0, c = 0;
    for (int k = 0; k < voe::kBlockFrames; ++k) {
      const double phase = 2 * M_PI * 1000.0 * static_cast<double>(at + static_cast<size_t>(k)) / voe::kDeviceRate;
      s += out[2 * (at + static_cast<size_t>(k))] * std::sin(phase);
      c += out[2 * (at + static_cast<size_t>(k))] * std::cos(phase);
    }
    s *= 2.0 / voe::kBlockFrames;
    c *= 2.0 / voe::kBlockFrames;
    for (int k = 0; k < voe::kBlockFrames; ++k) {
      const size_t i = 2 * (at + static_cast<size_t>(k));
      const double phase = 2 * M_PI * 1000.0 * static_cast<double>(at + static_cast<size_t>(k)) / voe::kDeviceRate;
      const double r = out[i] - s * std::sin(phase) - c * std::cos(phase), e = capture[i] - near[i];
      left += r * r;
      captured += e * e;
    }
  }
  f.residual = captured > 0 ? left / captured : 0;
  // The far end alone, the canceller converged: everything left of the capture is echo.
  double farLeft = 0, farEcho = 0;
  for (size_t i = static_cast<size_t>(3 * voe::kDeviceRate) * 2; i < nearFrom; ++i) {
    farLeft += static_cast<double>(out[i]) * out[i];
    farEcho += static_cast<double>(capture[i]) * capture[i];
  }
  f.farOnly = farEcho > 0 ? farLeft / farEcho : 0;
  return f;
}

// The same canceller on speech at both ends, what a call meets: the near end the speech, the
// far end the same speech 1.3 s on (other words at each moment), its echo 50 ms late at -10 dB;
// the near end from 4 s, the far end going on or stopping there. Figures: the near end's gain
// from 5 s to 8 s, by least squares at the lag the processing adds; the energy left over the
// echo captured, far end alone, from 2 s to 4 s.
struct SpeechEcho {
  double nearGain = 0;  // amplitude
  double farOnly = 0;   // energy
  bool ok = false;
};

SpeechEcho SpeechNearEnd(bool doubleTalk, voe::Processing kind) {
  SpeechEcho f;
  const Speech& s = TheSpeech();
  const size_t frames = static_cast<size_t>(8 * voe::kDeviceRate), n = frames * 2;
  const size_t farOffset = static_cast<size_t>(voe::kDeviceRate) * 2 * 13 / 10, echo = static_cast<size_t>(voe::kDeviceRate / 20) * 2;
  const size_t nearFrom = static_cast<size_t>(4 * voe::kDeviceRate) * 2;
  if (!s.ok || s.pcm48.size() < n + farOffset) return f;
  std::vector<int16_t> far(s.pcm48.begin() + static_cast<long>(farOffset), s.pcm48.begin() + static_cast<long>(farOffset + n));
  std::vector<int16_t> near(s.pcm48.begin(), s.pcm48.begin() + static_cast<long>(n));
  for (size_t i = 0; i < n; ++i) near[i] = static_cast<int16_t>(near[i] / 2);
  std::fill(near.begin(), near.begin() + static_cast<long>(nearFrom), 0);
  if (!doubleTalk) std::fill(far.begin() + static_cast<long>(nearFrom), far.end(), 0);
  std::vector<int16_t> capture(n), out(n);
  for (size_t i = 0; i < n; ++i)
    capture[i] = static_cast<int16_t>(std::lround((i >= echo ? 0.316 * far[i - echo] : 0) + near[i]));
  voe::CVoeProcessing processing(kind);
  processing.SetEc(true);
  for (size_t at = 0; at + voe::kBlockSamples <= n; at += voe::kBlockSamples) {
    processing.AnalyzeReverse(far.data() + at);
    memcpy(out.data() + at, capture.data() + at, voe::kBlockBytes);
    processing.ProcessCapture(out.data() + at);
  }
  // Channel 0; the lag (up to 20 ms) where the output best matches the near end.
  const size_t from = static_cast<size_t>(5 * voe::kDeviceRate), maxLag = static_cast<size_t>(voe::kDeviceRate / 50);
  double best = -1;
  for (size_t lag = 0; lag < maxLag; ++lag) {
    double on = 0, nn = 0;
    for (size_t k = from; k + lag < frames; ++k) {
      on += static_cast<double>(out[2 * (k + lag)]) * near[2 * k];
      nn += static_cast<double>(near[2 * k]) * near[2 * k];
    }
    if (nn > 0 && std::fabs(on) / std::sqrt(nn) > best) {
      best = std::fabs(on) / std::sqrt(nn);
      f.nearGain = std::fabs(on) / nn;
    }
  }
  double left = 0, captured = 0;
  for (size_t i = static_cast<size_t>(2 * voe::kDeviceRate) * 2; i < nearFrom; ++i) {
    left += static_cast<double>(out[i]) * out[i];
    captured += static_cast<double>(capture[i]) * capture[i];
  }
  f.farOnly = captured > 0 ? left / captured : 0;
  f.ok = best > 0 && f.farOnly > 0;
  return f;
}

// Time: the near-end tone's amplitude out over in (1: untouched); the counter in dB.
// The double-talk counters: the echo left beside the tone (dB of the echo captured), and both
// figures of the speexdsp stand-in on the same signals.
void BM_EchoNearEnd_Ours(benchmark::State& state) {
  Quiet();
  const EchoFigures f = NearEndLevel(true);
  for (auto _ : state) state.SetIterationTime(f.nearEnd);
  state.counters["near_end_db"] = corvane_test::Db(f.nearEnd);
  state.counters["beside_alone_db"] = corvane_test::Db(f.nearEnd / NearEndLevel(false).nearEnd);
  state.counters["residual_echo_db"] = 10 * std::log10(f.residual);
  // The echo return loss enhancement on far-end speech alone (dB, higher is better).
  state.counters["far_only_erle_db"] = -10 * std::log10(f.farOnly);
  const EchoFigures speex = NearEndLevel(true, voe::Processing::kSpeex);
  state.counters["speexdsp_near_end_db"] = corvane_test::Db(speex.nearEnd);
  state.counters["speexdsp_residual_echo_db"] = 10 * std::log10(speex.residual);
  state.counters["speexdsp_far_only_erle_db"] = -10 * std::log10(speex.farOnly);
  // Speech at both ends: the near end in double talk beside it alone, and the far-end-only ERLE.
  for (voe::Processing kind : {voe::Processing::kWebRtc, voe::Processing::kSpeex}) {
    const SpeechEcho both = SpeechNearEnd(true, kind), alone = SpeechNearEnd(false, kind);
    if (!both.ok || !alone.ok) continue;
    const std::string prefix = kind == voe::Processing::kWebRtc ? "speech_" : "speexdsp_speech_";
    state.counters[prefix + "beside_alone_db"] = corvane_test::Db(both.nearGain / alone.nearGain);
    state.counters[prefix + "far_only_erle_db"] = -10 * std::log10(both.farOnly);
  }
}

void BM_EchoNearEnd_Peer(benchmark::State& state) {
  Quiet();
  const double level = NearEndLevel(false).nearEnd;
  for (auto _ : state) state.SetIterationTime(level);
  state.counters["near_end_db"] = corvane_test::Db(level);
}

// ---- the whole engine in a call, and its latency ----

class CallSink final : public corvane_test::QuietAudioEngineSink {
 public:
  int OnMicData(CDataPackage& packet) override {
    std::string flat = packet.FlattenPackage();
    std::lock_guard<std::mutex> guard(m_mutex);
    m_packets.emplace_back(flat.begin(), flat.end());
    return 0;
  }
  std::vector<Bytes> Take() {
    std::lock_guard<std::mutex> guard(m_mutex);
    std::vector<Bytes> out;
    out.swap(m_packets);
    return out;
  }

 private:
  std::mutex m_mutex;
  std::vector<Bytes> m_packets;
};

struct CallFigures {
  double cpu = 0, wall = 0, latency = 0, score = 0;
  size_t sent = 0;
};

// One call at real-time pace on the file devices: the engine captures the speech, and every
// packet it sends comes back as the packets of `receivers` other speakers, stamped with their
// source keys and sources as the conference server would. The engine thread is this thread.
CallFigures RunCall(const Speech& s, AUDIO_CODEC_PARAM path, int receivers,
                    latency_probe::Recorder* recorder = nullptr) {
  CallFigures f;
  latency_probe::SetRecorder(recorder);
  const std::string out = s.dir + "/played.wav";
  voe::VoeSettings settings;
  settings.backend = voe::Backend::kFile;
  settings.captureFile = s.wav48;
  settings.playoutFile = out;
  voe::SetVoeSettings(settings);
  IAudioEngine* engine = CreateAudioEngine();
  CallSink sink;
  if (!engine || engine->Init(&sink, path) != 0) {
    DeleteAudioEngine(nullptr);
    latency_probe::SetRecorder(nullptr);
    return f;
  }
  engine->SetSrcId(0x5151);
  const double cpu0 = ProcessCpuSeconds();
  const auto start = SteadyClock::now();
  // The microphone first: the file back end reads and converts the whole capture file before
  // its clock starts, and with the speaker's clock running already that time (some 80 ms)
  // would count as delay between the captured and the played file.
  engine->StartMic();
  engine->StartSpeaker();
  while (SteadyClock::now() - start < std::chrono::seconds(kCallSeconds)) {
    HeartBeat();
    for (Bytes& p : sink.Take()) {
      ++f.sent;
      if (p.size() < 16) continue;
      for (uint8_t k = 1; k <= receivers; ++k) {
        Bytes copy = p;
        copy[8] = copy[9] = 0;
        copy[10] = 0x10;
        copy[11] = k;
        copy[12] = static_cast<uint8_t>((copy[12] & 0x0F) | (k << 4));
        CDataPackage package(static_cast<DWORD>(copy.size()), reinterpret_cast<const char*>(copy.data()),
                             CDataPackage::DONT_DELETE, static_cast<DWORD>(copy.size()));
        engine->ReceivedData(0, package);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  engine->StopMic();
  engine->StopSpeaker();
  f.cpu = ProcessCpuSeconds() - cpu0;
  f.wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
  DeleteAudioEngine(nullptr);  // the last reference: the playout file is closed
  latency_probe::SetRecorder(nullptr);
  std::vector<int16_t> played;
  if (!ReadWav(out, played)) return f;
  const size_t frames = static_cast<size_t>(48000) * (kCallSeconds - 1);
  std::vector<double> in = corvane_test::Channel(s.pcm48, 2, 0), heard = corvane_test::Channel(played, 2, 0);
  in.resize(std::min(in.size(), frames));
  f.latency = corvane_test::DelayOf(in, heard, 48000, &f.score) / 48000.0;
  return f;
}

// The bare codec calls for the same audio: one encode and a decode per receiver of every frame.
// With floor, also the work the engine must do beside them on the same frames: the capture
// block's mix to mono and its resampling to 16 kHz, and per receiver the receive denoiser (which
// the audio engine turns on for every play slot) and the resampling of the decoded sound to the
// device's 48 kHz.
double BareSpeex(const Speech& s, double seconds, int receivers, bool floor = false) {
  void* encoder = speex_encoder_init(&speex_wb_mode);
  int quality = voe::kSpeexQuality, complexity = 3, off = 0;
  speex_encoder_ctl(encoder, SPEEX_SET_VBR, &off);
  speex_encoder_ctl(encoder, SPEEX_SET_QUALITY, &quality);
  speex_encoder_ctl(encoder, SPEEX_SET_COMPLEXITY, &complexity);
  std::vector<void*> decoders(static_cast<size_t>(receivers));
  for (void*& d : decoders) {
    d = speex_decoder_init(&speex_wb_mode);
    int on = 1;
    speex_decoder_ctl(d, SPEEX_SET_ENH, &on);
  }
  SpeexBits bits, in;
  speex_bits_init(&bits);
  speex_bits_init(&in);
  const size_t frames = static_cast<size_t>(seconds * 50);
  std::vector<int16_t> frame(320), out(320);
  char packed[1024];
  voe::CSpeexResampler down;
  down.Init(1, voe::kDeviceRate, voe::kSpeexRate);
  std::vector<voe::CSpeexResampler> up(static_cast<size_t>(receivers));
  std::vector<SpeexPreprocessState*> denoisers(static_cast<size_t>(receivers));
  for (size_t r = 0; r < up.size(); ++r) {
    up[r].Init(1, voe::kSpeexRate, voe::kDeviceRate);
    denoisers[r] = speex_preprocess_state_init(voe::kSpeexFrameSamples, voe::kSpeexRate);
    int on = 1;
    speex_preprocess_ctl(denoisers[r], SPEEX_PREPROCESS_SET_DENOISE, &on);
  }
  std::vector<int16_t> low, high;
  const double cpu0 = ProcessCpuSeconds();
  for (size_t k = 0; k + 1 < frames; k += 2) {
    if (floor) {
      // The four 10 ms capture blocks of these 40 ms.
      int16_t mono[voe::kBlockFrames];
      for (size_t b = 0; b < 4; ++b) {
        const int16_t* block = s.pcm48.data() + ((k / 2) * 4 + b) * voe::kBlockSamples;
        for (int i = 0; i < voe::kBlockFrames; ++i) mono[i] = static_cast<int16_t>((block[2 * i] + block[2 * i + 1]) / 2);
        low.clear();
        down.Process(mono, voe::kBlockFrames, low);
      }
    }
    speex_bits_reset(&bits);
    for (size_t j = 0; j < 2; ++j) {
      memcpy(frame.data(), s.pcm16.data() + (k + j) * 320, 640);
      speex_encode_int(encoder, frame.data(), &bits);
    }
    const int n = speex_bits_write(&bits, packed, sizeof packed);
    for (size_t r = 0; r < decoders.size(); ++r) {
      speex_bits_read_from(&in, packed, n);
      for (int j = 0; j < 2; ++j) {
        speex_decode_int(decoders[r], &in, out.data());
        if (!floor) continue;
        speex_preprocess_run(denoisers[r], out.data());
        high.clear();
        up[r].Process(out.data(), 320, high);
      }
    }
  }
  const double cpu = ProcessCpuSeconds() - cpu0;
  for (SpeexPreprocessState* d : denoisers) speex_preprocess_state_destroy(d);
  speex_bits_destroy(&bits);
  speex_bits_destroy(&in);
  speex_encoder_destroy(encoder);
  for (void* d : decoders) speex_decoder_destroy(d);
  return cpu;
}

// With floor, as BareSpeex's: the capture blocks resampled to the engine's 44.1 kHz and from
// there to the core rate, the receivers decoding the stream as HE-AAC (the configuration the
// engine sends, so faad2 adds the high band's filter banks and gives 44.1 kHz), each one's
// sound resampled to 48 kHz (the sink hands every channel over at the device's rate, so one
// resampling of their sum is not open to it), and the receive denoiser on each 10 ms block of
// their sum in turn (its right-hand state starts where the sum's sides first differ, as the
// device's does).
double BareAac(const Speech& s, double seconds, int receivers, bool floor = false) {
  // Raw frames with their configuration apart, as faad2 takes them.
  AVCodecContext* ctx = bench_support::OpenAacCoreEncoder(AV_CODEC_FLAG_GLOBAL_HEADER);
  if (!ctx) return 0;
  unsigned char heaac[16];
  unsigned long heaacLength = 0;
  GetDecoderSpecificInfo(44100, 2, heaac, heaacLength);
  std::vector<NeAACDecHandle> decoders(static_cast<size_t>(receivers));
  for (NeAACDecHandle& d : decoders) {
    d = NeAACDecOpen();
    unsigned long rate = 0;
    unsigned char channels = 0;
    if (floor)
      NeAACDecInit2(d, heaac, heaacLength, &rate, &channels);
    else
      NeAACDecInit2(d, ctx->extradata, static_cast<unsigned long>(ctx->extradata_size), &rate, &channels);
  }
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  auto resampler = [&stereo](AVSampleFormat to, int toRate, int fromRate) {
    SwrContext* c = nullptr;
    swr_alloc_set_opts2(&c, &stereo, to, toRate, &stereo, AV_SAMPLE_FMT_S16, fromRate, 0, nullptr);
    swr_init(c);
    return c;
  };
  SwrContext* to44 = resampler(AV_SAMPLE_FMT_S16, 44100, 48000);
  SwrContext* toCore = resampler(AV_SAMPLE_FMT_FLTP, 22050, 44100);
  std::vector<SwrContext*> to48;
  for (int r = 0; r < receivers; ++r) to48.push_back(resampler(AV_SAMPLE_FMT_S16, 48000, 44100));
  voe::CVoeDenoiser denoiser;
  std::vector<int16_t> pcm44(4096), pcm48(2 * 4096), played;
  std::vector<int32_t> mixed;
  std::vector<float> core[2] = {std::vector<float>(2048), std::vector<float>(2048)};
  size_t capturedBlock = 0;
  AVFrame* frame = bench_support::AllocAacCoreFrame(ctx->frame_size);
  AVPacket* packet = av_packet_alloc();
  const size_t frames = static_cast<size_t>(seconds * 22050) / static_cast<size_t>(ctx->frame_size);
  const double cpu0 = ProcessCpuSeconds();
  for (size_t k = 0; k < frames; ++k) {
    if (floor) {
      // The capture blocks these 1024 core samples came from.
      for (; capturedBlock * voe::kBlockFrames < (k + 1) * 2048 * 48000 / 44100; ++capturedBlock) {
        const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(s.pcm48.data() + capturedBlock * voe::kBlockSamples)};
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(pcm44.data())};
        const int got = swr_convert(to44, out, 2048, in, voe::kBlockFrames);
        uint8_t* planes[2] = {reinterpret_cast<uint8_t*>(core[0].data()), reinterpret_cast<uint8_t*>(core[1].data())};
        const uint8_t* from[1] = {reinterpret_cast<const uint8_t*>(pcm44.data())};
        if (got > 0) swr_convert(toCore, planes, 2048, from, got);
      }
    }
    av_frame_make_writable(frame);
    auto* left = reinterpret_cast<float*>(frame->data[0]);
    auto* right = reinterpret_cast<float*>(frame->data[1]);
    const int16_t* pcm = s.pcm22.data() + k * static_cast<size_t>(ctx->frame_size) * 2;
    for (int i = 0; i < ctx->frame_size; ++i) {
      left[i] = pcm[2 * i] / 32768.0f;
      right[i] = pcm[2 * i + 1] / 32768.0f;
    }
    avcodec_send_frame(ctx, frame);
    while (avcodec_receive_packet(ctx, packet) == 0) {
      mixed.clear();
      for (size_t r = 0; r < decoders.size(); ++r) {
        NeAACDecFrameInfo info{};
        void* decoded = NeAACDecDecode(decoders[r], &info, packet->data, static_cast<unsigned long>(packet->size));
        benchmark::DoNotOptimize(decoded);
        if (!floor || !decoded || info.samples == 0) continue;
        const uint8_t* in[1] = {static_cast<const uint8_t*>(decoded)};
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(pcm48.data())};
        const int made = swr_convert(to48[r], out, 4096, in, static_cast<int>(info.samples / 2));
        if (made <= 0) continue;
        mixed.resize(std::max(mixed.size(), 2 * static_cast<size_t>(made)), 0);
        for (size_t i = 0; i < 2 * static_cast<size_t>(made); ++i) mixed[i] += pcm48[i];
      }
      for (int32_t v : mixed) played.push_back(static_cast<int16_t>(std::clamp(v, -32768, 32767)));
      // The device's blocks of what was played: each denoised in turn.
      size_t used = 0;
      for (; played.size() - used >= static_cast<size_t>(voe::kBlockSamples); used += voe::kBlockSamples)
        denoiser.Process(played.data() + used);
      played.erase(played.begin(), played.begin() + static_cast<long>(used));
      av_packet_unref(packet);
    }
  }
  const double cpu = ProcessCpuSeconds() - cpu0;
  for (NeAACDecHandle d : decoders) NeAACDecClose(d);
  swr_free(&to44);
  swr_free(&toCore);
  for (SwrContext*& c : to48) swr_free(&c);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  return cpu;
}

// ---- where the time goes ----

// The probe's marks of the call's packets; the receive side of the first receiver's slot.
class StageRecorder final : public latency_probe::Recorder {
 public:
  using Row = std::array<int64_t, latency_probe::kStageCount>;

  void Mark(latency_probe::Stage stage, uint32_t sequence, int64_t ns) override {
    if (ns == 0) return;
    std::lock_guard<std::mutex> guard(m_mutex);
    Row& row = m_rows.try_emplace(sequence, Row{}).first->second;
    if (row[stage] == 0) row[stage] = ns;
  }
  int WatchedChannel() const override { return 0; }
  void Alias(uint32_t timestamp, uint32_t sequence) override {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_alias[timestamp] = sequence;
  }
  int64_t Unalias(uint32_t timestamp) override {
    std::lock_guard<std::mutex> guard(m_mutex);
    auto it = m_alias.find(timestamp);
    if (it == m_alias.end()) return -1;
    const int64_t sequence = it->second;
    m_alias.erase(it);
    return sequence;
  }
  std::map<uint32_t, Row> Rows() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_rows;
  }

 private:
  std::mutex m_mutex;
  std::map<uint32_t, Row> m_rows;
  std::map<uint32_t, uint32_t> m_alias;
};

struct StageSpan {
  const char* name;
  latency_probe::Stage from, to;
};

// In the order a packet passes them; each ends where the next begins, so they add up to the
// first sample's way from its capture block to the device.
std::vector<StageSpan> Spans(bool aac) {
  using namespace latency_probe;
  std::vector<StageSpan> spans = {{"packetisation", kFirstCaptured, kFramed}};
  if (aac) {
    spans.push_back({"codec_lookahead", kFramed, kCaptured});
    spans.push_back({"capture_processing", kCaptured, kProcessed});
    spans.push_back({"encode_thread_hop", kProcessed, kEncodeThread});
    spans.push_back({"resampling", kEncodeThread, kResampled});
  } else {
    spans.push_back({"capture_processing", kFramed, kProcessed});
    spans.push_back({"resampling", kProcessed, kResampled});
  }
  spans.push_back({"encode", kResampled, kSent});
  spans.push_back({"harness", kSent, kReceived});
  spans.push_back({"jitter_buffer", kReceived, kJitterOut});
  spans.push_back({"decode", kJitterOut, kDecoded});
  spans.push_back({aac ? "start_lead_cut_resample" : "cut_resample", kDecoded, kHandedOut});
  spans.push_back({"first_sample_total", kFirstCaptured, kHandedOut});
  return spans;
}

double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

struct StageFigure {
  std::string name;
  double p50 = 0, p95 = 0;
};

// Per stage, p50 and p95 in ms over the packets that passed every stage, the first second left out.
std::vector<StageFigure> StageTable(const std::map<uint32_t, StageRecorder::Row>& rows, bool aac) {
  std::vector<StageFigure> table;
  const int skip = aac ? 22 : 9;
  for (const StageSpan& span : Spans(aac)) {
    std::vector<double> ms;
    int seen = 0;
    for (const auto& entry : rows) {
      const StageRecorder::Row& row = entry.second;
      bool whole = true;
      for (const StageSpan& any : Spans(aac)) whole = whole && row[any.from] != 0 && row[any.to] != 0;
      if (!whole || seen++ < skip) continue;
      ms.push_back(static_cast<double>(row[span.to] - row[span.from]) / 1e6);
    }
    table.push_back({span.name, Quantile(ms, 0.5), Quantile(ms, 0.95)});
  }
  return table;
}

// The wakes the engine's threads are made of, with no work in them, for the same wall time: the
// capture thread on its 10 ms pace copying each block into a queue and waking the encode thread,
// which takes it; the playout thread on its own 10 ms pace; the main thread on its 10 ms tick.
// Plain std primitives: the least a capture, an encode, a playout and a pumped thread cost
// when each must run every 10 ms; what a bare loop never pays.
double BareCadence(const Speech& s, double seconds) {
  std::mutex mutex;
  std::condition_variable posted, stopped;
  std::vector<std::vector<int16_t>> queue;
  bool stop = false;
  const auto start = SteadyClock::now();
  const auto end = start + std::chrono::duration_cast<SteadyClock::duration>(
                                   std::chrono::duration<double>(seconds));
  const auto at = [start](size_t k) {
    return start + std::chrono::milliseconds(kPaceMs * static_cast<long>(k));
  };
  auto paced = [&](const std::function<void(size_t)>& block) {
    for (size_t k = 1;; ++k) {
      std::unique_lock<std::mutex> guard(mutex);
      if (stopped.wait_until(guard, at(k), [&] { return stop; })) return;
      guard.unlock();
      block(k);
    }
  };
  const double cpu0 = ProcessCpuSeconds();
  std::thread capture(paced, [&](size_t k) {
    const size_t blocks = s.pcm48.size() / voe::kBlockSamples;
    const int16_t* pcm = s.pcm48.data() + (k % blocks) * voe::kBlockSamples;
    std::vector<int16_t> block(pcm, pcm + voe::kBlockSamples);
    {
      std::lock_guard<std::mutex> guard(mutex);
      queue.push_back(std::move(block));
    }
    posted.notify_one();
  });
  std::thread encode([&] {
    std::unique_lock<std::mutex> guard(mutex);
    for (;;) {
      posted.wait(guard, [&] { return stop || !queue.empty(); });
      if (stop) return;
      std::vector<std::vector<int16_t>> taken;
      taken.swap(queue);
      guard.unlock();
      benchmark::DoNotOptimize(taken.data());
      taken.clear();
      guard.lock();
    }
  });
  std::thread playout(paced, [](size_t) {});
  for (size_t k = 1; SteadyClock::now() < end; ++k) std::this_thread::sleep_until(at(k));
  {
    std::lock_guard<std::mutex> guard(mutex);
    stop = true;
  }
  stopped.notify_all();
  posted.notify_all();
  capture.join();
  encode.join();
  playout.join();
  return ProcessCpuSeconds() - cpu0;
}

// The played side of a bare loop: the decoded stream at 48 kHz stereo and how much of it existed
// at the end of each 10 ms tick.
struct BareOutput {
  std::vector<int16_t> pcm;
  std::vector<size_t> madeBy;
};

// The ideal player starts D ticks late, D as small as lets every block be whole at its tick (a
// block captured and played in the same tick counts 0, as on the paced devices); the delay is
// then the input against that output by cross-correlation.
double BareDelay(const Speech& s, const BareOutput& out, double* score) {
  const size_t block = voe::kBlockSamples;
  long late = 0;
  for (size_t b = 0; (b + 1) * block <= out.pcm.size(); ++b) {
    auto it = std::lower_bound(out.madeBy.begin(), out.madeBy.end(), (b + 1) * block);
    if (it == out.madeBy.end()) break;
    late = std::max(late, static_cast<long>(it - out.madeBy.begin()) - static_cast<long>(b));
  }
  std::vector<int16_t> played(static_cast<size_t>(late) * block, 0);
  played.insert(played.end(), out.pcm.begin(), out.pcm.end());
  const size_t frames = out.madeBy.size() * voe::kBlockFrames - 48000;
  std::vector<double> in = corvane_test::Channel(s.pcm48, 2, 0), heard = corvane_test::Channel(played, 2, 0);
  in.resize(std::min(in.size(), frames));
  return corvane_test::DelayOf(in, heard, 48000, score) / 48000.0;
}

// Speex: the blocks mixed to mono and resampled to 16 kHz by speexdsp (our quality), encoded by
// libspeex (wideband, quality 8, complexity 3), six frames a packet decoded at once, resampled
// back to 48 kHz.
double BareSpeexDelay(const Speech& s, double* score) {
  int error = 0;
  SpeexResamplerState* down = speex_resampler_init(1, 48000, 16000, voe::CSpeexResampler::kQuality, &error);
  SpeexResamplerState* up = speex_resampler_init(1, 16000, 48000, voe::CSpeexResampler::kQuality, &error);
  void* encoder = speex_encoder_init(&speex_wb_mode);
  int quality = voe::kSpeexQuality, complexity = 3, off = 0, on = 1;
  speex_encoder_ctl(encoder, SPEEX_SET_VBR, &off);
  speex_encoder_ctl(encoder, SPEEX_SET_QUALITY, &quality);
  speex_encoder_ctl(encoder, SPEEX_SET_COMPLEXITY, &complexity);
  void* decoder = speex_decoder_init(&speex_wb_mode);
  speex_decoder_ctl(decoder, SPEEX_SET_ENH, &on);
  SpeexBits bits, in;
  speex_bits_init(&bits);
  speex_bits_init(&in);
  BareOutput out;
  std::vector<int16_t> pcm16, decoded;
  size_t used = 0;
  int frames = 0;
  char packed[2048];
  const size_t ticks = static_cast<size_t>(kCallSeconds) * 100;
  for (size_t k = 0; k < ticks && (k + 1) * voe::kBlockSamples <= s.pcm48.size(); ++k) {
    const int16_t* block = s.pcm48.data() + k * voe::kBlockSamples;
    int16_t mono[voe::kBlockFrames], low[voe::kBlockFrames];
    for (int i = 0; i < voe::kBlockFrames; ++i) mono[i] = static_cast<int16_t>((block[2 * i] + block[2 * i + 1]) / 2);
    spx_uint32_t inLen = voe::kBlockFrames, outLen = voe::kBlockFrames;
    speex_resampler_process_int(down, 0, mono, &inLen, low, &outLen);
    pcm16.insert(pcm16.end(), low, low + outLen);
    for (; pcm16.size() - used >= 320; used += 320) {
      speex_encode_int(encoder, pcm16.data() + used, &bits);
      if (++frames < 6) continue;
      const int n = speex_bits_write(&bits, packed, sizeof packed);
      speex_bits_reset(&bits);
      frames = 0;
      speex_bits_read_from(&in, packed, n);
      int16_t frame[320];
      for (int f = 0; f < 6; ++f) {
        speex_decode_int(decoder, &in, frame);
        decoded.insert(decoded.end(), frame, frame + 320);
      }
    }
    if (!decoded.empty()) {
      std::vector<int16_t> high(decoded.size() * 3 + 64);
      spx_uint32_t a = static_cast<spx_uint32_t>(decoded.size()), b = static_cast<spx_uint32_t>(high.size());
      speex_resampler_process_int(up, 0, decoded.data(), &a, high.data(), &b);
      for (spx_uint32_t i = 0; i < b; ++i) {
        out.pcm.push_back(high[i]);
        out.pcm.push_back(high[i]);
      }
      decoded.clear();
    }
    out.madeBy.push_back(out.pcm.size());
  }
  speex_bits_destroy(&bits);
  speex_bits_destroy(&in);
  speex_encoder_destroy(encoder);
  speex_decoder_destroy(decoder);
  speex_resampler_destroy(down);
  speex_resampler_destroy(up);
  return BareDelay(s, out, score);
}

// AAC: the blocks resampled to the 22.05 kHz core by swresample, FFmpeg's AAC encoder on each
// 1024 samples, faad2 on each packet at once, its output resampled to 48 kHz.
double BareAacDelay(const Speech& s, double* score) {
  AVCodecContext* ctx = bench_support::OpenAacCoreEncoder(AV_CODEC_FLAG_GLOBAL_HEADER);
  if (!ctx) return 0;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  SwrContext* down = nullptr;
  swr_alloc_set_opts2(&down, &stereo, AV_SAMPLE_FMT_FLTP, 22050, &stereo, AV_SAMPLE_FMT_S16, 48000, 0, nullptr);
  swr_init(down);
  SwrContext* up = nullptr;
  NeAACDecHandle decoder = NeAACDecOpen();
  unsigned long rate = 0;
  unsigned char channels = 0;
  NeAACDecInit2(decoder, ctx->extradata, static_cast<unsigned long>(ctx->extradata_size), &rate, &channels);
  AVAudioFifo* fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 2, 4096);
  AVFrame* frame = bench_support::AllocAacCoreFrame();
  AVPacket* packet = av_packet_alloc();
  BareOutput out;
  const size_t ticks = static_cast<size_t>(kCallSeconds) * 100;
  std::vector<float> left(2048), right(2048);
  for (size_t k = 0; k < ticks && (k + 1) * voe::kBlockSamples <= s.pcm48.size(); ++k) {
    const uint8_t* block[1] = {reinterpret_cast<const uint8_t*>(s.pcm48.data() + k * voe::kBlockSamples)};
    uint8_t* planes[2] = {reinterpret_cast<uint8_t*>(left.data()), reinterpret_cast<uint8_t*>(right.data())};
    const int got = swr_convert(down, planes, 2048, block, voe::kBlockFrames);
    if (got > 0) av_audio_fifo_write(fifo, reinterpret_cast<void**>(planes), got);
    while (av_audio_fifo_size(fifo) >= 1024) {
      av_frame_make_writable(frame);
      av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->data), 1024);
      avcodec_send_frame(ctx, frame);
      while (avcodec_receive_packet(ctx, packet) == 0) {
        NeAACDecFrameInfo info{};
        auto* pcm = static_cast<int16_t*>(
            NeAACDecDecode(decoder, &info, packet->data, static_cast<unsigned long>(packet->size)));
        av_packet_unref(packet);
        if (info.error || !pcm || info.samples == 0 || info.channels == 0) continue;
        if (!up) {
          AVChannelLayout from;
          av_channel_layout_default(&from, info.channels);
          swr_alloc_set_opts2(&up, &stereo, AV_SAMPLE_FMT_S16, 48000, &from, AV_SAMPLE_FMT_S16,
                              static_cast<int>(info.samplerate), 0, nullptr);
          av_channel_layout_uninit(&from);
          swr_init(up);
        }
        const int n = static_cast<int>(info.samples / info.channels);
        std::vector<int16_t> high(static_cast<size_t>(swr_get_out_samples(up, n)) * 2 + 64);
        uint8_t* target[1] = {reinterpret_cast<uint8_t*>(high.data())};
        const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(pcm)};
        const int made = swr_convert(up, target, static_cast<int>(high.size() / 2), source, n);
        if (made > 0) out.pcm.insert(out.pcm.end(), high.begin(), high.begin() + 2 * made);
      }
    }
    out.madeBy.push_back(out.pcm.size());
  }
  NeAACDecClose(decoder);
  swr_free(&down);
  swr_free(&up);
  av_audio_fifo_free(fifo);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  return BareDelay(s, out, score);
}

struct CallResult {
  Paired cpu;
  Paired overFloor;  // ours against the floor, and the floor against the bare calls
  std::vector<double> floorOverBare;
  // AAC: ours against the floor plus the bare wakes of the engine's threads (BareCadence).
  Paired overFloorAndCadence;
  std::vector<double> cadenceOverBare, floorAndCadenceOverBare;
  std::vector<double> share, latency, score;
  double sent = 0;
  double bareLatency = 0, bareScore = 0;
  std::vector<StageFigure> stages;
  double probedLatency = 0;
};

// Path 0: Speex, 1: AAC, each with four receivers; 2: AAC with two (its CPU figures only);
// 3: Speex, 4: AAC, each with fifteen; 5: Speex, 6: AAC, the sender alone.
bool SpeexPath(int path) { return path == 0 || path == 3 || path == 5; }
int Receivers(int path) {
  static const int receivers[] = {kReceivers, kReceivers, kMeetingReceivers, kAllReceivers, kAllReceivers, 0, 0};
  return receivers[path];
}
int SenderAlonePath(int path) { return SpeexPath(path) ? 5 : 6; }

const CallResult& Call(int path) {
  static std::map<int, CallResult> results;
  auto it = results.find(path);
  if (it != results.end()) return it->second;
  CallResult r;
  const Speech& s = TheSpeech();
  const bool speex = SpeexPath(path);
  const AUDIO_CODEC_PARAM codec = speex ? AUDIO_CODEC_PARAM_SPEEX16 : AUDIO_CODEC_PARAM_HEAAC44;
  const int receivers = Receivers(path);
  if (s.ok) {
    for (int round = 0; round < kRounds; ++round) {
      const CallFigures f = RunCall(s, codec, receivers);
      if (f.wall <= 0) break;
      const double bare = speex ? BareSpeex(s, f.wall, receivers) : BareAac(s, f.wall, receivers);
      r.cpu.Add(f.cpu, bare);
      if (path != 2) {
        const double floor = speex ? BareSpeex(s, f.wall, receivers, true) : BareAac(s, f.wall, receivers, true);
        r.overFloor.Add(f.cpu, floor);
        r.floorOverBare.push_back(bare > 0 ? floor / bare : 0);
        if (!speex) {
          const double cadence = BareCadence(s, f.wall);
          r.overFloorAndCadence.Add(f.cpu, floor + cadence);
          r.cadenceOverBare.push_back(bare > 0 ? cadence / bare : 0);
          r.floorAndCadenceOverBare.push_back(bare > 0 ? (floor + cadence) / bare : 0);
        }
      }
      r.share.push_back(f.cpu / f.wall);
      r.latency.push_back(f.latency);
      r.score.push_back(f.score);
      r.sent = static_cast<double>(f.sent);
    }
    if (!r.latency.empty() && path < 2) {
      StageRecorder recorder;
      const CallFigures f = RunCall(s, codec, receivers, &recorder);
      r.stages = StageTable(recorder.Rows(), path == 1);
      r.probedLatency = f.latency;
      r.bareLatency = path == 0 ? BareSpeexDelay(s, &r.bareScore) : BareAacDelay(s, &r.bareScore);
    }
  }
  return results.emplace(path, r).first->second;
}

// The packet duration the wire format fixes: three 40 ms sub-frames; one AAC-LC frame.
double PacketSeconds(int path) { return path == 0 ? 0.120 : 1024.0 / 22050; }

// A speaker's share of a call of n receivers: its CPU seconds beyond the sender's alone, per
// receiver; of ours, of the bare calls and of their floor.
struct SpeakerShare {
  double ours = 0, bare = 0, floor = 0;
};

SpeakerShare ShareOf(const CallResult& call, const CallResult& alone, int receivers) {
  SpeakerShare share;
  share.ours = (call.cpu.OursMedian() - alone.cpu.OursMedian()) / receivers;
  share.bare = (call.cpu.PeerMedian() - alone.cpu.PeerMedian()) / receivers;
  share.floor = (call.overFloor.PeerMedian() - alone.overFloor.PeerMedian()) / receivers;
  return share;
}

// The speaker's share beside the bare calls' and the floor's; at fifteen, beside four's too.
void ReportSpeakerShare(benchmark::State& state, int path) {
  const CallResult &call = Call(path), &alone = Call(SenderAlonePath(path));
  if (call.cpu.ours.empty() || alone.cpu.ours.empty()) return;
  const SpeakerShare share = ShareOf(call, alone, Receivers(path));
  state.counters["speaker_cpu_ms"] = 1000 * share.ours;
  if (share.bare > 0) state.counters["speaker_over_bare"] = share.ours / share.bare;
  if (share.floor > 0) state.counters["speaker_over_floor"] = share.ours / share.floor;
  if (Receivers(path) != kAllReceivers) return;
  const int fourPath = SpeexPath(path) ? 0 : 1;
  const SpeakerShare four = ShareOf(Call(fourPath), alone, kReceivers);
  if (four.ours > 0) state.counters["speaker_over_four_receivers"] = share.ours / four.ours;
}

// Range 0: the Speex path, 1: the AAC path, 2: the AAC path with two receivers, 3 and 4: the
// Speex and AAC paths with fifteen, 5 and 6: with none.
void BM_Call_Ours(benchmark::State& state) {
  Quiet();
  const int path = static_cast<int>(state.range(0));
  const CallResult& r = Call(path);
  if (r.cpu.ours.empty()) state.SkipWithError("the call did not start");
  for (auto _ : state) state.SetIterationTime(r.cpu.OursMedian());
  state.counters["core_share"] = Median(r.share);
  state.counters["packets_sent"] = r.sent;
  r.cpu.Report(state);
  const std::vector<double> overFloor = r.overFloor.Ratios();
  if (!overFloor.empty()) {
    state.counters["floor_over_bare"] = Median(r.floorOverBare);
    state.counters["ours_over_floor"] = Median(overFloor);
  }
  const std::vector<double> overCadence = r.overFloorAndCadence.Ratios();
  if (!overCadence.empty()) {
    state.counters["cadence_over_bare"] = Median(r.cadenceOverBare);
    state.counters["floor_and_cadence_over_bare"] = Median(r.floorAndCadenceOverBare);
    state.counters["ours_over_floor_and_cadence"] = Median(overCadence);
  }
  if (Receivers(path) == kReceivers || Receivers(path) == kAllReceivers) ReportSpeakerShare(state, path);
}

void BM_Call_Peer(benchmark::State& state) {
  Quiet();
  const CallResult& r = Call(static_cast<int>(state.range(0)));
  if (r.cpu.peer.empty()) state.SkipWithError("the call did not start");
  for (auto _ : state) state.SetIterationTime(r.cpu.PeerMedian());
}

// Time: seconds from capture to playout, beside the 150 ms budget.
void BM_Latency_Ours(benchmark::State& state) {
  Quiet();
  const CallResult& r = Call(static_cast<int>(state.range(0)));
  if (r.latency.empty()) state.SkipWithError("the call did not start");
  for (auto _ : state) state.SetIterationTime(Median(r.latency));
  state.counters["latency_ms_low"] = 1000 * *std::min_element(r.latency.begin(), r.latency.end());
  state.counters["latency_ms_high"] = 1000 * *std::max_element(r.latency.begin(), r.latency.end());
  state.counters["correlation"] = Median(r.score);
  const double own = Median(r.latency) - PacketSeconds(static_cast<int>(state.range(0)));
  state.counters["own_share_ms"] = 1000 * own;
  if (r.bareLatency > 0) {
    const double bare = r.bareLatency - PacketSeconds(static_cast<int>(state.range(0)));
    state.counters["bare_own_share_ms"] = 1000 * bare;
    state.counters["own_share_over_bare"] = bare > 0 ? own / bare : 0;
  }
}

void BM_Latency_Peer(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(kG114Seconds);
}

// The bare-call loop on the same blocks, played by the ideal player: the floor.
void BM_Latency_Bare(benchmark::State& state) {
  Quiet();
  const CallResult& r = Call(static_cast<int>(state.range(0)));
  if (r.bareLatency <= 0) state.SkipWithError("the bare loop did not run");
  for (auto _ : state) state.SetIterationTime(r.bareLatency);
  state.counters["own_share_ms"] = 1000 * (r.bareLatency - PacketSeconds(static_cast<int>(state.range(0))));
  state.counters["correlation"] = r.bareScore;
}

// Time: the first sample's way through the stages in the probed call (p50); each stage's p50
// and p95 as counters, in ms, and the probed call's latency by cross-correlation beside them.
void BM_Latency_Stages(benchmark::State& state) {
  Quiet();
  const int path = static_cast<int>(state.range(0));
  const CallResult& r = Call(path);
  if (r.stages.empty()) state.SkipWithError("the probed call did not run");
  double total = 0;
  for (const StageFigure& f : r.stages) {
    state.counters[f.name + "_p50_ms"] = f.p50;
    state.counters[f.name + "_p95_ms"] = f.p95;
    if (f.name == "first_sample_total") total = f.p50 / 1000;
  }
  for (auto _ : state) state.SetIterationTime(total);
  state.counters["probed_call_latency_ms"] = 1000 * r.probedLatency;
  fprintf(stderr, "%s path, stage p50 / p95 ms:\n", path == 0 ? "Speex" : "AAC");
  for (const StageFigure& f : r.stages) fprintf(stderr, "  %-26s %8.1f %8.1f\n", f.name.c_str(), f.p50, f.p95);
}

}  // namespace

BENCHMARK(BM_Speex_Ours)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Speex_Peer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Processing_Ours)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Processing_Peer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EchoNearEnd_Ours)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EchoNearEnd_Peer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Call_Ours)->DenseRange(0, 6)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Call_Peer)->DenseRange(0, 6)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Latency_Ours)->DenseRange(0, 1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Latency_Peer)->DenseRange(0, 1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Latency_Bare)->DenseRange(0, 1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Latency_Stages)->DenseRange(0, 1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
