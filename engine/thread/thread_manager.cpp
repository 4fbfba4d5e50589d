// The registry and its lookups. Start-up and shutdown are in thread_manager_lifecycle.cpp.
#include "engine/thread/thread_manager.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/thread/thread_wrapper.h"

int CThreadManager::RegisterThread(CThreadWrapper* inThread) {
  UC_ASSERT_RETURN(inThread, RV_ERROR_INVALID_ARG);
  CLockObjT<CMutexWrapper> guard(m_mutex);
  ThreadsType* threads = nullptr;
  if (inThread->GetType() == TT_NETWORK)
    threads = &m_networkThreads;
  else if (inThread->GetType() == TT_TASK)
    threads = &m_taskThreads;
  if (!threads) return RV_OK;
  if (!threads->emplace(inThread->GetId(), inThread).second) {
    UC_ASSERT(FALSE);
    return RV_ERROR_FOUND;
  }
  return RV_OK;
}

int CThreadManager::UnregisterThread(CThreadWrapper* inThread) {
  UC_ASSERT_RETURN(inThread, RV_ERROR_INVALID_ARG);
  LOG_INFO("thread id=" << inThread->GetId() << ", inThread=" << static_cast<const void*>(inThread)
                        << ", type=" << static_cast<int>(inThread->GetType()));
  CLockObjT<CMutexWrapper> guard(m_mutex);
  ThreadsType* threads = nullptr;
  switch (inThread->GetType()) {
    case TT_MAIN:
      return RV_OK;
    case TT_NETWORK:
      threads = &m_networkThreads;
      break;
    case TT_TASK:
      threads = &m_taskThreads;
      break;
    default:
      return RV_ERROR_NOT_FOUND;
  }
  auto it = threads->find(inThread->GetId());
  // Only this object's own entry goes: another object may hold the id after a refused registration.
  if (it == threads->end() || it->second != inThread) return RV_ERROR_NOT_FOUND;
  threads->erase(it);
  return RV_OK;
}

CThreadWrapper* CThreadManager::FindIn(const ThreadsType& threads, OS_THREAD_ID id) const {
  auto it = threads.find(id);
  return it == threads.end() ? nullptr : it->second;
}

CThreadWrapper* CThreadManager::GetCurrentThread() const {
  OS_THREAD_ID self = GetCurrentThreadId();
  CThreadWrapper* mainThread = GetMainThread();
  if (mainThread && IsThreadEqual(mainThread->GetId(), self)) return mainThread;
  CLockObjT<CMutexWrapper> guard(m_mutex);
  if (CThreadWrapper* thread = FindIn(m_networkThreads, self)) return thread;
  return FindIn(m_taskThreads, self);
}

CThreadWrapper* CThreadManager::GetNetworkThread(OS_THREAD_ID id) {
  CThreadWrapper* thread = nullptr;
  size_t size = 0;
  {
    CLockObjT<CMutexWrapper> guard(m_mutex);
    thread = FindIn(m_networkThreads, id);
    size = m_networkThreads.size();
  }
  if (thread)
    LOG_INFO("find thread=" << id);
  else
    LOG_INFO("can't find thread=" << id << ", size=" << static_cast<unsigned long>(size));
  return thread;
}

void CThreadManager::GetNetworkThreadList(std::vector<CThreadWrapper*>& outThreadList) const {
  UC_ASSERT(outThreadList.empty());
  CLockObjT<CMutexWrapper> guard(m_mutex);
  for (auto& entry : m_networkThreads) outThreadList.push_back(entry.second);
}
