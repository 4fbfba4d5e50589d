// The thread and event objects the media workers run on, standing for the voice engine
// library's system wrappers: a thread that calls its function again and again while the
// function returns true, and an auto-reset event with a timed wait.
// Our own namespace: Debian's webrtc-audio-processing, linked beside us, uses webrtc::.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace voe {

typedef bool (*ThreadRunFunction)(void* object);

// 2 is the normal priority, the only one the engine asks for; the others are kept as names.
enum ThreadPriority { kLowPriority = 1, kNormalPriority = 2, kHighPriority = 3, kHighestPriority = 4, kRealtimePriority = 5 };

class ThreadWrapper {
 public:
  // A thread that is not running yet; null without a function. The name (at most 15
  // characters are kept) is given to the system thread. The caller deletes it.
  static ThreadWrapper* CreateThread(ThreadRunFunction function, void* object,
                                     ThreadPriority priority = kNormalPriority, const char* name = nullptr);
  virtual ~ThreadWrapper() = default;
  // The loop leaves after the current call of the function. Any thread.
  virtual void SetNotAlive() = 0;
  // Starts the loop; id is the system thread's identifier. False when it runs already.
  virtual bool Start(unsigned int& id) = 0;
  // Marks the thread not alive and waits for its end; true once it has ended (or never ran).
  // False when called on the thread itself, which cannot wait for its own end.
  virtual bool Stop() = 0;
};

class EventWrapper {
 public:
  enum EventTypeWrapper { kEventSignaled = 1, kEventError = 2, kEventTimeout = 3 };
  static EventWrapper* Create();
  virtual ~EventWrapper() = default;
  // Wakes one wait; a set made while nobody waits is kept for the next wait.
  virtual bool Set() = 0;
  // Waits at most ms milliseconds for a set, and consumes it.
  virtual EventTypeWrapper Wait(unsigned long ms) = 0;
};

}  // namespace voe
