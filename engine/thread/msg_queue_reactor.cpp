#include "engine/thread/msg_queue_reactor.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/thread/coarse_clock.h"

CMsgQueueByMutex::~CMsgQueueByMutex() {
  StopAndDestroyPending();
}

int CMsgQueueByMutex::Post(IMsg* msg, IMsgQueue::MsgPriority) {
  CTimeValueWrapper now = CoarseTimeOfDay();
  m_mutex.Lock();
  int rv = AppendMsg_l(msg, now);
  m_mutex.Unlock();
  if (rv == RV_ERROR_NOT_OPEN) RefuseMsg(msg);
  return rv;
}

int CMsgQueueByMutex::PopPendingMsgsLocked(MsgsType& outMsgs, DWORD maxCount, DWORD* remaining) {
  CLockObjT<CMutexWrapper> guard(m_mutex);
  return PopPendingMsgs(outMsgs, maxCount, remaining);
}

void CMsgQueueByMutex::StopAndDestroyPending() {
  MsgsType msgs;
  m_mutex.Lock();
  SetStopped();
  TakeAllPendingMsgs(msgs);
  m_mutex.Unlock();
  DestroyMsgs(msgs);
}

CMsgQueueReactor::CMsgQueueReactor(IACEReactor* inReactor) : m_reactor(inReactor) {
  UC_ASSERT(inReactor != NULL);
}

int CMsgQueueReactor::Post(IMsg* msg, IMsgQueue::MsgPriority) {
  CTimeValueWrapper now = CoarseTimeOfDay();
  m_mutex.Lock();
  DWORD before = GetPendingCount();
  int rv = AppendMsg_l(msg, now);
  m_mutex.Unlock();
  if (rv == RV_OK) {
    // Only the first message of a burst wakes the thread; the drain takes the rest.
    if (before == 0 && m_reactor) m_reactor->NotifyHandler(nullptr, IEventHandler::EVENTQUEUE_MASK);
  } else if (rv == RV_ERROR_NOT_OPEN) {
    RefuseMsg(msg);
  }
  return rv;
}
