#include "engine/thread/timer_wrapper.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/thread/assert_as.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

int CTimerWrapper::Schedule(CTimerWrapperSink* inSink, const CTimeValueWrapper& interval,
                            unsigned int count) {
  // A firing would call the sink: a null one is refused.
  UC_ASSERT_RETURN(inSink, RV_ERROR_INVALID_ARG);
  CThreadWrapper* owner = GetOwnerThread();
  if (!owner) {
    UC_ASSERT_AS(!IsScheduled(), "!m_scheduled");
    CThreadManager* manager = CThreadManager::Instance();
    CThreadWrapper* current = manager ? manager->GetCurrentThread() : nullptr;
    if (!current || !current->GetTimerQueue()) {
      LOG_THIS_WARN("timerQueue is null!");
      return RV_ERROR_NULL_OBJECT;
    }
    owner = current;
    m_ownerThread.store(owner, std::memory_order_release);
  }
  if (IsScheduled()) {
    int rv = Cancel();
    if (rv != RV_OK) {
      LOG_THIS_WARN("Cancel() failed! rv=" << rv);
      return rv;
    }
  }
  // A cancel from another thread has unbound the timer: it is still not the caller's.
  if (!IsEqualCurrentThread(owner->GetId()) || GetOwnerThread() != owner) {
    LOG_THIS_ERROR("thread not match! open threadid=" << owner->GetId());
    return RV_ERROR_FAILURE;
  }
  ITimerQueue* queue = owner->GetTimerQueue();
  int rv = queue ? queue->Schedule(this, inSink, interval, count) : RV_ERROR_NULL_OBJECT;
  if (rv == RV_OK || rv == RV_ERROR_FOUND) {
    m_remainingCount = count;
    m_scheduled.store(true, std::memory_order_release);
    return rv;
  }
  LOG_THIS_ERROR("can't schedule, rv=" << rv);
  return rv;
}

int CTimerWrapper::CancelOnOwner(CThreadWrapper* owner) {
  m_scheduled.store(false, std::memory_order_release);
  m_remainingCount = 0;
  ITimerQueue* queue = owner->GetTimerQueue();
  return queue ? queue->Cancel(this) : RV_OK;
}

int CTimerWrapper::Cancel() {
  CThreadWrapper* owner = GetOwnerThread();
  if (!IsScheduled() || !owner) return RV_OK;
  // On its own thread a cancel always takes effect, stopping or not: the node must not outlive
  // the object that embeds the timer.
  if (IsEqualCurrentThread(owner->GetId())) return CancelOnOwner(owner);
  // The thread's queue and the node go away with that thread.
  if (owner->IsStopped()) return RV_ERROR_CHECK_FAILED;
  LOG_THIS_ERROR("thread not match! open threadid=" << owner->GetId()
                                                    << ", current thread=" << GetCurrentThreadId());
  IMsgQueue* queue = owner->GetMsgQueue();
  if (!queue) {
    LOG_THIS_ERROR("no msg queue");
    return RV_ERROR_NO_MSG_QUEUE;
  }
  queue->Send(new CTimerCancelEvent(this));
  m_ownerThread.store(nullptr, std::memory_order_release);
  return RV_OK;
}

int CTimerWrapper::Reset() {
  if (IsScheduled() && Cancel() == RV_ERROR_NO_MSG_QUEUE) return RV_ERROR_NO_MSG_QUEUE;
  m_ownerThread.store(nullptr, std::memory_order_release);
  return RV_OK;
}

void CTimerWrapper::OnTimeout(const CTimeValueWrapper&, void* arg) {
  UC_ASSERT_AS(IsScheduled(), "m_scheduled");
  if (!IsScheduled()) return;
  // Cleared before the call on the last firing, so the sink may schedule again.
  if (m_remainingCount != 0 && --m_remainingCount == 0) m_scheduled.store(false, std::memory_order_release);
  static_cast<CTimerWrapperSink*>(arg)->OnTimer(this);
}

int CTimerWrapper::CTimerCancelEvent::OnMsgHandled() {
  CThreadWrapper* owner = m_timer->GetOwnerThread();
  if (owner) m_timer->CancelOnOwner(owner);
  return RV_OK;
}
