#include "engine/thread/ace_reactor_select.h"

#include <cerrno>
#include <cstring>

#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/thread/timer_queue_base.h"

namespace {

const CTimeValueWrapper kLongWaitThreshold(2, 0);
const CTimeValueWrapper kIdleWait(1, 0);
const int32_t kMinWaitUs = 40000;
const IEventHandler::MASK kReadSetBits =
    IEventHandler::ACCEPT_MASK | IEventHandler::CONNECT_MASK | IEventHandler::READ_MASK;
const IEventHandler::MASK kWriteSetBits = IEventHandler::CONNECT_MASK | IEventHandler::WRITE_MASK;
const IEventHandler::MASK kReadReadyMask = 0x7;
const IEventHandler::MASK kWriteReadyMask = 0xA;
// What select(2) counts as readable and writable; a descriptor closed while registered counts
// as both, so its handler meets the error in its own call.
const short kReadable = POLLIN | POLLRDNORM | POLLRDBAND | POLLHUP | POLLERR | POLLNVAL;
const short kWritable = POLLOUT | POLLWRNORM | POLLWRBAND | POLLERR | POLLNVAL;
const short kReadyRead = 1;
const short kReadyWrite = 2;

}  // namespace

CACEReactorSelect::~CACEReactorSelect() {
  Close();
}

CTimeValueWrapper CACEReactorSelect::ComputeWait(const CTimeValueWrapper& remain) {
  if (remain >= kLongWaitThreshold) return kIdleWait;
  int32_t usec = remain.GetUsec() < kMinWaitUs ? kMinWaitUs : remain.GetUsec();
  return CTimeValueWrapper(remain.GetSec() < 0 ? 0 : remain.GetSec(), usec);
}

int CACEReactorSelect::Open(CThreadWrapper* inBindThread) {
  int rv = CACEReactor::Open(inBindThread);
  if (rv == RV_OK) rv = m_notifyPipe.Open(this);
  if (rv != RV_OK) {
    Close();
    LOG_THIS_ERROR("CACEReactorSelect::Open, failed! rv=" << rv);
    return rv;
  }
  SetStartFlag();
  LOG_THIS_INFO("CACEReactorSelect::Open, notify_fd=" << m_notifyPipe.GetHandle()
                                                      << ", handlers=" << m_repository.GetSize());
  return RV_OK;
}

int CACEReactorSelect::NotifyHandler(IEventHandler* handler, IEventHandler::MASK mask) {
  return m_notifyPipe.Notify(handler, mask);
}

int CACEReactorSelect::StopEventLoop() {
  SetStopFlag();
  m_notifyPipe.Notify(&m_notifyPipe, IEventHandler::NULL_MASK);
  return RV_OK;
}

int CACEReactorSelect::Close() {
  m_notifyPipe.Close();
  return CACEReactor::Close();
}

int CACEReactorSelect::CollectHandles() {
  m_pollFds.clear();
  int maxFd = -1;
  bool sorted = true;
  const int end = m_repository.GetScanEnd();
  for (int fd = 0; fd < end; ++fd) {
    CEventHandlerRepository::CElement* element = m_repository.Find(fd);
    if (!element) continue;
    OS_HANDLE handle = element->m_handler->GetHandle();
    // A handle outside the table could never be dispatched; watching it would only spin.
    if (!m_repository.IsVaildHandle(handle)) continue;
    short events = 0;
    if (element->m_mask & kReadSetBits) events |= POLLIN;
    if (element->m_mask & kWriteSetBits) events |= POLLOUT;
    if (!events) continue;
    if (handle <= maxFd) sorted = false;
    if (handle > maxFd) maxFd = handle;
    m_pollFds.push_back(pollfd{handle, events, 0});
  }
  if (!sorted) {
    // A handler answered another handle than its slot: keep ascending order, one entry per handle.
    std::sort(m_pollFds.begin(), m_pollFds.end(),
              [](const pollfd& a, const pollfd& b) { return a.fd < b.fd; });
    size_t out = 0;
    for (size_t i = 0; i < m_pollFds.size(); ++i) {
      if (out > 0 && m_pollFds[out - 1].fd == m_pollFds[i].fd)
        m_pollFds[out - 1].events |= m_pollFds[i].events;
      else
        m_pollFds[out++] = m_pollFds[i];
    }
    m_pollFds.resize(out);
  }
  return maxFd;
}

int CACEReactorSelect::RunEventLoop() {
  if (IsFlagStopped()) return RV_OK;
  do {
    CTimeValueWrapper remain = CTimeValueWrapper::s_max;
    if (m_timerQueue) m_timerQueue->CheckExpire(&remain);
    // Computed afresh every turn from the timer queue.
    CTimeValueWrapper wait = ComputeWait(remain);
    timespec timeout{static_cast<time_t>(wait.GetSec()), static_cast<long>(wait.GetUsec()) * 1000L};
    int nMaxFd = CollectHandles();
    UC_ASSERT(nMaxFd >= 0);
    // The wake-up pipe, seldom ready, waits at the end of the array during the wait: the kernel
    // stops queueing itself on the handles once one is found ready, so the busy sockets go first.
    // The array is put back in ascending order before the dispatch.
    auto pipe = std::lower_bound(m_pollFds.begin(), m_pollFds.end(), m_notifyPipe.GetHandle(),
                                 [](const pollfd& entry, int fd) { return entry.fd < fd; });
    bool movePipe = pipe != m_pollFds.end() && pipe->fd == m_notifyPipe.GetHandle();
    if (movePipe) std::rotate(pipe, pipe + 1, m_pollFds.end());
    int n = ppoll(m_pollFds.data(), m_pollFds.size(), &timeout, nullptr);
    if (movePipe) std::rotate(pipe, m_pollFds.end() - 1, m_pollFds.end());
    if (n > 0) {
      // Ready bits as select counts them: a handle ready both ways counts twice.
      int ready = 0;
      for (pollfd& entry : m_pollFds) {
        short flags = 0;
        if ((entry.events & POLLIN) && (entry.revents & kReadable)) flags |= kReadyRead;
        if ((entry.events & POLLOUT) && (entry.revents & kWritable)) flags |= kReadyWrite;
        entry.revents = flags;
        ready += (flags & kReadyRead ? 1 : 0) + (flags & kReadyWrite ? 1 : 0);
      }
      for (const pollfd& entry : m_pollFds) {
        if ((entry.revents & kReadyRead) && m_repository.Find(entry.fd)) {
          --ready;
          ProcessHandleEvent(entry.fd, kReadReadyMask, false);
        }
      }
      if (ready > 0) {
        for (const pollfd& entry : m_pollFds) {
          if ((entry.revents & kReadyWrite) && m_repository.Find(entry.fd)) {
            --ready;
            ProcessHandleEvent(entry.fd, kWriteReadyMask, false);
          }
        }
      }
    } else if (n < 0 && errno != EINTR) {
      int err = errno;
      char reason[128];
      LOG_THIS_ERROR("CACEReactorSelect::RunEventLoop, poll() failed! nMaxFd="
                     << nMaxFd << " err=" << err << ",reason=" << strerror_r(err, reason, sizeof(reason)));
    }
  } while (!IsFlagStopped());
  return RV_OK;
}
