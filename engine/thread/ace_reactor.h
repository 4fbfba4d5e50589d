// CACEReactor: the reactor base: its thread, that thread's queues and the handle table, the
// registration rules and the processing of one event. Everything but NotifyHandler,
// StopEventLoop and GetPendingEventsCount runs on the reactor's thread, without locks. The
// reactor owns its table; the thread object owns the queues and the reactor.
#pragma once

#include "engine/thread/event_handler.h"
#include "engine/thread/event_handler_repository.h"
#include "engine/thread/msg_queue_base.h"
#include "engine/thread/stop_flag.h"

class CMsgQueueByMutex;
class CTimerQueueBase;

class CACEReactor : public IACEReactor, public CStopFlag {
 public:
  static constexpr DWORD kDrainBatch = 10;
  static constexpr DWORD kDrainBudgetMs = 500;

  CACEReactor() = default;
  ~CACEReactor() override = default;

  int Open(CThreadWrapper* inBindThread) override;
  int RegisterHandler(IEventHandler* inEh, IEventHandler::MASK inMask) override;
  int RemoveHandler(IEventHandler* inEh, IEventHandler::MASK inMask) override;
  int Close() override;

  virtual int GetPendingEventsCount();
  virtual void OnHandleRemoved(OS_HANDLE handle) = 0;
  virtual int OnHandleRegister(OS_HANDLE handle, IEventHandler::MASK mask, const IEventHandler* handler) = 0;

  // Reactor thread: one event for a handle as if it were ready (fromNotify: it came through
  // NotifyHandler), or for the handle -1 with EVENTQUEUE_MASK, a drain of the message queue.
  int ProcessHandleEvent(OS_HANDLE handle, IEventHandler::MASK mask, bool fromNotify);

  CEventHandlerRepository& GetRepository() { return m_repository; }

 protected:
  int RemoveHandler_i(IEventHandler* inEh, IEventHandler::MASK inMask, bool dropAfterError);
  int ProcessSocketEvent(OS_HANDLE handle, IEventHandler::MASK inMask, bool fromNotify);
  void DrainMsgQueue(IEventHandler::MASK inMask);

  CEnsureSingleThread m_ensureSingleThread;
  CMsgQueueByMutex* m_msgQueue = nullptr;
  CTimerQueueBase* m_timerQueue = nullptr;
  CThreadWrapper* m_thread = nullptr;
  CEventHandlerRepository m_repository;

 private:
  CMsgQueueBase::MsgsType m_drainBatch;
};
