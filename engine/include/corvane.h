// The engine library's entry points as the application sees them, and the interface they give
// access to. Everything here is called on the application's main thread, which the engine
// adopts as its main thread: the thread that calls YwHeartBeat.
#pragma once

#include <string>

#include "routine.h"

extern "C" {
// The process-wide engine facade as an IRoutine pointer, made on the first call; the argument is
// not read (pass null).
void* RoutineInstance(const char* unused);
// Destroys the facade; the next RoutineInstance makes a new one. The application clears its
// sinks first and leaves the meeting before. Stops no engine thread.
void RoutineRelease();
// One pump of the engine main thread: its due timers, then every message pending for it; never
// waits. The application calls it every 10 ms.
void YwHeartBeat();
// What the engine calls, on the posting thread, each time another thread posts work for the main
// thread, so that the application may pump at once; null clears it. Any thread: once it returns,
// the wake set before is not running any more. The wake only asks for a pump, calling nothing
// of the engine.
void YwSetHeartBeatWake(void (*wake)(void* context), void* context);
// Milliseconds, rounded up, until the engine main thread's next timer is due (0: due now, -1:
// none), so that the application may pump then rather than at its next tick.
int YwHeartBeatDueMs();
// After a change of network: forget the resolved names, so the next connections resolve again.
void YwNetChangeEx();
// 0 errors, 1 warnings, 2 information, 3 state; other values are ignored.
void set_log_level(int level);
// Writes the log records held for a batch now. Async-signal-safe, for a crash handler: it tries
// the log's lock for about 100 ms at most and writes nothing when it cannot take it. Any thread.
void FlushLog();
// Empties the audio engine's play-out buffer.
void clear_audio_playbuffer();
// 1: the server's compressed question history is ignored; any other value lets it through.
void set_qa_history_off(int off);
// Told of one audio device: its name and unique id (valid during the call only), and 1 when it is
// the one in use, else 0.
typedef void (*CorvaneAudioDeviceFn)(void* context, const char* name, const char* uniqueId, int current);
// The audio devices of a kind, 1 microphones or 2 speakers, in the audio engine's order: those of
// the running audio engine with its current one marked, else those of the sound backend with the
// first, which the engine starts with, marked. Calls each once per device, then returns how many
// there were; -1 for another kind or a null each. On the thread that drives the audio engine.
int list_audio_devices(int kind, CorvaneAudioDeviceFn each, void* context);
}

// From now on, for the rest of the process, opening the microphone during a media share keeps
// the client in the media file's channel (otherwise it leaves it to speak). The application
// calls it with every hand-over of its launch overrides, before it joins.
void set_allow_lod_with_mic();

// A name with every encoded surrogate (the six-byte form of a character outside the basic
// plane, or a lone half) replaced by "*"; everything else unchanged.
std::string NameStripSpecialEmoji(const std::string& name);

// The text with every word of the meeting's sensitive-word list masked, one "*" per letter or
// digit; the text unchanged while the list has not arrived. On the application's main thread.
// 0.
int FilterWord(const std::string& in, std::string& out);
