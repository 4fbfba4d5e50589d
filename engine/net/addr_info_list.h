// CAddrInfoList: one getaddrinfo result, shared by reference count so that a list handed out
// by the DNS manager's cache stays valid while its asker walks it, even when the cache drops
// it meanwhile. The last release frees the list. Any thread may count; the list is read only.
#pragma once

#include <netdb.h>

#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"

class CAddrInfoList : public CReferenceControlT<CMutexWrapper> {
 public:
  typedef void (*FreeFunction)(addrinfo*);

  // Takes the list over; freeList releases it (freeaddrinfo for system lists).
  CAddrInfoList(addrinfo* head, FreeFunction freeList) : m_head(head), m_free(freeList) {}
  ~CAddrInfoList() override {
    if (m_head && m_free) m_free(m_head);
  }

  const addrinfo* Get() const { return m_head; }

 private:
  addrinfo* m_head = nullptr;
  FreeFunction m_free;
};
