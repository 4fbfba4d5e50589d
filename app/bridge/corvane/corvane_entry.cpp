// The entry table over libCorvane.so: the one file of the application that names the engine
// library's exports.
#include "app/bridge/engine_entry.h"
#include "engine/include/corvane.h"

const EngineEntry& corvaneEngineEntry() {
  static const EngineEntry entry = [] {
    EngineEntry e;
    e.RoutineInstance = &::RoutineInstance;
    e.RoutineRelease = &::RoutineRelease;
    e.YwHeartBeat = &::YwHeartBeat;
    e.YwSetHeartBeatWake = &::YwSetHeartBeatWake;
    e.YwHeartBeatDueMs = &::YwHeartBeatDueMs;
    e.set_log_level = &::set_log_level;
    e.FlushLog = &::FlushLog;
    e.set_qa_history_off = &::set_qa_history_off;
    e.clear_audio_playbuffer = &::clear_audio_playbuffer;
    e.list_audio_devices = &::list_audio_devices;
    e.set_allow_lod_with_mic = &::set_allow_lod_with_mic;
    return e;
  }();
  return entry;
}
