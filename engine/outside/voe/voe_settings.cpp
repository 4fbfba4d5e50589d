/*
 * Keeps one process-wide VoeSettings behind a mutex, filled from the environment at its first use
 * and replaced whole by SetVoeSettings. Readers get a copy, so a later change does not reach
 * settings already taken. ResolveBackend works on its argument outside the lock, which keeps a
 * slow server probe from holding up other callers.
 */
#include "engine/outside/voe/voe_settings.h"

#include <cstdlib>
#include <mutex>

#include "engine/outside/voe/pulse_context.h"

namespace voe {

namespace {

std::mutex& SettingsMutex() {
  static std::mutex mutex;
  return mutex;
}

// Hands out a reference to shared state, so callers hold SettingsMutex.
VoeSettings& Current() {
  static VoeSettings settings = VoeSettingsFromEnvironment();
  return settings;
}

std::string Env(const char* name) {
  const char* value = getenv(name);
  return value ? value : "";
}

}  // namespace

VoeSettings VoeSettingsFromEnvironment() {
  VoeSettings settings;
  std::string backend = Env("CORVANE_AUDIO_BACKEND");
  // Any other word, or none, leaves kAuto for ResolveBackend to settle.
  if (backend == "pulse")
    settings.backend = Backend::kPulse;
  else if (backend == "file")
    settings.backend = Backend::kFile;
  else if (backend == "null")
    settings.backend = Backend::kNull;
  settings.captureFile = Env("CORVANE_AUDIO_CAPTURE");
  settings.playoutFile = Env("CORVANE_AUDIO_PLAYOUT");
  std::string tone = Env("CORVANE_AUDIO_TONE_HZ");
  // Text that is not a number gives 0 from atof.
  if (!tone.empty()) settings.toneHz = atof(tone.c_str());
  if (Env("CORVANE_AUDIO_PROCESSING") == "speex") settings.processing = Processing::kSpeex;
  settings.pulseServer = Env("PULSE_SERVER");
  return settings;
}

VoeSettings GetVoeSettings() {
  std::lock_guard<std::mutex> guard(SettingsMutex());
  return Current();
}

void SetVoeSettings(const VoeSettings& settings) {
  std::lock_guard<std::mutex> guard(SettingsMutex());
  Current() = settings;
}

Backend ResolveBackend(const VoeSettings& settings) {
  if (settings.backend != Backend::kAuto) return settings.backend;
  return PulseServerAnswers(settings.pulseServer, 1000) ? Backend::kPulse : Backend::kNull;
}

const char* BackendName(Backend backend) {
  switch (backend) {
    case Backend::kNull:
      return "null";
    case Backend::kFile:
      return "file";
    case Backend::kPulse:
      return "pulse";
    default:
      return "auto";
  }
}

}  // namespace voe
