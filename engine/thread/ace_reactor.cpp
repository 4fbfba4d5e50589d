#include "engine/thread/ace_reactor.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/thread/assert_as.h"
#include "engine/thread/coarse_clock.h"
#include "engine/thread/msg_queue_reactor.h"
#include "engine/thread/thread_wrapper.h"
#include "engine/thread/timer_queue_base.h"

namespace {
const IEventHandler::MASK kRegistrationBits = IEventHandler::ALL_EVENTS_MASK;
const DWORD kSlowEventMs = 500;
const DWORD kSlowDrainMs = 99;
}  // namespace

int CACEReactor::Open(CThreadWrapper* inBindThread) {
  m_ensureSingleThread.Reset2CurrentThreadId();
  CStopFlag::Reset2CurrentThreadId();
  UC_ASSERT_RETURN(inBindThread, RV_ERROR_INVALID_ARG);
  auto* timerQueue = dynamic_cast<CTimerQueueBase*>(inBindThread->GetTimerQueue());
  UC_ASSERT_AS(timerQueue, "inBindThread->GetTimerQueue()");
  if (!timerQueue) return RV_ERROR_NOT_OPEN;
  auto* msgQueue = dynamic_cast<CMsgQueueByMutex*>(inBindThread->GetMsgQueue());
  UC_ASSERT_AS(msgQueue, "inBindThread->GetMsgQueue()");
  if (!msgQueue) return RV_ERROR_NOT_OPEN;
  m_thread = inBindThread;
  m_timerQueue = timerQueue;
  m_msgQueue = msgQueue;
  // A synchronous send from this thread to itself then runs at once.
  m_msgQueue->SetThreadId(GetCurrentThreadId());
  return m_repository.Open();
}

int CACEReactor::Close() {
  return m_repository.Close();
}

int CACEReactor::GetPendingEventsCount() {
  return m_msgQueue ? static_cast<int>(m_msgQueue->GetPendingCount()) : 0;
}

int CACEReactor::RegisterHandler(IEventHandler* inEh, IEventHandler::MASK inMask) {
  UC_ASSERT_RETURN(inEh, RV_ERROR_INVALID_ARG);
  IEventHandler::MASK bits = inMask & kRegistrationBits;
  if (bits == IEventHandler::NULL_MASK) {
    LOG_THIS_WARN("NULL_MASK. inMask=" << inMask);
    return RV_ERROR_INVALID_ARG;
  }
  OS_HANDLE handle = inEh->GetHandle();
  CEventHandlerRepository::CElement* element = m_repository.Find(handle);
  bool same = element && element->m_handler == inEh;
  if (same && (element->m_mask & bits) == bits) return RV_OK;
  if (!element) {
    int rv = OnHandleRegister(handle, inMask, inEh);
    if (rv != RV_OK) return rv;
  }
  // Another handler on the handle is replaced without being told.
  IEventHandler::MASK mask = same ? (element->m_mask | bits) : bits;
  return m_repository.Bind(handle, CEventHandlerRepository::CElement(inEh, mask));
}

int CACEReactor::RemoveHandler(IEventHandler* inEh, IEventHandler::MASK inMask) {
  return RemoveHandler_i(inEh, inMask, false);
}

int CACEReactor::RemoveHandler_i(IEventHandler* inEh, IEventHandler::MASK inMask, bool dropAfterError) {
  UC_ASSERT_RETURN(inEh, RV_ERROR_INVALID_ARG);
  IEventHandler::MASK bits = inMask & kRegistrationBits;
  if (bits == IEventHandler::NULL_MASK) {
    LOG_THIS_WARN("NULL_MASK. inMask=" << inMask);
    return RV_ERROR_INVALID_ARG;
  }
  if (!m_repository.IsOpen()) return RV_ERROR_NOT_OPEN;
  OS_HANDLE handle = inEh->GetHandle();
  if (!m_repository.IsVaildHandle(handle)) return RV_ERROR_INVALID_ARG;
  CEventHandlerRepository::CElement* element = m_repository.Find(handle);
  // A handle that has since gone to another handler is not the caller's to change.
  if (!element || element->m_handler != inEh) return RV_ERROR_NOT_FOUND;
  IEventHandler::MASK registered = element->m_mask;
  IEventHandler::MASK remaining = registered & ~bits;
  if (remaining == registered) {
    LOG_THIS_WARN("mask is equal. inMask=" << inMask);
    return RV_OK;
  }
  if (remaining != IEventHandler::NULL_MASK) {
    int bindResult = m_repository.Bind(handle, CEventHandlerRepository::CElement(inEh, remaining));
    UC_ASSERT(bindResult == RV_ERROR_FOUND);
    return bindResult;
  }
  int rv = m_repository.UnBind(handle);
  if (rv != RV_OK)
    LOG_THIS_WARN("UnBind() failed! inFd=" << handle << ", inMask=" << inMask << ", rv=" << rv);
  OnHandleRemoved(handle);
  if (dropAfterError) inEh->OnClose(handle, registered);
  return RV_OK;
}

