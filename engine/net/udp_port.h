// CUdpPort: one UDP socket bound to a local address and watched by the reactor of the network
// thread that created it; any number of UDP transports sit on it, one per peer. It reads every
// datagram, finds the transport of the datagram's address pair and hands the datagram over;
// a listening port turns a new source into a new transport for its acceptor's sink.
// CUdpPortManager files the ports by local address. Everything of a port runs on its network
// thread; its reference count takes no lock and its last release closes its socket and deletes
// it later, on a timer.
#pragma once

#include <map>
#include <memory>
#include <tuple>

#include "engine/base/mutex_wrapper.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/net_address.h"
#include "engine/net/socket_wrapper.h"
#include "engine/thread/event_handler.h"
#include "engine/thread/reference_control_timer_delete.h"

class CThreadWrapper;
class CUdpPortManager;
class CUdpTransport;
class IAcceptor;
class IAcceptorConnectorSink;

// The key of a transport on its port: peer address and port, local address and port.
struct CUdpAddrPair {
  CUdpAddrPair(const CNetAddress& peer, const CNetAddress& local)
      : m_peerIp(peer.GetIpAddr()),
        m_peerPort(peer.GetPort()),
        m_localIp(local.GetIpAddr()),
        m_localPort(local.GetPort()) {}
  uint32 m_peerIp = 0;
  uint16 m_peerPort = 0;
  uint32 m_localIp = 0;
  uint16 m_localPort = 0;
};

// All four fields take part, so that two peers never share a key.
struct CUdpAddrPairCmp {
  bool operator()(const CUdpAddrPair& a, const CUdpAddrPair& b) const {
    return std::tie(a.m_peerIp, a.m_peerPort, a.m_localIp, a.m_localPort) <
           std::tie(b.m_peerIp, b.m_peerPort, b.m_localIp, b.m_localPort);
  }
};

class CUdpPort : public IEventHandler, public CReferenceControlTimerDeleteT<CSingleThreadMutexWrapper> {
 public:
  static constexpr unsigned kRecvSize = 131072;
  static constexpr int kSocketBufferSize = 262144;

  // On a network thread (a port made elsewhere cannot open).
  explicit CUdpPort(CUdpPortManager* manager);
  ~CUdpPort() override;

  int StartListen(IAcceptor* acceptor, IAcceptorConnectorSink* sink, const CNetAddress& address);
  int StopListen();
  // The transport for the pair, kept by the port; transport gets no reference of its own.
  int Connect(const CNetAddress& peer, const CNetAddress* local, CUdpTransport*& transport);
  int Open(const CNetAddress& local, const CNetAddress* peer);
  int Close();
  // A transport leaves; a port left with nothing drops out of the manager.
  void RemoveTransport(const CNetAddress& peer);

  OS_HANDLE GetHandle() const override { return m_socket.GetHandle(); }
  int OnInput(OS_HANDLE handle) override;
  int OnOutput(OS_HANDLE) override { return 0; }
  int OnException(OS_HANDLE) override { return -1; }
  int OnClose(OS_HANDLE handle, MASK mask) override;

  // One datagram to peer, through the connected socket when it is that peer's.
  int SendTo(const char* data, unsigned length, const CNetAddress& peer) const;
  int SendMsgTo(struct msghdr& msg, const CNetAddress& peer) const;

  CThreadWrapper* GetNetworkThread() const { return m_networkThread; }
  const CNetAddress& GetLocalAddr() const { return m_localAddr; }
  const CUdpSocket& GetSocket() const { return m_socket; }
  bool IsListening() const { return m_sink != nullptr; }
  size_t GetTransportCount() const { return m_transports.size(); }

 protected:
  // The last reference: the socket leaves the reactor at once. The port itself is deleted only
  // at its thread's next timer pass, and a datagram already waiting in the reactor's pass would
  // otherwise have it called again (and handed to its deleter a second time).
  void OnReferenceDestory() override;

 private:
  friend class CUdpPortManager;
  void Fail(int rv);

  CUdpPortManager* m_manager = nullptr;
  CThreadWrapper* m_networkThread = nullptr;
  IAcceptor* m_acceptor = nullptr;
  IAcceptorConnectorSink* m_sink = nullptr;
  CUdpSocket m_socket;
  CNetAddress m_localAddr;
  std::map<CUdpAddrPair, CSmartPointer<CUdpTransport>, CUdpAddrPairCmp> m_transports;
  char* m_recvScratch = nullptr;
  bool m_connected = false;
  CNetAddress m_connectedPeer;
  CNetAddress m_filedAddr;  // the key the manager keeps the port under
};

class CUdpPortManager {
 public:
  static CUdpPortManager* Instance();

  CUdpPortManager();
  virtual ~CUdpPortManager();

  // Network thread, for each of the three.
  int StartListen(IAcceptor* acceptor, IAcceptorConnectorSink* sink, const CNetAddress& address);
  int StopListen(const CNetAddress& address);
  // On the port of local when one is filed under it, else on a new port; the peer must be
  // resolved. transport gets no reference of its own.
  int Connect(const CNetAddress& peer, const CNetAddress* local, CUdpTransport*& transport);
  void RemovePort(CUdpPort* port);

  size_t GetPortCount();

 private:
  // Several ports may share a key; each is removed by identity.
  std::multimap<CNetAddress, CSmartPointer<CUdpPort>, CNetAddressCmp> m_ports;
  CRecursiveMutexWrapper m_mutex;
};
