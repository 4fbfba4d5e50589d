// corvane: own unit (its file-local names are also those of another unit in its library)
#include "engine/net/udp_port.h"

#include <errno.h>
#include <sys/socket.h>

#include <vector>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/singleton_t.h"
#include "engine/net/connector.h"
#include "engine/net/net_result_codes.h"
#include "engine/net/udp_transport.h"
#include "engine/thread/assert_as.h"
#include "engine/thread/network_thread_manager.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace {

CThreadWrapper* CurrentThread() {
  CThreadManager* manager = CThreadManager::Instance();
  return manager ? manager->GetCurrentThread() : nullptr;
}

}  // namespace

CUdpPort::CUdpPort(CUdpPortManager* manager) : m_manager(manager), m_networkThread(CurrentThread()) {
  if (!m_networkThread || m_networkThread->GetType() != CThreadManager::TT_NETWORK) {
    UC_ASSERT_AS(false, "m_networkThread->GetType()==CThreadManager::TT_NETWORK");
    return;
  }
  CThreadInfo* info = CNetworkThreadManager::Instance()->FindThreadInfo(m_networkThread->GetId());
  UC_ASSERT_AS(info, "RV_SUCCEEDED(rv)");
  if (info) m_recvScratch = info->GetReceiveScratch();
}

CUdpPort::~CUdpPort() {
  LOG_THIS_INFO("~CUdpPort");
  Close();
}

void CUdpPort::OnReferenceDestory() {
  Fail(0);
  CReferenceControlTimerDeleteT<CSingleThreadMutexWrapper>::OnReferenceDestory();
}

void CUdpPort::Fail(int) {
  if (m_socket.GetHandle() == OS_INVALID_HANDLE) return;
  m_networkThread->GetReactor()->RemoveHandler(this, ALL_EVENTS_MASK);
  m_socket.Close();
  m_connected = false;
}

int CUdpPort::Open(const CNetAddress& local, const CNetAddress* peer) {
  // Only a registered network thread lends the receive buffer the port reads into.
  if (!m_recvScratch) return RV_ERROR_NULL_OBJECT;
  if (m_socket.Open(local) == -1) {
    LOG_THIS_ERROR("socket Open failed! addr=" << local.GetWholeAddress(true, 0)
                                               << ", port=" << local.GetPort()
                                               << ", ip value=" << local.GetIpAddr() << ", err=" << errno);
    return RV_ERROR_NETWORK_SOCKET_ERROR;
  }
  if (peer && local.GetIpAddr() == 0) {
    // Fixes the peer and lets the system choose the local IPv4 address.
    if (::connect(m_socket.GetHandle(), peer->GetPtr(), CNetAddress::GetSize()) == -1) {
      LOG_THIS_ERROR("socket connect failed! err=" << errno);
      Fail(0);
      return RV_ERROR_NETWORK_SOCKET_ERROR;
    }
    m_connected = true;
    m_connectedPeer = *peer;
    if (m_socket.GetLocalAddr(m_localAddr) == -1) {
      LOG_THIS_ERROR("GetLocalAddr failed! err=" << errno);
      Fail(0);
      return RV_ERROR_NETWORK_SOCKET_ERROR;
    }
  } else if (m_socket.GetLocalAddr(m_localAddr) == -1) {
    LOG_THIS_ERROR("CUdpPort::Open, GetLocalAddr failed! err=" << errno);
    Fail(0);
    return RV_ERROR_NETWORK_SOCKET_ERROR;
  }
  m_socket.Enable(CIPCSap::NON_BLOCK);
  int nOption = m_socket.SetIntOption(SOL_SOCKET, SO_SNDBUF, kSocketBufferSize);
  UC_ASSERT(nOption == 0);
  nOption = m_socket.SetIntOption(SOL_SOCKET, SO_RCVBUF, kSocketBufferSize);
  UC_ASSERT(nOption == 0);
  int rv = m_networkThread->GetReactor()->RegisterHandler(this, READ_MASK);
  if (rv != RV_OK && rv != RV_ERROR_FOUND) {
    LOG_THIS_WARN("RegisterHandler failed! rv=" << rv);
    Fail(rv);
    return rv;
  }
  LOG_THIS_INFO("fd=" << m_socket.GetHandle()
                      << " ip=" << CNetAddress::IpAddr4BytesToString(m_localAddr.GetIpAddr())
                      << " port=" << m_localAddr.GetPort());
  return RV_OK;
}

