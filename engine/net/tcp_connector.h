// CTcpConnector: the socket-level worker that opens a non-blocking TCP connection inside a new
// transport and reports the outcome to its owner, exactly once, through
// Upper::OnConnectIndication(int result, ITransport* transport, IInternalConnector* worker).
// Each address of the peer's getaddrinfo list is tried in turn; a connect that completes with
// a pending socket error moves on to the next address, and when none is left the owner hears
// 20001. Runs entirely on the network thread that calls Connect. The owner outlives it.
#pragma once

#include <errno.h>
#include <string.h>
#include <sys/socket.h>

#include "engine/base/log_wrapper.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/connector.h"
#include "engine/net/dns_manager.h"
#include "engine/net/net_address.h"
#include "engine/net/net_result_codes.h"
#include "engine/net/observer.h"
#include "engine/net/tcp_transport.h"
#include "engine/thread/assert_as.h"
#include "engine/thread/event_handler.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

template <class Upper, class TransportType = CTcpTransport, class SocketType = CTcpSocket>
class CTcpConnector : public IInternalConnector, public IEventHandler, public IObserver {
 public:
  explicit CTcpConnector(Upper& owner) : m_owner(owner) {}
  ~CTcpConnector() override { Close(); }

  // 0 when under way (the result follows through the owner), -1 when it cannot start.
  int Connect(const CNetAddress& peer, CNetAddress* local) override {
    if (local && local != &m_local) m_local = *local;
    if (m_transport) {
      UC_ASSERT_AS(false, "NULL==m_transport");
      return -1;
    }
    CThreadManager* manager = CThreadManager::Instance();
    m_thread = manager ? manager->GetCurrentThread() : nullptr;
    if (!m_thread || !m_thread->GetReactor()) return -1;
    m_transport = new TransportType(m_thread);
    m_transport->AddReference();  // ours until the owner is told
    m_target = peer;
    return StartSocket();
  }

  int Close() override {
    if (m_transport) {
      Unregister();
      m_transport->Disconnect(0);
      m_transport->ReleaseReference();
      m_transport = nullptr;
    }
    m_list = nullptr;
    m_next = nullptr;
    if (m_resolving) {
      CDnsManager::Instance()->CancelResolve(this);
      m_resolving = false;
    }
    return 0;
  }

  OS_HANDLE GetHandle() const override { return m_transport ? m_transport->GetHandle() : OS_INVALID_HANDLE; }

  int OnOutput(OS_HANDLE handle) override {
    UC_ASSERT(m_transport);
    if (!m_transport) return 0;
    UC_ASSERT_AS(handle == m_transport->GetHandle(), "inFd == m_transport->GetHandle()");
    // The reactor reports a connect that failed as ready too: the socket's pending error tells.
    int error = 0;
    socklen_t length = sizeof(error);
    if (::getsockopt(m_transport->GetHandle(), SOL_SOCKET, SO_ERROR, &error, &length) == -1) error = errno;
    Unregister();
    if (error) {
      char text[128];
      LOG_THIS_WARN("connect failed, err=" << error << ", reason=" << strerror_r(error, text, sizeof(text)));
      m_lastError = error;
      m_transport->GetSocket().Close();
      if (ConnectNext() >= 0) return 0;
      ReportNoAddressLeft();
      Close();
      m_owner.OnConnectIndication(RV_ERROR_NETWORK_SOCKET_ERROR, nullptr, this);
      return 0;
    }
    // Ownership passes to the receiver; the owner may delete us during the call, so nothing
    // of ours is touched after it (the local reference is released on our caller's stack).
    CSmartPointer<TransportType> transport(m_transport);
    m_transport->ReleaseReference();
    m_transport = nullptr;
    m_list = nullptr;
    m_owner.OnConnectIndication(0, transport.Get(), this);
    return 0;
  }

  int OnClose(OS_HANDLE handle, MASK mask) override {
    UC_ASSERT(m_transport);
    UC_ASSERT_AS(!m_transport || handle == m_transport->GetHandle(), "inFd == m_transport->GetHandle()");
    UC_ASSERT_AS(mask == IEventHandler::CONNECT_MASK, "inMask == IEventHandler::CONNECT_MASK");
    Close();
    m_owner.OnConnectIndication(RV_ERROR_NETWORK_SOCKET_ERROR, nullptr, this);
    return 0;
  }

  // The TCP connector resolves through the address-information cache, never through this.
  void OnObserve(const char*, void*) override {}

 private:
  void Unregister() {
    if (m_thread && m_transport && m_transport->GetHandle() != OS_INVALID_HANDLE)
      m_thread->GetReactor()->RemoveHandler(this, ALL_EVENTS_MASK);
  }

