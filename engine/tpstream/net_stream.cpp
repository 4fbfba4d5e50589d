#include "engine/tpstream/net_stream.h"

#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/net/net_address.h"
#include "engine/net/transport_options.h"
#include "engine/thread/assert_as.h"
#include "engine/tp/tp_mgr.h"

namespace {

INetStream* s_net_stream_instance = nullptr;

}  // namespace

INetStream* INetStream::Instance() {
  if (!s_net_stream_instance) s_net_stream_instance = new CNetStream();
  return s_net_stream_instance;
}

CNetStream::~CNetStream() {
  Stop();
}

int CNetStream::Start(INetStreamSink* pSink, unsigned char bServer, std::string strIP, unsigned short nPort) {
  if (!pSink) {
    UC_ASSERT_AS(false, "pSink");
    return RV_ERROR_INVALID_ARG;
  }
  Stop();
  m_pSink = pSink;
  m_bServer = bServer != 0;
  // Without an address the stream stays on this machine: a peer elsewhere must be named.
  m_strIP = strIP.empty() ? kDefaultAddress : strIP;
  m_port = nPort;
  if (m_bServer) {
    if (m_port == 0) m_port = kDefaultPort;
    return Listen();
  }
  if (m_port == 0) return RV_ERROR_INVALID_ARG;
  return Connect();
}

int CNetStream::Stop() {
  if (m_acceptor) m_acceptor->StopListen(0);
  m_acceptor = nullptr;
  if (m_connector) m_connector->CancelConnect();
  m_connector = nullptr;
  if (m_transport) m_transport->Disconnect(0);
  m_transport = nullptr;
  m_timer.Cancel();
  m_pSink = nullptr;
  return RV_OK;
}

int CNetStream::Listen() {
  // The socket binds the resolved form; an address text that does not resolve is refused
  // rather than widened to the any-address (and before an acceptor is made for nothing).
  CNetAddress address;
  const int resolved = address.SetIpAddrByString(m_strIP.c_str());
  if (resolved != RV_OK) {
    LOG_THIS_WARN("CNetStream::Listen, address does not resolve: " << m_strIP);
    return resolved;
  }
  if (!m_acceptor) {
    IAcceptor* acceptor = nullptr;
    const int rv = CTPMgr::Instance()->Listen(kConnType, acceptor, TS_USER_THREAD, LB_CURRENT_THREAD);
    if (rv != RV_OK || !acceptor) return rv != RV_OK ? rv : RV_ERROR_FAILURE;
    m_acceptor = acceptor;
    acceptor->ReleaseReference();  // the smart pointer keeps the factory's reference
  }
  for (;;) {
    address.SetPort(m_port);
    const int rv = m_acceptor->StartListen(this, address);
    if (rv == RV_OK) break;
    if (m_port == 65535) {
      LOG_THIS_WARN("CNetStream::Listen, no free port, rv=" << rv << ", address=" << m_strIP);
      return rv;
    }
    ++m_port;
  }
  const std::string text = m_strIP + ":" + std::to_string(m_port);
  if (m_pSink) m_pSink->OnStreamStatus(STATUS_LISTENING, text);
  return RV_OK;
}

int CNetStream::Connect() {
  if (!m_connector) {
    IConnector* connector = nullptr;
    const int rv = CTPMgr::Instance()->Connect(kConnType, connector, TS_USER_THREAD);
    if (rv != RV_OK || !connector) return rv != RV_OK ? rv : RV_ERROR_FAILURE;
    m_connector = connector;
    connector->ReleaseReference();
  }
  CNetAddress address(m_strIP.c_str(), m_port);
  m_connector->AsyncConnect(this, address, nullptr, std::string(), nullptr);
  return RV_OK;
}

void CNetStream::OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) {
  if (result != RV_OK || !transport) {
    if (m_bServer) {
      UC_ASSERT_AS(false, "!m_bServer");
      return;
    }
    m_timer.Schedule(this, CTimeValueWrapper(1, 0), 1);
    return;
  }
  if (m_bServer && m_transport) {
    // One peer at a time: the one being served stays.
    transport->Disconnect(0);
    return;
  }
  if (m_transport) m_transport->Disconnect(0);
  m_transport = transport;
  m_transport->OpenWithSink(this);
  CNetAddress peer;
  m_transport->GetOption(TP_OPT_TRANSPORT_PEER_ADDR, &peer);
  if (m_pSink) m_pSink->OnStreamStatus(STATUS_CONNECTED, peer.GetWholeAddress(true, 80));
}

void CNetStream::OnReceive(CDataPackage& data, ITransport* transport) {
  if (transport != m_transport.Get()) return;
  unsigned char bytes[2];
  if (data.GetPackageLength() < sizeof(bytes)) {
    // No type to report it under.
    LOG_THIS_WARN("CNetStream::OnReceive, message too short, length=" << data.GetPackageLength());
    return;
  }
  data.Read(bytes, sizeof(bytes));
  const unsigned short type = static_cast<unsigned short>(bytes[0] << 8 | bytes[1]);
  if (m_pSink) m_pSink->OnReceiveData(data, type);
}

void CNetStream::OnSend(ITransport*) {}

void CNetStream::OnDisconnect(int reason, ITransport* transport) {
  if (transport != m_transport.Get()) return;
  LOG_THIS_INFO("CNetStream::OnDisconnect, reason=" << reason);
  m_transport->Disconnect(0);
  m_transport = nullptr;
  if (!m_bServer) m_timer.Schedule(this, CTimeValueWrapper(1, 0), 1);
  if (m_pSink) m_pSink->OnStreamStatus(STATUS_DISCONNECTED, std::string());
}

void CNetStream::OnTimer(CTimerWrapper*) {
  if (m_bServer || !m_pSink) return;
  const int rv = Connect();
  if (rv != RV_OK) LOG_THIS_WARN("CNetStream::OnTimer, can't connect, rv=" << rv);
}

int CNetStream::SendData(CDataPackage& data, unsigned short type) {
  if (!m_transport) return RV_ERROR_WRONG_STATE;
  CDataPackage* message = new CDataPackage(2, nullptr, CDataPackage::DUPLICATED);
  const unsigned char bytes[2] = {static_cast<unsigned char>(type >> 8), static_cast<unsigned char>(type & 0xFF)};
  message->Write(bytes, sizeof(bytes));
  message->Append(data.DuplicatePackage());
  const int rv = m_transport->SendData(*message);
  message->DestroyPackage();
  return rv;
}
