// The engine library's exported entry points that the application calls, as one table. The
// program binds it to libCorvane.so (corvaneEngineEntry, library peltrix_bridge_corvane); a test
// binds it to a fake engine. Until something is bound every entry is null and the bridge makes
// no engine object. Main thread only; bind before the first engine call and not while an engine
// object exists.
#pragma once

struct EngineEntry {
  void* (*RoutineInstance)(const char* unused) = nullptr;
  void (*RoutineRelease)() = nullptr;
  void (*YwHeartBeat)() = nullptr;
  // Sets (null clears) what the engine calls, on the posting thread, when another thread posts
  // work for the main thread. A test's table may leave it null; the pump then waits for the tick.
  void (*YwSetHeartBeatWake)(void (*wake)(void* context), void* context) = nullptr;
  // Milliseconds until the engine's next timer on the main thread (0 due now, -1 none). May be
  // null; the tick then fires them.
  int (*YwHeartBeatDueMs)() = nullptr;
  void (*set_log_level)(int level) = nullptr;
  // Async-signal-safe: the crash capture calls it (YWUncaughtExceptionHandler::setCrashFlush).
  void (*FlushLog)() = nullptr;
  void (*set_qa_history_off)(int off) = nullptr;
  void (*clear_audio_playbuffer)() = nullptr;
  // A test's table may leave it null; callers skip a null entry.
  void (*set_allow_lod_with_mic)() = nullptr;
  // Kind 1 microphones, 2 speakers: each device's name, unique id and whether it is in use.
  int (*list_audio_devices)(int kind, void (*each)(void* context, const char* name, const char* unique_id, int current),
                            void* context) = nullptr;
};

// The table in force: the one bound last.
const EngineEntry& engineEntry();
// Binds a table (not copied; it must outlive its use); nullptr unbinds.
void bindEngineEntry(const EngineEntry* entry);
// The table over libCorvane.so (peltrix_bridge_corvane).
const EngineEntry& corvaneEngineEntry();
