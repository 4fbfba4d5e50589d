#include "engine/tp/udp_tp_server.h"

#include "engine/base/log_wrapper.h"
#include "engine/net/net_result_codes.h"
#include "engine/tp/tp_pdu.h"

CUdpTPServer::CUdpTPServer(Acceptor* acceptor, CThreadWrapper* thread) : CTPServerT(acceptor, thread) {}

CUdpTPServer::~CUdpTPServer() {
  m_status = CS_IDLE;
  CTPServerT::Reset();
}

int CUdpTPServer::SendConnResp(int result) {
  CDataPackage out(CTPPduBase::GetFixLength(TP_PDU_CONN_RESP));
  CTPPduConnResp(result).Encode(out);
  int rv = SendControl(out);
  if (rv != 0) CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "RV_SUCCEEDED(rv)");
  return 0;
}

void CUdpTPServer::OnRecvConnReq() {
  LOG_THIS_INFO("CUdpTPServer::OnRecvConnReq, m_status" << m_status << ", m_bGetConnReq=" << m_bGetConnReq);
  if (m_status == CS_IDLE) return;
  SendConnResp(0);  // every time: the client's earlier answer may have been lost
  if (m_bGetConnReq) {
    if (!m_bDeadlineSet || !TickReached(Now(), m_connReqDeadline)) return;
    LOG_THIS_WARN("after long time get conn request, it should be wrong, disconnect the connection");
    SendDisconn(0);
    if (m_lowerTransport) m_lowerTransport->Disconnect(0);
    m_timer.Cancel();
    m_status = CS_IDLE;
    m_recv_buffer.Clear();
    m_send_buffer.Clear();
    m_send_bufferrtt.Clear();
    ITransportSink* sink = m_sink;
    m_sink = nullptr;
    if (sink) sink->OnDisconnect(RV_ERROR_FAILURE, this);
    return;
  }
  // A request without a text (or with one both ends refuse) is answered but opens nothing.
  if (m_multicastId.empty() || !CTPPduConnReq::IsValidFirstByte(m_multicastId)) return;
  m_bGetConnReq = true;
  if (m_status != CS_CONNECTED) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "m_status==CS_CONNECTED");
  }
  m_timer.Cancel();
  CSmartPointer<CUdpTPServer> self(this);
  m_status = CS_OPEN;
  SendRTT();
  m_timer.Schedule(this, CTimeValueWrapper(m_keepAliveInterval / 1000, 0), 0);
  m_bDeadlineSet = true;
  m_connReqDeadline = Now() + kLateRequestMs;
  IAcceptorConnectorSink* sink = m_acceptor ? m_acceptor->GetSink() : nullptr;
  if (sink) sink->OnConnectIndication(0, this, m_acceptor.Get());
}

void CUdpTPServer::OnTimer(CTimerWrapper* timer) {
  if (timer == &m_bwTimer) return;  // datagrams are never held back, nothing to refill
  if (!m_bGetConnReq) {
    LOG_THIS_INFO("m_bGetConnReq=" << m_bGetConnReq << " ref=" << GetReference() << " m_status=" << m_status);
    UC_ASSERT(GetReference() == 0);
    m_status = CS_IDLE;
    ReleaseIfUnheld();
    return;
  }
  OnPeriodicTimer(false);
}

void CUdpTPServer::OnDisconnect(int reason, ITransport* lower) {
  LOG_THIS_INFO("CUdpTPServer::OnDisconnect(), aReason = "
                << reason << ", aTrptId = " << static_cast<const void*>(lower) << " m_status=" << m_status);
  if (lower && m_lowerTransport.Get() != lower) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "m_lowerTransport.Get() == aTrptId");
  }
  if (!m_bGetConnReq) {
    if (m_lowerTransport) m_lowerTransport->Disconnect(0);
    UC_ASSERT(GetReference() == 0);
    m_timer.Cancel();
    m_status = CS_IDLE;
    ReleaseIfUnheld();
    return;
  }
  m_timer.Cancel();
  if (m_lowerTransport) m_lowerTransport->Disconnect(RV_ERROR_NETWORK_CONNECT_ERROR);
  ITransportSink* sink = m_sink;
  const bool wasOpen = m_status == CS_OPEN;
  m_status = CS_IDLE;
  m_sink = nullptr;
  if (sink && wasOpen) sink->OnDisconnect(reason, this);
}
