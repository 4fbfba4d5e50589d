#include "engine/base/relative_time_stamp.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/tick_count.h"

CRelativeTimeStamp* CRelativeTimeStamp::s_instance = nullptr;

CRelativeTimeStamp* CRelativeTimeStamp::Instance() {
  if (!s_instance) s_instance = new CRelativeTimeStamp();
  return s_instance;
}

void CRelativeTimeStamp::DestroyInstance() {
  delete s_instance;
  s_instance = nullptr;
}

CRelativeTimeStamp::CRelativeTimeStamp() {
  DWORD tick = get_tick_count();
  m_state.store(Pack(0, tick), std::memory_order_release);
  LOG_THIS_INFO(
      "CRelativeTimeStamp::CRelativeTimeStamp, m_nRootTimeStamp=" << 0 << ", m_dwSetTimeStamp =" << tick);
}

CRelativeTimeStamp::~CRelativeTimeStamp() {
  LOG_THIS_INFO("CRelativeTimeStamp::~CRelativeTimeStamp, current=" << get_tick_count());
}

void CRelativeTimeStamp::SetRootTimestamp(int root) {
  DWORD tick = get_tick_count();
  m_state.store(Pack(root, tick), std::memory_order_release);
  LOG_THIS_INFO("CRelativeTimeStamp::SetRootTimestamp, m_nRootTimeStamp=" << root
                                                                          << ", m_dwSetTimeStamp =" << tick);
}

DWORD CRelativeTimeStamp::GetRelativeTimeStamp() {
  DWORD now = get_tick_count();
  uint64_t state = m_state.load(std::memory_order_acquire);
  for (;;) {
    DWORD set = Tick(state);
    DWORD result = static_cast<DWORD>(Root(state)) + (now - set);  // modulo 2^32 either way
    if (now >= set) return result;
    // The tick count wrapped since the set: re-base so the next wrap is handled the same way.
    if (m_state.compare_exchange_weak(state, Pack(static_cast<int>(result), now), std::memory_order_acq_rel,
                                      std::memory_order_acquire)) {
      return result;
    }
  }
}
