#include "engine/thread/msg_queue_task.h"

#include <limits>

#include "engine/base/result_codes.h"

void CMsgQueueTask::BindToCurrentThread() {
  m_msgQueue.SetThreadId(GetCurrentThreadId());
  Reset2CurrentThreadId();
  SetStartFlag();
}

void CMsgQueueTask::OnThreadInit() {
  BindToCurrentThread();
}

void CMsgQueueTask::OnThreadRun() {
  CMsgQueueBase::MsgsType msgs;
  while (!IsFlagStopped()) {
    if (m_msgQueue.PopOrWaitPendingMsgs(msgs, CTimeValueWrapper::s_max, std::numeric_limits<DWORD>::max()) ==
        RV_OK) {
      m_msgQueue.ProcessMsgs(msgs);
    }
    msgs.clear();
  }
  m_msgQueue.DestroyPendingLocked();
}

int CMsgQueueTask::Stop(CTimeValueWrapper*) {
  int rv = CStopMsgT<CMsgQueueTask>::PostStopMsg(this);
  m_msgQueue.Stop();
  SetStopRequested();
  return rv;
}
