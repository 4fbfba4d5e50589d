// CReactorThread: the network thread. It owns its reactor, its message queue and its timer
// queue; other threads reach it only through GetMsgQueue()->Post/Send, NotifyHandler and
// Stop. When its loop ends it runs what was still queued and its due timers (deferred
// deletions above all) until neither is left; then the queue is stopped and emptied but kept
// until the object is deleted, so a late post is refused (10002) instead of reaching freed memory.
#pragma once

#include "engine/thread/msg_queue_reactor.h"
#include "engine/thread/ordered_list_timer_queue.h"
#include "engine/thread/thread_wrapper.h"

class CReactorThread : public CThreadWrapper {
 public:
  CReactorThread() = default;
  ~CReactorThread() override;

  // Before Create, once. RV_ERROR_ALREADY_OPEN when given already, RV_ERROR_INVALID_ARG for null.
  int Initialize(IACEReactor* inReactor);
  int Create(CThreadManager::ThreadType type, CThreadManager::ThreadFlag flag, int cpu) override;
  // Any thread; does not wait for the loop to end.
  int Stop(CTimeValueWrapper* timeout) override;
  void OnThreadInit() override;
  void OnThreadRun() override;
  void OnRelease() override;
  int GetThreadLoad(DWORD& load) override;
  IMsgQueue* GetMsgQueue() override { return m_eventQueue; }
  IACEReactor* GetReactor() override { return m_reactor; }
  ITimerQueue* GetTimerQueue() override { return m_timerQueue; }

 private:
  int CreateTimerAndEventQueue();
  // On this thread, after its loop: bounded in rounds.
  void RunLeftOver();

  IACEReactor* m_reactor = nullptr;
  CMsgQueueReactor* m_eventQueue = nullptr;
  COrderedListTimerQueue* m_timerQueue = nullptr;
};
