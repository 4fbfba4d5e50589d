#include "engine/thread/msg_queue_base.h"

#include <typeinfo>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/thread/coarse_clock.h"

namespace {
const CTimeValueWrapper kOverloadCheckPeriod(3, 0);
const DWORD kOverloadCount = 100;
const DWORD kSlowMsgMs = 200;
}  // namespace

CMsgQueueBase::CMsgQueueBase() : m_lastCheckTime(CoarseTimeOfDay()) {}

CMsgQueueBase::~CMsgQueueBase() {
  DestoryPendingMsgs();
}

int CMsgQueueBase::AppendMsg_l(IMsg* msg, const CTimeValueWrapper& now) {
  if (!msg) return RV_ERROR_INVALID_ARG;
  if (IsStopped()) return RV_ERROR_NOT_OPEN;
  m_pendingMsgs.push_back(msg);
  DWORD count = m_pendingCount.load(std::memory_order_relaxed) + 1;
  m_pendingCount.store(count, std::memory_order_release);
  // A flooded queue must not flood the log: one look per 3 seconds.
  if (now - m_lastCheckTime > kOverloadCheckPeriod) {
    if (count > kOverloadCount) {
      LOG_ERROR("CMsgQueueBase::Post, m_pendingCount=" << count << ",m_threadId=" << m_threadId);
    }
    m_lastCheckTime = now;
  }
  return RV_OK;
}

void CMsgQueueBase::RefuseMsg(IMsg* msg) {
  LOG_WARN("CMsgQueueBase::Post, stopped.");
  msg->OnDestory();
}

int CMsgQueueBase::Post(IMsg* msg, IMsgQueue::MsgPriority) {
  int rv = AppendMsg_l(msg, CoarseTimeOfDay());
  if (rv == RV_ERROR_NOT_OPEN) RefuseMsg(msg);
  return rv;
}

int CMsgQueueBase::Send(IMsg* msg) {
  if (!msg) return RV_ERROR_INVALID_ARG;
  if (IsStopped()) {
    LOG_WARN("stopped.");
    msg->OnDestory();
    return RV_ERROR_WRONG_STATE;
  }
  if (IsEqualCurrentThread(m_threadId)) {
    // Runs at once, ahead of anything posted earlier.
    int rv = msg->OnMsgHandled();
    msg->OnDestory();
    return rv;
  }
  CSendMsg* wrapper = new CSendMsg(msg, this);
  int rv = Post(wrapper, IMsgQueue::MP_NORMAL);
  if (rv != RV_OK) {
    // The refusal has destroyed the wrapped message through the wrapper already.
    delete wrapper;
    return rv;
  }
  return wrapper->WaitResultAndDeleteThis();
}

int CMsgQueueBase::PopPendingMsgs(MsgsType& outMsgs, DWORD inMaxCount, DWORD* remaining) {
  UC_ASSERT(outMsgs.empty());
  UC_ASSERT(inMaxCount > 0);
  DWORD count = m_pendingCount.load(std::memory_order_relaxed);
  if (count == 0) return RV_ERROR_NOT_FOUND;
  if (count > inMaxCount) {
    outMsgs.insert(outMsgs.end(), m_pendingMsgs.begin(), m_pendingMsgs.begin() + inMaxCount);
    m_pendingMsgs.erase(m_pendingMsgs.begin(), m_pendingMsgs.begin() + inMaxCount);
    count -= inMaxCount;
  } else if (outMsgs.empty()) {
    m_pendingMsgs.swap(outMsgs);
    count = 0;
  } else {
    outMsgs.insert(outMsgs.end(), m_pendingMsgs.begin(), m_pendingMsgs.end());
    m_pendingMsgs.clear();
    count = 0;
  }
  m_pendingCount.store(count, std::memory_order_release);
  if (remaining) *remaining = count;
  return RV_OK;
}

int CMsgQueueBase::PopOnePendingMsg(IMsg*& outMsg, DWORD* remaining) {
  UC_ASSERT(!outMsg);
  DWORD count = m_pendingCount.load(std::memory_order_relaxed);
  if (count == 0) return RV_ERROR_NOT_FOUND;
  outMsg = m_pendingMsgs.front();
  m_pendingMsgs.pop_front();
  m_pendingCount.store(--count, std::memory_order_release);
  if (remaining) *remaining = count;
  return RV_OK;
}

void CMsgQueueBase::ProcessMsgs(const MsgsType& msgs) {
  if (msgs.empty()) return;
  // One clock read per message: a message's end is the next one's start.
  DWORD start = CoarseTickMs();
  for (IMsg* msg : msgs) {
    if (!msg) {
      ProcessOneMsg(msg);
      start = CoarseTickMs();
      continue;
    }
    // The message is gone afterwards; keep its name for the record.
    const char* name = typeid(*msg).name();
    ProcessOneMsg(msg);
    const DWORD end = CoarseTickMs();
    const DWORD spent = end - start;
    if (spent > kSlowMsgMs) {
      LOG_INFO("spend too many time=" << spent << ",msgname=" << name
                                      << ",pMsg=" << static_cast<const void*>(msg));
      start = CoarseTickMs();  // the record's own writing is no part of the next message
    } else {
      start = end;
    }
  }
}

void CMsgQueueBase::ProcessOneMsg(IMsg* inMsg) {
  UC_ASSERT_RETURN_VOID(inMsg);
  inMsg->OnMsgHandled();
  inMsg->OnDestory();
}

void CMsgQueueBase::TakeAllPendingMsgs(MsgsType& outMsgs) {
  m_pendingMsgs.swap(outMsgs);
  m_pendingMsgs.clear();
  m_pendingCount.store(0, std::memory_order_release);
}

void CMsgQueueBase::DestroyMsgs(MsgsType& msgs) {
  for (IMsg* msg : msgs) {
    if (msg) msg->OnDestory();
  }
  msgs.clear();
}

void CMsgQueueBase::DestoryPendingMsgs() {
  MsgsType msgs;
  TakeAllPendingMsgs(msgs);
  DestroyMsgs(msgs);
}

// ---- CSendMsg ----

CSendMsg::CSendMsg(IMsg* msg, CMsgQueueBase* queue) : m_msg(msg), m_targetQueue(queue) {}

CSendMsg::~CSendMsg() {
  if (m_msg) {
    m_msg->OnDestory();
    m_msg = nullptr;
    m_SendMsg.Signal();
  }
}

int CSendMsg::OnMsgHandled() {
  if (m_done) return RV_OK;
  m_result = m_msg ? m_msg->OnMsgHandled() : RV_ERROR_NULL_OBJECT;
  return m_result;
}

void CSendMsg::OnDestory() {
  if (m_done) {
    delete this;
    return;
  }
  m_done = true;
  if (m_msg) m_msg->OnDestory();
  m_msg = nullptr;
  // The sender may post this wrapper back at once; nothing of it is touched after the signal.
  m_SendMsg.Signal();
}

int CSendMsg::WaitResultAndDeleteThis() {
  int rv = m_SendMsg.Wait();
  if (rv != RV_OK) {
    LOG_ERROR("m_SendMsg.Wait() failed!");
    return rv;
  }
  int result = m_result;
  CMsgQueueBase* queue = m_targetQueue;
  // The second pass frees the wrapper on the target side.
  queue->Post(this, IMsgQueue::MP_NORMAL);
  return result;
}
