// The pacing gate the frame pacer and the settings panel's preview share. A frame passes when
// it comes at most 1/16 interval before its due time (the last due time plus one interval); the
// due time then advances by one interval, or restarts at the frame when it is more than an
// interval late. "Drop when elapsed < interval" with the last frame's own time would drop every
// frame that comes a hair early: a 30 fps camera with a millisecond of jitter would then send
// 10 to 15 frames a second at the setting 15. The caller serialises calls for one `due`.
#pragma once

#include <cstdint>

// `last` holds the due time of the last frame let through, 0 for none (the next one passes).
inline bool QVFrameGatePasses(uint64_t* last, uint64_t now_ns, uint64_t interval_ns) {
  if (*last == 0) {
    *last = now_ns;
    return true;
  }
  const uint64_t due = *last + interval_ns;
  if (now_ns + interval_ns / 16 < due) return false;
  *last = now_ns > due + interval_ns ? now_ns : due;
  return true;
}
