// First use, task-thread creation, the network pool and the exit sequence of CThreadManager.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/singleton_t.h"
#include "engine/base/tick_count.h"
#include "engine/thread/ace_reactor_select.h"
#include "engine/thread/assert_as.h"
#include "engine/thread/reactor_thread.h"
#include "engine/thread/task_wrapper.h"
#include "engine/thread/thread_manager.h"

std::atomic<CThreadManager*> CThreadManager::s_threadManagerOnlyOne{nullptr};
int CThreadManager::s_threadManagerOnlyOneByNew = 0;
WORD CThreadManager::s_nNetThreadNumber = 1;

CThreadManager::CThreadManager() {
  UC_ASSERT(!s_threadManagerOnlyOne);
  s_threadManagerOnlyOne.store(this, std::memory_order_release);
}

CThreadManager::~CThreadManager() {
  Release(nullptr);
}

CThreadManager* CThreadManager::Instance() {
  CThreadManager* manager = s_threadManagerOnlyOne.load(std::memory_order_acquire);
  if (manager) return manager;
  manager = new CThreadManager();
  if (manager->Initialize() != RV_OK) {
    delete manager;
    s_threadManagerOnlyOne.store(nullptr, std::memory_order_release);
    return nullptr;
  }
  s_threadManagerOnlyOneByNew = 1;
  if (atexit(&CThreadManager::Destroy) != 0)
    LOG_ERROR("CThreadManager::Instance, atexit() failed. err=" << errno);
  return manager;
}

void CThreadManager::Destroy() {
  LOG_INFO("");
  CThreadManager* manager = s_threadManagerOnlyOne.load(std::memory_order_acquire);
  if (s_threadManagerOnlyOneByNew == 1 && manager) delete manager;
  s_threadManagerOnlyOne.store(nullptr, std::memory_order_release);
}

int CThreadManager::Initialize() {
  if (m_initialized) {
    LOG_WARN("already initialized!");
    return RV_ERROR_ALREADY_OPEN;
  }
  m_initialized = true;
  m_cpuCount = 1;
  m_codecFirstCpu = 0;
  m_codecCpuCount = 0;

  CTaskWrapper* mainThread = new CTaskWrapper();
  int rv = mainThread->Create(TT_MAIN, TF_JOINABLE, -1);
  if (rv != RV_OK) {
    delete mainThread;
    Release(nullptr);
    return rv;
  }
  // Kept from here on, so that a failure below deletes it with the rest.
  m_mainThread.store(mainThread, std::memory_order_release);
  rv = CreateNetworkThreadPool(s_nNetThreadNumber, 0);
  if (rv != RV_OK) {
    Release(nullptr);
    return rv;
  }
  mainThread->OnThreadInit();
  mainThread->WakePumpOnPost();
  ResetTickCountBase();
  return RV_OK;
}

int CThreadManager::CreateNetworkThreadPool(WORD count, WORD) {
  for (WORD i = 0; i < count; ++i) {
    IACEReactor* reactor = CreateNetworkReactor();
    int cpu = GetFreeCpu();
    CThreadWrapper* thread = nullptr;
    int rv = CreateReactorThread(TT_NETWORK, reactor, cpu, thread);
    if (rv != RV_OK) return rv;
    if (cpu != -1) {
      CLockObjT<CMutexWrapper> guard(m_mutex);
      m_threadCpus[thread->GetId()] = cpu;
    }
    if (!GetDefaultNetworkThread()) {
      m_defaultNetworkThread.store(thread, std::memory_order_release);
      LOG_INFO("default network threadid =" << thread->GetId() << ",nAttachCPus=" << cpu);
    } else {
      LOG_INFO("network thread=" << thread->GetId() << ",nAttachCPus=" << cpu);
    }
  }
  return RV_OK;
}

IACEReactor* CThreadManager::CreateNetworkReactor() {
  return new CACEReactorSelect();
}

int CThreadManager::CreateReactorThread(ThreadType type, IACEReactor* reactor, int cpu,
                                        CThreadWrapper*& outThread) {
  if (!reactor) return RV_ERROR_INVALID_ARG;
  CReactorThread* thread = new CReactorThread();
  thread->Initialize(reactor);
  int rv = thread->Create(type, TF_JOINABLE, cpu);
  if (rv != RV_OK) {
    delete thread;
    return rv;
  }
  LOG_INFO("threadid=" << thread->GetId());
  outThread = thread;
  return RV_OK;
}

int CThreadManager::CreateTaskThread(CThreadWrapper*& outThread, BOOL withTimers, ThreadFlag flag, int cpu) {
  UC_ASSERT(!outThread);
  CMsgQueueTask* thread = withTimers ? new CTaskWrapper() : new CMsgQueueTask();
  if (cpu == -1) cpu = GetFreeCpu();
  int rv = thread->Create(TT_TASK, flag, cpu);
  if (rv != RV_OK) {
    thread->Destory(rv);
    return rv;
  }
  outThread = thread;
  LOG_INFO("threadid=" << thread->GetId() << ", nAttachCPU=" << cpu);
  return RV_OK;
}

