// CSocksProxyConnectorT: opens a TCP tunnel to a target through a SOCKS 4 or SOCKS 5 proxy
// (RFC 1928, CONNECT only, no authentication method but "none"). It connects to the proxy with
// its own TCP connector, sends the requests, collects each reply across reads and, when the
// proxy grants the connection, reports the transport to its owner together with any bytes that
// followed the reply in the same read (the tunnel's first bytes). A target given by name goes
// to a SOCKS 5 proxy by name (address type 3) and is resolved first for SOCKS 4, which carries
// addresses only; a dotted address is sent as the address.
//
// Owner: Upper::OnConnectIndication(int result, ITransport* transport, IInternalConnector* from,
// const std::string* tunnelBytes), at most once per Connect, never after Close. Everything runs
// on the thread that called Connect (a network thread).
#pragma once

#include <arpa/inet.h>

#include <string>

#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/proxy/http_proxy_info.h"
#include "engine/http/http_text.h"
#include "engine/net/addr_info_list.h"
#include "engine/net/connector.h"
#include "engine/net/net_address.h"
#include "engine/net/proxy/proxy_result_codes.h"
#include "engine/connect/socks_message.h"
#include "engine/net/tcp_connector.h"
#include "engine/net/transport.h"
#include "engine/thread/assert_as.h"

template <class UpperType, class UpTrptType = CTcpTransport, class UpSockType = CTcpSocket>
class CSocksProxyConnectorT : public IInternalConnector, public ITransportSink {
 public:
  enum State { STATE_IDLE = 0, STATE_METHOD_REQUESTED = 1, STATE_CONNECT_REQUESTED = 2, STATE_SUCCESS = 3 };

  explicit CSocksProxyConnectorT(UpperType& upper, CHttpProxyInfo* info = nullptr)
      : m_upper(upper), m_connectorTcp(*this) {
    if (info) SetProxyInfo(info);
  }
  ~CSocksProxyConnectorT() override { Close(); }

  void SetProxyInfo(CHttpProxyInfo* info) {
    if (!info) {
      UC_ASSERT(info);
      return;
    }
    UC_ASSERT(info->GetProxyType() == CHttpProxyInfo::SOCK4_PROXY ||
              info->GetProxyType() == CHttpProxyInfo::SOCK5_PROXY);
    m_proxyInfo = info;
  }

  // 0 when the TCP connect to the proxy started, -1 otherwise.
  int Connect(const CNetAddress& peer, CNetAddress*) override {
    UC_ASSERT(m_state == STATE_IDLE);
    if (m_transport) {
      UC_ASSERT(!m_transport);
      return -1;
    }
    if (!m_proxyInfo) {
      UC_ASSERT(m_proxyInfo);
      return -1;
    }
    m_peerPort = htons(peer.GetPort());
    m_peerIp = 0;
    m_peerName.clear();
    if (peer.IsResolved()) {
      m_peerIp = peer.GetIpAddr();
    } else if (!TargetByName(peer)) {
      return -1;
    }
    CNetAddress proxy(m_proxyInfo->m_proxyHost.c_str(), m_proxyInfo->m_proxyPort);
    return m_connectorTcp.Connect(proxy, nullptr) == 0 ? 0 : -1;
  }

  int Close() override {
    m_connectorTcp.Close();
    if (m_transport) {
      m_transport->Disconnect(0);
      m_transport = nullptr;
    }
    m_proxyInfo = nullptr;
    m_state = STATE_IDLE;
    m_reply.Reset(CSocksReplyReader::SOCKS4_CONNECT);
    return 0;
  }

  // The TCP connection to the proxy.
  int OnConnectIndication(int result, ITransport* transport, IInternalConnector* from,
                          const std::string* = nullptr) {
    UC_ASSERT(m_state == STATE_IDLE && from == &m_connectorTcp);
    m_transport = static_cast<UpTrptType*>(transport);
    int rv = result;
    if (rv == 0) {
      rv = m_transport ? m_transport->OpenWithSink(this) : RV_ERROR_NETWORK_SOCKET_ERROR;
      if (rv == 0) rv = StartNewRequest();
      if (rv == 0) return 0;
    }
    Report(rv);
    return 0;
  }

  // Sends the request the state calls for; the send's result.
  int StartNewRequest() {
    std::string request;
    bool socks4 = m_proxyInfo && m_proxyInfo->GetProxyType() == CHttpProxyInfo::SOCK4_PROXY;
    switch (m_state) {
      case STATE_IDLE:
        if (socks4) {
          request = CSocksMessage::Socks4Connect(m_peerIp, m_peerPort);
          m_reply.Reset(CSocksReplyReader::SOCKS4_CONNECT);
          m_state = STATE_CONNECT_REQUESTED;
        } else {
          request = CSocksMessage::Socks5MethodRequest();
          m_reply.Reset(CSocksReplyReader::SOCKS5_METHOD);
          m_state = STATE_METHOD_REQUESTED;
        }
        break;
      case STATE_METHOD_REQUESTED:
        UC_ASSERT(!socks4);
        request = CSocksMessage::Socks5Connect(m_peerIp, m_peerPort, m_peerName);
        m_reply.Reset(CSocksReplyReader::SOCKS5_CONNECT);
        m_state = STATE_CONNECT_REQUESTED;
        break;
      default:
        LOG_THIS_ERROR("wrong state=" << m_state);
        UC_ASSERT(FALSE);
        return RV_ERROR_UNEXPECTED;
    }
    if (!m_transport || request.empty()) return RV_ERROR_FAILURE;
    unsigned length = static_cast<unsigned>(request.size());
    CDataPackage package(length, request.data(), CDataPackage::DONT_DELETE, length);
    int rv = m_transport->SendData(package);
    if (rv != 0) LOG_THIS_ERROR("SendData() failed! len=" << length << " rv=" << rv);
    return rv;
  }

