// CAsAutoLock: the sharing module's scoped lock of its sending side; the site number says which
// operation holds it (1 construction, 2 notify-end, 3 begin, 4 end, 5 force key, 6 push enable,
// 7 push data) and is only kept for a reader in a debugger.
#pragma once

#include "engine/base/mutex_wrapper.h"

class CAsAutoLock {
 public:
  CAsAutoLock(CMutexWrapper* mutex, int site) : m_pMutex(mutex), m_site(site) {
    if (m_pMutex) {
      m_pMutex->Lock();
      m_bLocked = 1;
    }
  }
  virtual ~CAsAutoLock() {
    if (m_bLocked) m_pMutex->Unlock();
    m_site = 0;
  }
  CAsAutoLock(const CAsAutoLock&) = delete;
  CAsAutoLock& operator=(const CAsAutoLock&) = delete;

  int Site() const { return m_site; }

 private:
  CMutexWrapper* m_pMutex;
  unsigned char m_bLocked = 0;
  int m_site;
};
