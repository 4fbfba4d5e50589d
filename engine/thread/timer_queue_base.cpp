#include "engine/thread/timer_queue_base.h"

#include <limits>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/thread/assert_as.h"

namespace {

// now + interval without overflowing: an interval beyond the representable range never expires.
CTimeValueWrapper ExpiryAfter(const CTimeValueWrapper& now, const CTimeValueWrapper& interval) {
  if (interval.GetSec() >= std::numeric_limits<int64_t>::max() - now.GetSec() - 1)
    return CTimeValueWrapper::s_max;
  return now + interval;
}

int64_t TotalMicroseconds(const CTimeValueWrapper& value) {
  return value.GetSec() * 1000000 + value.GetUsec();
}

}  // namespace

int CTimerQueueBase::Schedule(ITimerHandler* inTh, void* arg, const CTimeValueWrapper& inInterval,
                              unsigned int inCount) {
  UC_ASSERT_RETURN(inTh, RV_ERROR_INVALID_ARG);
  UC_ASSERT_RETURN(inInterval > CTimeValueWrapper::s_zero || inCount == 1, RV_ERROR_INVALID_ARG);
  CNode node;
  node.handler = inTh;
  node.arg = arg;
  node.expiry = ExpiryAfter(CTimeValueWrapper::TimeOfDay(), inInterval);
  if (m_checkNow && node.expiry <= *m_checkNow) node.expiry = *m_checkNow + CTimeValueWrapper(0, 1);
  node.interval = inInterval;
  node.count = inCount == 0 ? kInfinite : inCount;
  int rv = PushNode_l(node);
  if (rv == 0) return RV_OK;
  if (rv == 1) return RV_ERROR_FOUND;
  return RV_ERROR_FAILURE;
}

int CTimerQueueBase::Cancel(ITimerHandler* inTh) {
  UC_ASSERT_RETURN(inTh, RV_ERROR_INVALID_ARG);
  int rv = EraseNode_l(inTh);
  if (rv == 0) return RV_OK;
  return rv == 1 ? RV_ERROR_NOT_FOUND : RV_ERROR_FAILURE;
}

CTimeValueWrapper CTimerQueueBase::GetEarliestTime() const {
  CTimeValueWrapper earliest;
  if (GetEarliestTime_l(earliest) != 0) return CTimeValueWrapper::s_max;
  return earliest;
}

int CTimerQueueBase::CheckExpire(CTimeValueWrapper* remain) {
  const CTimeValueWrapper now = CTimeValueWrapper::TimeOfDay();
  m_checkNow = &now;
  int dealCount = 0;
  for (;;) {
    CTimeValueWrapper earliest;
    if (GetEarliestTime_l(earliest) != 0) {
      if (remain) *remain = CTimeValueWrapper::s_max;
      break;
    }
    if (earliest > now) {
      if (remain) *remain = earliest - now;
      break;
    }
    CNode node;
    int rv = PopFirstNode_l(node);
    UC_ASSERT(rv == 0);
    if (rv != 0) break;
    bool repeats = true;
    if (node.count != kInfinite) repeats = --node.count != 0;
    if (repeats && node.interval > CTimeValueWrapper::s_zero) {
      // The first grid point after now, in one step however many periods were missed.
      int64_t missed = TotalMicroseconds(now - node.expiry) / TotalMicroseconds(node.interval) + 1;
      int64_t step = TotalMicroseconds(node.interval) * missed;
      node.expiry += CTimeValueWrapper(step / 1000000, step % 1000000);
      RePushNode_l(node);
    }
    // Taken out (and put back) before the call: the handler may cancel, reschedule or delete itself.
    ITimerHandler* timerHandler = node.handler;
    UC_ASSERT(timerHandler);
    if (timerHandler) timerHandler->OnTimeout(now, node.arg);
    ++dealCount;
  }
  m_checkNow = nullptr;
  if (dealCount > 10) {
    int64_t llTime = (CTimeValueWrapper::TimeOfDay() - now).TotalMilliseconds();
    if (llTime > 1000)
      LOG_THIS_WARN("SPEND too many time,llTime=" << static_cast<long long>(llTime)
                                                  << ",dealCount=" << dealCount);
  }
  return dealCount;
}