int CUdpPort::StartListen(IAcceptor* acceptor, IAcceptorConnectorSink* sink, const CNetAddress& address) {
  UC_ASSERT_AS(m_networkThread && IsEqualCurrentThread(m_networkThread->GetId()),
               "IsEqualCurrentThread(m_networkThread->GetId())");
  if (m_acceptor) {
    LOG_THIS_WARN("CUdpPort::StartListen, already listen! address=" << address.GetWholeAddress(true, 80));
    return RV_ERROR_ALREADY_OPEN;
  }
  if (m_socket.GetHandle() == OS_INVALID_HANDLE) {
    int rv = Open(address, nullptr);
    if (rv != RV_OK) return rv;
  }
  m_acceptor = acceptor;
  m_sink = sink;
  LOG_THIS_INFO("ip=" << CNetAddress::IpAddr4BytesToString(address.GetIpAddr())
                      << ", port=" << address.GetPort() << ", sink=" << static_cast<void*>(sink)
                      << ", fd=" << m_socket.GetHandle() << ", ipvalue=" << address.GetIpAddr());
  return RV_OK;
}

int CUdpPort::StopListen() {
  UC_ASSERT_AS(m_networkThread && IsEqualCurrentThread(m_networkThread->GetId()),
               "IsEqualCurrentThread(m_networkThread->GetId())");
  LOG_THIS_INFO("m_acceptor=" << static_cast<void*>(m_acceptor));
  if (!m_acceptor) return RV_OK;
  // Only what the listener brought in goes; client transports stay.
  std::vector<CSmartPointer<CUdpTransport>> accepted;
  for (auto& entry : m_transports)
    if (entry.second && entry.second->IsAccepted()) accepted.push_back(entry.second);
  CSmartPointer<CUdpPort> hold(this);
  for (auto& transport : accepted) transport->Disconnect(0);
  m_acceptor = nullptr;
  m_sink = nullptr;
  if (m_transports.empty()) {
    LOG_THIS_INFO("transport empty.");
    m_manager->RemovePort(this);
  }
  return RV_OK;
}

int CUdpPort::Connect(const CNetAddress& peer, const CNetAddress* local, CUdpTransport*& transport) {
  UC_ASSERT_AS(m_networkThread && IsEqualCurrentThread(m_networkThread->GetId()),
               "IsEqualCurrentThread(m_networkThread->GetId())");
  if (m_socket.GetHandle() == OS_INVALID_HANDLE) {
    int rv = Open(local ? *local : CNetAddress::s_NullNetAddress, &peer);
    if (rv != RV_OK) return rv;
  }
  CUdpAddrPair key(peer, m_localAddr);
  if (m_transports.count(key)) {
    LOG_THIS_WARN("transport found!");
    return RV_ERROR_FOUND;
  }
  CUdpTransport* created = new CUdpTransport(this, peer, 0, m_networkThread);
  m_transports[key] = created;
  transport = created;
  LOG_THIS_INFO("connect() successful. localip="
                << CNetAddress::IpAddr4BytesToString(m_localAddr.GetIpAddr()) << ", port="
                << m_localAddr.GetPort() << ", peerip=" << CNetAddress::IpAddr4BytesToString(peer.GetIpAddr())
                << ", port=" << peer.GetPort() << ", fd=" << m_socket.GetHandle());
  return RV_OK;
}

int CUdpPort::SendTo(const char* data, unsigned length, const CNetAddress& peer) const {
  if (m_connected && m_connectedPeer == peer) return m_socket.Send(data, length);
  return m_socket.SendTo(data, length, peer);
}

int CUdpPort::SendMsgTo(msghdr& msg, const CNetAddress& peer) const {
  if (!(m_connected && m_connectedPeer == peer)) {
    msg.msg_name = const_cast<sockaddr*>(peer.GetPtr());
    msg.msg_namelen = CNetAddress::GetSize();
  }
  return static_cast<int>(::sendmsg(m_socket.GetHandle(), &msg, MSG_NOSIGNAL));
}

