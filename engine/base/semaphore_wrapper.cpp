#include "engine/base/semaphore_wrapper.h"

#include <cerrno>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"

CSemaphoreWrapper::CSemaphoreWrapper(long initial) {
  sem_init(&m_semaphore, 0, static_cast<unsigned>(initial));
}

CSemaphoreWrapper::~CSemaphoreWrapper() {
  sem_destroy(&m_semaphore);
}

int CSemaphoreWrapper::Wait() const {
  return sem_wait(&m_semaphore) == 0 ? 0 : RV_ERROR_FAILURE;
}

int CSemaphoreWrapper::Post(int count) const {
  for (int i = 0; i < count; ++i) {
    if (sem_post(&m_semaphore) != 0) return RV_ERROR_FAILURE;
  }
  return 0;
}

int CSemaphoreWrapper::Lock() {
  if (sem_wait(&m_semaphore) != 0) {
    LOG_ERROR("CSemaphoreWrapper::Lock, sem_wait() failed! err=" << errno);
    return RV_ERROR_FAILURE;
  }
  return 0;
}

int CSemaphoreWrapper::Unlock() {
  return sem_post(&m_semaphore) == 0 ? 0 : RV_ERROR_FAILURE;
}