int CThreadManager::SetNetThreadNum(WORD inNetPoolSize) {
  LOG_INFO("inNetPoolSize=" << inNetPoolSize);
  if (inNetPoolSize == 0) return RV_ERROR_INVALID_ARG;
  if (inNetPoolSize == 0xFFFF) {
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    s_nNetThreadNumber = static_cast<WORD>(online > 0 ? online : 1);
  } else {
    s_nNetThreadNumber = inNetPoolSize;
  }
  return RV_OK;
}

bool CThreadManager::IsCallerMainThread() const {
  CThreadWrapper* mainThread = GetMainThread();
  if (!mainThread) return true;
  UC_ASSERT_AS(IsThreadEqual(mainThread->GetId(), GetCurrentThreadId()),
               "IsThreadEqual(m_mainThread->GetId(), GetCurrentThreadId())");
  return IsThreadEqual(mainThread->GetId(), GetCurrentThreadId());
}

int CThreadManager::StopAllThreads(CTimeValueWrapper* timeout) {
  if (!IsCallerMainThread()) return RV_ERROR_FAILURE;
  // No lock is held while a thread stops: it may look itself up meanwhile.
  std::vector<CThreadWrapper*> tasks, networks;
  {
    CLockObjT<CMutexWrapper> guard(m_mutex);
    for (auto& entry : m_taskThreads) tasks.push_back(entry.second);
    for (auto& entry : m_networkThreads) networks.push_back(entry.second);
  }
  for (CThreadWrapper* thread : tasks) thread->Stop(timeout);
  for (CThreadWrapper* thread : networks) thread->Stop(timeout);
  return RV_OK;
}

int CThreadManager::JoinAllThreads() {
  if (!IsCallerMainThread()) return RV_ERROR_FAILURE;
  std::vector<CThreadWrapper*> tasks, networks;
  {
    CLockObjT<CMutexWrapper> guard(m_mutex);
    for (auto& entry : m_taskThreads) tasks.push_back(entry.second);
    for (auto& entry : m_networkThreads) networks.push_back(entry.second);
  }
  for (CThreadWrapper* thread : tasks) thread->Join(500);
  for (CThreadWrapper* thread : networks) thread->Join(500);
  return RV_OK;
}

int CThreadManager::Release(CTimeValueWrapper* timeout) {
  if (!m_initialized) return RV_OK;
  LOG_INFO("");
  delete[] m_cpuLoads;
  m_cpuLoads = nullptr;
  // The main thread first, while the others still run: from now on nothing can block sending
  // to it and no callback reaches it (what is queued for it is freed, not run: at exit its
  // users may be gone), and its deferred deletions go ahead. The task threads then run what was
  // queued before their stop, the network threads what is queued when they stop (the closes of
  // connections the users dropped), each with its deferred deletions, on their own threads.
  CThreadWrapper* current = GetMainThread();
  if (current && IsThreadEqual(current->GetId(), GetCurrentThreadId())) {
    if (CTaskWrapper* mainTask = dynamic_cast<CTaskWrapper*>(current)) mainTask->RetireOnExit();
  }
  StopAllThreads(timeout);
  JoinAllThreads();
  LOG_INFO("CleanAll begin.");
  CCleanBase::CleanAll();
  LOG_INFO("CleanAll end.");
  ThreadsType tasks, networks;
  {
    CLockObjT<CMutexWrapper> guard(m_mutex);
    tasks.swap(m_taskThreads);
  }
  for (auto& entry : tasks) entry.second->Destory(0);
  {
    CLockObjT<CMutexWrapper> guard(m_mutex);
    networks.swap(m_networkThreads);
  }
  for (auto& entry : networks) entry.second->Destory(0);
  CThreadWrapper* mainThread = m_mainThread.exchange(nullptr, std::memory_order_acq_rel);
  if (mainThread) mainThread->Destory(0);
  m_initialized = false;
  m_defaultNetworkThread.store(nullptr, std::memory_order_release);
  LOG_INFO("released.");
  return RV_OK;
}

int CThreadManager::GetFreeCpu() {
  if (!m_cpuLoads || m_cpuCount <= 1) return -1;
  int best = 0;
  for (int i = 0; i < m_cpuCount; ++i) {
    if (m_cpuLoads[i] == 0) return i;
    if (m_cpuLoads[i] < m_cpuLoads[best]) best = i;
  }
  return best;
}

int CThreadManager::GetFreeCodecCPU() {
  if (!m_codecCpuLoads || m_codecCpuCount <= 0) return GetFreeCpu();
  if (m_codecCpuLoads[0] <= 0) return m_codecFirstCpu;
  int best = 0;
  for (int i = 0; i < m_codecCpuCount; ++i) {
    if (m_codecCpuLoads[i] == 0) return m_codecFirstCpu + i;
    if (m_codecCpuLoads[i] < m_codecCpuLoads[best]) best = i;
  }
  return m_codecFirstCpu + best;
}

int CThreadManager::GetThreadCpu(OS_THREAD_ID id) {
  if (id == static_cast<OS_THREAD_ID>(-1)) id = GetCurrentThreadId();
  CLockObjT<CMutexWrapper> guard(m_mutex);
  auto it = m_threadCpus.find(id);
  return it == m_threadCpus.end() ? 0 : it->second;
}
