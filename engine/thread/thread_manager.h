// CThreadManager: the process-wide registry of engine threads. The first caller of Instance
// becomes the engine main thread; that call also starts the network thread and registers the
// exit handler that stops, joins and deletes every thread. The registry maps ids to thread
// objects; it owns the threads it created and those still registered at exit.
#pragma once

#include <atomic>
#include <map>
#include <vector>

#include "engine/base/engine_types.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/thread/thread_id.h"

class CThreadWrapper;
class IACEReactor;

class CThreadManager {
 public:
  enum ThreadType { TT_MAIN = 0, TT_NETWORK = 1, TT_TASK = 2 };
  enum ThreadFlag { TF_JOINABLE = 1, TF_DETACHED = 2 };

  // Null when initialisation failed; the next call tries again. The first call must come
  // before any other thread calls it.
  static CThreadManager* Instance();
  // The instance if there is one; creates nothing.
  static CThreadManager* Existing() { return s_threadManagerOnlyOne.load(std::memory_order_acquire); }
  // The exit handler registered with atexit.
  static void Destroy();
  static int SetNetThreadNum(WORD inNetPoolSize);
  static WORD GetNetThreadNum() { return s_nNetThreadNumber; }

  CThreadManager();
  ~CThreadManager();
  CThreadManager(const CThreadManager&) = delete;
  CThreadManager& operator=(const CThreadManager&) = delete;

  int Initialize();
  // Main thread only: stops and joins the task threads, then the network threads, cleans
  // the singletons and deletes every thread object, the main thread's last.
  int Release(CTimeValueWrapper* timeout);

  // Any engine thread. outThread must be null; on success it holds a started thread that the
  // caller ends with Stop, Join and Destory.
  int CreateTaskThread(CThreadWrapper*& outThread, BOOL withTimers, ThreadFlag flag = TF_JOINABLE,
                       int cpu = -1);
  int StopAllThreads(CTimeValueWrapper* timeout);
  int JoinAllThreads();
  int CreateNetworkThreadPool(WORD count, WORD unused);
  static IACEReactor* CreateNetworkReactor();
  int CreateReactorThread(ThreadType type, IACEReactor* reactor, int cpu, CThreadWrapper*& outThread);

  int GetFreeCpu();
  int GetFreeCodecCPU();
  int GetThreadCpu(OS_THREAD_ID id);

  // Registry; any thread.
  int RegisterThread(CThreadWrapper* inThread);
  int UnregisterThread(CThreadWrapper* inThread);
  CThreadWrapper* GetCurrentThread() const;
  CThreadWrapper* GetNetworkThread(OS_THREAD_ID id);
  void GetNetworkThreadList(std::vector<CThreadWrapper*>& outThreadList) const;
  CThreadWrapper* GetMainThread() const { return m_mainThread.load(std::memory_order_acquire); }
  CThreadWrapper* GetDefaultNetworkThread() const {
    return m_defaultNetworkThread.load(std::memory_order_acquire);
  }

 private:
  typedef std::map<OS_THREAD_ID, CThreadWrapper*> ThreadsType;

  bool IsCallerMainThread() const;
  CThreadWrapper* FindIn(const ThreadsType& threads, OS_THREAD_ID id) const;

  bool m_initialized = false;
  CMutexWrapper m_mutex;
  ThreadsType m_networkThreads;
  ThreadsType m_taskThreads;
  std::atomic<CThreadWrapper*> m_mainThread{nullptr};
  std::atomic<CThreadWrapper*> m_defaultNetworkThread{nullptr};
  int* m_cpuLoads = nullptr;
  int m_cpuCount = 0;
  int* m_codecCpuLoads = nullptr;
  int m_codecFirstCpu = 0;
  int m_codecCpuCount = 0;
  std::map<OS_THREAD_ID, int> m_threadCpus;

  static std::atomic<CThreadManager*> s_threadManagerOnlyOne;
  static int s_threadManagerOnlyOneByNew;
  static WORD s_nNetThreadNumber;
};
