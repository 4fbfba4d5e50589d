#include "engine/net/tcp_acceptor.h"

#include <errno.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/net/net_result_codes.h"
#include "engine/net/tcp_transport.h"
#include "engine/thread/assert_as.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

const CTimeValueWrapper CTcpAcceptor::kBackOff(0, 100000);

CTcpAcceptor::~CTcpAcceptor() {
  StopListen(0);
}

int CTcpAcceptor::StartListen(IAcceptorConnectorSink* sink, const CNetAddress& address) {
  if (m_socket.GetHandle() != OS_INVALID_HANDLE) {
    UC_ASSERT_AS(false, "m_socket.GetHandle() == OS_INVALID_HANDLE");
    return RV_ERROR_ALREADY_OPEN;
  }
  m_sink = sink;
  std::string ip = CNetAddress::IpAddr4BytesToString(address.GetIpAddr());
  if (m_socket.Open(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0, 1) == -1) {
    LOG_THIS_ERROR("CTcpAcceptor::StartListen, Open() failed!, ip=" << ip << ", port=" << address.GetPort()
                                                                    << ", err=" << errno);
    StopListen(0);
    return RV_ERROR_NETWORK_SOCKET_ERROR;
  }
  if (::bind(m_socket.GetHandle(), address.GetPtr(), CNetAddress::GetSize()) == -1) {
    char text[128];
    LOG_THIS_ERROR("bind() failed!, ip=" << ip << ", port=" << address.GetPort() << ", err=" << errno
                                         << ", reason=" << strerror_r(errno, text, sizeof(text)));
    StopListen(0);
    return RV_ERROR_NETWORK_SOCKET_ERROR;
  }
  if (::listen(m_socket.GetHandle(), kBacklog) == -1) {
    LOG_THIS_ERROR("listen() failed! err=" << errno);
    StopListen(0);
    return RV_ERROR_NETWORK_SOCKET_ERROR;
  }
  CThreadManager* manager = CThreadManager::Instance();
  m_networkThread = manager ? manager->GetCurrentThread() : nullptr;
  UC_ASSERT_AS(m_networkThread && m_networkThread->GetType() == CThreadManager::TT_NETWORK,
               "m_networkThread->GetType()==CThreadManager::TT_NETWORK");
  int rv = m_networkThread && m_networkThread->GetReactor()
               ? m_networkThread->GetReactor()->RegisterHandler(this, ACCEPT_MASK)
               : RV_ERROR_NULL_OBJECT;
  if (rv != RV_OK) {
    LOG_THIS_ERROR("RegisterHandler failed! rv=" << rv);
    m_networkThread = nullptr;
    StopListen(0);
    return rv;
  }
  LOG_THIS_INFO("ip=" << ip << ",port=" << address.GetPort() << ",sink=" << static_cast<void*>(sink)
                      << ", fd=" << m_socket.GetHandle());
  return RV_OK;
}

int CTcpAcceptor::StopListen(int) {
  m_backOffTimer.Cancel();
  if (m_socket.GetHandle() != OS_INVALID_HANDLE) {
    if (m_networkThread) {
      m_networkThread->GetReactor()->RemoveHandler(this, ALL_EVENTS_MASK);
      m_networkThread = nullptr;
    }
    m_socket.Close();
  }
  m_sink = nullptr;
  return RV_OK;
}

int CTcpAcceptor::OnInput(OS_HANDLE handle) {
  UC_ASSERT_AS(handle == GetHandle(), "inFd == GetHandle()");
  CNetAddress peer;
  sockaddr_in address;
  socklen_t length = sizeof(address);
  int fd = ::accept4(m_socket.GetHandle(), reinterpret_cast<sockaddr*>(&address), &length,
                     SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd == -1) {
    int error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR || error == ECONNABORTED) return 0;
    LOG_THIS_ERROR("accept() failed! err=" << error);
    if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
      // The connection stays queued and the socket stays ready: pause rather than spin.
      m_networkThread->GetReactor()->RemoveHandler(this, ACCEPT_MASK);
      m_backOffTimer.Schedule(this, kBackOff, 1);
    }
    return 0;
  }
  if (!m_sink) {
    UC_ASSERT(m_sink);
    ::close(fd);
    return 0;
  }
  CTcpTransport* transport = new CTcpTransport(m_networkThread);
  transport->GetSocket().SetHandle(fd);
  if (address.sin_family == AF_INET) {
    peer.SetIpAddr(address.sin_addr.s_addr);
    peer.SetPort(ntohs(address.sin_port));
  }
  LOG_THIS_INFO("ip=" << CNetAddress::IpAddr4BytesToString(peer.GetIpAddr()) << ",port=" << peer.GetPort()
                      << ", fd=" << fd << ", trpt=" << static_cast<void*>(transport));
  // The sink takes its own reference; held here meanwhile so that a refusal frees it.
  transport->AddReference();
  m_sink->OnConnectIndication(0, transport, this);
  transport->ReleaseReference();
  return 0;
}

int CTcpAcceptor::OnClose(OS_HANDLE handle, MASK mask) {
  LOG_THIS_ERROR("unexpected! fd=" << handle << ", mask=" << mask);
  return 0;
}

void CTcpAcceptor::OnTimer(CTimerWrapper*) {
  if (m_socket.GetHandle() != OS_INVALID_HANDLE && m_networkThread)
    m_networkThread->GetReactor()->RegisterHandler(this, ACCEPT_MASK);
}
