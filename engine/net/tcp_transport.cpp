#include "engine/net/tcp_transport.h"

#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/uio.h>

#include <string>

#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/net/bind_thread_msg.h"
#include "engine/net/bind_thread_opt_param.h"
#include "engine/net/net_result_codes.h"
#include "engine/net/transport_options.h"
#include "engine/thread/assert_as.h"
#include "engine/thread/thread_wrapper.h"

namespace {

const CTimeValueWrapper kPollInterval(0, 40000);

const char* ErrorText(int error, char* buffer, size_t size) {
  return strerror_r(error, buffer, size);
}

}  // namespace

CTcpTransport::CTcpTransport(CThreadWrapper* thread) {
  DWORD now = get_tick_count();
  m_send.Start(now);
  m_recv.Start(now);
  UseThread(thread);
}

CTcpTransport::~CTcpTransport() {
  StopPoll();
  Close_t(0);
  // A bind running on another thread finishes first.
  m_bindMutex.Lock();
  m_bindMutex.Unlock();
  m_socket.Close();
}

void CTcpTransport::UseThread(CThreadWrapper* thread) {
  m_thread.store(thread, std::memory_order_release);
  CThreadInfo* info = thread ? CNetworkThreadManager::Instance()->FindThreadInfo(thread->GetId()) : nullptr;
  if (info) {
    m_recvBuffer = info->GetReceiveScratch();
  } else {
    // Not a network thread: a buffer of its own rather than none.
    if (!m_ownBuffer) m_ownBuffer.reset(new char[kRecvSize]);
    m_recvBuffer = m_ownBuffer.get();
  }
}

void CTcpTransport::ArmPoll() {
  // Reads run at least every 40 ms, on the owning thread only, and only with a sink to take them.
  CThreadWrapper* thread = GetOwnerThread();
  if (!thread || !IsEqualCurrentThread(thread->GetId())) return;
  m_pollTimer.Reset();
  m_pollTimer.Schedule(this, kPollInterval, 0);
}

void CTcpTransport::StopPoll() {
  m_pollTimer.Cancel();
  m_pollTimer.Reset();
}

int CTcpTransport::RegisterHandler() {
  CThreadWrapper* thread = GetOwnerThread();
  if (!thread) return RV_OK;
  IEventHandler::MASK mask = READ_MASK | (m_sendBlocked ? WRITE_MASK : 0);
  int rv = thread->GetReactor()->RegisterHandler(this, mask);
  if (rv == RV_OK || rv == RV_ERROR_FOUND) return RV_OK;
  LOG_THIS_ERROR("RegisterHandler failed! rv=" << rv);
  return rv;
}

void CTcpTransport::RemoveHandler() {
  CThreadWrapper* thread = GetOwnerThread();
  if (thread && m_socket.GetHandle() != OS_INVALID_HANDLE)
    thread->GetReactor()->RemoveHandler(this, ALL_EVENTS_MASK);
  m_thread.store(nullptr, std::memory_order_release);
}

int CTcpTransport::Open_t() {
  int size = kSocketBufferSize;
  SetOption(TP_OPT_TRANSPORT_RCV_BUF_LEN, &size);
  size = kSocketBufferSize;
  SetOption(TP_OPT_TRANSPORT_SND_BUF_LEN, &size);
  // Sends carry MSG_NOSIGNAL; there is no SO_NOSIGPIPE to set here.
  if (m_socket.SetIntOption(IPPROTO_TCP, TCP_NODELAY, 1) == -1) {
    char text[128];
    LOG_THIS_ERROR(
        "SetOption(TCP_NODELAY) failed! err=" << errno << ",reason=" << ErrorText(errno, text, sizeof(text)));
    return RV_ERROR_NETWORK_SOCKET_ERROR;
  }
  int rv = RegisterHandler();
  if (rv == RV_OK) ArmPoll();
  return rv;
}

int CTcpTransport::Close_t(int) {
  if (m_socket.GetHandle() == OS_INVALID_HANDLE) return RV_OK;
  CThreadWrapper* thread = GetOwnerThread();
  if (thread) thread->GetReactor()->RemoveHandler(this, ALL_EVENTS_MASK);
  m_thread.store(nullptr, std::memory_order_release);
  m_socket.Close();
  m_closeTimer.Cancel();
  StopPoll();
  ReleaseLoad();
  return RV_OK;
}

