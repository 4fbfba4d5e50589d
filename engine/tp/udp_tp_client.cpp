#include "engine/tp/udp_tp_client.h"

#include "engine/base/log_wrapper.h"
#include "engine/net/net_result_codes.h"
#include "engine/tp/tp_pdu.h"

CUdpTPClient::CUdpTPClient(Connector* connector, CThreadWrapper* thread, const std::string& multicastId)
    : CTPClientT(connector, thread, multicastId) {
  m_keepAliveInterval = 5000;
}

CUdpTPClient::~CUdpTPClient() {
  m_handshakeTimer.Cancel();
  DropEarly();
}

namespace {
// Types the receive loop takes only on an open link.
bool NeedsOpenLink(uint8 type) {
  return type == TP_PDU_DATA || type == TP_PDU_LARGE_DATA ||
         (type >= TP_PDU_RUDP_DATA && type <= TP_PDU_ACK) || type == TP_PDU_RUDP_CHANNEL_DATA ||
         type == TP_PDU_RUDP_CHANNEL_DATA_SPLIT_FIRST;
}
}  // namespace

void CUdpTPClient::OnReceive(CDataPackage& data, ITransport* lower) {
  uint8 type = 0xFF;
  if (m_status == CS_CONNECTED && !m_bHandShakeCancelled && data.Peek(&type, 1, 0) == 0 &&
      NeedsOpenLink(type)) {
    // The server is open already; its answer to one of the requests opens this side too.
    if (m_early.size() < kMaxEarlyDatagrams) {
      m_early.push_back(data.DuplicatePackage());
    } else {
      LOG_THIS_WARN("early datagram dropped, type=" << static_cast<unsigned>(type));
    }
    return;
  }
  CTPUdpBase::OnReceive(data, lower);
  if (m_status == CS_OPEN && !m_early.empty()) ReplayEarly(lower);
}

void CUdpTPClient::ReplayEarly(ITransport* lower) {
  std::vector<CDataPackage*> early;
  early.swap(m_early);
  for (CDataPackage* datagram : early) {
    if (m_status == CS_OPEN) CTPUdpBase::OnReceive(*datagram, lower);
    datagram->DestroyPackage();
  }
}

void CUdpTPClient::DropEarly() {
  for (CDataPackage* datagram : m_early) datagram->DestroyPackage();
  m_early.clear();
}

void CUdpTPClient::SendConnReq() {
  if (m_status == CS_OPEN) return;
  if (m_dwConnReqCount >= kMaxConnReq) {
    DropEarly();
    if (m_lowerTransport) m_lowerTransport->Disconnect(RV_ERROR_NETWORK_CONNECT_ERROR);
    Indicate(RV_ERROR_NETWORK_CONNECT_ERROR);
    return;
  }
  if (!CTPPduConnReq::IsValidFirstByte(m_multicastId) || m_multicastId.length() > 0xFF) {
    // A text the peer would refuse: the attempt fails as an unanswered one does.
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "m_multicastId.at(0)>=0x20");
    m_dwConnReqCount = kMaxConnReq;
  } else {
    CTPPduConnReq req(m_multicastId);
    CDataPackage out(req.GetIdLength() + 2);
    req.Encode(out);
    int rv = SendControl(out);
    if (rv != 0) CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "RV_SUCCEEDED(rv)");
    ++m_dwConnReqCount;
  }
  m_handshakeTimer.Schedule(this, CTimeValueWrapper(0, kConnReqIntervalMs * 1000), 1);
}

void CUdpTPClient::OnRecvConnResp() {
  LOG_THIS_INFO("m_bHandShakeCancelled=" << m_bHandShakeCancelled
                                         << ", m_bConnRespRecved=" << m_bConnRespRecved);
  m_handshakeTimer.Cancel();
  if (m_bHandShakeCancelled) {
    m_timer.Cancel();
    if (m_lowerTransport) m_lowerTransport->Disconnect(0);
    return;
  }
  CTPPduConnResp resp;
  resp.DecodeFixLength(*m_recvBuffer);  // its result is not examined
  if (m_bConnRespRecved) return;
  m_bConnRespRecved = true;
  m_timer.Cancel();
  m_status = CS_OPEN;
  m_bConnectOnceMade = true;
  SendRTT();
  // Armed before the report, so a sink that moves or closes the link at once takes it along.
  m_timer.Schedule(this, CTimeValueWrapper(m_keepAliveInterval / 1000, 0), 0);
  Indicate(0);
}

void CUdpTPClient::OnRecvDisconn() {
  const bool handshaking = m_status == CS_CONNECTED && !m_bIndicated;
  CTPUdpBase::OnRecvDisconn();
  if (handshaking && m_status == CS_IDLE) {
    // The server ended the attempt: no more requests, and the connector hears of it now.
    m_handshakeTimer.Cancel();
    m_dwConnReqCount = 0;
    if (!m_bHandShakeCancelled) Indicate(RV_ERROR_NETWORK_CONNECT_ERROR);
  }
}

void CUdpTPClient::CancelHandShake() {
  LOG_THIS_INFO("m_bConnectOnceMade=" << m_bConnectOnceMade);
  m_handshakeTimer.Cancel();
  if (m_bConnectOnceMade) return;
  if (m_lowerTransport) m_lowerTransport->Disconnect(0);
  m_bHandShakeCancelled = true;
  m_status = CS_IDLE;
  DropEarly();
}

void CUdpTPClient::OnTimer(CTimerWrapper* timer) {
  if (timer == &m_handshakeTimer) {
    if (m_bConnRespRecved)
      CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "!m_bConnRespRecved");
    SendConnReq();
    return;
  }
  if (timer == &m_bwTimer) return;  // datagrams are never held back, nothing to refill
  if (timer != &m_timer)
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "aId == &m_timer");
  OnPeriodicTimer(true);
}

void CUdpTPClient::OnDisconnect(int reason, ITransport* lower) {
  LOG_THIS_INFO("None Reconnection Disconnect, aReason=" << reason << ", m_status=" << m_status);
  if (m_status == CS_IDLE) return;
  m_dwConnReqCount = 0;
  // Failures found inside the connection (invalid messages, a stream gap) come without one.
  if (lower && m_lowerTransport.Get() != lower) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "m_lowerTransport.Get() == aTrptId");
  }
  m_timer.Cancel();
  m_handshakeTimer.Cancel();
  DropEarly();
  if (m_lowerTransport) m_lowerTransport->Disconnect(RV_ERROR_NETWORK_CONNECT_ERROR);
  ITransportSink* sink = m_sink;
  m_status = CS_IDLE;
  m_sink = nullptr;
  if (m_bHandShakeCancelled) return;
  if (!m_bIndicated) {
    Indicate(RV_ERROR_NETWORK_CONNECT_ERROR);
  } else if (sink) {
    sink->OnDisconnect(reason, this);
  }
}
