// Deferred deletion. CReferenceControlTimerDeleteT: a reference count whose last release does
// not delete the object at once but hands it to its member CTimerDeleteT, which deletes it from
// a zero-delay timer at the releasing thread's next timer pass (the main thread's next
// heartbeat, a network thread's next turn). For objects whose last release may come from deep
// inside their own callbacks. Needs no allocation.
#pragma once

#include "engine/base/engine_types.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/reference_control.h"
#include "engine/base/result_codes.h"
#include "engine/thread/assert_as.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"
#include "engine/thread/timer_queue.h"

template <class DeleteType>
class CTimerDeleteT : public ITimerHandler {
 public:
  explicit CTimerDeleteT(DeleteType* inDelete) : m_deleteType(inDelete) {
    UC_ASSERT(m_deleteType);
    UC_ASSERT(static_cast<void*>(inDelete) != static_cast<void*>(this));
  }
  // Does not cancel: the object is deleted only by the firing itself.
  ~CTimerDeleteT() override = default;

  // 0 when scheduled; RV_ERROR_ALREADY_OPEN when launched before; RV_ERROR_NULL_OBJECT off an engine thread
  // with timers (the object is then never deleted).
  int Launch() {
    if (m_haveLaunched) {
      UC_ASSERT_AS(false, "!m_haveLaunched");
      return RV_ERROR_ALREADY_OPEN;
    }
    m_haveLaunched = 1;
    int rv = RV_ERROR_NULL_OBJECT;
    CThreadManager* manager = CThreadManager::Instance();
    CThreadWrapper* thread = manager ? manager->GetCurrentThread() : nullptr;
    ITimerQueue* queue = thread ? thread->GetTimerQueue() : nullptr;
    if (queue) rv = queue->Schedule(this, nullptr, CTimeValueWrapper::s_zero, 1);
    if (rv == RV_OK || rv == RV_ERROR_FOUND) return RV_OK;
    LOG_WARN("CTimerDeleteT::Launch, Schedule() failed! rv=" << rv);
    return rv;
  }

  void OnTimeout(const CTimeValueWrapper&, void*) override {
    UC_ASSERT(m_haveLaunched);
    // This deleter is a member of the object and ends with it.
    delete m_deleteType;
  }

 private:
  DeleteType* m_deleteType = nullptr;
  BYTE m_haveLaunched = 0;
};

template <class LockType>
class CReferenceControlTimerDeleteT : public CReferenceControlT<LockType> {
 public:
  CReferenceControlTimerDeleteT() : m_timerDelete(this) {}
  ~CReferenceControlTimerDeleteT() override = default;

 protected:
  void OnReferenceDestory() override { m_timerDelete.Launch(); }

 private:
  CTimerDeleteT<CReferenceControlTimerDeleteT<LockType>> m_timerDelete;
};