int CACEReactor::ProcessHandleEvent(OS_HANDLE handle, IEventHandler::MASK mask, bool fromNotify) {
  // Once stopped, the rest of the turn is ignored; pending messages die with the queue.
  if (IsFlagStopped()) return RV_OK;
  if (handle == OS_INVALID_HANDLE) {
    DrainMsgQueue(mask);
    return RV_OK;
  }
  return ProcessSocketEvent(handle, mask, fromNotify);
}

int CACEReactor::ProcessSocketEvent(OS_HANDLE handle, IEventHandler::MASK inMask, bool fromNotify) {
  if (!m_repository.IsOpen()) return RV_ERROR_NOT_OPEN;
  if (!m_repository.IsVaildHandle(handle)) return RV_ERROR_INVALID_ARG;
  CEventHandlerRepository::CElement* element = m_repository.Find(handle);
  if (!element) return RV_ERROR_NOT_FOUND;
  IEventHandler* handler = element->m_handler;
  IEventHandler::MASK registered = element->m_mask;
  DWORD start = CoarseTickMs();
  IEventHandler::MASK active = inMask & registered;
  if (active == IEventHandler::NULL_MASK) {
    if (!fromNotify) {
      LOG_THIS_WARN("mask not registered. fd=" << handle << ", inMask=" << inMask << ", m_Mask=" << registered
                                               << ", inReason=" << 0);
    }
    return RV_OK;
  }
  int rv = 0;
  bool inputCalled = false;
  if (active & (IEventHandler::ACCEPT_MASK | IEventHandler::READ_MASK)) {
    rv = handler->OnInput(handle);
    inputCalled = true;
  }
  if ((active & (IEventHandler::CONNECT_MASK | IEventHandler::WRITE_MASK)) &&
      (!inputCalled || rv == 0 || rv == -2)) {
    // OnInput may have removed (and freed) the handler; only a handler still in place is called.
    CEventHandlerRepository::CElement* now = inputCalled ? m_repository.Find(handle) : element;
    if (now && now->m_handler == handler) rv = handler->OnOutput(handle);
  }
  int result = RV_OK;
  if (rv == -2) {
    result = RV_ERROR_NEED_AUTH;
  } else if (rv != 0) {
    // A callback may have closed the socket and another handler taken the same number.
    CEventHandlerRepository::CElement* now = m_repository.Find(handle);
    if (now && now->m_handler == handler) RemoveHandler_i(handler, kRegistrationBits, true);
    result = RV_ERROR_FAILURE;
  }
  DWORD spent = CoarseTickMs() - start;
  if (spent > kSlowEventMs) {
    LOG_THIS_WARN("process network event too slowly,network_spend=" << spent << ",inFd=" << handle
                                                                    << ",inMask=" << inMask << "handle="
                                                                    << static_cast<const void*>(handler));
  }
  return result;
}

void CACEReactor::DrainMsgQueue(IEventHandler::MASK inMask) {
  UC_ASSERT(inMask == IEventHandler::EVENTQUEUE_MASK);
  if (!m_msgQueue) return;
  DWORD start = CoarseTickMs();
  DWORD total = 0;
  DWORD remain = 0;
  for (;;) {
    m_drainBatch.clear();
    if (m_msgQueue->PopPendingMsgsLocked(m_drainBatch, kDrainBatch, &remain) != RV_OK) {
      remain = 0;
      break;
    }
    m_msgQueue->ProcessMsgs(m_drainBatch);
    total += static_cast<DWORD>(m_drainBatch.size());
    if (IsFlagStopped() || remain == 0 || CoarseTickMs() - start >= kDrainBudgetMs) break;
  }
  m_drainBatch.clear();
  DWORD spent = CoarseTickMs() - start;
  if (spent > kSlowDrainMs || remain > kDrainBatch) {
    LOG_THIS_ERROR("handle msg too long,dwNow=" << spent << ", remain=" << remain << ",nMsgSize=" << total);
  }
  // The rest waits for a later turn, after the sockets and timers have had theirs.
  if (remain > 0 && !IsFlagStopped()) NotifyHandler(nullptr, IEventHandler::EVENTQUEUE_MASK);
}
