#include "engine/thread/ace_reactor_notify_pipe.h"

#include <sys/socket.h>

#include <cerrno>
#include <mutex>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/thread/ace_reactor.h"

CACEReactorNotifyPipe::~CACEReactorNotifyPipe() {
  Close();
}

int CACEReactorNotifyPipe::Open(CACEReactor* reactor) {
  if (m_reactor) {
    UC_ASSERT(!m_reactor);
    Close();
  }
  m_reactor = reactor;
  UC_ASSERT_RETURN(m_reactor, RV_ERROR_INVALID_ARG);
  int rv;
  {
    std::unique_lock<std::shared_mutex> guard(m_writeLock);
    rv = m_pipeNotify.Open(65535);
  }
  if (rv == RV_OK) rv = m_reactor->RegisterHandler(this, IEventHandler::READ_MASK);
  if (rv != RV_OK) {
    LOG_THIS_INFO("failed");
    Close();
    return rv;
  }
  LOG_THIS_INFO("read_fd=" << m_pipeNotify.GetReadHandle() << ", write_fd=" << m_pipeNotify.GetWriteHandle());
  return RV_OK;
}

int CACEReactorNotifyPipe::Close() {
  if (m_reactor) {
    m_reactor->RemoveHandler(this, IEventHandler::ALL_EVENTS_MASK);
    m_reactor = nullptr;
  }
  // A writer blocked on a full pair holds the shared lock; ending the reading side fails its
  // send (EPIPE, no signal) so the exclusive lock can be had.
  OS_HANDLE readEnd = m_pipeNotify.GetReadHandle();
  if (readEnd != OS_INVALID_HANDLE) shutdown(readEnd, SHUT_RDWR);
  std::unique_lock<std::shared_mutex> guard(m_writeLock);
  return m_pipeNotify.Close();
}

int CACEReactorNotifyPipe::Notify(IEventHandler* handler, IEventHandler::MASK mask) {
  std::shared_lock<std::shared_mutex> guard(m_writeLock);
  OS_HANDLE writeEnd = m_pipeNotify.GetWriteHandle();
  if (writeEnd == OS_INVALID_HANDLE) {
    LOG_THIS_WARN("WriteHandle INVALID.");
    return RV_ERROR_NOT_OPEN;
  }
  OS_HANDLE fdNew = OS_INVALID_HANDLE;
  if (handler) {
    fdNew = handler->GetHandle();
    UC_ASSERT(fdNew != OS_INVALID_HANDLE);
  }
  CNotifyRecord record{fdNew, mask};
  ssize_t sendCount;
  do {
    sendCount = send(writeEnd, &record, sizeof(record), MSG_NOSIGNAL);
  } while (sendCount < 0 && errno == EINTR);
  if (sendCount != static_cast<ssize_t>(sizeof(record))) {
    LOG_THIS_ERROR("sendCount=" << static_cast<long>(sendCount) << ",fd=" << fdNew << ", err=" << errno);
    return RV_ERROR_UNEXPECTED;
  }
  return RV_OK;
}

int CACEReactorNotifyPipe::OnInput(OS_HANDLE inFd) {
  UC_ASSERT(inFd == m_pipeNotify.GetReadHandle());
  OS_HANDLE readEnd = m_pipeNotify.GetReadHandle();
  CNotifyRecord record{};
  ssize_t readResult;
  do {
    readResult = recv(readEnd, &record, sizeof(record), 0);
  } while (readResult < 0 && errno == EINTR);
  if (readResult != static_cast<ssize_t>(sizeof(record))) {
    LOG_THIS_ERROR("readResult=" << static_cast<long>(readResult) << ",fd=" << readEnd << ",err=" << errno);
    return 0;
  }
  if (record.handle == readEnd) return 0;  // a bare wake-up: the wait has ended, which was all
  UC_ASSERT_RETURN(m_reactor, 0);
  m_reactor->ProcessHandleEvent(record.handle, record.mask, true);
  return 0;
}
