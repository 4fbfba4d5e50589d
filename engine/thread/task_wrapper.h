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
  // On this thread, when it ends (the main thread: when the engine is torn down). Refuses
  // further messages, so that no thread can block sending to it and no callback is queued for
  // it any more, then frees what is pending unhandled and fires its due timers (the deferred
  // deletions a freed message may have started), until neither is left; bounded in rounds.
  void RetireOnExit();
  // The adopted main thread: a post from another thread wakes the application's pump.
  void WakePumpOnPost() { m_msgQueue.SetWakesPump(); }

 private:
  COrderedListTimerQueue* m_timerQueue = nullptr;
};
