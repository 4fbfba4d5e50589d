// CThreadWrapper: the base of every engine thread. Create starts the system thread (or, for
// TT_MAIN, adopts the caller) and returns once the new thread has run OnThreadInit; the owner
// ends a thread with Stop, Join and Destory. A thread object owns its start event.
#pragma once

#include <atomic>

#include "engine/base/engine_types.h"
#include "engine/base/event_wrapper.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/thread/thread_id.h"
#include "engine/thread/thread_manager.h"

class IMsgQueue;
class IACEReactor;
class ITimerQueue;

class CThreadWrapper {
 public:
  CThreadWrapper() = default;
  virtual ~CThreadWrapper();
  CThreadWrapper(const CThreadWrapper&) = delete;
  CThreadWrapper& operator=(const CThreadWrapper&) = delete;

  virtual int Create(CThreadManager::ThreadType type, CThreadManager::ThreadFlag flag, int cpu);
  virtual int Stop(CTimeValueWrapper* timeout);
  virtual void OnThreadInit() {}
  virtual void OnThreadRun() = 0;
  virtual void OnRelease() = 0;
  virtual void HeartBeat() {}
  virtual int GetThreadLoad(DWORD& load);
  virtual IMsgQueue* GetMsgQueue() { return nullptr; }
  virtual IACEReactor* GetReactor() { return nullptr; }
  virtual ITimerQueue* GetTimerQueue() { return nullptr; }

  // Blocks until the thread has ended; the time-out does not limit the wait. RV_ERROR_FAILURE for the
  // adopted main thread, on the thread itself, or when the join fails.
  int Join(DWORD timeoutMs);
  // Unregisters and deletes the object, now or when its detached thread ends. Always 0.
  int Destory(int inReason);

  OS_THREAD_ID GetId() const { return m_osThreadId; }
  CThreadManager::ThreadType GetType() const { return m_threadType; }
  bool IsStopped() const { return m_stopRequested.load(std::memory_order_acquire); }

 protected:
  static void* ThreadProc(void* arg);
  void SetStopRequested() { m_stopRequested.store(true, std::memory_order_release); }

  OS_THREAD_ID m_osThreadId{};
  OS_THREAD_ID m_joinThreadId{};
  CThreadManager::ThreadType m_threadType = static_cast<CThreadManager::ThreadType>(-1);
  CThreadManager::ThreadFlag m_threadFlag = static_cast<CThreadManager::ThreadFlag>(0);
  std::atomic<bool> m_stopRequested{false};
  bool m_registered = false;
  CEventWrapper* m_startSemaphore = nullptr;
  CMutexWrapper m_exitMutex;
  int m_exitCount = 0;
};
