#include "engine/net/udp_transport.h"

#include <errno.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <string>

#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/smart_pointer.h"
#include "engine/base/tick_count.h"
#include "engine/net/bind_thread_msg.h"
#include "engine/net/bind_thread_opt_param.h"
#include "engine/net/net_result_codes.h"
#include "engine/net/transport_options.h"
#include "engine/net/udp_port.h"
#include "engine/thread/assert_as.h"
#include "engine/thread/thread_wrapper.h"

class CUdpTransport::CUdpSendData : public IMsg {
 public:
  CUdpSendData(CUdpTransport* transport, CDataPackage* package)
      : m_transport(transport), m_package(package) {}
  ~CUdpSendData() override { m_package->DestroyPackage(); }
  int OnMsgHandled() override { return m_transport->SendData_i(*m_package); }

 private:
  CSmartPointer<CUdpTransport> m_transport;
  CDataPackage* m_package;
};

class CUdpTransport::CUdpRecvData : public IMsg {
 public:
  CUdpRecvData(CUdpTransport* transport, CDataPackage* package, const CNetAddress& source)
      : m_transport(transport), m_package(package), m_source(source) {}
  ~CUdpRecvData() override { m_package->DestroyPackage(); }
  int OnMsgHandled() override {
    m_transport->OnRecvData(*m_package, m_source);
    return RV_OK;
  }

 private:
  CSmartPointer<CUdpTransport> m_transport;
  CDataPackage* m_package;
  CNetAddress m_source;
};

class CUdpTransport::CUdpPortClose : public IMsg {
 public:
  explicit CUdpPortClose(CUdpTransport* transport) : m_transport(transport) {}
  int OnMsgHandled() override {
    m_transport->LeavePort_n();
    return RV_OK;
  }

 private:
  CSmartPointer<CUdpTransport> m_transport;
};

// An option that touches the port, run on its network thread while the asker waits.
class CUdpTransport::COptionMsg : public IMsg {
 public:
  COptionMsg(CUdpTransport* transport, bool set, unsigned int id, void* arg)
      : m_transport(transport), m_set(set), m_id(id), m_arg(arg) {}
  int OnMsgHandled() override {
    return m_set ? m_transport->SetOption_n(m_id, m_arg) : m_transport->GetOption_n(m_id, m_arg);
  }

 private:
  CSmartPointer<CUdpTransport> m_transport;
  bool m_set;
  unsigned int m_id;
  void* m_arg;
};

CUdpTransport::CUdpTransport(CUdpPort* port, const CNetAddress& peer, unsigned char accepted,
                             CThreadWrapper* thread)
    : m_port(port), m_networkThread(thread), m_boundThread(thread), m_peerAddr(peer), m_accepted(accepted) {
  DWORD now = get_tick_count();
  m_send.Start(now);
  m_recv.Start(now);
}

CUdpTransport::~CUdpTransport() {
  m_closeTimer.Cancel();
  // The port holds a reference while we sit on it, so we have left it by now.
  UC_ASSERT(!m_port.load(std::memory_order_acquire));
  ReleaseLoad();
}

bool CUdpTransport::OnNetworkThread() const {
  return m_networkThread && IsEqualCurrentThread(m_networkThread->GetId());
}

int CUdpTransport::SendData(CDataPackage& data) {
  CUdpPort* port = m_port.load(std::memory_order_acquire);
  if (!port) {
    LOG_THIS_WARN("socket is invalid. port=" << static_cast<void*>(port));
    return RV_ERROR_NOT_OPEN;
  }
  if (m_boundThread.load(std::memory_order_acquire) == m_networkThread && OnNetworkThread())
    return SendData_i(data);
  // The outcome is not reported back; a failure shows as the disconnect that follows.
  CDataPackage* copy = data.DuplicatePackage();
  if (!copy) return RV_ERROR_NO_MEMORY;
  IMsgQueue* queue = m_networkThread->GetMsgQueue();
  CUdpSendData* msg = new CUdpSendData(this, copy);
  if (!queue) {
    msg->OnDestory();
    return RV_ERROR_NULL_OBJECT;
  }
  return queue->Post(msg, IMsgQueue::MP_NORMAL);
}

