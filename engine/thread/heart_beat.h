// The engine's pump, exported with C linkage. The application calls YwHeartBeat every 10 ms on
// its main thread (the engine main thread); each call fires the main thread's due timers, then
// handles every message pending for it, and never waits. Main thread only.
#pragma once

#include "engine/base/export.h"

extern "C" {
CORVANE_EXPORT void YwHeartBeat();
CORVANE_EXPORT void HeartBeat();
}
