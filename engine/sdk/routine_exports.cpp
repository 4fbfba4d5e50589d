// The engine library's exported entry points of the facade.
#include "engine/base/export.h"
#include "engine/base/log_wrapper.h"
#include "engine/net/dns_manager.h"
#include "engine/sdk/audio_port.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/include/corvane.h"
#include "engine/sdk/singleton.h"

extern "C" {

CORVANE_EXPORT void* RoutineInstance(const char*) {
  LOG_INFO("RoutineInstance");
  return static_cast<IRoutine*>(Singleton<CorvaneImpl>::instance());
}

CORVANE_EXPORT void RoutineRelease() {
  LOG_INFO("RoutineRelease.begin");
  Singleton<CorvaneImpl>::release();
  LOG_INFO("RoutineRelease.end");
}

CORVANE_EXPORT void YwNetChangeEx() {
  if (CDnsManager* dns = CDnsManager::Instance()) dns->ClearCache();
}

CORVANE_EXPORT void set_log_level(int level) {
  if (level >= 0 && level <= 3) CLogWrapper::Instance()->SetLogLevel(level);
}

// For the application's crash capture: the log's held records go out before the process dies.
CORVANE_EXPORT void FlushLog() { CLogWrapper::FlushOnCrash(); }

// Makes the audio module when it does not exist yet, as every audio call does.
CORVANE_EXPORT void clear_audio_playbuffer() {
  AudioPortAccessor accessor = GetAudioPortAccessor();
  if (IAudioPort* audio = accessor ? accessor() : nullptr) {
    audio->FlushPlayerBuffer();
    return;
  }
  static bool told = false;
  if (told) return;
  told = true;
  LOG_WARN("clear_audio_playbuffer: no audio module in this engine yet, nothing is flushed");
}

}  // extern "C"
