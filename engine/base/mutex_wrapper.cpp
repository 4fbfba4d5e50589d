#include "engine/base/mutex_wrapper.h"

CMutexWrapper::CMutexWrapper() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_NORMAL);
  pthread_mutex_init(&m_mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

CMutexWrapper::~CMutexWrapper() {
  pthread_mutex_destroy(&m_mutex);
}

CRecursiveMutexWrapper::CRecursiveMutexWrapper() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&m_mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

CRecursiveMutexWrapper::~CRecursiveMutexWrapper() {
  pthread_mutex_destroy(&m_mutex);
}

int CRecursiveMutexWrapper::Lock() const {
  pthread_mutex_lock(&m_mutex);
  // The system mutex stays held exactly once; nesting lives in the counter.
  if (m_nCount++ > 0) pthread_mutex_unlock(&m_mutex);
  return 0;
}

int CRecursiveMutexWrapper::Unlock() const {
  if (--m_nCount == 0) pthread_mutex_unlock(&m_mutex);
  return 0;
}

bool CRecursiveMutexWrapper::TryLock() const {
  if (pthread_mutex_trylock(&m_mutex) != 0) return false;
  if (m_nCount++ > 0) pthread_mutex_unlock(&m_mutex);
  return true;
}
