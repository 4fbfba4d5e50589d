// The engine's locks: a plain mutex, a recursive mutex, a lock that does nothing (for
// objects that one thread owns) and the scoped guard. All offer Lock and Unlock so that
// templates can take any of them.
#pragma once

#include <pthread.h>

class CMutexWrapper {
 public:
  CMutexWrapper();
  ~CMutexWrapper();
  CMutexWrapper(const CMutexWrapper&) = delete;
  CMutexWrapper& operator=(const CMutexWrapper&) = delete;

  int Lock() const { return pthread_mutex_lock(&m_mutex); }
  int Unlock() const { return pthread_mutex_unlock(&m_mutex); }
  bool TryLock() const { return pthread_mutex_trylock(&m_mutex) == 0; }

  pthread_mutex_t* GetMutex() const { return &m_mutex; }

 private:
  mutable pthread_mutex_t m_mutex;
};

// Held at most once by its owner in the system; the counter records the owner's
// unmatched Lock calls. Only the holder changes the counter.
class CRecursiveMutexWrapper {
 public:
  CRecursiveMutexWrapper();
  ~CRecursiveMutexWrapper();
  CRecursiveMutexWrapper(const CRecursiveMutexWrapper&) = delete;
  CRecursiveMutexWrapper& operator=(const CRecursiveMutexWrapper&) = delete;

  int Lock() const;
  int Unlock() const;
  bool TryLock() const;

  // For tests: the holder's unmatched Lock calls.
  int GetDepth() const { return m_nCount; }

 private:
  mutable pthread_mutex_t m_mutex;
  mutable int m_nCount = 0;
};

// No protection: the lock type of reference counts of one-thread objects.
class CSingleThreadMutexWrapper {
 public:
  int Lock() const { return 0; }
  int Unlock() const { return 0; }
  bool TryLock() const { return true; }
};

template <class LockType>
class CLockObjT {
 public:
  explicit CLockObjT(LockType& lock) : m_pLock(&lock), m_bHeld(true) { m_pLock->Lock(); }
  // Constant locks are locked through their const Lock as well.
  explicit CLockObjT(const LockType& lock) : m_pLock(&lock), m_bHeld(true) { m_pLock->Lock(); }
  ~CLockObjT() {
    if (m_bHeld) m_pLock->Unlock();
  }
  CLockObjT(const CLockObjT&) = delete;
  CLockObjT& operator=(const CLockObjT&) = delete;

 private:
  const LockType* m_pLock = nullptr;
  bool m_bHeld = false;
};
