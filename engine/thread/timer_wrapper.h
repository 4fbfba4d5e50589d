// CTimerWrapper: the timer an engine object embeds. It binds itself to the engine thread that
// schedules it and fires there only; Schedule and OnTimeout run on that thread, Cancel, Reset
// and the destructor on any thread (from another thread they wait for the owner to remove the
// node). The embedding object must outlive the timer's node; the sink is not owned.
#pragma once

#include <atomic>

#include "engine/thread/msg_queue.h"
#include "engine/thread/timer_queue.h"

class CThreadWrapper;
class CTimerWrapper;

class CTimerWrapperSink {
 public:
  virtual void OnTimer(CTimerWrapper* timer) = 0;
  virtual ~CTimerWrapperSink() = default;
};

class CTimerWrapper : public ITimerHandler {
 public:
  CTimerWrapper() = default;
  ~CTimerWrapper() override { Cancel(); }
  CTimerWrapper(const CTimerWrapper&) = delete;
  CTimerWrapper& operator=(const CTimerWrapper&) = delete;

  // Owner thread (binds an unbound timer to the caller). count 0: until cancelled. 0 or RV_ERROR_FOUND
  // when armed; RV_ERROR_NULL_OBJECT off an engine thread; RV_ERROR_FAILURE on a thread other than the owner.
  int Schedule(CTimerWrapperSink* inSink, const CTimeValueWrapper& interval, unsigned int count = 0);
  // Any thread. 0 also when not armed. From another thread: RV_ERROR_CHECK_FAILED while the owner is
  // stopping, RV_ERROR_NO_MSG_QUEUE when it has no message queue.
  int Cancel();
  // Any thread: disarms and unbinds, so the next Schedule binds to its caller.
  int Reset();

  void OnTimeout(const CTimeValueWrapper& now, void* arg) override;

  bool IsScheduled() const { return m_scheduled.load(std::memory_order_acquire); }
  CThreadWrapper* GetOwnerThread() const { return m_ownerThread.load(std::memory_order_acquire); }

 private:
  class CTimerCancelEvent : public IMsg {
   public:
    explicit CTimerCancelEvent(CTimerWrapper* timer) : m_timer(timer) {}
    int OnMsgHandled() override;

   private:
    CTimerWrapper* m_timer = nullptr;
  };

  int CancelOnOwner(CThreadWrapper* owner);

  std::atomic<bool> m_scheduled{false};
  std::atomic<CThreadWrapper*> m_ownerThread{nullptr};
  unsigned int m_remainingCount = 0;
};