int CTcpTransport::SendData(CDataPackage& data) {
  OS_HANDLE fd = m_socket.GetHandle();
  if (fd == OS_INVALID_HANDLE) return RV_ERROR_CHECK_FAILED;
  if (m_sendBlocked) return RV_ERROR_WOULD_BLOCK;

  iovec iov[kMaxIov];
  unsigned total = 0;
  std::string flat;
  unsigned count = DescribeForSend(data, iov, flat, total);

  unsigned sent = 0;
  int error = 0;
  if (count == 0) {
    if (::send(fd, "", 0, MSG_NOSIGNAL) < 0) error = errno;
  }
  unsigned first = 0;
  while (sent < total) {
    ssize_t n;
    if (count - first == 1) {
      // One piece left: send skips the kernel's copy of the message header and vector.
      n = ::send(fd, iov[first].iov_base, iov[first].iov_len, MSG_NOSIGNAL);
    } else {
      msghdr msg;
      memset(&msg, 0, sizeof(msg));
      msg.msg_iov = iov + first;
      msg.msg_iovlen = count - first;
      n = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    sent += static_cast<unsigned>(n);
    size_t left = static_cast<size_t>(n);
    while (left && first < count) {
      if (left >= iov[first].iov_len) {
        left -= iov[first].iov_len;
        ++first;
      } else {
        iov[first].iov_base = static_cast<char*>(iov[first].iov_base) + left;
        iov[first].iov_len -= left;
        left = 0;
      }
    }
  }

  if (error) {
    char text[128];
    if (error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS) {
      m_sendBlocked = true;
      if (CThreadWrapper* thread = GetOwnerThread())
        thread->GetReactor()->RegisterHandler(this, READ_MASK | WRITE_MASK);
      LOG_THIS_WARN("sendv() failed but ok! err=" << error
                                                  << ", reason=" << ErrorText(error, text, sizeof(text)));
    } else {
      LOG_THIS_WARN("sendv() failed! err=" << error << ", reason=" << ErrorText(error, text, sizeof(text)));
      m_sendBlocked = true;
      if (!m_closeTimer.IsScheduled()) m_closeTimer.Schedule(this, CTimeValueWrapper::s_zero, 1);
      return RV_ERROR_NETWORK_SOCKET_ERROR;
    }
  }

  m_send.m_bytes += sent;
  m_send.Update(get_tick_count(), 10000, true);
  if (m_sendBlocked) {
    data.AdvancePackageReadPtr(sent);
    return RV_ERROR_WOULD_BLOCK;
  }
  return RV_OK;
}

int CTcpTransport::OnInput(OS_HANDLE) {
  if (m_socket.GetHandle() == OS_INVALID_HANDLE) return -1;
  int n = m_socket.Recv(m_recvBuffer, kRecvSize);
  if (n == 0) return -1;
  if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? -2 : -1;
  m_recv.m_bytes += static_cast<unsigned>(n);
  m_recv.Update(get_tick_count(), 10000, true);
  CDataPackage package(static_cast<unsigned>(n), m_recvBuffer, CDataPackage::DONT_DELETE,
                       static_cast<unsigned>(n));
  if (m_sink)
    m_sink->OnReceive(package, this);
  else
    UC_ASSERT(m_sink);
  // The sink may have closed us or moved us to another thread: this reactor lets go then.
  CThreadWrapper* thread = GetOwnerThread();
  bool stays = m_socket.GetHandle() != OS_INVALID_HANDLE && thread && IsEqualCurrentThread(thread->GetId());
  return stays ? 0 : -1;
}

int CTcpTransport::OnOutput(OS_HANDLE) {
  if (!m_sendBlocked || m_socket.GetHandle() == OS_INVALID_HANDLE) return 0;
  if (CThreadWrapper* thread = GetOwnerThread()) thread->GetReactor()->RemoveHandler(this, WRITE_MASK);
  m_sendBlocked = false;
  if (m_sink)
    m_sink->OnSend(this);
  else
    UC_ASSERT(m_sink);
  return 0;
}

void CTcpTransport::OnTimer(CTimerWrapper* timer) {
  if (timer == &m_pollTimer) {
    if (m_sink) OnInput(OS_INVALID_HANDLE);
  } else if (timer == &m_closeTimer) {
    OnClose(m_socket.GetHandle(), kCloseMask);
  }
}

int CTcpTransport::SetBufferOption(int option, void* arg, const char* name) {
  if (m_socket.SetOption(SOL_SOCKET, option, arg, sizeof(int)) == -1) {
    LOG_THIS_ERROR("SetOption(" << name << ") failed! err=" << errno);
    return RV_ERROR_NETWORK_SOCKET_ERROR;
  }
  return RV_OK;
}

int CTcpTransport::SetOption(unsigned int id, void* arg) {
  if (!arg) {
    UC_ASSERT_AS(false, "inArg");
    return RV_ERROR_INVALID_ARG;
  }
  int value = 0;
  switch (id) {
    case TP_OPT_TRANSPORT_SOCK_HANDLE:
      if (*static_cast<int*>(arg) != OS_INVALID_HANDLE) {
        CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "hdNew == OS_INVALID_HANDLE");
        return RV_ERROR_INVALID_ARG;
      }
      // The socket lives on with whoever read it: leave the reactor first, then forget it.
      if (m_socket.GetHandle() != OS_INVALID_HANDLE)
        if (CThreadWrapper* thread = GetOwnerThread())
          thread->GetReactor()->RemoveHandler(this, ALL_EVENTS_MASK);
      m_socket.SetHandle(OS_INVALID_HANDLE);
      return RV_OK;
    case TP_OPT_TRANSPORT_PEER_ADDR:
      m_peerAddr = *static_cast<CNetAddress*>(arg);
      return RV_OK;
    case TP_OPT_TRANSPORT_KEEPALIVE:
      value = *static_cast<int*>(arg) ? 1 : 0;
      return m_socket.SetIntOption(SOL_SOCKET, SO_KEEPALIVE, value) == -1 ? RV_ERROR_NETWORK_SOCKET_ERROR
                                                                          : RV_OK;
    case TP_OPT_TRANSPORT_RCV_BUF_LEN:
      return SetBufferOption(SO_RCVBUF, arg, "SO_RCVBUF");
    case TP_OPT_TRANSPORT_SND_BUF_LEN:
      return SetBufferOption(SO_SNDBUF, arg, "SO_SNDBUF");
    case TP_OPT_TRANSPORT_TOS:
      return SetTos2Socket(m_socket, arg);
    case TP_OPT_BIND_THREAD:
      return BindThread(static_cast<CBindThreadOptParam*>(arg));
    case TP_OPT_TRANSPORT_QOS:
      return SetQos2Socket(m_socket.GetHandle(), *static_cast<int*>(arg));
    case TP_OPT_TRANSPORT_TCP_NODELAY:
      value = *static_cast<int*>(arg);
      if (m_socket.SetIntOption(IPPROTO_TCP, TCP_NODELAY, value) == -1)
        LOG_THIS_ERROR("SetOption(TCP_NODELAY) failed! err=" << errno << ", nNoDelay=" << value);
      return RV_OK;
    case TP_OPT_TRANSPORT_FORCE_SEND:
      if (m_sendBlocked) {
        LOG_THIS_INFO("force send");
        m_sendBlocked = false;
        // Back to reading alone, so a writable socket is not reported over and over.
        if (CThreadWrapper* thread = GetOwnerThread()) thread->GetReactor()->RemoveHandler(this, WRITE_MASK);
      }
      return RV_OK;
    case TP_OPT_TRANSPORT_RCV_LOWAT:
      value = *static_cast<int*>(arg);
      if (m_socket.SetIntOption(SOL_SOCKET, SO_RCVLOWAT, value) == -1)
        LOG_THIS_ERROR("SetOption(SO_RCVLOWAT) failed! err=" << errno << ", nNoDelay=" << value);
      return RV_OK;
    case TP_OPT_TRANSPORT_NOOP:
      return RV_OK;
    default:
      LOG_THIS_WARN("unknown command=" << id << ", arg=" << arg);
      return RV_ERROR_INVALID_ARG;
  }
}