int CUdpTransport::SendData_i(CDataPackage& data) {
  CUdpPort* port = m_port.load(std::memory_order_acquire);
  if (!port || port->GetHandle() == OS_INVALID_HANDLE) {
    LOG_THIS_WARN("socket is invalid. port=" << static_cast<void*>(port));
    return RV_ERROR_NOT_OPEN;
  }
  iovec iov[kMaxIov];
  unsigned total = 0;
  std::string flat;
  unsigned count = DescribeForSend(data, iov, flat, total);
  msghdr msg;
  memset(&msg, 0, sizeof(msg));
  msg.msg_iov = iov;
  msg.msg_iovlen = count;
  int n = port->SendMsgTo(msg, m_peerAddr);
  if (n >= 0) {
    m_send.m_bytes += static_cast<unsigned>(n);
    m_send.Update(get_tick_count(), 10000, true);
    return RV_OK;
  }
  int error = errno;
  if (error == EAGAIN || error == EWOULDBLOCK) return RV_ERROR_WOULD_BLOCK;
  if (!m_closeTimer.IsScheduled()) m_closeTimer.Schedule(this, CTimeValueWrapper::s_zero, 1);
  char text[128];
  LOG_THIS_WARN("SendVTo() failed! fillLen=" << 0 << ", iovNum=" << 0 << ", addr="
                                             << CNetAddress::IpAddr4BytesToString(m_peerAddr.GetIpAddr())
                                             << ", port=" << m_peerAddr.GetPort() << ", errno=" << error
                                             << ",reason=" << strerror_r(error, text, sizeof(text)));
  return RV_ERROR_NETWORK_SOCKET_ERROR;
}

void CUdpTransport::OnTimer(CTimerWrapper*) {
  CUdpPort* port = m_port.load(std::memory_order_acquire);
  if (port) OnClose(port->GetHandle(), kCloseMask);
}

void CUdpTransport::OnReceiveCallback(char* data, unsigned int length, const CNetAddress& source) {
  CDataPackage package(length, data, CDataPackage::DONT_DELETE, length);
  CThreadWrapper* bound = m_boundThread.load(std::memory_order_acquire);
  if (bound == m_networkThread) {
    OnRecvData(package, source);
    return;
  }
  CDataPackage* copy = package.DuplicatePackage();
  IMsgQueue* queue = bound ? bound->GetMsgQueue() : nullptr;
  if (!copy) return;
  CUdpRecvData* msg = new CUdpRecvData(this, copy, source);
  if (queue)
    queue->Post(msg, IMsgQueue::MP_NORMAL);
  else
    msg->OnDestory();
}

void CUdpTransport::OnRecvData(CDataPackage& data, const CNetAddress& source) {
  if (source == m_peerAddr) {
    unsigned length = data.GetPackageLength();
    if (m_sink) m_sink->OnReceive(data, this);
    m_recv.m_bytes += length;
    m_recv.Update(get_tick_count(), 10000, true);
    return;
  }
  LOG_THIS_WARN("wrong ,get from other addr=" << source.GetWholeAddress(true, 80)
                                              << ", normal=" << m_peerAddr.GetWholeAddress(true, 80));
  if (m_sink) m_sink->OnDisconnect(RV_ERROR_FAILURE, this);
}

void CUdpTransport::LeavePort_n() {
  CUdpPort* port = m_port.exchange(nullptr, std::memory_order_acq_rel);
  // Dropping the port's reference on us may drop the port too: both go later, on timers.
  CSmartPointer<CUdpTransport> hold(this);
  if (port) port->RemoveTransport(m_peerAddr);
}

int CUdpTransport::Close_t(int) {
  if (!m_port.load(std::memory_order_acquire)) return RV_OK;
  ReleaseLoad();
  if (OnNetworkThread()) {
    LeavePort_n();
    return RV_OK;
  }
  // Waits until the network thread has taken us off the port.
  IMsgQueue* queue = m_networkThread->GetMsgQueue();
  if (queue) queue->Send(new CUdpPortClose(this));
  return RV_OK;
}

int CUdpTransport::SetOption(unsigned int id, void* arg) {
  if (!m_port.load(std::memory_order_acquire)) return RV_ERROR_NETWORK_PORT_CLOSED;
  if (!arg) {
    UC_ASSERT_AS(false, "inArg");
    return RV_ERROR_INVALID_ARG;
  }
  if (OnNetworkThread()) return SetOption_n(id, arg);
  IMsgQueue* queue = m_networkThread->GetMsgQueue();
  return queue ? queue->Send(new COptionMsg(this, true, id, arg)) : RV_ERROR_NULL_OBJECT;
}

int CUdpTransport::GetOption(unsigned int id, void* arg) {
  if (!m_port.load(std::memory_order_acquire)) return RV_ERROR_NETWORK_PORT_CLOSED;
  if (!arg) {
    UC_ASSERT_AS(false, "outArg");
    return RV_ERROR_INVALID_ARG;
  }
  if (OnNetworkThread()) return GetOption_n(id, arg);
  IMsgQueue* queue = m_networkThread->GetMsgQueue();
  return queue ? queue->Send(new COptionMsg(this, false, id, arg)) : RV_ERROR_NULL_OBJECT;
}

