#include "engine/base/condition_var_wrapper.h"

#include <cerrno>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"

CConditionVarWrapper::CConditionVarWrapper(CMutexWrapper& mutex) : m_mutex(mutex) {
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  int err = pthread_cond_init(&m_condition, &attr);
  pthread_condattr_destroy(&attr);
  if (err != 0) {
    LOG_ERROR("CConditionVarWrapper::CConditionVarWrapper, pthread_cond_init() failed! err=" << err);
    UC_ASSERT(FALSE);
    return;
  }
  m_bValid = true;
}

CConditionVarWrapper::~CConditionVarWrapper() {
  if (!m_bValid) return;
  int err = pthread_cond_destroy(&m_condition);
  if (err != 0)
    LOG_ERROR("CConditionVarWrapper::~CConditionVarWrapper, pthread_cond_destroy() failed! err=" << err);
}

int CConditionVarWrapper::Signal() {
  int err = pthread_cond_signal(&m_condition);
  if (err != 0) {
    LOG_ERROR("CConditionVarWrapper::Signal, pthread_cond_signal() failed! err=" << err);
    return RV_ERROR_FAILURE;
  }
  return 0;
}

int CConditionVarWrapper::Broadcast() {
  int err = pthread_cond_broadcast(&m_condition);
  if (err != 0) {
    LOG_ERROR("CConditionVarWrapper::Broadcast, pthread_cond_broadcast() failed! err=" << err);
    return RV_ERROR_FAILURE;
  }
  return 0;
}

timespec CConditionVarWrapper::MonotonicDeadline(const CTimeValueWrapper& timeout) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  CTimeValueWrapper deadline = CTimeValueWrapper(now.tv_sec, now.tv_nsec / 1000) + timeout;
  if (deadline < CTimeValueWrapper::s_zero) deadline = CTimeValueWrapper::s_zero;
  timespec result{};
  result.tv_sec = static_cast<time_t>(deadline.GetSec());
  result.tv_nsec = static_cast<long>(deadline.GetUsec()) * 1000;
  return result;
}

int CConditionVarWrapper::Wait(CTimeValueWrapper* timeout) {
  if (!timeout) {
    int err = pthread_cond_wait(&m_condition, m_mutex.GetMutex());
    if (err != 0) {
      LOG_ERROR("CConditionVarWrapper::Wait, pthread_cond_wait() failed! err=" << err);
      return RV_ERROR_FAILURE;
    }
    return 0;
  }
  return WaitUntil(MonotonicDeadline(*timeout));
}

int CConditionVarWrapper::WaitUntil(const timespec& deadline) {
  int err = pthread_cond_timedwait(&m_condition, m_mutex.GetMutex(), &deadline);
  if (err == 0 || err == EINTR) return 0;
  if (err == ETIMEDOUT) return RV_ERROR_TIMEOUT;
  char reason[128] = {};
  const char* text = strerror_r(err, reason, sizeof(reason));
  LOG_ERROR("CConditionVarWrapper::Wait, pthread_cond_timedwait() failed! err=" << err
                                                                                << ", reason=" << text);
  return RV_ERROR_FAILURE;
}
