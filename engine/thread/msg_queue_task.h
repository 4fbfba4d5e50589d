// CMsgQueueTask: a task thread with a message queue and no timers; it sleeps until a message
// arrives. CStopMsgT: the message that stops such a thread. Stop is synchronous: from another
// thread it returns once the task thread has taken the stop message.
#pragma once

#include "engine/base/log_wrapper.h"
#include "engine/thread/cond_variable_msg_queue.h"
#include "engine/thread/stop_flag.h"
#include "engine/thread/thread_wrapper.h"

class CMsgQueueTask : public CThreadWrapper, public CStopFlag {
 public:
  CMsgQueueTask() = default;
  ~CMsgQueueTask() override = default;

  // Any thread but the task's own callers of Send (the stop is a Send). 0; RV_ERROR_WRONG_STATE when stopped
  // before; RV_ERROR_CHECK_FAILED when the stop message was discarded.
  int Stop(CTimeValueWrapper* timeout) override;
  void OnThreadInit() override;
  void OnThreadRun() override;
  void OnRelease() override {}
  IMsgQueue* GetMsgQueue() override { return &m_msgQueue; }

 protected:
  // Binds the queue and the stop flag to the calling thread.
  void BindToCurrentThread();

  CCondVariableMsgQueue m_msgQueue;
};

template <class TaskType>
class CStopMsgT : public IMsg {
 public:
  explicit CStopMsgT(TaskType* queue) : m_queue(queue) { UC_ASSERT(m_queue); }

  int OnMsgHandled() override {
    if (m_queue) m_queue->SetStopFlag();
    return 0;
  }

  static int PostStopMsg(TaskType* task) { return task->GetMsgQueue()->Send(new CStopMsgT(task)); }

 private:
  TaskType* m_queue = nullptr;
};
