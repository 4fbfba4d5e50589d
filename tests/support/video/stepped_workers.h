// SteppedWorkers: while alive, the video engine's worker threads (the send channel's encode
// thread, the receive channels' decode threads) are made without a system thread: each runs
// one pass when the test steps it, on the test's thread, and never waits. One at a time.
#pragma once

#include <cstddef>

namespace corvane_test {

class SteppedWorkers {
 public:
  SteppedWorkers();
  ~SteppedWorkers();
  SteppedWorkers(const SteppedWorkers&) = delete;
  SteppedWorkers& operator=(const SteppedWorkers&) = delete;

  // One pass of every worker alive, oldest first.
  void StepAll();
  // One pass of the index-th worker alive (0 the oldest); false when there is none.
  bool Step(size_t index);
  size_t Count() const;
};

}  // namespace corvane_test
