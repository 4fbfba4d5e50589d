// CMsgQueueBase: the shared queue logic (order, stop state, overload warning, slow-message
// record) under the lock of a derived queue; it takes no lock itself. CSendMsg: the wrapper
// that carries a synchronous Send from another thread and is always freed by the target side.
#pragma once

#include <atomic>
#include <deque>

#include "engine/base/event_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/thread_id.h"

class CMsgQueueBase : public IMsgQueue {
 public:
  typedef std::deque<IMsg*> MsgsType;

  CMsgQueueBase();
  ~CMsgQueueBase() override;

  // Unlocked form; the derived queues lock around AppendMsg_l instead.
  int Post(IMsg* msg, IMsgQueue::MsgPriority priority) override;
  int Send(IMsg* msg) override;
  DWORD GetPendingCount() override { return m_pendingCount.load(std::memory_order_acquire); }

  // With the derived queue's lock held. RV_ERROR_NOT_FOUND when nothing is pending.
  int PopPendingMsgs(MsgsType& outMsgs, DWORD inMaxCount, DWORD* remaining = nullptr);
  int PopOnePendingMsg(IMsg*& outMsg, DWORD* remaining = nullptr);
  // On the queue's thread, without any lock: handles and destroys each message in order.
  void ProcessMsgs(const MsgsType& msgs);
  void ProcessOneMsg(IMsg* inMsg);
  // Destroys every pending message unhandled. Not for queues other threads still post to:
  // those take the messages out under their lock first (TakeAllPendingMsgs).
  void DestoryPendingMsgs();

  // The owning thread binds the queue when it starts.
  void SetThreadId(OS_THREAD_ID id) { m_threadId = id; }
  OS_THREAD_ID GetThreadId() const { return m_threadId; }
  bool IsStopped() const { return m_stopped.load(std::memory_order_acquire); }

  static void DestroyMsgs(MsgsType& msgs);

 protected:
  // With the derived queue's lock held, at the time of day `now` read before locking (the
  // coarse read serves: the check looks for a 3-second gap): appends and runs the overload
  // check. RV_ERROR_INVALID_ARG for null, RV_ERROR_NOT_OPEN when stopped; a refused message is
  // not destroyed here but by RefuseMsg, outside the lock.
  int AppendMsg_l(IMsg* msg, const CTimeValueWrapper& now);
  static void RefuseMsg(IMsg* msg);
  // With the derived queue's lock held: further posts are refused.
  void SetStopped() { m_stopped.store(true, std::memory_order_release); }
  // With the derived queue's lock held: moves every pending message out.
  void TakeAllPendingMsgs(MsgsType& outMsgs);

 private:
  MsgsType m_pendingMsgs;
  std::atomic<DWORD> m_pendingCount{0};
  OS_THREAD_ID m_threadId{};
  std::atomic<bool> m_stopped{false};
  CTimeValueWrapper m_lastCheckTime;
};

class CSendMsg : public IMsg {
 public:
  CSendMsg(IMsg* msg, CMsgQueueBase* queue);
  ~CSendMsg() override;

  int OnMsgHandled() override;
  void OnDestory() override;
  // The sender's side: waits, posts the wrapper back for its second pass and returns the
  // handler's result. The wrapper must not be touched afterwards.
  int WaitResultAndDeleteThis();

 private:
  IMsg* m_msg = nullptr;
  CMsgQueueBase* m_targetQueue = nullptr;
  CEventWrapper m_SendMsg;
  bool m_done = false;
  int m_result = RV_ERROR_CHECK_FAILED;
};