int CTcpTransport::GetOption(unsigned int id, void* arg) {
  if (!arg) {
    UC_ASSERT_AS(false, "outArg");
    return RV_ERROR_INVALID_ARG;
  }
  switch (id) {
    case TP_OPT_TRANSPORT_FIO_NREAD: {
      int ready = 0;
      if (m_socket.Control(FIONREAD, &ready) == -1) {
        LOG_THIS_WARN("(TP_OPT_TRANSPORT_FIO_NREAD) failed! err=" << errno);
        return RV_ERROR_NETWORK_SOCKET_ERROR;
      }
      *static_cast<int*>(arg) = ready;
      return RV_OK;
    }
    case TP_OPT_TRANSPORT_SOCK_HANDLE:
      *static_cast<int*>(arg) = m_socket.GetHandle();
      return RV_OK;
    case TP_OPT_TRANSPORT_LOCAL_ADDR:
      if (m_socket.GetLocalAddr(*static_cast<CNetAddress*>(arg)) == -1) {
        LOG_THIS_WARN("(TP_OPT_TRANSPORT_LOCAL_ADDR) failed! err=" << errno);
        return RV_ERROR_NETWORK_SOCKET_ERROR;
      }
      return RV_OK;
    case TP_OPT_TRANSPORT_PEER_ADDR:
      if (m_peerAddr.GetPort() != 0) {
        *static_cast<CNetAddress*>(arg) = m_peerAddr;
        return RV_OK;
      }
      if (m_socket.GetRemoteAddr(*static_cast<CNetAddress*>(arg)) == -1) {
        LOG_THIS_WARN("(TP_OPT_TRANSPORT_PEER_ADDR) failed! err=" << errno);
        return RV_ERROR_NETWORK_SOCKET_ERROR;
      }
      return RV_OK;
    case TP_OPT_TRANSPORT_SOCK_ALIVE: {
      unsigned char& alive = *static_cast<unsigned char*>(arg);
      if (m_socket.GetHandle() == OS_INVALID_HANDLE) {
        alive = 0;
        return RV_ERROR_CHECK_FAILED;
      }
      char byte = 0;
      int n = m_socket.Recv(&byte, 1, MSG_PEEK | MSG_DONTWAIT);
      alive = (n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) ? 1 : 0;
      return RV_OK;
    }
    case TP_OPT_TRANSPORT_TRAN_TYPE:
      *static_cast<int*>(arg) = TRANSPORT_TYPE_TCP;
      return RV_OK;
    case TP_OPT_TRANSPORT_RCV_BUF_LEN:
    case TP_OPT_TRANSPORT_SND_BUF_LEN: {
      socklen_t length = sizeof(int);
      int option = id == TP_OPT_TRANSPORT_RCV_BUF_LEN ? SO_RCVBUF : SO_SNDBUF;
      return m_socket.GetOption(SOL_SOCKET, option, arg, &length) == -1 ? RV_ERROR_NETWORK_SOCKET_ERROR
                                                                        : RV_OK;
    }
    case TP_OPT_BIND_THREAD: {
      CThreadWrapper* thread = GetOwnerThread();
      *static_cast<OS_THREAD_ID*>(arg) = thread ? thread->GetId() : OS_THREAD_ID();
      return RV_OK;
    }
    case TP_OPT_LB_STRATEGY:
      *static_cast<int*>(arg) = 0;
      return RV_OK;
    case TP_OPT_TRANSPORT_RECV_RATE:
    case TP_OPT_TRANSPORT_SEND_RATE:
      return GetRateOption(id, arg);
    default:
      LOG_THIS_WARN("unknown command=" << id << ", arg=" << arg);
      return RV_ERROR_INVALID_ARG;
  }
}

