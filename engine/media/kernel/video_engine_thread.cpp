/*
 * Runs two kinds of worker loop that alternate between messages from their queue and calls into a
 * work object they do not own. One starts its thread in the constructor and lets the sink set the
 * wait between calls. The other needs Initialize first and is steered through a status word,
 * changed under a lock and polled by the loop.
 */
#include "engine/media/kernel/video_engine_thread.h"

#include <limits>

#include "engine/base/result_codes.h"

CUcAVThreadTaskImpl::CUcAVThreadTaskImpl(CUcAVThreadSink* sink, int id) : m_pSink(sink), m_nId(id) {
  UC_ASSERT(sink);
  int rv = Create(CThreadManager::TT_TASK, CThreadManager::TF_JOINABLE, -1);
  m_bStarted = rv == 0;
  if (!m_bStarted)
    LOG_THIS_ERROR("crete thread=" << static_cast<void*>(this) << ", pSink=" << static_cast<void*>(sink) << ", id=" << id);
  else
    LOG_THIS_INFO("crete thread=" << static_cast<void*>(this) << ", pSink=" << static_cast<void*>(sink) << ", id=" << id);
}

CUcAVThreadTaskImpl::~CUcAVThreadTaskImpl() {
  LOG_THIS_INFO("delete thread, id=" << m_nId);
  // A thread that never started must not be joined; for a started one the join keeps the members
  // alive until OnThreadRun has returned.
  if (m_bStarted) {
    Stop(nullptr);
    Join(0xFFFFFFFF);
  }
  LOG_THIS_INFO("delete thread, id=" << m_nId);
}

void CUcAVThreadTaskImpl::OnThreadRun() {
  CMsgQueueBase::MsgsType msgs;
  while (!IsFlagStopped()) {
    CTimeValueWrapper wait(0, 40000);
    // The sink may set wait and return true; false puts back 40 ms. The 5 ms floor below keeps a
    // sink that asks for 0 from spinning the thread.
    if (m_pSink && !m_pSink->OnThreadRun(m_nId, wait)) wait.Set(0, 40000);
    if (wait < CTimeValueWrapper(0, 5000)) wait.Set(0, 5000);
    if (m_msgQueue.PopOrWaitPendingMsgs(msgs, wait, std::numeric_limits<DWORD>::max()) == RV_OK)
      m_msgQueue.ProcessMsgs(msgs);
    msgs.clear();
  }
  m_msgQueue.DestroyPendingLocked();
  LOG_THIS_INFO("CUcAVThreadTask::OnThreadRun exit ");
}

bool CUcVideoEncodeDecodeThreadTask::IsVideoFlagStoped() {
  CLockObjT<CMutexWrapper> guard(m_statusLock);
  return m_dwStatus.load() == VIDEO_STATUS_ENDED;
}

void CUcVideoEncodeDecodeThreadTask::SetVideoStatus(DWORD status) {
  {
    CLockObjT<CMutexWrapper> guard(m_statusLock);
    // Flags combine: RUN then PAUSE gives 0x1400000, which no longer equals RUN, so the loop stops
    // calling the sink; RESUME clears the bit and leaves 0x1000000.
    DWORD word = m_dwStatus.load();
    switch (status) {
      case VIDEO_STATUS_RESUME: word &= ~static_cast<DWORD>(VIDEO_STATUS_PAUSE); break;
      case VIDEO_STATUS_PAUSE: word |= VIDEO_STATUS_PAUSE; break;
      case VIDEO_STATUS_STOP: word = (word & ~static_cast<DWORD>(VIDEO_STATUS_RUN)) | VIDEO_STATUS_STOP; break;
      case VIDEO_STATUS_RUN:
        word = (word & ~static_cast<DWORD>(VIDEO_STATUS_PAUSE | VIDEO_STATUS_STOP)) | VIDEO_STATUS_RUN;
        break;
      default: break;
    }
    m_dwStatus.store(word);
  }
  LOG_THIS_INFO("SetVideoStatus CURRENT status " << m_dwStatus.load() << " set flag");
}

int CUcVideoThreadTask::Initialize(CUcVideoObjSink* sink, video_thread_type type) {
  if (!sink) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "pSink");
    return 10008;
  }
  m_pEngItem = sink;
  m_type = type;
  LOG_THIS_INFO("CUcVideoEncodeThreadTask::Initialize psink " << static_cast<void*>(sink));
  return 0;
}

void CUcVideoThreadTask::OnEncodeProc() {
  if (m_dwStatus.load() == VIDEO_STATUS_PAUSE) {
    m_bBackOff = true;
    return;
  }
  if (!m_pEngItem) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "m_pEngItem");
    return;
  }
  int result = 0;
  if (m_type == VIDEO_THREAD_ENCODE)
    result = m_pEngItem->OnEncodeThreadRun();
  else if (m_type == VIDEO_THREAD_DECODE)
    result = m_pEngItem->OnDecodeThreadRun();
  // A non-zero result makes the next pass wait up to 30 ms for messages instead of polling with 0.
  m_bBackOff = result != 0;
}

void CUcVideoThreadTask::OnThreadRun() {
  LOG_THIS_INFO("CUcVideoEncodeThreadTask::OnThreadRun, Begin.");
  CMsgQueueBase::MsgsType msgs;
  while (!IsFlagStopped()) {
    if (m_dwStatus.load() == VIDEO_STATUS_STOP) break;
    CTimeValueWrapper wait(0, (m_dwStatus.load() == VIDEO_STATUS_RUN && !m_bBackOff) ? 0 : 30000);
    if (m_msgQueue.PopOrWaitPendingMsgs(msgs, wait, std::numeric_limits<DWORD>::max()) == RV_OK)
      m_msgQueue.ProcessMsgs(msgs);
    msgs.clear();
    // Status is read again after the messages, so a change made by one of them counts in this
    // pass.
    if (m_dwStatus.load() == VIDEO_STATUS_RUN) OnEncodeProc();
  }
  {
    // The lock keeps this read-modify-write from losing a flag that SetVideoStatus sets at the
    // same moment.
    CLockObjT<CMutexWrapper> guard(m_statusLock);
    m_dwStatus.store(m_dwStatus.load() | VIDEO_STATUS_ENDED);
  }
  m_msgQueue.DestroyPendingLocked();
  LOG_THIS_INFO("CUcVideoEncodeThreadTask::OnThreadRun, End.");
}
