// SteppedWorkers: while alive, the video engine's worker threads (the send channel's encode
// thread, the receive channels' decode threads) are made without a system thread: each runs
// one pass when the test steps it, on the test's thread, and never waits. One at a time.
#pragma once

#include <cstddef>

#include "engine/media/kernel/av_thread_task.h"

namespace corvane_test {

class SteppedWorkers {
 public:
  SteppedWorkers();
  virtual ~SteppedWorkers();
  SteppedWorkers(const SteppedWorkers&) = delete;
  SteppedWorkers& operator=(const SteppedWorkers&) = delete;

  // One pass of every worker alive, oldest first.
  void StepAll();
  // One pass of the index-th worker alive (0 the oldest); false when there is none.
  bool Step(size_t index);
  size_t Count() const;

  // The makers behind it, for another worker factory of the same shape.
  static voe::ThreadWrapper* MakeThread(voe::ThreadRunFunction function, void* object, voe::ThreadPriority,
                                        const char*);
  static voe::EventWrapper* MakeEvent();

 protected:
  struct NothingInstalled {};
  explicit SteppedWorkers(NothingInstalled) : m_videoWorkers(false) {}

 private:
  bool m_videoWorkers = true;
};

// The same for another worker factory of the same shape (Impl::Factory with its thread and event
// makers, Impl::Install), such as the media-file player's encode tasks.
template <class Impl>
class SteppedWorkersOf : public SteppedWorkers {
 public:
  SteppedWorkersOf() : SteppedWorkers(NothingInstalled{}) {
    typename Impl::Factory factory;
    factory.thread = &SteppedWorkers::MakeThread;
    factory.event = &SteppedWorkers::MakeEvent;
    Impl::Install(&factory);
  }
  ~SteppedWorkersOf() override { Impl::Install(nullptr); }
};

}  // namespace corvane_test
