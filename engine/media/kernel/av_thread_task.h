// The media worker thread: CUCLnxThreadTaskImpl runs a CUcAVThreadSink in a loop, sleeping on
// an event between passes, never more often than every 5 ms. It runs from its constructor to
// its destructor; deleting it stops the thread.
#pragma once

#include <atomic>

#include "engine/base/time_value_wrapper.h"
#include "engine/outside/voe/voe_thread_wrapper.h"

class CUcAVThreadSink {
 public:
  // Worker thread. One piece of work for thread id; true when the wait written into wait is
  // to be used before the next call, false for the default 5 ms.
  virtual bool OnThreadRun(int id, CTimeValueWrapper& wait) = 0;

 protected:
  ~CUcAVThreadSink() = default;
};

class CUCLnxThreadTaskImpl {
 public:
  // Where the task gets its thread and event: the voice engine library's by default; tests
  // give scripted ones.
  struct Factory {
    voe::ThreadWrapper* (*thread)(voe::ThreadRunFunction, void*, voe::ThreadPriority, const char*) =
        &voe::ThreadWrapper::CreateThread;
    voe::EventWrapper* (*event)() = &voe::EventWrapper::Create;
  };

  // Any thread. The sink is not owned and must outlive the task; the loop starts at once.
  CUCLnxThreadTaskImpl(CUcAVThreadSink* sink, int id);
  CUCLnxThreadTaskImpl(CUcAVThreadSink* sink, int id, const Factory& factory);
  // The owner's thread, never the worker: returns once the worker has ended, unless three
  // stops failed ("stop no OK"), when the thread object is left to the running thread.
  virtual ~CUCLnxThreadTaskImpl();
  CUCLnxThreadTaskImpl(const CUCLnxThreadTaskImpl&) = delete;
  CUCLnxThreadTaskImpl& operator=(const CUCLnxThreadTaskImpl&) = delete;

  static bool Run(void* object);
  // Any thread: ends the worker's current wait at once; with none under way, the next one.
  void Wake();
  // Worker thread: one pass; the running flag.
  virtual bool OnThreadRun();

 private:
  voe::ThreadWrapper* m_pThread = nullptr;
  voe::EventWrapper* m_pEvent = nullptr;
  std::atomic<bool> m_bRunning{false};  // written by the owner, read by the worker
  CUcAVThreadSink* m_pSink = nullptr;
  int m_nId = 0;
};
