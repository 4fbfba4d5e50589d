#include "engine/thread/calendar_timer_queue.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/thread/assert_as.h"

CCalendarTimerQueue::CCalendarTimerQueue(DWORD intervalMs, DWORD maxIntervalMs, IMsgQueue* inEq)
    : m_interval(intervalMs), m_eventQueue(inEq) {
  UC_ASSERT(m_interval >= 10);
  if (m_interval < 10) m_interval = 10;
  DWORD slots = maxIntervalMs / m_interval;
  m_maxSlotNumber = slots > 11 ? slots - 1 : 10;
  m_slots.assign(m_maxSlotNumber + 1, nullptr);
  UC_ASSERT(inEq);
}

CCalendarTimerQueue::~CCalendarTimerQueue() {
  for (SlotType* head : m_slots) FreeList(head);
  FreeList(m_immediate);
  FreeList(m_firing);
}

void CCalendarTimerQueue::FreeList(SlotType* head) {
  while (head) {
    SlotType* next = head->m_next;
    delete head;
    head = next;
  }
}

int CCalendarTimerQueue::Schedule(ITimerHandler* inEh, void* arg, const CTimeValueWrapper& interval,
                                  unsigned int inCount) {
  UC_ASSERT_RETURN(inEh, RV_ERROR_INVALID_ARG);
  SlotType* slot = new SlotType();
  slot->m_value.m_handler = inEh;
  slot->m_value.m_arg = arg;
  slot->m_value.m_interval = interval;
  slot->m_value.m_count = inCount == 0 ? 0xFFFFFFFFu : inCount;
  if (interval != CTimeValueWrapper::s_zero) {
    // One entry per handler: a second schedule replaces the first, so the slot map stays true.
    auto it = m_handlerSlots.find(inEh);
    if (it != m_handlerSlots.end()) {
      UnlinkFromSlot(it->second, inEh);
      m_handlerSlots.erase(it);
    }
    InsertUnique_i(slot);
    return RV_OK;
  }
  UC_ASSERT(inCount == 1);
  bool wasEmpty = m_immediate == nullptr;
  slot->m_next = m_immediate;
  m_immediate = slot;
  if (wasEmpty && m_eventQueue) {
    int rv = m_eventQueue->Post(this, IMsgQueue::MP_NORMAL);
    if (rv != RV_OK) {
      m_immediate = slot->m_next;
      delete slot;
      return rv;
    }
  }
  return RV_OK;
}

void CCalendarTimerQueue::InsertUnique_i(SlotType* slot) {
  const CTimeValueWrapper& interval = slot->m_value.m_interval;
  int64_t ms = interval.GetSec() * 1000 + interval.GetUsec() / 1000;
  int64_t distance = (ms + m_interval - 1) / static_cast<int64_t>(m_interval);
  if (distance >= static_cast<int64_t>(m_maxSlotNumber)) {
    LOG_THIS_ERROR("exceed max interval. interval_s=" << static_cast<long long>(interval.GetSec())
                                                      << ", interval_us=" << interval.GetUsec()
                                                      << ", slotDistance=" << static_cast<long long>(distance)
                                                      << ", m_maxSlotNumber=" << m_maxSlotNumber);
    UC_ASSERT(FALSE);
    distance = m_maxSlotNumber;
  }
  // An interval under one tick goes one slot ahead, never into the slot being emptied.
  if (distance < 1) distance = 1;
  DWORD index = static_cast<DWORD>((m_currentSlot + distance) % (m_maxSlotNumber + 1));
  slot->m_next = m_slots[index];
  m_slots[index] = slot;
  m_handlerSlots[slot->m_value.m_handler] = index;
}

bool CCalendarTimerQueue::UnlinkFromSlot(DWORD slotIndex, ITimerHandler* handler) {
  UC_ASSERT_RETURN(slotIndex <= m_maxSlotNumber, false);
  for (SlotType** link = &m_slots[slotIndex]; *link; link = &(*link)->m_next) {
    if ((*link)->m_value.m_handler == handler) {
      SlotType* found = *link;
      *link = found->m_next;
      delete found;
      return true;
    }
  }
  return false;
}

int CCalendarTimerQueue::Cancel(ITimerHandler* inEh) {
  UC_ASSERT_RETURN(inEh, RV_ERROR_INVALID_ARG);
  auto it = m_handlerSlots.find(inEh);
  if (it != m_handlerSlots.end()) {
    UnlinkFromSlot(it->second, inEh);
    m_handlerSlots.erase(it);
    return RV_OK;
  }
  // Also the entries of a pass in progress, so a cancelled one does not fire after all.
  for (SlotType** head : {&m_immediate, &m_firing}) {
    for (SlotType** link = head; *link; link = &(*link)->m_next) {
      if ((*link)->m_value.m_handler == inEh) {
        SlotType* found = *link;
        *link = found->m_next;
        delete found;
        return RV_OK;
      }
    }
  }
  return RV_ERROR_NOT_FOUND;
}

DWORD CCalendarTimerQueue::TimerTick() {
  DWORD start = get_tick_count();
  CTimeValueWrapper now = CTimeValueWrapper::TimeOfDay();
  // One entry at a time from the slot's head, so a handler's Cancel of a later entry of this
  // slot unlinks it before its turn.
  while (SlotType* slot = m_slots[m_currentSlot]) {
    m_slots[m_currentSlot] = slot->m_next;
    slot->m_next = nullptr;
    ITimerHandler* handler = slot->m_value.m_handler;
    void* arg = slot->m_value.m_arg;
    if (slot->m_value.m_count != 0xFFFFFFFFu) --slot->m_value.m_count;
    if (slot->m_value.m_count == 0) {
      size_t eraseResult = m_handlerSlots.erase(handler);
      UC_ASSERT(eraseResult == 1);
      delete slot;
    } else {
      InsertUnique_i(slot);
    }
    handler->OnTimeout(now, arg);
  }
  m_currentSlot = m_currentSlot == m_maxSlotNumber ? 0 : m_currentSlot + 1;
  return get_tick_count() - start;
}

int CCalendarTimerQueue::OnMsgHandled() {
  m_firing = m_immediate;
  m_immediate = nullptr;
  CTimeValueWrapper now = CTimeValueWrapper::TimeOfDay();
  while (m_firing) {
    SlotType* tmpSlot = m_firing;
    m_firing = tmpSlot->m_next;
    UC_ASSERT(tmpSlot->m_value.m_interval == CTimeValueWrapper::s_zero);
    try {
      tmpSlot->m_value.m_handler->OnTimeout(now, tmpSlot->m_value.m_arg);
    } catch (...) {
      LOG_THIS_WARN("wrong, handler=" << static_cast<const void*>(tmpSlot->m_value.m_handler));
    }
    delete tmpSlot;
  }
  return RV_OK;
}
