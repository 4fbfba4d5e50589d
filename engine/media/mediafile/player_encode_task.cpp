// corvane: own unit (its file-local names are also those of another unit in its library)
#include "engine/media/mediafile/player_encode_task.h"

#include <mutex>

#include "engine/base/log_wrapper.h"

namespace {
// Guards g_factory, which Install replaces and each new task reads.
std::mutex g_factoryLock;
CUCLnxThreadTaskImplOsx::Factory g_factory;

// Returns a copy, so the constructor calls the factory's functions without holding the lock.
CUCLnxThreadTaskImplOsx::Factory CurrentFactory() {
  std::lock_guard<std::mutex> lock(g_factoryLock);
  return g_factory;
}
}  // namespace

void CUCLnxThreadTaskImplOsx::Install(const Factory* factory) {
  std::lock_guard<std::mutex> lock(g_factoryLock);
  g_factory = factory ? *factory : Factory();
}

CUCLnxThreadTaskImplOsx::CUCLnxThreadTaskImplOsx(CUcAVThreadOsxSink* sink, unsigned char flag)
    : m_bFlag(flag), m_pSink(sink) {
  UC_ASSERT(sink);  // pSink
  Factory factory = CurrentFactory();
  m_pThread = factory.thread(&CUCLnxThreadTaskImplOsx::Run, this, voe::kNormalPriority, "CUCLnxThreadTaskImpl");
  // Flag and event must be set before Start: a first pass that saw false here would end the loop
  // at once.
  m_bRunning = true;
  m_pEvent = factory.event();
  unsigned int id = 0;
  if (m_pThread && m_pSink) m_pThread->Start(id);
  LOG_THIS_INFO("CUCLnxThreadTaskImplOsx::CUCLnxThreadTaskImplOsx,crete thread, pSink=" << static_cast<void*>(sink));
}

CUCLnxThreadTaskImplOsx::~CUCLnxThreadTaskImplOsx() {
  LOG_THIS_INFO("CUCLnxThreadTaskImplOsx::~CUCLnxThreadTaskImplOsx,delete thread");
  // Cleared before the event is set, so a pass woken from its wait returns false.
  m_bRunning = false;
  if (m_pEvent) m_pEvent->Set();
  bool stopped = true;
  if (m_pThread) {
    m_pThread->SetNotAlive();
    stopped = m_pThread->Stop();
  }
  if (stopped) {
    LOG_THIS_INFO("CUCLnxThreadTaskImplOsx::~CUCLnxThreadTaskImplOsx stop OK");
    delete m_pThread;
    delete m_pEvent;
  } else {
    // The thread may still be using itself and the event, so neither is deleted.
    LOG_THIS_ERROR("CUCLnxThreadTaskImplOsx::~CUCLnxThreadTaskImplOsx stop no OK");
  }
  m_pThread = nullptr;
  m_pEvent = nullptr;
  LOG_THIS_INFO("CUCLnxThreadTaskImplOsx::~CUCLnxThreadTaskImplOsx,delete thread,closed");
}

bool CUCLnxThreadTaskImplOsx::Run(void* object) { return static_cast<CUCLnxThreadTaskImplOsx*>(object)->OnThreadRun(); }

bool CUCLnxThreadTaskImplOsx::OnThreadRun() {
  CTimeValueWrapper wait(0, 5000);
  // On false, whatever the sink wrote into wait is replaced by 5 ms.
  if (m_pSink && !m_pSink->OnThreadRun(wait, m_bFlag)) wait.Set(0, 5000);
  if (wait.GetSec() <= 0 && wait.GetUsec() < 5000) wait.Set(0, 5000);
  // Converts to whole milliseconds: (0, 30000) waits 30 ms, unless the destructor's Set ends it
  // sooner.
  if (m_pEvent) m_pEvent->Wait(static_cast<unsigned long>(wait.GetSec() * 1000 + wait.GetUsec() / 1000));
  return m_bRunning;
}
