#include "engine/base/time_value_wrapper.h"

#include <limits>

#include "engine/base/system_clock.h"

const CTimeValueWrapper CTimeValueWrapper::s_zero;
const CTimeValueWrapper CTimeValueWrapper::s_max(std::numeric_limits<int64_t>::max(), 999999);

CTimeValueWrapper CTimeValueWrapper::TimeOfDay() {
  int64_t seconds = 0;
  int32_t microseconds = 0;
  CSystemClock::TimeOfDay(seconds, microseconds);
  return CTimeValueWrapper(seconds, microseconds);
}

void CTimeValueWrapper::Normalize() {
  if (m_lUsec >= 1000000 || m_lUsec <= -1000000) {
    m_lSec += m_lUsec / 1000000;
    m_lUsec %= 1000000;
  }
  if (m_lSec > 0 && m_lUsec < 0) {
    --m_lSec;
    m_lUsec += 1000000;
  } else if (m_lSec < 0 && m_lUsec > 0) {
    ++m_lSec;
    m_lUsec -= 1000000;
  }
}
