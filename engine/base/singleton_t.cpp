#include "engine/base/singleton_t.h"

namespace {
constinit pthread_mutex_t g_clean_mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
}

CCleanBase* CCleanBase::s_header = nullptr;

void CCleanBase::Lock() {
  pthread_mutex_lock(&g_clean_mutex);
}
void CCleanBase::Unlock() {
  pthread_mutex_unlock(&g_clean_mutex);
}

CCleanBase::CCleanBase() {
  Lock();
  m_pNext = s_header;
  s_header = this;
  Unlock();
}

void CCleanBase::CleanAll() {
  Lock();
  while (s_header) {
    CCleanBase* next = s_header->m_pNext;
    s_header->Clean();
    s_header = next;
  }
  Unlock();
}
