// CNetworkThreadManager: which network thread a connection runs on, and the bookkeeping behind
// it: the number of transports bound to each network thread and, per group id, the thread the
// group's transports share. Process-wide (CSingletonT); any thread. The thread registry is
// fixed when the manager is made, so it must be made after the network threads have started.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "engine/base/engine_types.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"
#include "engine/base/smart_pointer.h"
#include "engine/thread/thread_id.h"

class CThreadWrapper;

enum LBStrategy { LB_CURRENT_THREAD = 0, LB_LEAST_LOAD = 1, LB_GROUP_ID = 2 };

// A count of transports on one thread; the last release deletes it.
class CThreadLoad : public CReferenceControlT<CMutexWrapper> {
 public:
  CThreadLoad(CThreadWrapper* thread, int32_t load, int32_t unused = 0);
  ~CThreadLoad() override = default;

  int32_t Increase() { return m_load.fetch_add(1, std::memory_order_acq_rel) + 1; }
  int32_t Decrease() { return m_load.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  // A stale read only affects a choice.
  int32_t GetLoad() const { return m_load.load(std::memory_order_relaxed); }

  CThreadWrapper* m_thread = nullptr;

 private:
  std::atomic<int32_t> m_load;
};

// The record of one network thread, with its scratch areas for the transports running on it
// (used only on that thread, uninitialised).
class CThreadInfo : public CThreadLoad {
 public:
  static constexpr size_t kSmallScratch = 16384;
  static constexpr size_t kReceiveScratch = 131072;

  explicit CThreadInfo(CThreadWrapper* thread);
  ~CThreadInfo() override = default;

  char* GetSmallScratch() { return m_smallScratch.get(); }
  char* GetReceiveScratch() { return m_receiveScratch.get(); }

 private:
  std::unique_ptr<char[]> m_smallScratch;
  std::unique_ptr<char[]> m_receiveScratch;
};

class CNetworkThreadManager {
 public:
  static constexpr DWORD kSweepPeriodMs = 600000;
  static constexpr DWORD kKeepMs = 1800000;

  struct CLeavedMulticastId {
    CSmartPointer<CThreadLoad> m_record;
    DWORD m_leaveTick = 0;
  };
  typedef std::map<OS_THREAD_ID, CSmartPointer<CThreadInfo>> ThreadsType;

  static CNetworkThreadManager* Instance();

  CNetworkThreadManager();
  ~CNetworkThreadManager();
  CNetworkThreadManager(const CNetworkThreadManager&) = delete;
  CNetworkThreadManager& operator=(const CNetworkThreadManager&) = delete;

  int LoadBalance(CThreadWrapper*& thread, LBStrategy strategy, const std::string& groupId);
  int IncreaseThreadLoad(OS_THREAD_ID thread, LBStrategy strategy, const std::string& groupId, BOOL flag);
  int DecreaseThreadLoad(OS_THREAD_ID thread, LBStrategy strategy, const std::string& groupId, BOOL flag,
                         BOOL keep);
  int GetThreadLoad(OS_THREAD_ID thread, DWORD& load) const;
  void GetThreadOfLeastLoad(OS_THREAD_ID& thread, DWORD* load) const;
  CThreadInfo* GetThreadOfLeastLoad_i() const;
  int GetThreadOfLeastLeadWithGroupID(const std::string& groupId, OS_THREAD_ID& thread, BOOL increase,
                                      DWORD* load);
  void ResetGroupIDWithThread(const std::string& groupId);
  int GetThreadFromSave(const std::string& groupId, CThreadWrapper*& thread);
  void CheckSaveExpire();

  // The record of a network thread, for code running on it; null for any other thread.
  CThreadInfo* FindThreadInfo(OS_THREAD_ID thread) const;
  // For tests: the group's load, or -1 when the group is not registered.
  int32_t GetGroupLoad(const std::string& groupId) const;
  bool IsGroupKept(const std::string& groupId) const;

 private:
  ThreadsType m_threads;
  std::map<std::string, CSmartPointer<CThreadLoad>> m_groups;
  std::map<std::string, CLeavedMulticastId> m_keptGroups;
  DWORD m_lastSweepTick = 0;
  CRecursiveMutexWrapper m_mutex;
};
