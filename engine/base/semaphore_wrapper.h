// CSemaphoreWrapper: an unnamed counting semaphore private to the process.
#pragma once

#include <semaphore.h>

class CSemaphoreWrapper {
 public:
  explicit CSemaphoreWrapper(long initial);
  ~CSemaphoreWrapper();
  CSemaphoreWrapper(const CSemaphoreWrapper&) = delete;
  CSemaphoreWrapper& operator=(const CSemaphoreWrapper&) = delete;

  int Wait() const;
  int Post(int count) const;
  int Lock();
  int Unlock();

 private:
  mutable sem_t m_semaphore;
};
