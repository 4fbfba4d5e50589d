// CEventHandlerRepository: the reactor's handle table, indexed by handle value, one handler per
// handle. Reactor thread only.
#pragma once

#include <vector>

#include "engine/thread/event_handler.h"

class CEventHandlerRepository {
 public:
  static constexpr int kMaxHandlers = 4096;

  class CElement {
   public:
    CElement() = default;
    CElement(IEventHandler* handler, IEventHandler::MASK mask) : m_handler(handler), m_mask(mask) {}
    bool IsCleared() const { return m_handler == nullptr; }

    IEventHandler* m_handler = nullptr;
    IEventHandler::MASK m_mask = IEventHandler::NULL_MASK;
  };

  int Open();
  int Close();
  bool IsOpen() const { return !m_handlers.empty(); }
  int GetSize() const { return static_cast<int>(m_handlers.size()); }
  bool IsVaildHandle(OS_HANDLE inFd) const { return inFd >= 0 && inFd < GetSize(); }

  // 0 when the slot was free, RV_ERROR_FOUND when it had a handler; RV_ERROR_INVALID_ARG / RV_ERROR_NOT_OPEN
  // on errors.
  int Bind(OS_HANDLE inFd, const CElement& inEle);
  int UnBind(OS_HANDLE inFd);
  // Null when the handle is out of range, free, or the table is closed.
  CElement* Find(OS_HANDLE inFd);

  // One above the highest handle that may hold a handler; the scan of a turn stops there.
  int GetScanEnd() const { return m_scanEnd; }

 private:
  std::vector<CElement> m_handlers;
  int m_scanEnd = 0;
};
