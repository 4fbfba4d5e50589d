// CACEReactorNotifyPipe: the reactor's wake-up. Any thread writes an 8-byte record {handle,
// mask} into the pair; the reactor thread reads one record per readiness and acts on it:
// handle -1 with EVENTQUEUE_MASK drains the message queue, the pipe's own reading end is a bare
// wake-up, any other handle is dispatched to its handler. Notify and Close may race: Close
// waits for writers in flight, so a record never goes to a closed (or reused) descriptor.
#pragma once

#include <cstdint>
#include <shared_mutex>

#include "engine/thread/event_handler.h"
#include "engine/thread/pipe_wrapper.h"

class CACEReactor;

class CACEReactorNotifyPipe : public IEventHandler {
 public:
  struct CNotifyRecord {
    int32_t handle;
    int32_t mask;
  };

  CACEReactorNotifyPipe() = default;
  ~CACEReactorNotifyPipe() override;

  // Reactor thread.
  int Open(CACEReactor* reactor);
  int Close();
  // Any thread. 0; RV_ERROR_NOT_OPEN when closed; RV_ERROR_UNEXPECTED when the record could not be sent
  // whole.
  int Notify(IEventHandler* handler, IEventHandler::MASK mask);

  OS_HANDLE GetHandle() const override { return m_pipeNotify.GetReadHandle(); }
  const CPipeWrapper& GetPipe() const { return m_pipeNotify; }
  int OnInput(OS_HANDLE inFd) override;

 private:
  CPipeWrapper m_pipeNotify;
  CACEReactor* m_reactor = nullptr;
  std::shared_mutex m_writeLock;  // shared by writers, exclusive to change the pair
};