  int StartSocket() {
    UC_ASSERT_AS(m_transport->GetSocket().GetHandle() == OS_INVALID_HANDLE,
                 "sockPeer.GetHandle() == OS_INVALID_HANDLE");
    LOG_THIS_INFO("host=" << m_target.GetHostName() << ",port=" << m_target.GetPort());
    if (m_target.GetPort() == 0 || m_target.GetHostName() == "0.0.0.0") return -1;
    m_list = m_target.GetAddrInfo();
    if (!m_list) {
      LOG_THIS_WARN("no address");
      m_target.ResetAddrInfo();
      return -1;
    }
    m_next = m_list->Get();
    m_lastError = 0;
    int rv = ConnectNext();
    if (rv < 0) {
      ReportNoAddressLeft();
      return -1;
    }
    if (rv == 1) LOG_THIS_WARN("connect return 0.");
    return 0;
  }

  void ReportNoAddressLeft() {
    char text[128];
    std::string ip = m_target.IsResolved() ? CNetAddress::IpAddr4BytesToString(m_target.GetIpAddr())
                                           : m_target.GetHostName();
    LOG_THIS_ERROR("connect() failed! ip=" << ip << ", port=" << m_target.GetPort() << ",err=" << m_lastError
                                           << ", reason=" << strerror_r(m_lastError, text, sizeof(text)));
    // The next attempt resolves afresh.
    m_target.ResetAddrInfo();
    m_list = nullptr;
    m_next = nullptr;
  }

  // From the next untried entry: 0 in progress, 1 connected at once, -1 none left (or a
  // socket that could not be made non-blocking or registered).
  int ConnectNext() {
    SocketType& socket = m_transport->GetSocket();
    while (m_next) {
      const addrinfo* entry = m_next;
      m_next = entry->ai_next;
      LOG_THIS_INFO("family=" << entry->ai_family << ",type=" << entry->ai_socktype
                              << ",protocl=" << entry->ai_protocol);
      if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
      if (socket.Open(entry->ai_family, entry->ai_socktype, entry->ai_protocol, 0) == -1) {
        int error = errno;
        m_lastError = error;
        char text[128];
        if (error == EPROTONOSUPPORT || error == EAFNOSUPPORT) {
          if (!m_next)
            LOG_THIS_ERROR("have no other addr,family=" << entry->ai_family
                                                        << ", socketype=" << entry->ai_socktype
                                                        << ", protocol=" << entry->ai_protocol);
        } else {
          LOG_THIS_ERROR("error=" << error << ", reason=" << strerror_r(error, text, sizeof(text)));
        }
        continue;
      }
      sockaddr_storage address;
      socklen_t length = entry->ai_addrlen <= sizeof(address) ? entry->ai_addrlen : sizeof(address);
      memset(&address, 0, sizeof(address));
      memcpy(&address, entry->ai_addr, length);
      uint16 port = htons(m_target.GetPort());
      if (entry->ai_family == AF_INET) {
        sockaddr_in* in = reinterpret_cast<sockaddr_in*>(&address);
        if (in->sin_port == 0) in->sin_port = port;
      } else {
        sockaddr_in6* in6 = reinterpret_cast<sockaddr_in6*>(&address);
        if (in6->sin6_port == 0) in6->sin6_port = port;
      }
      if (socket.Enable(CIPCSap::NON_BLOCK) == -1) {
        m_lastError = errno;
        LOG_THIS_ERROR("Enable(NON_BLOCK) failed! err=" << errno);
        return -1;
      }
      int rv = ::connect(socket.GetHandle(), reinterpret_cast<sockaddr*>(&address), length);
      if (rv == 0 || errno == EINPROGRESS) {
        int registered = m_thread->GetReactor()->RegisterHandler(this, IEventHandler::CONNECT_MASK);
        if (registered != 0 && registered != RV_ERROR_FOUND) return -1;
        return rv == 0 ? 1 : 0;
      }
      int error = errno;
      m_lastError = error;
      char text[128];
      LOG_THIS_ERROR("after connect, error=" << error
                                             << ", reason=" << strerror_r(error, text, sizeof(text)));
      socket.Close();
    }
    return -1;
  }

  CThreadWrapper* m_thread = nullptr;
  Upper& m_owner;
  TransportType* m_transport = nullptr;  // one reference held until handed over
  CNetAddress m_peer;
  CNetAddress m_local;
  bool m_resolving = false;
  CNetAddress m_target;
  CSmartPointer<CAddrInfoList> m_list;  // kept alive while its entries are tried
  const addrinfo* m_next = nullptr;
  int m_lastError = 0;
};
