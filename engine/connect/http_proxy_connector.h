// CHttpProxyConnectorT: opens a TCP tunnel to a target through an HTTP or HTTPS proxy with a
// CONNECT request carried by the engine's HTTP client (which also answers the proxy's
// authentication challenges). On a 200 it takes the client's connection and reports it to its
// owner together with the bytes that followed the answer's head in the same read.
//
// Owner: Upper::OnConnectIndication(int result, ITransport* transport, IInternalConnector* from,
// const std::string* tunnelBytes), at most once per Connect, never after Close. Results: 0, the
// client's connect or send failure, the connection's reason (20001 for 0),
// RV_ERROR_NETWORK_PROXY_SERVER_ERROR for a 5xx answer, RV_ERROR_FAILURE for any other answer. Everything
// runs on the thread that called Connect.
#pragma once

#include <cstdio>
#include <string>

#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/smart_pointer.h"
#include "engine/http/http_atom_list.h"
#include "engine/http/http_interfaces.h"
#include "engine/http/http_manager.h"
#include "engine/http/http_text.h"
#include "engine/http/http_url.h"
#include "engine/net/connector.h"
#include "engine/net/net_address.h"
#include "engine/net/proxy/http_proxy_info.h"
#include "engine/net/proxy/proxy_result_codes.h"
#include "engine/connect/http_tunnel_client.h"
#include "engine/net/tcp_transport.h"
#include "engine/thread/assert_as.h"

template <class UpperType, class UpTrptType = CTcpTransport, class UpSockType = CTcpSocket>
class CHttpProxyConnectorT : public IInternalConnector, public IHttpClientSink, public IHttpTunnelSink {
 public:
  explicit CHttpProxyConnectorT(UpperType& upper) : m_upper(upper) {}
  ~CHttpProxyConnectorT() override { Close(); }

  void SetProxyInfo(CHttpProxyInfo* info) {
    if (!info) {
      UC_ASSERT(info);
      return;
    }
    UC_ASSERT(info->GetProxyType() == CHttpProxyInfo::HTTP_PROXY ||
              info->GetProxyType() == CHttpProxyInfo::HTTPS_PROXY);
    m_proxyInfo = info;
  }

  // 0 when the HTTP client was started, -1 otherwise.
  int Connect(const CNetAddress& peer, CNetAddress*) override {
    if (!m_proxyInfo) {
      UC_ASSERT(m_proxyInfo);
      return -1;
    }
    UC_ASSERT(!m_httpClient);
    // The scheme only picks the default port: neither side speaks TLS here.
    std::string host =
        peer.IsResolved() ? CNetAddress::IpAddr4BytesToString(peer.GetIpAddr()) : peer.GetHostName();
    std::string text;
    text.reserve(128);
    if (peer.GetPort() == 443) {
      text = "https://" + host;
    } else {
      text = "http://" + host + ":" + std::to_string(peer.GetPort());
    }
    CHttpUrl* url = nullptr;
    if (CHttpManager::Instance()->Url(url, text) != 0) {
      LOG_THIS_ERROR("unknown URL=" << CHttpText::LogExcerpt(text, 300));
      return -1;
    }
    CSmartPointer<CHttpUrl> held(url);
    url->ReleaseReference();
    ReleaseClient();
    m_httpClient = new CHttpTunnelClient(url, m_proxyInfo.Get());
    m_httpClient->SetTunnelSink(this);
    int rv = m_httpClient->SetRequestMethod_i(CHttpAtomList::Connect);
    UC_ASSERT(rv == 0);
    if (m_httpClient->AsyncOpen(this) != 0) {
      ReleaseClient();
      return -1;
    }
    return 0;
  }

  int Close() override {
    ReleaseClient();
    m_proxyInfo = nullptr;
    m_granted = false;
    return 0;
  }

  // IHttpClientSink. Every OnConnect(0) (the first, and one after a reconnecting
  // authorization) puts the CONNECT request on the wire.
  void OnConnect(int result, IHttpClient* client) override {
    UC_ASSERT(client == m_httpClient.Get());
    if (result == 0) {
      CDataPackage empty(0);
      result = m_httpClient ? m_httpClient->SendData(empty) : RV_ERROR_NOT_OPEN;
      if (result == 0) return;
      UC_ASSERT(result == 0);
    }
    OnDisconnect(result, client);
  }

  void OnReceive(CDataPackage& content, ITransport* transport) override {
    UC_ASSERT(transport == m_httpClient.Get());
    int status = -1;
    int rv = m_httpClient ? m_httpClient->GetResponseStatus(status) : RV_ERROR_FAILURE;
    UC_ASSERT(rv == 0);
    LOG_THIS_INFO("len=" << content.GetPackageLength() << ",lState=" << status);
    if (status == 200) {
      // Taken once the client has finished the read: what follows the head is the tunnel's.
      m_granted = true;
      return;
    }
    LOG_THIS_WARN("content=" << CHttpText::LogExcerpt(content.FlattenPackage(), 200));
    OnDisconnect(status >= 500 && status <= 599 ? RV_ERROR_NETWORK_PROXY_SERVER_ERROR : RV_ERROR_FAILURE,
                 transport);
  }
  void OnSend(ITransport*) override {}
  void OnDisconnect(int reason, ITransport*) override {
    Close();
    m_upper.OnConnectIndication(reason ? reason : RV_ERROR_NETWORK_SOCKET_ERROR, nullptr, this);
  }

  // IHttpTunnelSink: the read that carried the 200 is done.
  void OnResponseParsed(CDataPackage& rest) override {
    if (!m_granted || !m_httpClient) return;
    m_granted = false;
    std::string tunnelBytes = rest.FlattenPackage();
    rest.AdvancePackageReadPtr(rest.GetPackageLength());
    ITransport* transport = nullptr;
    m_httpClient->TransferTransport(transport, 0);
    UC_ASSERT(transport);
    ReleaseClient();
    CSmartPointer<ITransport> held(transport);
    if (transport) transport->ReleaseReference();
    if (!transport) {
      OnDisconnect(RV_ERROR_NETWORK_SOCKET_ERROR, nullptr);
      return;
    }
    m_upper.OnConnectIndication(0, transport, this, &tunnelBytes);
  }

 private:
  void ReleaseClient() {
    if (!m_httpClient) return;
    m_httpClient->SetTunnelSink(nullptr);
    m_httpClient->Disconnect(0);
    m_httpClient = nullptr;
  }

  UpperType& m_upper;
  CSmartPointer<CHttpTunnelClient> m_httpClient;
  CSmartPointer<CHttpProxyInfo> m_proxyInfo;
  bool m_granted = false;
};
