// CMsgQueueByMutex: a queue whose list a mutex guards. CMsgQueueReactor: the network thread's
// queue; a post that finds it empty writes one notification into the reactor's pipe, so one
// record wakes the thread for a whole burst. Any thread posts; the reactor thread drains.
#pragma once

#include "engine/base/mutex_wrapper.h"
#include "engine/thread/event_handler.h"
#include "engine/thread/msg_queue_base.h"

class CMsgQueueByMutex : public CMsgQueueBase {
 public:
  CMsgQueueByMutex() = default;
  ~CMsgQueueByMutex() override;

  int Post(IMsg* msg, IMsgQueue::MsgPriority priority) override;

  // Takes up to maxCount of the oldest messages under the mutex.
  int PopPendingMsgsLocked(MsgsType& outMsgs, DWORD maxCount, DWORD* remaining);
  // Any thread: refuses further posts and destroys what is pending, outside the mutex.
  void StopAndDestroyPending();

 protected:
  CMutexWrapper m_mutex;
};

class CMsgQueueReactor : public CMsgQueueByMutex {
 public:
  explicit CMsgQueueReactor(IACEReactor* inReactor);

  int Post(IMsg* msg, IMsgQueue::MsgPriority priority) override;
  int Send(IMsg* msg) override { return CMsgQueueByMutex::Send(msg); }

 private:
  IACEReactor* m_reactor = nullptr;
};
