#include "engine/base/event_wrapper.h"

#include "engine/base/result_codes.h"

CEventWrapper::CEventWrapper(unsigned char manualReset, unsigned char initiallySignalled, const char*)
    : m_condition(m_mutex), m_bManualReset(manualReset), m_bSignaled(initiallySignalled) {}

int CEventWrapper::Wait() {
  return WaitFor(nullptr);
}

int CEventWrapper::TimedWait(const CTimeValueWrapper& timeout) {
  timespec deadline = CConditionVarWrapper::MonotonicDeadline(timeout);
  return WaitFor(&deadline);
}

int CEventWrapper::WaitFor(const timespec* deadline) {
  CLockObjT<CMutexWrapper> guard(m_mutex);
  if (m_bSignaled) {
    if (!m_bManualReset) m_bSignaled = 0;
    return 0;
  }
  ++m_nWaiters;
  const uint64_t generation = m_nGeneration;
  int rv = 0;
  for (;;) {
    int waited = deadline ? m_condition.WaitUntil(*deadline) : m_condition.Wait(nullptr);
    if (m_bManualReset) {
      if (m_bSignaled || m_nGeneration != generation) break;
    } else if (m_nWakeups > 0) {
      --m_nWakeups;
      break;
    }
    if (waited != 0) {
      rv = waited;
      break;
    }
  }
  --m_nWaiters;
  // A wake-up handed out for a waiter that has since timed out is not lost: with nobody
  // left to take it, the event stays signalled for the next Wait.
  if (!m_bManualReset && m_nWakeups > m_nWaiters) {
    m_nWakeups = m_nWaiters;
    m_bSignaled = 1;
  }
  return rv;
}

int CEventWrapper::Signal() {
  CLockObjT<CMutexWrapper> guard(m_mutex);
  if (m_bManualReset) {
    m_bSignaled = 1;
    m_condition.Broadcast();
  } else if (m_nWaiters > m_nWakeups) {
    ++m_nWakeups;
    m_condition.Broadcast();
  } else {
    m_bSignaled = 1;
  }
  return 0;
}

int CEventWrapper::Pulse() {
  CLockObjT<CMutexWrapper> guard(m_mutex);
  if (m_bManualReset) {
    ++m_nGeneration;
    m_condition.Broadcast();
  } else if (m_nWaiters > m_nWakeups) {
    ++m_nWakeups;
    m_condition.Broadcast();
  }
  m_bSignaled = 0;
  return 0;
}

int CEventWrapper::GetWaiterCount() const {
  CLockObjT<CMutexWrapper> guard(m_mutex);
  return m_nWaiters;
}
