/*
 * Runs a sink's work in passes on a worker thread. The constructor makes the thread and the event
 * and starts the loop; a pass calls the sink, sleeps on the event and returns the running flag.
 * The destructor clears that flag, sets the event to cut a sleep short, and only then stops the
 * thread.
 */
#include "engine/media/kernel/av_thread_task.h"

#include <atomic>

#include "engine/base/log_wrapper.h"

namespace {
const int32_t kFloorUsec = 5000;
}

CUCLnxThreadTaskImpl::CUCLnxThreadTaskImpl(CUcAVThreadSink* sink, int id)
    : CUCLnxThreadTaskImpl(sink, id, Factory()) {}

CUCLnxThreadTaskImpl::CUCLnxThreadTaskImpl(CUcAVThreadSink* sink, int id, const Factory& factory)
    : m_pSink(sink), m_nId(id) {
  UC_ASSERT(sink);
  m_pThread = factory.thread(&CUCLnxThreadTaskImpl::Run, this, voe::kNormalPriority, "CUCLnxThreadTaskImpl");
  // The flag and the event are in place before Start, because the first pass may run before the
  // constructor returns.
  m_bRunning = true;
  m_pEvent = factory.event();
  unsigned int threadId = 0;
  if (m_pThread) m_pThread->Start(threadId);
  LOG_THIS_INFO("crete thread=" << threadId << ", pSink=" << static_cast<void*>(sink) << ", id=" << id);
}

CUCLnxThreadTaskImpl::~CUCLnxThreadTaskImpl() {
  LOG_THIS_INFO("delete thread, id=" << m_nId);
  m_bRunning = false;
  if (m_pEvent) m_pEvent->Set();
  if (m_pThread) {
    m_pThread->SetNotAlive();
    bool stopped = m_pThread->Stop();
    if (stopped) {
      LOG_THIS_INFO("stop OK");
    } else {
      for (int attempt = 2; attempt <= 3 && !stopped; ++attempt) {
        m_pThread->SetNotAlive();
        if (m_pEvent) m_pEvent->Wait(5);
        stopped = m_pThread->Stop();
        if (stopped) LOG_THIS_INFO("stop " << attempt << " OK");
      }
      if (!stopped) LOG_THIS_ERROR("stop no OK");
    }
    // A thread that would not stop may still be inside Run, waiting on the event: both its
    // object and the event stay with it.
    if (!stopped) {
      m_pThread = nullptr;
      m_pEvent = nullptr;
    }
  }
  delete m_pThread;
  m_pThread = nullptr;
  delete m_pEvent;
  m_pEvent = nullptr;
  LOG_THIS_INFO("delete thread, id=" << m_nId << ",closed");
}

bool CUCLnxThreadTaskImpl::Run(void* object) {
  return static_cast<CUCLnxThreadTaskImpl*>(object)->OnThreadRun();
}

void CUCLnxThreadTaskImpl::Wake() {
  if (m_pEvent) m_pEvent->Set();
}

bool CUCLnxThreadTaskImpl::OnThreadRun() {
  CTimeValueWrapper wait(0, kFloorUsec);
  if (m_pSink && !m_pSink->OnThreadRun(m_nId, wait)) wait.Set(0, kFloorUsec);
  // A sink may ask for less than the floor: 2 ms becomes 5 ms here, and a zero wait cannot make
  // the worker spin.
  if (wait.GetSec() == 0 && wait.GetUsec() < kFloorUsec) wait.Set(0, kFloorUsec);
  if (m_pEvent) m_pEvent->Wait(static_cast<unsigned long>(wait.GetUsec() / 1000));
  return m_bRunning;
}
