// CProxyConnectorT: the socket-level worker of connection type 32. It asks the proxy manager
// for a proxy towards the target, opens a tunnel through it (HTTP CONNECT for HTTP and HTTPS
// proxies, SOCKS for SOCKS 4 and 5) and, once the tunnel stands, moves the tunnelled socket into
// a fresh transport whose peer address is the target, so that its owner sees an ordinary TCP
// connection to the target. A proxy that refuses at once makes it try the manager's next one;
// a proxy that comes back a second time ends the search.
//
// Owner: Upper::OnConnectIndication(int result, ITransport* transport, IInternalConnector* from),
// at most once per Connect that returned 0, never after Close. Everything runs on the thread
// that called Connect (the connector wrapper's network thread); the proxy manager locks itself.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/log_wrapper.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/connector.h"
#include "engine/net/net_address.h"
#include "engine/net/observer.h"
#include "engine/net/proxy/http_proxy_info.h"
#include "engine/net/proxy/proxy_manager.h"
#include "engine/net/proxy/proxy_result_codes.h"
#include "engine/connect/http_proxy_connector.h"
#include "engine/connect/socks_proxy_connector.h"
#include "engine/connect/tunnel_tcp_transport.h"
#include "engine/net/tcp_connector.h"
#include "engine/net/transport_options.h"
#include "engine/thread/assert_as.h"
#include "engine/thread/thread_manager.h"

template <class UpperType, class UpTrptType = CTcpTransport, class UpSockType = CTcpSocket>
class CProxyConnectorT : public IInternalConnector, public IObserver {
 public:
  typedef CProxyConnectorT<UpperType, UpTrptType, UpSockType> SelfType;

  CProxyConnectorT(UpperType& upper, BOOL tunnel)
      : m_upper(upper),
        m_connectorTcp(*this),
        m_connectorHttp(*this),
        m_connectorSocks(*this),
        m_httpProxyManager(CProxyManager::Instance()),
        m_tunnel(tunnel) {
    m_peerAddr.Set(nullptr, 0);
    UC_ASSERT(m_httpProxyManager);
  }
  ~CProxyConnectorT() override { Close(); }

  // 0: a tunnel is being opened or the manager's answer is awaited; -1: no proxy to try.
  int Connect(const CNetAddress& peer, CNetAddress* local) override {
    if (&peer != &m_peerAddr) {
      m_peerAddr = peer;
      m_tried.clear();
    }
    if (!m_httpProxyManager) return -1;
    for (;;) {
      std::string host = TargetHost();
      uint16 port = m_peerAddr.GetPort();
      m_proxyInfo = nullptr;
      CHttpProxyInfo* info = nullptr;
      IGetProxyInfo::NextReturn rv = m_httpProxyManager->GetProxyInfo(host, port, info);
      m_proxyInfo = info;
      if (info) info->ReleaseReference();
      if (rv == IGetProxyInfo::NR_PENDING) {
        m_httpProxyManager->AddObserver(this);
        return 0;
      }
      if (rv != IGetProxyInfo::NR_FOUND || !m_proxyInfo) return -1;
      if (AlreadyTried(*m_proxyInfo)) {
        // The manager offers what failed already: nothing new is left to try.
        LOG_THIS_WARN("proxy tried already, ip=" << m_proxyInfo->m_proxyHost
                                                 << ", port=" << m_proxyInfo->m_proxyPort);
        m_proxyInfo = nullptr;
        return -1;
      }
      m_tried.push_back(m_proxyInfo);
      if (m_tunnel) {
        if (m_proxyInfo->GetProxyType() > CHttpProxyInfo::HTTPS_PROXY) {
          m_connectorSocks.SetProxyInfo(m_proxyInfo.Get());
          if (m_connectorSocks.Connect(m_peerAddr, local) == 0) return 0;
          m_connectorSocks.Close();
        } else {
          m_connectorHttp.SetProxyInfo(m_proxyInfo.Get());
          if (m_connectorHttp.Connect(m_peerAddr, local) == 0) return 0;
          m_connectorHttp.Close();
        }
      } else {
        CNetAddress proxy(m_proxyInfo->m_proxyHost.c_str(), m_proxyInfo->m_proxyPort);
        if (m_connectorTcp.Connect(proxy, nullptr) == 0) return 0;
        m_connectorTcp.Close();
      }
    }
  }

