// CACEReactorSelect: the network thread's reactor. Each turn fires the due timers, waits for
// socket readiness or a wake-up (at least 40 ms; 1 s when no timer is due within 2 s), then
// dispatches read readiness and after it write readiness, each in ascending handle order. The
// wait is a poll(2), so handles of any value up to the table's size work.
#pragma once

#include <poll.h>
#include <time.h>

#include <vector>

#include "engine/thread/ace_reactor.h"
#include "engine/thread/ace_reactor_notify_pipe.h"

class CACEReactorSelect : public CACEReactor {
 public:
  CACEReactorSelect() = default;
  ~CACEReactorSelect() override;

  int Open(CThreadWrapper* inBindThread) override;
  int NotifyHandler(IEventHandler* handler, IEventHandler::MASK mask) override;
  int RunEventLoop() override;
  int StopEventLoop() override;
  int Close() override;

  int OnHandleRegister(OS_HANDLE, IEventHandler::MASK, const IEventHandler*) override { return 0; }
  void OnHandleRemoved(OS_HANDLE) override {}

  // The wait of a turn for the time until the next timer.
  static CTimeValueWrapper ComputeWait(const CTimeValueWrapper& remain);

  const CPipeWrapper& GetNotifyPipe() const { return m_notifyPipe.GetPipe(); }

 private:
  // Fills m_pollFds from the table in ascending handle order; returns the highest handle or -1.
  int CollectHandles();

  CACEReactorNotifyPipe m_notifyPipe;
  std::vector<pollfd> m_pollFds;
};
