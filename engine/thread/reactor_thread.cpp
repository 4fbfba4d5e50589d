#include "engine/thread/reactor_thread.h"

#include <limits>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/thread/network_thread_manager.h"

namespace {
// Work that posts work settles in a few rounds; the bound keeps a message that posts itself
// again, or a timer that reschedules itself, from holding the exit.
const int kExitRounds = 16;
}  // namespace

CReactorThread::~CReactorThread() {
  delete m_eventQueue;
  m_eventQueue = nullptr;
  delete m_timerQueue;
  m_timerQueue = nullptr;
  delete m_reactor;
  m_reactor = nullptr;
}

int CReactorThread::Initialize(IACEReactor* inReactor) {
  UC_ASSERT_RETURN(!m_reactor, RV_ERROR_ALREADY_OPEN);
  UC_ASSERT_RETURN(inReactor, RV_ERROR_INVALID_ARG);
  m_reactor = inReactor;
  return RV_OK;
}

int CReactorThread::CreateTimerAndEventQueue() {
  UC_ASSERT(!m_eventQueue);
  UC_ASSERT(!m_timerQueue);
  delete m_eventQueue;
  delete m_timerQueue;
  m_eventQueue = new CMsgQueueReactor(m_reactor);
  m_timerQueue = new COrderedListTimerQueue();
  return m_reactor->Open(this);
}

int CReactorThread::Create(CThreadManager::ThreadType type, CThreadManager::ThreadFlag flag, int cpu) {
  int rv = CThreadWrapper::Create(type, flag, cpu);
  if (rv != RV_OK || type != CThreadManager::TT_MAIN) return rv;
  UC_ASSERT_RETURN(m_reactor, RV_ERROR_NOT_OPEN);
  rv = CreateTimerAndEventQueue();
  if (rv != RV_OK) LOG_THIS_ERROR("m_reactor->Open() failed! rv=" << rv);
  return rv;
}

void CReactorThread::OnThreadInit() {
  if (m_threadType == CThreadManager::TT_MAIN) return;
  UC_ASSERT_RETURN_VOID(m_reactor);
  int rv = CreateTimerAndEventQueue();
  if (rv != RV_OK) {
    LOG_THIS_ERROR("m_reactor->Open() failed! rv=" << rv);
    UC_ASSERT(FALSE);
  }
}

void CReactorThread::OnThreadRun() {
  UC_ASSERT_RETURN_VOID(m_reactor);
  LOG_THIS_INFO("Begin.");
  m_reactor->RunEventLoop();
  // Sockets are still registered here, so a queued close still closes.
  RunLeftOver();
  m_reactor->Close();
  OnRelease();
  LOG_THIS_INFO("End.");
}

void CReactorThread::RunLeftOver() {
  for (int round = 0; round < kExitRounds; ++round) {
    CMsgQueueBase::MsgsType msgs;
    bool ran = m_eventQueue &&
               m_eventQueue->PopPendingMsgsLocked(msgs, std::numeric_limits<DWORD>::max(), nullptr) == RV_OK;
    if (ran) m_eventQueue->ProcessMsgs(msgs);
    int fired = m_timerQueue ? m_timerQueue->CheckExpire() : 0;
    if (!ran && fired == 0) break;
  }
}

void CReactorThread::OnRelease() {
  // The queue stays with the object: posts that come late are refused and destroyed there.
  if (m_eventQueue) m_eventQueue->StopAndDestroyPending();
  delete m_timerQueue;
  m_timerQueue = nullptr;
}

int CReactorThread::Stop(CTimeValueWrapper*) {
  UC_ASSERT_RETURN(m_reactor, RV_ERROR_NOT_OPEN);
  SetStopRequested();
  return m_reactor->StopEventLoop();
}

int CReactorThread::GetThreadLoad(DWORD& load) {
  return CNetworkThreadManager::Instance()->GetThreadLoad(GetId(), load);
}