  int Close() override {
    m_proxyInfo = nullptr;
    m_connectorTcp.Close();
    m_connectorHttp.Close();
    m_connectorSocks.Close();
    // A connector may outlive the manager's clean-up at exit.
    if (CProxyManager* manager = CProxyManager::Existing()) manager->RemoveObserver(this);
    return 0;
  }

  void OnObserve(const char* topic, void*) override {
    UC_ASSERT_AS(topic && std::strcmp(topic, CProxyManager::kTopic) == 0,
                 "!strcmp(aTopic, \"HttpProxyManager\")");
    if (Connect(m_peerAddr, nullptr) == -1) {
      Close();
      m_upper.OnConnectIndication(RV_ERROR_NETWORK_PROXY_NONE, nullptr, this);
    }
  }

  // From the sub-connectors; tunnelBytes: what the tunnel already carried behind the proxy's answer.
  int OnConnectIndication(int result, ITransport* transport, IInternalConnector*,
                          const std::string* tunnelBytes = nullptr) {
    CSmartPointer<ITransport> held(transport);
    if (result == 0 && transport) {
      unsigned char alive = 0;
      transport->GetOption(TP_OPT_TRANSPORT_SOCK_ALIVE, &alive);
      if (alive) {
        int handle = -1;
        transport->GetOption(TP_OPT_TRANSPORT_SOCK_HANDLE, &handle);
        UC_ASSERT_AS(handle != -1, "hdNew != OS_INVALID_HANDLE");
        int detach = -1;
        int rv = transport->SetOption(TP_OPT_TRANSPORT_SOCK_HANDLE, &detach);
        UC_ASSERT_AS(rv == 0, "RV_SUCCEEDED(rv)");
        CThreadManager* manager = CThreadManager::Instance();
        CSmartPointer<CTunnelTcpTransport> tunnel(
            new CTunnelTcpTransport(manager ? manager->GetCurrentThread() : nullptr));
        tunnel->GetSocket().SetHandle(handle);
        tunnel->SetOption(TP_OPT_TRANSPORT_PEER_ADDR, &m_peerAddr);
        if (tunnelBytes && !tunnelBytes->empty()) tunnel->SetEarlyBytes(*tunnelBytes);
        m_upper.OnConnectIndication(0, tunnel.Get(), this);
        return 0;
      }
      transport->Disconnect(0);
    }
    Close();
    int code = result;
    if (result == 0) {
      code = RV_ERROR_NETWORK_SOCKET_ERROR;  // the tunnel died before the hand-over
    } else if (result != RV_ERROR_NETWORK_PROXY_SERVER_ERROR) {
      m_httpProxyManager->ClearCacheProxy(TargetHost(), m_peerAddr.GetPort());
    }
    m_upper.OnConnectIndication(code, nullptr, this);
    return 0;
  }

 private:
  std::string TargetHost() const {
    return m_peerAddr.GetHostName().empty() ? CNetAddress::IpAddr4BytesToString(m_peerAddr.GetIpAddr())
                                            : m_peerAddr.GetHostName();
  }
  bool AlreadyTried(const CHttpProxyInfo& info) const {
    for (const auto& tried : m_tried)
      if (tried->Equal(info) && tried->GetProxyType() == info.GetProxyType()) return true;
    return false;
  }

  UpperType& m_upper;
  CTcpConnector<SelfType, UpTrptType, UpSockType> m_connectorTcp;
  CHttpProxyConnectorT<SelfType, UpTrptType, UpSockType> m_connectorHttp;
  CSocksProxyConnectorT<SelfType, UpTrptType, UpSockType> m_connectorSocks;
  CSmartPointer<CHttpProxyInfo> m_proxyInfo;
  CNetAddress m_peerAddr;
  CProxyManager* m_httpProxyManager = nullptr;
  BOOL m_tunnel = FALSE;
  std::vector<CSmartPointer<CHttpProxyInfo>> m_tried;  // for the current Connect
};
