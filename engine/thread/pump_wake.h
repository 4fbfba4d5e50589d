// CPumpWake: the application's wake for its engine pump. The main thread's queue calls it when
// another thread posts there, so that the application pumps at once instead of at its next
// tick (which stays, for the main thread's timers).
//
// Threads: any. Set and Notify take one lock, and Notify calls the wake under it, so once Set
// returns no call of the wake set before is still running and its context may be freed. The
// wake must not call into the engine: it only asks the application's thread for a pump.
#pragma once

class CPumpWake {
 public:
  typedef void (*WakeFn)(void* context);
  // nullptr clears it.
  static void Set(WakeFn wake, void* context);
  static void Notify();
};