  void OnReceive(CDataPackage& data, ITransport*) override {
    // Replies may come in pieces; whatever follows a reply belongs to the tunnel.
    std::string bytes = data.FlattenPackage();
    size_t at = 0;
    while (m_state == STATE_METHOD_REQUESTED || m_state == STATE_CONNECT_REQUESTED) {
      size_t used = 0;
      CSocksReplyReader::Status status = m_reply.Feed(bytes.data() + at, bytes.size() - at, used);
      at += used;
      if (status == CSocksReplyReader::NEED_MORE) return;
      if (status == CSocksReplyReader::REFUSED) {
        // What arrived of the reply: the bytes judged and the rest of this read.
        LogRefusal(m_reply.Collected().size() + (bytes.size() - at));
        Report(RV_ERROR_NETWORK_SOCKET_ERROR);
        return;
      }
      if (m_state == STATE_METHOD_REQUESTED) {
        UC_ASSERT(m_proxyInfo->GetProxyType() == CHttpProxyInfo::SOCK5_PROXY);
        if (StartNewRequest() != 0) {
          Report(RV_ERROR_NETWORK_SOCKET_ERROR);
          return;
        }
        continue;
      }
      m_state = STATE_SUCCESS;
    }
    if (m_state != STATE_SUCCESS) return;
    std::string tunnelBytes(bytes, at);
    // The owner takes the socket and closes us, and may delete us: nothing of ours is touched
    // after the report. The transport stays alive until we return.
    CSmartPointer<UpTrptType> transport(m_transport.Get());
    m_transport = nullptr;
    m_upper.OnConnectIndication(0, transport.Get(), this, &tunnelBytes);
  }
  void OnSend(ITransport*) override {}
  void OnDisconnect(int reason, ITransport*) override {
    m_transport = nullptr;  // already closed below us
    Report(reason ? reason : RV_ERROR_NETWORK_SOCKET_ERROR);
  }

  int GetState() const { return m_state; }

 private:
  // A dotted address needs no lookup; SOCKS 5 takes a name as it is, SOCKS 4 its first IPv4
  // address from the engine's address cache (the lookup the TCP connector makes as well).
  bool TargetByName(const CNetAddress& peer) {
    const std::string& name = peer.GetHostName();
    in_addr parsed;
    if (inet_pton(AF_INET, name.c_str(), &parsed) == 1) {
      m_peerIp = parsed.s_addr;
      return true;
    }
    if (m_proxyInfo->GetProxyType() != CHttpProxyInfo::SOCK4_PROXY) {
      if (name.size() <= CSocksMessage::kMaxHostName && name.find('\0') == std::string::npos) {
        m_peerName = name;
        return true;
      }
      LOG_THIS_ERROR("host name too long, len=" << name.size());
      return false;
    }
    CSmartPointer<CAddrInfoList> list(peer.GetAddrInfo());
    for (const addrinfo* entry = list ? list->Get() : nullptr; entry; entry = entry->ai_next) {
      if (entry->ai_family != AF_INET) continue;
      m_peerIp = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
      return true;
    }
    LOG_THIS_ERROR("no IPv4 address for the target, host=" << CHttpText::LogExcerpt(name, 255));
    return false;
  }

  void Report(int result) {
    Close();
    m_upper.OnConnectIndication(result, nullptr, this);
  }

  void LogRefusal(size_t length) {
    int first = m_reply.Byte(0), second = m_reply.Byte(1);
    if (m_state == STATE_METHOD_REQUESTED) {
      LOG_THIS_ERROR("fail1,len=" << length << ",buf[0]=" << first << ",buf[1]=" << second);
    } else if (m_reply.GetKind() == CSocksReplyReader::SOCKS4_CONNECT) {
      LOG_THIS_ERROR("fail2,len=" << length << ", buf[0]=" << first << ", buf[1]=" << second);
    } else {
      LOG_THIS_ERROR("fail3,len=" << length << ",buf[0]=" << first << ", buf[1]=" << second);
    }
  }

  UpperType& m_upper;
  CTcpConnector<CSocksProxyConnectorT, UpTrptType, UpSockType> m_connectorTcp;
  CSmartPointer<UpTrptType> m_transport;
  int m_state = STATE_IDLE;
  CSmartPointer<CHttpProxyInfo> m_proxyInfo;
  uint32_t m_peerIp = 0;    // network byte order
  uint16_t m_peerPort = 0;  // network byte order
  std::string m_peerName;   // sent by name when not empty
  CSocksReplyReader m_reply;
};
