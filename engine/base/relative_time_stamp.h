// CRelativeTimeStamp: the process's millisecond clock whose origin the conference layer aligns
// with the server's. Instance and DestroyInstance belong to the engine main thread;
// GetRelativeTimeStamp may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/engine_types.h"

class CRelativeTimeStamp {
 public:
  static CRelativeTimeStamp* Instance();
  static void DestroyInstance();

  void SetRootTimestamp(int root);
  DWORD GetRelativeTimeStamp();
  int GetRootTimeStamp() const { return Root(m_state.load(std::memory_order_acquire)); }

 private:
  CRelativeTimeStamp();
  ~CRelativeTimeStamp();

  // The root and the tick of the last set change together, so both live in one word:
  // the root in the upper half, the tick count in the lower.
  static uint64_t Pack(int root, DWORD tick) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(root)) << 32) | tick;
  }
  static int Root(uint64_t state) { return static_cast<int>(static_cast<uint32_t>(state >> 32)); }
  static DWORD Tick(uint64_t state) { return static_cast<DWORD>(state); }

  std::atomic<uint64_t> m_state{0};
  static CRelativeTimeStamp* s_instance;
};
