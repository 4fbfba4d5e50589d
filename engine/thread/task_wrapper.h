// CTaskWrapper: a task thread with a message queue and a timer queue; also the object of the
// adopted main thread, which the application pumps through HeartBeat instead of a loop.
#pragma once

#include "engine/thread/msg_queue_task.h"
#include "engine/thread/ordered_list_timer_queue.h"

class CTaskWrapper : public CMsgQueueTask {
 public:
  CTaskWrapper() = default;
  ~CTaskWrapper() override;

  void OnThreadInit() override;
  void OnThreadRun() override;
  // The main thread's pump, on the caller's thread: fires the due timers, then handles every
  // message that was pending when it looked, and never waits.
  void HeartBeat() override;
  ITimerQueue* GetTimerQueue() override { return m_timerQueue; }
  void OnRelease() override {}

 private:
  COrderedListTimerQueue* m_timerQueue = nullptr;
};
