// Process-wide singletons and their clean-up list. CSingletonT<T>::Instance creates the one T
// on first use from any thread; CCleanBase::CleanAll deletes every singleton newest first at
// engine shutdown, after which no Instance may be called.
#pragma once

#include <pthread.h>

#include <atomic>

class CCleanBase {
 public:
  CCleanBase();
  virtual ~CCleanBase() = default;
  virtual void Clean() { delete this; }

  static void CleanAll();

  // Serialises singleton creation, registration and CleanAll; recursive, so one singleton's
  // constructor may reach another's Instance. Constant-initialised: usable before any constructor.
  static void Lock();
  static void Unlock();

 private:
  CCleanBase* m_pNext = nullptr;
  static CCleanBase* s_header;
};

template <class T>
class CSingletonT : public CCleanBase {
 public:
  static T* Instance() {
    CSingletonT* instance = s_pInstance.load(std::memory_order_acquire);
    if (instance) return &instance->m_Instance;
    CCleanBase::Lock();
    instance = s_pInstance.load(std::memory_order_relaxed);
    if (!instance) {
      instance = new CSingletonT();
      s_pInstance.store(instance, std::memory_order_release);
    }
    CCleanBase::Unlock();
    return &instance->m_Instance;
  }

 private:
  CSingletonT() = default;
  ~CSingletonT() override = default;

  T m_Instance;
  static inline std::atomic<CSingletonT*> s_pInstance{nullptr};
};
