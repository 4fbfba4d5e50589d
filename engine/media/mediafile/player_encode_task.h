// CUCLnxThreadTaskImplOsx: the local file player's encode thread. It calls its sink again and
// again and pauses between two calls for as long as the sink asks, never less than 5 ms. It runs
// from its constructor to its destructor.
#pragma once

#include <atomic>

#include "engine/base/time_value_wrapper.h"
#include "engine/outside/voe/voe_thread_wrapper.h"

class CUcAVThreadOsxSink {
 public:
  // Encode thread: one piece of work; true when the wait written into wait is to be kept.
  virtual bool OnThreadRun(CTimeValueWrapper& wait, unsigned char flag) = 0;

 protected:
  ~CUcAVThreadOsxSink() = default;
};

class CUCLnxThreadTaskImplOsx {
 public:
  // Where tasks get their thread and event: the voice engine library's unless a test installs
  // others (null puts the library's back). Install before any task is made.
  struct Factory {
    voe::ThreadWrapper* (*thread)(voe::ThreadRunFunction, void*, voe::ThreadPriority, const char*) =
        &voe::ThreadWrapper::CreateThread;
    voe::EventWrapper* (*event)() = &voe::EventWrapper::Create;
  };
  static void Install(const Factory* factory);

  // The sink is not owned and must be ready: the first pass may run before this returns.
  CUCLnxThreadTaskImplOsx(CUcAVThreadOsxSink* sink, unsigned char flag);
  // The owner's thread: returns once the thread has ended (unless it would not stop, when its
  // objects are left to it).
  virtual ~CUCLnxThreadTaskImplOsx();
  CUCLnxThreadTaskImplOsx(const CUCLnxThreadTaskImplOsx&) = delete;
  CUCLnxThreadTaskImplOsx& operator=(const CUCLnxThreadTaskImplOsx&) = delete;

  static bool Run(void* object);
  // The task's thread: one pass; whether the loop goes on.
  virtual bool OnThreadRun();

 private:
  voe::ThreadWrapper* m_pThread = nullptr;
  voe::EventWrapper* m_pEvent = nullptr;
  std::atomic<bool> m_bRunning{false};
  unsigned char m_bFlag = 0;
  CUcAVThreadOsxSink* m_pSink = nullptr;
};
