// The voice-engine layer's settings: which sound backend a new device uses and how it is fed.
// Read when a device or device list is made; a change applies to the next one made.
//
// Each field starts from the environment, else its default:
//   CORVANE_AUDIO_BACKEND      "pulse", "file", "null" or "auto" (default): auto is PulseAudio
//                              when a sound server answers, else null
//   CORVANE_AUDIO_CAPTURE      file backend: the WAV file captured, in a loop
//   CORVANE_AUDIO_PLAYOUT      file backend: the WAV file the mixed playout is written to
//   CORVANE_AUDIO_TONE_HZ      null backend: capture a tone of that frequency instead of silence
//   CORVANE_AUDIO_PROCESSING   "webrtc" (default) or "speex": which processing runs
//   PULSE_SERVER               the PulseAudio server (libpulse's own variable)
// Any thread.
#pragma once

#include <string>

namespace voe {

enum class Backend { kAuto = 0, kNull, kFile, kPulse };
enum class Processing { kWebRtc = 0, kSpeex };

struct VoeSettings {
  Backend backend = Backend::kAuto;
  std::string captureFile;
  std::string playoutFile;
  double toneHz = 0;           // 0: silence
  double toneAmplitude = 0.25;  // of full scale
  // Null and file backends: blocks go at the pace of CVoeSteppedClock, not of real time.
  bool stepped = false;
  Processing processing = Processing::kWebRtc;
  std::string pulseServer;  // empty: libpulse's default
  std::string appName = "Peltrix";
};

VoeSettings GetVoeSettings();
void SetVoeSettings(const VoeSettings& settings);
// The settings from the environment alone, as at start.
VoeSettings VoeSettingsFromEnvironment();
// kAuto resolved: kPulse when the server answers within a second, else kNull.
Backend ResolveBackend(const VoeSettings& settings);
const char* BackendName(Backend backend);

}  // namespace voe
