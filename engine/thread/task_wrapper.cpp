// corvane: own unit (its file-local names are also those of another unit in its library)
#include "engine/thread/task_wrapper.h"

#include <limits>

#include "engine/base/result_codes.h"

namespace {
const CTimeValueWrapper kHeartBeatWait(0, 30000);
const CTimeValueWrapper kLongTimer(2, 0);
const CTimeValueWrapper kOneSecond(1, 0);
// Deletions that start deletions settle in a few rounds; the bound keeps a timer that
// reschedules itself from holding the exit.
const int kExitRounds = 16;
}  // namespace

CTaskWrapper::~CTaskWrapper() {
  // Messages may still cancel their timers as they are destroyed; the timer queue goes last.
  m_msgQueue.DestroyPendingLocked();
  delete m_timerQueue;
  m_timerQueue = nullptr;
}

void CTaskWrapper::OnThreadInit() {
  UC_ASSERT(!m_timerQueue);
  delete m_timerQueue;
  m_timerQueue = new COrderedListTimerQueue();
  BindToCurrentThread();
}

void CTaskWrapper::OnThreadRun() {
  LOG_THIS_INFO("");
  CMsgQueueBase::MsgsType msgs;
  while (!IsFlagStopped()) {
    CTimeValueWrapper wait = CTimeValueWrapper::s_max;
    if (m_timerQueue) m_timerQueue->CheckExpire(&wait);
    // A timer may have stopped the thread: waiting now could last for ever.
    if (IsFlagStopped()) break;
    if (m_msgQueue.PopOrWaitPendingMsgs(msgs, wait, std::numeric_limits<DWORD>::max()) == RV_OK) {
      m_msgQueue.ProcessMsgs(msgs);
    }
    msgs.clear();
  }
  RetireOnExit();
  LOG_THIS_INFO("");
}

void CTaskWrapper::HeartBeat() {
  CTimeValueWrapper wait = kHeartBeatWait;
  if (m_timerQueue) {
    m_timerQueue->CheckExpire(&wait);
    if (wait >= kLongTimer) wait = kOneSecond;
  }
  // Only this thread takes messages out, so a count above 0 finds them there.
  if (m_msgQueue.GetPendingCount() == 0) return;
  CMsgQueueBase::MsgsType msgs;
  if (m_msgQueue.PopOrWaitPendingMsgs(msgs, wait, std::numeric_limits<DWORD>::max()) == RV_OK) {
    m_msgQueue.ProcessMsgs(msgs);
  }
}

void CTaskWrapper::RetireOnExit() {
  m_msgQueue.Stop();
  for (int round = 0; round < kExitRounds; ++round) {
    DWORD freed = m_msgQueue.DestroyPendingLocked();
    int fired = m_timerQueue ? m_timerQueue->CheckExpire() : 0;
    if (freed == 0 && fired == 0) break;
  }
}
