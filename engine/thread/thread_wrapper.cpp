#include "engine/thread/thread_wrapper.h"

#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/thread/assert_as.h"

CThreadWrapper::~CThreadWrapper() {
  if (m_startSemaphore) {
    // Releases a creator that still waits.
    m_startSemaphore->Signal();
    delete m_startSemaphore;
    m_startSemaphore = nullptr;
  }
  if (m_registered) {
    // Never creates a manager: objects may outlive it at exit.
    CThreadManager* manager = CThreadManager::Existing();
    if (manager) manager->UnregisterThread(this);
    m_registered = false;
  }
}

int CThreadWrapper::Create(CThreadManager::ThreadType type, CThreadManager::ThreadFlag flag, int) {
  if (static_cast<unsigned>(type) > CThreadManager::TT_TASK) {
    LOG_ERROR("wrong thread type! type =" << static_cast<int>(type));
    return RV_ERROR_UNEXPECTED;
  }
  m_threadFlag = flag == 0 ? CThreadManager::TF_JOINABLE : flag;
  m_threadType = type;

  if (type == CThreadManager::TT_MAIN) {
    m_osThreadId = GetCurrentThreadId();
  } else {
    UC_ASSERT(!m_startSemaphore);
    m_startSemaphore = new CEventWrapper(0, 0);
    pthread_attr_t attr;
    int err = pthread_attr_init(&attr);
    if (err != 0) {
      LOG_ERROR("pthread_attr_init() failed! err=" << err);
      return RV_ERROR_UNEXPECTED;
    }
    bool detached = (static_cast<unsigned>(m_threadFlag) & 3u) == CThreadManager::TF_DETACHED;
    err = pthread_attr_setdetachstate(&attr, detached ? PTHREAD_CREATE_DETACHED : PTHREAD_CREATE_JOINABLE);
    if (err != 0) {
      LOG_ERROR("pthread_attr_setdetachstate() failed! err=" << err);
      pthread_attr_destroy(&attr);
      return RV_ERROR_UNEXPECTED;
    }
    OS_THREAD_ID id{};
    err = pthread_create(&id, &attr, &CThreadWrapper::ThreadProc, this);
    pthread_attr_destroy(&attr);
    if (err != 0) {
      LOG_ERROR("pthread_create() failed! err=" << err);
      return RV_ERROR_UNEXPECTED;
    }
    // m_osThreadId is written by the new thread itself and read here after the start event.
    m_joinThreadId = id;
    m_startSemaphore->Wait();
    delete m_startSemaphore;
    m_startSemaphore = nullptr;
  }

  CThreadManager* manager = CThreadManager::Instance();
  int rv = manager ? manager->RegisterThread(this) : RV_ERROR_NULL_OBJECT;
  if (rv == RV_OK) {
    m_registered = true;
    return RV_OK;
  }
  Stop(nullptr);
  Join(30000);
  return rv;
}

void* CThreadWrapper::ThreadProc(void* arg) {
  CThreadWrapper* selfPtr = static_cast<CThreadWrapper*>(arg);
  LOG_INFO("this=" << static_cast<const void*>(selfPtr) << ", thread id=" << GetCurrentThreadId());
  UC_ASSERT(selfPtr->m_threadType != CThreadManager::TT_MAIN);
  selfPtr->m_osThreadId = GetCurrentThreadId();
  selfPtr->OnThreadInit();
  UC_ASSERT(selfPtr->m_startSemaphore);
  if (selfPtr->m_startSemaphore) selfPtr->m_startSemaphore->Signal();
  selfPtr->OnThreadRun();
  if (OS_BIT_DISABLED(static_cast<unsigned>(selfPtr->m_threadFlag), CThreadManager::TF_JOINABLE)) {
    selfPtr->m_exitMutex.Lock();
    int before = selfPtr->m_exitCount++;
    selfPtr->m_exitMutex.Unlock();
    // Destory came first: the object is ours to delete.
    if (before > 0) delete selfPtr;
  }
  LOG_INFO("quit ... ,this=" << static_cast<const void*>(selfPtr));
  return nullptr;
}

int CThreadWrapper::Stop(CTimeValueWrapper*) {
  UC_ASSERT(!"CThreadWrapper::Stop");
  return RV_ERROR_NOT_IMPLEMENTED;
}

int CThreadWrapper::GetThreadLoad(DWORD&) {
  return RV_ERROR_NOT_IMPLEMENTED;
}

int CThreadWrapper::Join(DWORD) {
  if (m_joinThreadId == OS_THREAD_ID{} || IsEqualCurrentThread(m_osThreadId)) return RV_ERROR_FAILURE;
  int err = pthread_join(m_joinThreadId, nullptr);
  if (err != 0) {
    LOG_ERROR("pthread_join() failed! err=" << err << " threadid=" << m_osThreadId);
    return RV_ERROR_FAILURE;
  }
  // A thread is joined once.
  m_joinThreadId = OS_THREAD_ID{};
  return RV_OK;
}

int CThreadWrapper::Destory(int inReason) {
  LOG_THIS_INFO("inReason=" << inReason);
  if (m_registered) {
    CThreadManager* manager = CThreadManager::Existing();
    if (manager) manager->UnregisterThread(this);
    m_registered = false;
  }
  bool deleteNow = OS_BIT_ENABLED(static_cast<unsigned>(m_threadFlag), CThreadManager::TF_JOINABLE);
  if (!deleteNow) {
    m_exitMutex.Lock();
    int before = m_exitCount++;
    m_exitMutex.Unlock();
    deleteNow = before > 0;
  }
  LOG_INFO("");
  if (deleteNow) delete this;
  return RV_OK;
}
