// CCondVariableMsgQueue: the queue of the task threads and the main thread. Any thread posts;
// only the owning thread pops, sleeping on the condition variable while nothing is pending.
#pragma once

#include <atomic>

#include "engine/base/condition_var_wrapper.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/thread/msg_queue_base.h"

class CCondVariableMsgQueue : public CMsgQueueBase {
 public:
  CCondVariableMsgQueue();
  ~CCondVariableMsgQueue() override;

  int Post(IMsg* msg, IMsgQueue::MsgPriority priority) override;

  // Owner thread. Waits once when nothing is pending: without limit for s_max, else for
  // waitTime; then takes up to maxCount messages. 0 when some were taken, RV_ERROR_NOT_FOUND otherwise.
  int PopOrWaitPendingMsgs(CMsgQueueBase::MsgsType& outMsgs, const CTimeValueWrapper& waitTime,
                           DWORD maxCount);

  // The main thread's queue: a post from another thread wakes the application's pump.
  void SetWakesPump() { m_wakesPump.store(true, std::memory_order_release); }

  // Any thread: refuses further posts.
  void Stop();
  // Owner thread, at its loop's end: destroys what is pending, outside the lock; how many.
  DWORD DestroyPendingLocked();

 private:
  CMutexWrapper m_mutex;
  CConditionVarWrapper m_condition;
  std::atomic<bool> m_wakesPump{false};
};
