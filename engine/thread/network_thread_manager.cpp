#include "engine/thread/network_thread_manager.h"

#include <vector>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/singleton_t.h"
#include "engine/base/tick_count.h"
#include "engine/thread/assert_as.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

CThreadLoad::CThreadLoad(CThreadWrapper* thread, int32_t load, int32_t) : m_thread(thread), m_load(load) {}

CThreadInfo::CThreadInfo(CThreadWrapper* thread)
    : CThreadLoad(thread, 0),
      m_smallScratch(new char[kSmallScratch]),
      m_receiveScratch(new char[kReceiveScratch]) {}

CNetworkThreadManager* CNetworkThreadManager::Instance() {
  return CSingletonT<CNetworkThreadManager>::Instance();
}

CNetworkThreadManager::CNetworkThreadManager() {
  std::vector<CThreadWrapper*> threads;
  CThreadManager* manager = CThreadManager::Instance();
  if (manager) manager->GetNetworkThreadList(threads);
  UC_ASSERT(threads.size() > 0);
  for (auto it = threads.begin(); it != threads.end(); ++it) {
    UC_ASSERT(*it);
    if (!*it) continue;
    m_threads[(*it)->GetId()] = new CThreadInfo(*it);
  }
  m_lastSweepTick = get_tick_count();
  LOG_INFO("num=" << static_cast<unsigned long>(m_threads.size()));
}

CNetworkThreadManager::~CNetworkThreadManager() {
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  m_keptGroups.clear();
  m_groups.clear();
  m_threads.clear();
}

CThreadInfo* CNetworkThreadManager::FindThreadInfo(OS_THREAD_ID thread) const {
  auto it = m_threads.find(thread);
  return it == m_threads.end() ? nullptr : it->second.Get();
}

CThreadInfo* CNetworkThreadManager::GetThreadOfLeastLoad_i() const {
  CThreadInfo* candidate = nullptr;
  for (auto& entry : m_threads) {
    // Ties go to the lowest identifier: only a strictly smaller load wins.
    if (!candidate || entry.second->GetLoad() < candidate->GetLoad()) candidate = entry.second.Get();
  }
  return candidate;
}

void CNetworkThreadManager::GetThreadOfLeastLoad(OS_THREAD_ID& thread, DWORD* load) const {
  CThreadInfo* least = GetThreadOfLeastLoad_i();
  if (!least) return;
  thread = least->m_thread->GetId();
  if (load) *load = static_cast<DWORD>(least->GetLoad());
}

int CNetworkThreadManager::LoadBalance(CThreadWrapper*& thread, LBStrategy strategy,
                                       const std::string& groupId) {
  CheckSaveExpire();
  if (strategy == LB_CURRENT_THREAD) {
    CThreadManager* manager = CThreadManager::Instance();
    thread = manager ? manager->GetCurrentThread() : nullptr;
    return RV_OK;
  }
  if (strategy == LB_LEAST_LOAD) {
    CThreadInfo* least = GetThreadOfLeastLoad_i();
    if (!least) return RV_ERROR_NOT_FOUND;
    thread = least->m_thread;
    return RV_OK;
  }
  if (strategy != LB_GROUP_ID) {
    UC_ASSERT(FALSE);
    return RV_ERROR_FAILURE;
  }
  const std::string& inMulticastId = groupId;
  UC_ASSERT_RETURN(inMulticastId.length(), RV_ERROR_FAILURE);
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  auto it = m_groups.find(groupId);
  CThreadWrapper* chosen = nullptr;
  if (it != m_groups.end()) {
    chosen = it->second->m_thread;
  } else if (GetThreadFromSave(groupId, chosen) != RV_OK) {
    // No thread at all (the manager was made before any network thread): nothing to choose.
    CThreadInfo* least = GetThreadOfLeastLoad_i();
    if (!least) return RV_ERROR_NOT_FOUND;
    chosen = least->m_thread;
    m_groups[groupId] = new CThreadLoad(chosen, 0);
  }
  thread = chosen;
  LOG_INFO("outThread=" << chosen->GetId() << ", inMulticastId=" << groupId);
  return RV_OK;
}

int CNetworkThreadManager::IncreaseThreadLoad(OS_THREAD_ID threadId, LBStrategy strategy,
                                              const std::string& groupId, BOOL) {
  CThreadInfo* info = FindThreadInfo(threadId);
  if (!info) {
    LOG_WARN("network thread not found! threadid=" << threadId);
    return RV_ERROR_NOT_FOUND;
  }
  info->Increase();
  if (strategy != LB_GROUP_ID) return RV_OK;
  const std::string& inMulticastId = groupId;
  UC_ASSERT_RETURN(inMulticastId.length(), RV_ERROR_FAILURE);
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  auto mapIt = m_groups.find(groupId);
  if (mapIt == m_groups.end()) {
    m_groups[groupId] = new CThreadLoad(info->m_thread, 1);
    return RV_OK;
  }
  UC_ASSERT_AS(IsThreadEqual(mapIt->second->m_thread->GetId(), threadId),
               "mapIt->second->m_thread->GetId()==inThreadId");
  mapIt->second->Increase();
  return RV_OK;
}

