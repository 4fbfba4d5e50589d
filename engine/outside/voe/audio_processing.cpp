/*
 * Cleans captured blocks of echo and noise, levels them and detects voice, with
 * webrtc-audio-processing or with speexdsp. The constructor settles the engine, and from then on a
 * set m_apm means webrtc; otherwise each channel has its own speexdsp echo canceller and
 * preprocessor. Played blocks go to AnalyzeReverse as the reference for the echo that
 * ProcessCapture removes. One mutex covers flags, engine state and the voice result, since a
 * setter may reconfigure the engine between blocks. CVoeDenoiser is separate and takes no lock, so
 * calls on one object must not overlap.
 */
#include "engine/outside/voe/audio_processing.h"

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>
#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

#include <algorithm>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/outside/voe/voe_types.h"

namespace voe {

namespace {

// 100 ms of echo tail for the speexdsp stand-in.
const int kSpeexEchoTail = kDeviceRate / 10;

void Fill(webrtc::AudioFrame& frame, const int16_t* block) {
  frame.sample_rate_hz_ = kDeviceRate;
  frame.num_channels_ = kDeviceChannels;
  frame.samples_per_channel_ = kBlockFrames;
  memcpy(frame.data_, block, kBlockBytes);
}

// The speexdsp states used here are mono, so the interleaved block is taken apart for them and
// Join puts it back.
void Split(const int16_t* block, int16_t* left, int16_t* right) {
  for (int i = 0; i < kBlockFrames; ++i) {
    left[i] = block[2 * i];
    right[i] = block[2 * i + 1];
  }
}

void Join(const int16_t* left, const int16_t* right, int16_t* block) {
  for (int i = 0; i < kBlockFrames; ++i) {
    block[2 * i] = left[i];
    block[2 * i + 1] = right[i];
  }
}

// speex_preprocess_ctl wants a pointer to the value; the by-value parameter lets callers pass
// constants.
void SetPreprocess(SpeexPreprocessState_* state, int request, int value) {
  speex_preprocess_ctl(state, request, &value);
}

SpeexPreprocessState_* MakeDenoiser() {
  SpeexPreprocessState_* state = speex_preprocess_state_init(kBlockFrames, kDeviceRate);
  SetPreprocess(state, SPEEX_PREPROCESS_SET_DENOISE, 1);
  return state;
}

}  // namespace

CVoeProcessing::CVoeProcessing(Processing wanted) : m_kind(wanted) {
  if (m_kind == Processing::kWebRtc) {
    webrtc::Config config;
    // The config takes ownership of the options created here.
    config.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
    config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(true));
    // The analog gain control wants a microphone volume to steer; ours is digital.
    config.Set<webrtc::ExperimentalAgc>(new webrtc::ExperimentalAgc(false));
    m_apm = webrtc::AudioProcessing::Create(config);
    // Input, output and reverse stream share one rate and layout, so a frame can be processed in
    // place. On an error the object is deleted and the pointer cleared, which sends construction
    // on to speexdsp.
    if (m_apm && m_apm->Initialize(kDeviceRate, kDeviceRate, kDeviceRate, webrtc::AudioProcessing::kStereo,
                                   webrtc::AudioProcessing::kStereo, webrtc::AudioProcessing::kStereo) != 0) {
      delete m_apm;
      m_apm = nullptr;
    }
    if (m_apm) {
      // Low suppression: the linear filter takes the same echo off the far end alone (23 dB on
      // the benchmark's scene at every level), and the near end keeps 5 dB more while both talk.
      m_apm->echo_cancellation()->set_suppression_level(webrtc::EchoCancellation::kLowSuppression);
      m_apm->noise_suppression()->set_level(webrtc::NoiseSuppression::kModerate);
      m_apm->gain_control()->set_mode(webrtc::GainControl::kAdaptiveDigital);
      m_apm->voice_detection()->set_likelihood(webrtc::VoiceDetection::kModerateLikelihood);
    } else {
      m_kind = Processing::kSpeex;
    }
  }
  // Not an else: a webrtc engine that failed above has changed m_kind and is replaced here.
  if (m_kind == Processing::kSpeex) {
    for (int c = 0; c < 2; ++c) {
      // The tail is counted in samples, 4800 for 100 ms at 48 kHz. An echo state assumes 8 kHz
      // until it is told its rate, hence the control call below.
      m_echo[c] = speex_echo_state_init(kBlockFrames, kSpeexEchoTail);
      int rate = kDeviceRate;
      speex_echo_ctl(m_echo[c], SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
      m_pre[c] = speex_preprocess_state_init(kBlockFrames, kDeviceRate);
    }
  }
  std::lock_guard<std::mutex> guard(m_mutex);
  ApplyFlagsLocked();
  LOG_INFO("voe: capture processing by " << (m_kind == Processing::kWebRtc ? "webrtc-audio-processing" : "speexdsp"));
}

CVoeProcessing::~CVoeProcessing() {
  delete m_apm;
  for (int c = 0; c < 2; ++c) {
    if (m_echo[c]) speex_echo_state_destroy(m_echo[c]);
    if (m_pre[c]) speex_preprocess_state_destroy(m_pre[c]);
  }
}

// The caller holds m_mutex. All four flags are set again whichever one changed.
void CVoeProcessing::ApplyFlagsLocked() {
  if (m_apm) {
    m_apm->echo_cancellation()->Enable(m_ec);
    m_apm->noise_suppression()->Enable(m_ns);
    m_apm->gain_control()->Enable(m_agc);
    m_apm->voice_detection()->Enable(m_vad);
    return;
  }
  for (int c = 0; c < 2; ++c) {
    if (!m_pre[c]) continue;
    SetPreprocess(m_pre[c], SPEEX_PREPROCESS_SET_DENOISE, m_ns ? 1 : 0);
    SetPreprocess(m_pre[c], SPEEX_PREPROCESS_SET_AGC, m_agc ? 1 : 0);
    SetPreprocess(m_pre[c], SPEEX_PREPROCESS_SET_VAD, m_vad ? 1 : 0);
    // Linked to the echo canceller, the preprocessor also removes the echo it left.
    speex_preprocess_ctl(m_pre[c], SPEEX_PREPROCESS_SET_ECHO_STATE, m_ec ? m_echo[c] : nullptr);
  }
  // On this path, with detection off, ProcessCapture no longer updates m_voice; HasVoice then
  // answers true rather than repeat an old result.
  if (!m_vad) m_voice = true;
}

// Defines the locked setter and getter of one flag. Setting a flag to the value it has returns
// early and leaves the engine alone.
#define VOE_FLAG(Name, field)                         \
  void CVoeProcessing::Set##Name(bool on) {           \
    std::lock_guard<std::mutex> guard(m_mutex);       \
    if (field == on) return;                          \
    field = on;                                       \
    ApplyFlagsLocked();                               \
  }                                                   \
  bool CVoeProcessing::Name() const {                 \
    std::lock_guard<std::mutex> guard(m_mutex);       \
    return field;                                     \
  }