int CTcpTransport::BindThread(CBindThreadOptParam* param) {
  CLockObjT<CRecursiveMutexWrapper> guard(m_bindMutex);
  UC_ASSERT_RETURN(param->m_thread, RV_ERROR_INVALID_ARG);
  if (m_socket.GetHandle() == OS_INVALID_HANDLE || m_closeTimer.IsScheduled()) {
    LOG_THIS_WARN("TP_OPT_BIND_THREAD, invalid fd!");
    return RV_ERROR_CHECK_FAILED;
  }
  CThreadWrapper* target = param->m_thread;
  CThreadWrapper* current = GetOwnerThread();
  if (m_threadLoadCounted && current == target) return RV_OK;
  int rv = CountLoadOn(*param);
  if (rv != RV_OK) return rv;
  if (current == target) return RV_OK;

  // Leave this thread: its reactor, and its timer queue, which must not read us any more.
  StopPoll();
  m_closeTimer.Reset();
  if (current) current->GetReactor()->RemoveHandler(this, ALL_EVENTS_MASK);
  UseThread(target);
  rv = PostBindMsg(*param);
  if (rv != RV_OK) {
    // Not moved: rather than stay in no reactor, close here and tell the sink.
    LOG_THIS_ERROR("TP_OPT_BIND_THREAD, post failed! rv=" << rv);
    UseThread(current);
    if (current && IsEqualCurrentThread(current->GetId()))
      m_closeTimer.Schedule(this, CTimeValueWrapper::s_zero, 1);
  }
  return rv;
}

int CTcpTransport::OnThreadBound() {
  if (m_socket.GetHandle() == OS_INVALID_HANDLE) return RV_OK;
  int rv = RegisterHandler();
  if (m_sink) ArmPoll();
  return rv;
}