int CUdpPort::OnInput(OS_HANDLE) {
  CSmartPointer<CUdpPort> hold(this);  // a transport's user may drop the port meanwhile
  CNetAddress source;
  int n = 0;
  for (;;) {
    n = m_socket.RecvFrom(m_recvScratch, kRecvSize, source);
    if (n < 1) break;
    auto found = m_transports.find(CUdpAddrPair(source, m_localAddr));
    if (found != m_transports.end()) {
      CSmartPointer<CUdpTransport> transport = found->second;
      if (transport) transport->OnReceiveCallback(m_recvScratch, static_cast<unsigned>(n), source);
      continue;
    }
    if (!m_sink) continue;  // not listening: dropped
    CSmartPointer<CUdpTransport> transport(new CUdpTransport(this, source, 1, m_networkThread));
    m_transports[CUdpAddrPair(source, m_localAddr)] = transport;
    LOG_THIS_INFO("src_ip=" << CNetAddress::IpAddr4BytesToString(source.GetIpAddr())
                            << ", src_port=" << source.GetPort()
                            << ", dst_ip=" << CNetAddress::IpAddr4BytesToString(m_localAddr.GetIpAddr())
                            << ", dst_port=" << m_localAddr.GetPort());
    m_sink->OnConnectIndication(0, transport.Get(), m_acceptor);
    transport->OnReceiveCallback(m_recvScratch, static_cast<unsigned>(n), source);
  }
  if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
    int error = errno;
    LOG_THIS_WARN("RecvFrom() failed!, ip=" << CNetAddress::IpAddr4BytesToString(source.GetIpAddr())
                                            << ", port=" << source.GetPort() << ", nRecv=" << n
                                            << ", err=" << error);
    auto found = m_transports.find(CUdpAddrPair(source, m_localAddr));
    if (found != m_transports.end() && found->second) {
      CSmartPointer<CUdpTransport> transport = found->second;
      transport->OnClose(m_socket.GetHandle(), READ_MASK);
    }
  }
  return 0;
}

int CUdpPort::OnClose(OS_HANDLE handle, MASK mask) {
  LOG_THIS_INFO("fd=" << handle << ", inMask=" << mask);
  CSmartPointer<CUdpPort> hold(this);
  std::vector<CSmartPointer<CUdpTransport>> transports;
  for (auto& entry : m_transports)
    if (entry.second) transports.push_back(entry.second);
  for (auto& transport : transports) transport->OnClose(handle, mask);
  return 0;
}

void CUdpPort::RemoveTransport(const CNetAddress& peer) {
  m_transports.erase(CUdpAddrPair(peer, m_localAddr));
  if (m_transports.empty() && !m_sink) {
    LOG_THIS_INFO("transport & acceptor empty.");
    m_manager->RemovePort(this);
  }
}

int CUdpPort::Close() {
  m_acceptor = nullptr;
  m_sink = nullptr;
  Fail(0);
  // Transports that outlive the port must not reach it any more.
  std::map<CUdpAddrPair, CSmartPointer<CUdpTransport>, CUdpAddrPairCmp> transports;
  transports.swap(m_transports);
  for (auto& entry : transports)
    if (entry.second) entry.second->DetachFromPort();
  return RV_OK;
}

// ---- manager ----

CUdpPortManager* CUdpPortManager::Instance() {
  return CSingletonT<CUdpPortManager>::Instance();
}

CUdpPortManager::CUdpPortManager() {
  // Made first, so that no singleton is ever created under m_mutex.
  CNetworkThreadManager::Instance();
}

CUdpPortManager::~CUdpPortManager() {
  std::multimap<CNetAddress, CSmartPointer<CUdpPort>, CNetAddressCmp> ports;
  {
    CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
    ports.swap(m_ports);
  }
  for (auto& entry : ports) entry.second->Close();
}

int CUdpPortManager::StartListen(IAcceptor* acceptor, IAcceptorConnectorSink* sink,
                                 const CNetAddress& address) {
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  auto found = m_ports.find(address);
  if (found != m_ports.end()) return found->second->StartListen(acceptor, sink, address);
  CSmartPointer<CUdpPort> port(new CUdpPort(this));
  int rv = port->StartListen(acceptor, sink, address);
  if (rv != RV_OK) return rv;
  port->m_filedAddr = address;
  m_ports.emplace(address, port);
  return RV_OK;
}

int CUdpPortManager::StopListen(const CNetAddress& address) {
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  auto found = m_ports.find(address);
  if (found != m_ports.end()) {
    CSmartPointer<CUdpPort> port = found->second;
    port->StopListen();
  }
  return RV_OK;
}

int CUdpPortManager::Connect(const CNetAddress& peer, const CNetAddress* local, CUdpTransport*& transport) {
  if (local) {
    CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
    auto found = m_ports.find(*local);
    if (found != m_ports.end()) return found->second->Connect(peer, local, transport);
  }
  CSmartPointer<CUdpPort> port(new CUdpPort(this));
  int rv = port->Connect(peer, local, transport);
  if (rv != RV_OK) return rv;
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  port->m_filedAddr = port->m_localAddr;
  m_ports.emplace(port->m_localAddr, port);
  return RV_OK;
}

void CUdpPortManager::RemovePort(CUdpPort* port) {
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  int n = 0;
  auto range = m_ports.equal_range(port->m_filedAddr);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.Get() == port) {
      m_ports.erase(it);
      n = 1;
      break;
    }
  }
  UC_ASSERT_AS(n == 1, "n==1");
}

size_t CUdpPortManager::GetPortCount() {
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  return m_ports.size();
}
