// The engine's pump, exported with C linkage. The application calls YwHeartBeat every 10 ms on
// its main thread (the engine main thread); each call fires the main thread's due timers, then
// handles every message pending for it, and never waits. Main thread only.
// YwSetHeartBeatWake (any thread) sets what is called, on the posting thread, each time another
// thread posts to the main thread, so that the application may pump at once; null clears it,
// and once it returns the wake set before is not running any more (engine/thread/pump_wake.h).
// YwHeartBeatDueMs (main thread) answers how many milliseconds, rounded up, are left until the
// main thread's next timer is due: 0 when one is due now, -1 when none is scheduled.
#pragma once

#include "engine/base/export.h"

extern "C" {
CORVANE_EXPORT void YwHeartBeat();
CORVANE_EXPORT void HeartBeat();
CORVANE_EXPORT void YwSetHeartBeatWake(void (*wake)(void* context), void* context);
CORVANE_EXPORT int YwHeartBeatDueMs();
}
