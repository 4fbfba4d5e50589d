// CVoeProcessing: the capture processing of a device, on 10 ms blocks of 48 kHz s16 stereo:
// echo cancellation (with the mixed playout as its reverse stream), noise suppression, gain
// control and voice detection, each switched by its flag. webrtc-audio-processing runs them
// (the extended, delay-agnostic echo canceller at low suppression, moderate noise suppression,
// adaptive digital gain control); when it cannot be made, or the settings ask for it,
// speexdsp's echo canceller and preprocessor stand in. Which one runs is logged and given by
// Kind(). With every flag off a block passes untouched.
// CVoeDenoiser: speexdsp's noise suppression alone, for received sound (the device runs one on
// the sum of the channels that ask for it), a state per side. While both sides have held the
// same sound from the first block (a mono source), one state runs for both; the right side's
// state is made at the first block whose sides differ.
// Any thread: each object serialises its calls with a lock of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/outside/voe/voe_settings.h"

struct SpeexEchoState_;
struct SpeexPreprocessState_;

namespace webrtc {
class AudioProcessing;
}

namespace voe {

class CVoeProcessing {
 public:
  explicit CVoeProcessing(Processing wanted);
  ~CVoeProcessing();
  CVoeProcessing(const CVoeProcessing&) = delete;
  CVoeProcessing& operator=(const CVoeProcessing&) = delete;

  Processing Kind() const { return m_kind; }
  void SetEc(bool on);
  void SetNs(bool on);
  void SetAgc(bool on);
  void SetVad(bool on);
  bool Ec() const;
  bool Ns() const;
  bool Agc() const;
  bool Vad() const;

  // Playout thread: the mixed block that goes to the speaker.
  void AnalyzeReverse(const int16_t* block);
  // Capture thread: processes the captured block in place.
  void ProcessCapture(int16_t* block);
  // Whether the last processed block held voice (while Vad is on; else true).
  bool HasVoice() const;

 private:
  void ApplyFlagsLocked();
  bool AnyLocked() const { return m_ec || m_ns || m_agc || m_vad; }

  Processing m_kind;
  mutable std::mutex m_mutex;
  bool m_ec = false;
  bool m_ns = false;
  bool m_agc = false;
  bool m_vad = false;
  bool m_voice = true;
  webrtc::AudioProcessing* m_apm = nullptr;
  // The speexdsp stand-in, one of each per channel.
  SpeexEchoState_* m_echo[2] = {nullptr, nullptr};
  SpeexPreprocessState_* m_pre[2] = {nullptr, nullptr};
};

class CVoeDenoiser {
 public:
  CVoeDenoiser();
  ~CVoeDenoiser();
  CVoeDenoiser(const CVoeDenoiser&) = delete;
  CVoeDenoiser& operator=(const CVoeDenoiser&) = delete;
  // One 48 kHz stereo block, in place.
  void Process(int16_t* block);

 private:
  SpeexPreprocessState_* m_state[2] = {nullptr, nullptr};  // [1]: once the sides differ
};

}  // namespace voe