VOE_FLAG(Ec, m_ec)
VOE_FLAG(Ns, m_ns)
VOE_FLAG(Agc, m_agc)
VOE_FLAG(Vad, m_vad)
#undef VOE_FLAG

void CVoeProcessing::AnalyzeReverse(const int16_t* block) {
  std::lock_guard<std::mutex> guard(m_mutex);
  // While echo cancellation is off the canceller hears nothing of the playout, so it has no recent
  // reference when it is switched on.
  if (!m_ec) return;
  if (m_apm) {
    webrtc::AudioFrame frame;
    Fill(frame, block);
    m_apm->ProcessReverseStream(&frame);
    return;
  }
  int16_t left[kBlockFrames], right[kBlockFrames];
  Split(block, left, right);
  // This only queues the block inside the echo state; speex_echo_capture takes it from there
  // later, so playout and capture need not hand blocks to each other.
  speex_echo_playback(m_echo[0], left);
  speex_echo_playback(m_echo[1], right);
}

void CVoeProcessing::ProcessCapture(int16_t* block) {
  std::lock_guard<std::mutex> guard(m_mutex);
  // On this return the block stays as captured and m_voice keeps its value.
  if (!AnyLocked()) return;
  if (m_apm) {
    webrtc::AudioFrame frame;
    Fill(frame, block);
    // The delay-agnostic canceller finds the echo path itself.
    m_apm->set_stream_delay_ms(0);
    // The delay has to be set before each call: with echo cancellation on, ProcessStream reports
    // an error without it. On any error the captured block is left as it was.
    if (m_apm->ProcessStream(&frame) == 0) memcpy(block, frame.data_, kBlockBytes);
    if (m_vad) m_voice = m_apm->voice_detection()->stream_has_voice();
    return;
  }
  int16_t in[2][kBlockFrames], out[2][kBlockFrames];
  Split(block, in[0], in[1]);
  bool voice = false;
  for (int c = 0; c < 2; ++c) {
    if (m_ec)
      speex_echo_capture(m_echo[c], in[c], out[c]);
    else
      memcpy(out[c], in[c], sizeof out[c]);
    // The preprocessor works in place and has to run for both channels, so the call stands left of
    // the ||. With voice first, speech on the left would skip the right channel. Voice on either
    // side counts.
    voice = speex_preprocess_run(m_pre[c], out[c]) != 0 || voice;
  }
  Join(out[0], out[1], block);
  if (m_vad) m_voice = voice;
}

bool CVoeProcessing::HasVoice() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_voice;
}

// Only the left state exists at first; the right one stays null until Process meets a block whose
// sides differ.
CVoeDenoiser::CVoeDenoiser() { m_state[0] = MakeDenoiser(); }

CVoeDenoiser::~CVoeDenoiser() {
  for (int c = 0; c < 2; ++c)
    if (m_state[c]) speex_preprocess_state_destroy(m_state[c]);
}

void CVoeDenoiser::Process(int16_t* block) {
  int16_t side[2][kBlockFrames];
  Split(block, side[0], side[1]);
  // The null check makes the split permanent: after one differing block the states have heard
  // different sound, so later equal blocks still go through both.
  if (!m_state[1] && std::equal(side[0], side[0] + kBlockFrames, side[1])) {
    // Both sides have carried the same sound from the start: their two states would have taken
    // the same steps to the same output, so the left one serves both.
    speex_preprocess_run(m_state[0], side[0]);
    Join(side[0], side[0], block);
    return;
  }
  // The right state starts with no noise estimate, while the left keeps what it has learned.
  if (!m_state[1]) m_state[1] = MakeDenoiser();  // the right side's own sound starts here
  for (int c = 0; c < 2; ++c) speex_preprocess_run(m_state[c], side[c]);
  Join(side[0], side[1], block);
}

}  // namespace voe
