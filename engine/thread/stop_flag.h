// CEnsureSingleThread records the thread that owns an object; CStopFlag adds a started/stopped
// state. Neither locks: the owner writes them. The stop state is atomic because a reactor's
// stop is requested from other threads while its loop reads it.
#pragma once

#include <atomic>

#include "engine/thread/assert_as.h"
#include "engine/thread/thread_id.h"

class CEnsureSingleThread {
 public:
  CEnsureSingleThread() : m_ownerThreadId(GetCurrentThreadId()) {}

  OS_THREAD_ID Reset2CurrentThreadId() {
    m_ownerThreadId = GetCurrentThreadId();
    return m_ownerThreadId;
  }
  void Reset2ThreadId(OS_THREAD_ID id) { m_ownerThreadId = id; }
  OS_THREAD_ID GetOwnerThreadId() const { return m_ownerThreadId; }
  bool IsOwnerThread() const { return IsEqualCurrentThread(m_ownerThreadId); }

 private:
  OS_THREAD_ID m_ownerThreadId;
};

class CStopFlag {
 public:
  CStopFlag() = default;

  // Starting an object that runs already is logged and allowed.
  void SetStartFlag() {
    UC_ASSERT_AS(m_stoppedFlag.load(std::memory_order_relaxed), "m_stoppedFlag");
    m_stoppedFlag.store(false, std::memory_order_release);
  }
  void SetStopFlag() { m_stoppedFlag.store(true, std::memory_order_release); }
  bool IsFlagStopped() const { return m_stoppedFlag.load(std::memory_order_acquire); }

  CEnsureSingleThread& GetOwner() { return m_owner; }
  OS_THREAD_ID Reset2CurrentThreadId() { return m_owner.Reset2CurrentThreadId(); }
  void Reset2ThreadId(OS_THREAD_ID id) { m_owner.Reset2ThreadId(id); }

 private:
  CEnsureSingleThread m_owner;
  std::atomic<bool> m_stoppedFlag{true};
};
