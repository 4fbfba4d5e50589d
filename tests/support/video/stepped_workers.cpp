/*
 * Replaces the video engine's threads with objects that enter themselves in a process-wide list
 * and run only when stepped. The SteppedWorkers constructor installs MakeThread and MakeEvent as
 * the engine's factory, and each SteppedThread made through it joins g_threads, oldest first.
 * StepAll and Step pick from that list and run Pass on the caller's thread. g_lock guards the list
 * and is released before a pass, since a pass that makes or stops a worker takes it too.
 */
#include "tests/support/video/stepped_workers.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/media/video/video_worker.h"

namespace corvane_test {
namespace {

class SteppedThread;

std::mutex g_lock;
std::vector<SteppedThread*> g_threads;

class SteppedThread : public voe::ThreadWrapper {
 public:
  SteppedThread(voe::ThreadRunFunction function, void* object) : m_function(function), m_object(object) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_threads.push_back(this);
  }
  ~SteppedThread() override { Forget(); }
  void SetNotAlive() override { m_alive = false; }
  // Launches nothing: the worker has been in the list since its constructor.
  bool Start(unsigned int& id) override {
    id = 1;
    return true;
  }
  bool Stop() override {
    m_alive = false;
    // The destructor calls Forget again, which then finds nothing to remove.
    Forget();
    return true;
  }
  void Pass() {
    // StepAll works on a copy of the list, so a worker stopped by an earlier pass of the same
    // round still gets here and must not run.
    if (m_alive) m_function(m_object);
  }

 private:
  void Forget() {
    std::lock_guard<std::mutex> guard(g_lock);
    g_threads.erase(std::remove(g_threads.begin(), g_threads.end(), this), g_threads.end());
  }
  voe::ThreadRunFunction m_function;
  void* m_object;
  bool m_alive = true;
};

// Never waits: a stepped pass returns at once.
class SteppedEvent : public voe::EventWrapper {
 public:
  bool Set() override { return true; }
  EventTypeWrapper Wait(unsigned long) override { return kEventTimeout; }
};

}  // namespace

SteppedWorkers::SteppedWorkers() {
  CUCLnxThreadTaskImpl::Factory factory;
  factory.thread = &MakeThread;
  factory.event = &MakeEvent;
  video_worker::Install(&factory);
}

SteppedWorkers::~SteppedWorkers() {
  // False for SteppedWorkersOf, which installs and removes another factory and must leave the
  // video one alone.
  if (m_videoWorkers) video_worker::Install(nullptr);
}

voe::ThreadWrapper* SteppedWorkers::MakeThread(voe::ThreadRunFunction function, void* object, voe::ThreadPriority,
                                               const char*) {
  return new SteppedThread(function, object);
}

voe::EventWrapper* SteppedWorkers::MakeEvent() { return new SteppedEvent(); }

void SteppedWorkers::StepAll() {
  std::vector<SteppedThread*> threads;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    threads = g_threads;
  }
  for (SteppedThread* t : threads) t->Pass();
}

// Indexes move down when an older worker stops.
bool SteppedWorkers::Step(size_t index) {
  SteppedThread* thread = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    if (index >= g_threads.size()) return false;
    thread = g_threads[index];
  }
  thread->Pass();
  return true;
}

size_t SteppedWorkers::Count() const {
  std::lock_guard<std::mutex> guard(g_lock);
  return g_threads.size();
}

}  // namespace corvane_test
