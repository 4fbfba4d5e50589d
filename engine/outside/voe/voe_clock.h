// The pace of the null and file backends: CBlockPacer lets a device thread make one 10 ms
// block at a time, either at real time (an absolute deadline every 10 ms from its start) or
// when a test steps CVoeSteppedClock, which runs the engine faster than real time and in a
// fixed order: within one step every playout side makes its block before any capture side.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>

namespace voe {

class CVoeSteppedClock {
 public:
  static CVoeSteppedClock& Instance();

  // Test thread: ticks blocks one at a time; returns when every side registered before a tick
  // has made its block of it, false when one did not within 10 s.
  bool Step(int ticks = 1);
  // The ticks stepped since the process began.
  int64_t Ticks() const;
  // The sides registered now.
  int Sides() const;

  // Device threads. A side registered during a step starts with the next tick.
  int Register(bool capture);
  void Unregister(int id);
  // Waits until the side may make its next block; false once stop is set (after WakeAll).
  bool Wait(int id, const std::atomic<bool>& stop);
  void Done(int id);
  void WakeAll();

 private:
  struct Side {
    bool capture = false;
    int64_t granted = 0;
    int64_t done = 0;
  };
  bool GrantAndWait(bool capture, std::unique_lock<std::mutex>& guard);

  mutable std::mutex m_mutex;
  std::condition_variable m_cond;
  std::map<int, Side> m_sides;
  int m_nextId = 1;
  int64_t m_tick = 0;
  std::mutex m_stepMutex;  // one Step at a time
};

class CBlockPacer {
 public:
  CBlockPacer(bool stepped, bool capture) : m_stepped(stepped), m_capture(capture) {}
  ~CBlockPacer() { End(); }
  CBlockPacer(const CBlockPacer&) = delete;
  CBlockPacer& operator=(const CBlockPacer&) = delete;

  // The side's thread: before its first block.
  void Begin();
  // Waits for the next block's turn; false once stop is set and Wake was called.
  bool Wait(const std::atomic<bool>& stop);
  // After the block.
  void Done();
  // The side's thread, after its last block (also from the destructor).
  void End();
  // Any thread: ends a Wait that should look at its stop flag.
  void Wake();

 private:
  bool m_stepped;
  bool m_capture;
  int m_id = 0;
  bool m_begun = false;
  std::chrono::steady_clock::time_point m_start;
  int64_t m_blocks = 0;
  std::mutex m_mutex;
  std::condition_variable m_cond;
};

}  // namespace voe
