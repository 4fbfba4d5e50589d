// CTimerQueueBase: scheduling and expiry rules over a storage of nodes sorted by expiry
// time. The clock is the time of day (CTimeValueWrapper::TimeOfDay), read by Schedule and at
// the start of every CheckExpire. Owner thread only.
#pragma once

#include <cstdint>

#include "engine/thread/timer_queue.h"

class CTimerQueueBase : public ITimerQueue {
 public:
  static constexpr unsigned int kInfinite = 0xFFFFFFFFu;

  struct CNode {
    ITimerHandler* handler = nullptr;
    void* arg = nullptr;
    CTimeValueWrapper expiry;
    CTimeValueWrapper interval;
    unsigned int count = 0;  // firings still to come; kInfinite: without limit
  };

  int Schedule(ITimerHandler* inTh, void* arg, const CTimeValueWrapper& inInterval,
               unsigned int inCount) override;
  int Cancel(ITimerHandler* inTh) override;

  // Fires every due timer and returns how many fired; *remain gets the time until the next
  // expiry, s_max when nothing is scheduled. Periods missed while the thread was busy are
  // skipped: a repeating timer fires once per pass and stays on the grid of its first expiry.
  int CheckExpire(CTimeValueWrapper* remain = nullptr);
  CTimeValueWrapper GetEarliestTime() const;

 protected:
  // While CheckExpire runs: the time it read. A timer scheduled meanwhile expires after it, so it
  // fires in a later pass even with a zero interval.
  const CTimeValueWrapper* m_checkNow = nullptr;

  // Storage. Push replaces an older node of the handler (result 1) or adds one (0); a node
  // goes ahead of nodes with the same expiry. Erase: 0, or 1 when the handler has none.
  virtual int PushNode_l(const CNode& node) = 0;
  virtual int EraseNode_l(ITimerHandler* handler) = 0;
  virtual int RePushNode_l(const CNode& node) = 0;
  virtual int PopFirstNode_l(CNode& node) = 0;
  virtual int GetEarliestTime_l(CTimeValueWrapper& time) const = 0;
};
