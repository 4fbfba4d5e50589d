#include "engine/thread/cond_variable_msg_queue.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/thread/coarse_clock.h"
#include "engine/thread/pump_wake.h"

CCondVariableMsgQueue::CCondVariableMsgQueue() : m_condition(m_mutex) {}

CCondVariableMsgQueue::~CCondVariableMsgQueue() {
  DestroyPendingLocked();
}

int CCondVariableMsgQueue::Post(IMsg* msg, IMsgQueue::MsgPriority) {
  CTimeValueWrapper now = CoarseTimeOfDay();
  m_mutex.Lock();
  int rv = AppendMsg_l(msg, now);
  m_mutex.Unlock();
  if (rv == RV_OK) {
    m_condition.Signal();
    // The main thread's own posts are taken by the pump that is running.
    if (m_wakesPump.load(std::memory_order_acquire) && !IsEqualCurrentThread(GetThreadId())) CPumpWake::Notify();
  } else if (rv == RV_ERROR_NOT_OPEN)
    RefuseMsg(msg);
  return rv;
}

int CCondVariableMsgQueue::PopOrWaitPendingMsgs(CMsgQueueBase::MsgsType& outMsgs,
                                                const CTimeValueWrapper& waitTime, DWORD maxCount) {
  CLockObjT<CMutexWrapper> guard(m_mutex);
  if (GetPendingCount() == 0) {
    CTimeValueWrapper wait = waitTime;
    int rv = waitTime == CTimeValueWrapper::s_max ? m_condition.Wait(nullptr) : m_condition.Wait(&wait);
    if (rv != RV_OK && rv != RV_ERROR_TIMEOUT) {
      LOG_ERROR("m_pendingMsgs is not empty. nSize=" << GetPendingCount() << ", rv=" << rv);
    }
  }
  return PopPendingMsgs(outMsgs, maxCount, nullptr);
}

void CCondVariableMsgQueue::Stop() {
  CLockObjT<CMutexWrapper> guard(m_mutex);
  SetStopped();
}

DWORD CCondVariableMsgQueue::DestroyPendingLocked() {
  MsgsType msgs;
  m_mutex.Lock();
  TakeAllPendingMsgs(msgs);
  m_mutex.Unlock();
  DWORD count = static_cast<DWORD>(msgs.size());
  DestroyMsgs(msgs);
  return count;
}
