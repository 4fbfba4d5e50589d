// CCalendarTimerQueue: a timing wheel with the timer-queue interface. Its owner calls
// TimerTick every tick length; one-shot zero-interval timers run from a message the wheel
// posts to itself on the given queue, so the wheel must outlive that message. Owner thread
// only. No engine component creates one.
#pragma once

#include <map>
#include <vector>

#include "engine/base/engine_types.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/timer_queue.h"

template <class ValueType>
struct CCalendarTimerQueueSlotT {
  CCalendarTimerQueueSlotT* m_next = nullptr;
  ValueType m_value;
};

class CCalendarTimerQueue : public ITimerQueue, public IMsg {
 public:
  struct ValueType {
    ITimerHandler* m_handler = nullptr;
    void* m_arg = nullptr;
    CTimeValueWrapper m_interval;
    unsigned int m_count = 0;  // 0 is stored as 0xFFFFFFFF: without limit
  };
  typedef CCalendarTimerQueueSlotT<ValueType> SlotType;

  CCalendarTimerQueue(DWORD intervalMs, DWORD maxIntervalMs, IMsgQueue* inEq);
  ~CCalendarTimerQueue() override;

  int Schedule(ITimerHandler* inEh, void* arg, const CTimeValueWrapper& interval,
               unsigned int inCount) override;
  int Cancel(ITimerHandler* inEh) override;

  // One step of the wheel; returns how long it took in milliseconds.
  DWORD TimerTick();

  int OnMsgHandled() override;
  void OnDestory() override {}

  DWORD GetMaxSlotNumber() const { return m_maxSlotNumber; }
  DWORD GetCurrentSlot() const { return m_currentSlot; }

 private:
  void InsertUnique_i(SlotType* slot);
  bool UnlinkFromSlot(DWORD slotIndex, ITimerHandler* handler);
  static void FreeList(SlotType* head);

  DWORD m_interval = 0;
  std::vector<SlotType*> m_slots;
  DWORD m_maxSlotNumber = 0;
  DWORD m_currentSlot = 0;
  IMsgQueue* m_eventQueue = nullptr;
  SlotType* m_immediate = nullptr;
  SlotType* m_firing = nullptr;  // the immediate entries OnMsgHandled is working through
  std::map<ITimerHandler*, DWORD> m_handlerSlots;
};
