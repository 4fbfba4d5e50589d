#include "engine/thread/event_handler_repository.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/thread/assert_as.h"

int CEventHandlerRepository::Open() {
  if (!m_handlers.empty()) {
    UC_ASSERT_AS(false, "!m_handlers");
    return RV_ERROR_ALREADY_OPEN;
  }
  m_handlers.assign(kMaxHandlers, CElement());
  m_scanEnd = 0;
  return RV_OK;
}

int CEventHandlerRepository::Close() {
  m_handlers.clear();
  m_handlers.shrink_to_fit();
  m_scanEnd = 0;
  return RV_OK;
}

int CEventHandlerRepository::Bind(OS_HANDLE inFd, const CElement& inEle) {
  if (!m_handlers.empty() && !IsVaildHandle(inFd)) {
    LOG_WARN("inFd=" << inFd);
    return RV_ERROR_INVALID_ARG;
  }
  UC_ASSERT_RETURN(!inEle.IsCleared(), RV_ERROR_INVALID_ARG);
  if (m_handlers.empty()) {
    UC_ASSERT_AS(false, "m_handlers");
    return RV_ERROR_NOT_OPEN;
  }
  CElement& slot = m_handlers[static_cast<size_t>(inFd)];
  bool had = !slot.IsCleared();
  slot = inEle;
  if (inFd >= m_scanEnd) m_scanEnd = inFd + 1;
  return had ? RV_ERROR_FOUND : RV_OK;
}

int CEventHandlerRepository::UnBind(OS_HANDLE inFd) {
  if (m_handlers.empty()) {
    UC_ASSERT_AS(false, "m_handlers");
    return RV_ERROR_NOT_OPEN;
  }
  UC_ASSERT_RETURN(IsVaildHandle(inFd), RV_ERROR_INVALID_ARG);
  m_handlers[static_cast<size_t>(inFd)] = CElement();
  while (m_scanEnd > 0 && m_handlers[static_cast<size_t>(m_scanEnd - 1)].IsCleared()) --m_scanEnd;
  return RV_OK;
}

CEventHandlerRepository::CElement* CEventHandlerRepository::Find(OS_HANDLE inFd) {
  if (!IsVaildHandle(inFd)) return nullptr;
  CElement* element = &m_handlers[static_cast<size_t>(inFd)];
  return element->IsCleared() ? nullptr : element;
}