int CNetworkThreadManager::DecreaseThreadLoad(OS_THREAD_ID threadId, LBStrategy strategy,
                                              const std::string& groupId, BOOL, BOOL keep) {
  CThreadInfo* info = FindThreadInfo(threadId);
  if (!info) {
    LOG_WARN("network thread not found! threadid=" << threadId);
    return RV_ERROR_NOT_FOUND;
  }
  UC_ASSERT_AS(info->Decrease() >= 0, "it->second->m_load>=0");
  if (strategy != LB_GROUP_ID) return RV_OK;
  const std::string& inMulticastId = groupId;
  UC_ASSERT_RETURN(inMulticastId.length(), RV_ERROR_FAILURE);
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  auto mapIt = m_groups.find(groupId);
  if (mapIt == m_groups.end() || !IsThreadEqual(mapIt->second->m_thread->GetId(), threadId)) {
    LOG_ERROR("multicastid not found! multicastid=" << groupId << " threadid=" << threadId);
    return RV_ERROR_NOT_FOUND;
  }
  int32_t load = mapIt->second->Decrease();
  UC_ASSERT_AS(load >= 0, "mapIt->second->m_load>=0");
  if (load == 0) {
    // An id kept already keeps its older entry.
    if (keep && m_keptGroups.find(groupId) == m_keptGroups.end()) {
      CLeavedMulticastId& kept = m_keptGroups[groupId];
      kept.m_record = mapIt->second;
      kept.m_leaveTick = get_tick_count();
    }
    m_groups.erase(mapIt);
    LOG_INFO("now load is 0! multicastid=" << groupId << " threadid=" << threadId);
  }
  return RV_OK;
}

void CNetworkThreadManager::ResetGroupIDWithThread(const std::string& groupId) {
  const std::string& strGroupID = groupId;
  UC_ASSERT_RETURN_VOID(strGroupID.length());
  LOG_INFO("strGroupID=" << groupId);
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  auto it = m_groups.find(groupId);
  if (it == m_groups.end() || !it->second->m_thread) return;
  OS_THREAD_ID thread = it->second->m_thread->GetId();
  DecreaseThreadLoad(thread, LB_GROUP_ID, groupId, FALSE, FALSE);
}

int CNetworkThreadManager::GetThreadOfLeastLeadWithGroupID(const std::string& groupId, OS_THREAD_ID& thread,
                                                           BOOL increase, DWORD* load) {
  const std::string& strGroupID = groupId;
  UC_ASSERT_RETURN(strGroupID.length(), RV_ERROR_FAILURE);
  CThreadWrapper* chosen = nullptr;
  int rv = LoadBalance(chosen, LB_GROUP_ID, groupId);
  if (rv != RV_OK) {
    LOG_INFO("strGroupID=" << groupId << ",rv=" << rv);
    return rv;
  }
  thread = chosen->GetId();
  if (increase) {
    IncreaseThreadLoad(thread, LB_GROUP_ID, groupId, FALSE);
    LOG_INFO("strGroupID=" << groupId << ", outThreadID=" << thread);
  }
  if (load) chosen->GetThreadLoad(*load);
  return RV_OK;
}

int CNetworkThreadManager::GetThreadFromSave(const std::string& groupId, CThreadWrapper*& thread) {
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  auto it = m_keptGroups.find(groupId);
  if (it == m_keptGroups.end()) return RV_ERROR_NOT_FOUND;
  thread = it->second.m_record->m_thread;
  m_groups.emplace(groupId, it->second.m_record);
  m_keptGroups.erase(it);
  return RV_OK;
}

void CNetworkThreadManager::CheckSaveExpire() {
  DWORD now = get_tick_count();
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  if (now - m_lastSweepTick < kSweepPeriodMs) return;
  for (auto it = m_keptGroups.begin(); it != m_keptGroups.end();) {
    if (now - it->second.m_leaveTick >= kKeepMs)
      it = m_keptGroups.erase(it);
    else
      ++it;
  }
  m_lastSweepTick = now;
}

int CNetworkThreadManager::GetThreadLoad(OS_THREAD_ID threadId, DWORD& load) const {
  CThreadInfo* info = FindThreadInfo(threadId);
  if (!info) {
    LOG_WARN("network thread not found! threadid=" << threadId);
    return RV_ERROR_NOT_FOUND;
  }
  load = static_cast<DWORD>(info->GetLoad());
  return RV_OK;
}

int32_t CNetworkThreadManager::GetGroupLoad(const std::string& groupId) const {
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  auto it = m_groups.find(groupId);
  return it == m_groups.end() ? -1 : it->second->GetLoad();
}

bool CNetworkThreadManager::IsGroupKept(const std::string& groupId) const {
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  return m_keptGroups.find(groupId) != m_keptGroups.end();
}