int CUdpTransport::SetOption_n(unsigned int id, void* arg) {
  CUdpPort* port = m_port.load(std::memory_order_acquire);
  if (!port) return RV_ERROR_NETWORK_PORT_CLOSED;
  const CUdpSocket& socket = port->GetSocket();
  switch (id) {
    case TP_OPT_TRANSPORT_RCV_BUF_LEN:
      if (socket.SetOption(SOL_SOCKET, SO_RCVBUF, arg, sizeof(int)) == -1) {
        LOG_THIS_ERROR("SetOption(SO_RCVBUF) failed! err=" << errno);
        return RV_ERROR_NETWORK_SOCKET_ERROR;
      }
      return RV_OK;
    case TP_OPT_TRANSPORT_SND_BUF_LEN:
      if (socket.SetOption(SOL_SOCKET, SO_SNDBUF, arg, sizeof(int)) == -1) {
        LOG_THIS_ERROR("SetOption(SO_SNDBUF) failed! err=" << errno);
        return RV_ERROR_NETWORK_SOCKET_ERROR;
      }
      return RV_OK;
    case TP_OPT_TRANSPORT_TOS:
      return SetTos2Socket(const_cast<CUdpSocket&>(socket), arg);
    case TP_OPT_BIND_THREAD:
      return BindThread(static_cast<CBindThreadOptParam*>(arg));
    default:
      LOG_THIS_WARN("unknow inCommand=" << id << " inArg=" << arg);
      return RV_ERROR_INVALID_ARG;
  }
}

int CUdpTransport::GetOption_n(unsigned int id, void* arg) {
  CUdpPort* port = m_port.load(std::memory_order_acquire);
  if (!port) return RV_ERROR_NETWORK_PORT_CLOSED;
  const CUdpSocket& socket = port->GetSocket();
  switch (id) {
    case TP_OPT_TRANSPORT_FIO_NREAD:
      if (socket.Control(FIONREAD, arg) == -1) {
        LOG_THIS_WARN("(TP_OPT_TRANSPORT_FIO_NREAD) failed! err=" << errno);
        return RV_ERROR_NETWORK_SOCKET_ERROR;
      }
      return RV_OK;
    case TP_OPT_TRANSPORT_SOCK_HANDLE:
      *static_cast<int*>(arg) = socket.GetHandle();
      return RV_OK;
    case TP_OPT_TRANSPORT_LOCAL_ADDR:
      *static_cast<CNetAddress*>(arg) = port->GetLocalAddr();
      return RV_OK;
    case TP_OPT_TRANSPORT_PEER_ADDR:
      *static_cast<CNetAddress*>(arg) = m_peerAddr;
      return RV_OK;
    case TP_OPT_TRANSPORT_SOCK_ALIVE: {
      bool open = socket.GetHandle() != OS_INVALID_HANDLE;
      *static_cast<unsigned char*>(arg) = open ? 1 : 0;
      return open ? RV_OK : RV_ERROR_NOT_OPEN;
    }
    case TP_OPT_TRANSPORT_TRAN_TYPE:
      *static_cast<int*>(arg) = TRANSPORT_TYPE_UDP;
      return RV_OK;
    case TP_OPT_TRANSPORT_RCV_BUF_LEN:
    case TP_OPT_TRANSPORT_SND_BUF_LEN: {
      socklen_t length = sizeof(int);
      bool receive = id == TP_OPT_TRANSPORT_RCV_BUF_LEN;
      if (socket.GetOption(SOL_SOCKET, receive ? SO_RCVBUF : SO_SNDBUF, arg, &length) == -1) {
        LOG_THIS_ERROR((receive ? "GetOption(SO_RCVBUF) failed! fd=" : "GetOption(SO_SNDBUF) failed! fd=")
                       << socket.GetHandle() << ", err=" << errno);
        return RV_ERROR_NETWORK_SOCKET_ERROR;
      }
      return RV_OK;
    }
    case TP_OPT_BIND_THREAD:
      *static_cast<OS_THREAD_ID*>(arg) = m_networkThread->GetId();
      return RV_OK;
    case TP_OPT_TRANSPORT_RECV_RATE:
    case TP_OPT_TRANSPORT_SEND_RATE:
      return GetRateOption(id, arg);
    default:
      LOG_THIS_WARN("unknow inCommand=" << id << ", outArg=" << arg);
      return RV_ERROR_INVALID_ARG;
  }
}

int CUdpTransport::BindThread(CBindThreadOptParam* param) {
  UC_ASSERT_RETURN(param->m_thread, RV_ERROR_INVALID_ARG);
  if (m_closeTimer.IsScheduled()) {
    LOG_THIS_WARN("TP_OPT_BIND_THREAD, invalid fd!");
    return RV_ERROR_CHECK_FAILED;
  }
  CThreadWrapper* target = param->m_thread;
  CThreadWrapper* bound = m_boundThread.load(std::memory_order_acquire);
  if (m_threadLoadCounted && bound == target) return RV_OK;
  int rv = CountLoadOn(*param);
  if (rv != RV_OK) return rv;
  if (target == bound) return RV_OK;
  m_boundThread.store(target, std::memory_order_release);
  return PostBindMsg(*param);
}
