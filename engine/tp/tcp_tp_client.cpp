#include "engine/tp/tcp_tp_client.h"

#include "engine/base/log_wrapper.h"
#include "engine/net/net_result_codes.h"
#include "engine/tp/tp_pdu.h"
#include "engine/tp/tp_thread.h"

namespace {
constexpr DWORD kTcpTPType = 0x10001;
}

CTcpTPClient::CTcpTPClient(Connector* connector, CThreadWrapper* thread, const std::string& multicastId)
    : CTPClientT(connector, thread, multicastId) {
  m_connType = kTcpTPType;
}

CTcpTPClient::~CTcpTPClient() = default;

void CTcpTPClient::OnConnectIndication(int result, ITransport* lower, IAcceptorConnectorId* id) {
  if (m_pConnConnector && static_cast<IAcceptorConnectorId*>(m_pConnConnector->GetBaseConnector()) != id) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__,
                                "m_pConnConnector->GetBaseConnector() == aRequestId");
  }
  CTPClientT::OnConnectIndication(result, lower, id);
}

void CTcpTPClient::SendConnReq() {
  if (!CTPPduConnReq::IsValidFirstByte(m_multicastId)) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "m_multicastId.at(0)>=0x20");
    return;
  }
  // The length travels in one byte: a longer text cannot be framed.
  if (m_multicastId.length() > 0xFF) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "m_multicastId.length()<=0xFF");
    return;
  }
  CTPPduConnReq req(m_multicastId);
  CDataPackage out(req.GetIdLength() + 2);
  req.Encode(out);
  int rv = SendDirect(out);
  if (rv != 0) CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "RV_SUCCEEDED(rv)");
  m_dwConnReqTime = Now();
}

void CTcpTPClient::OnRecvConnResp() {
  if (!TPIsNetworkThread(TPCurrentThread())) {
    LOG_THIS_WARN("get conn resp in non-network thread");
    CThreadWrapper* network = TPDefaultNetworkThread();
    if (network && network->GetMsgQueue()) {
      network->GetMsgQueue()->Post(new COnRecvConnRespMsg(this), static_cast<IMsgQueue::MsgPriority>(1));
    }
    return;
  }
  m_dwCurrentRTT = Now() - m_dwConnReqTime;
  LOG_THIS_INFO("m_dwCurrentRTT=" << m_dwCurrentRTT);
  if (m_bHandShakeCancelled) {
    m_timer.Cancel();
    if (m_lowerTransport) m_lowerTransport->Disconnect(0);
    m_status = CS_IDLE;
    return;
  }
  if (m_bConnRespRecved) return;
  m_bConnRespRecved = true;
  m_timer.Cancel();
  m_status = CS_OPEN;
  m_bConnectOnceMade = true;
  // Armed before the report, so a sink that moves or closes the link at once takes it along.
  ScheduleKeepAlive();
  Indicate(0);
}

void CTcpTPClient::OnTimer(CTimerWrapper* timer) {
  if (OnCommonTimer(timer)) return;
  // The handshake did not complete in time.
  m_timer.Cancel();
  if (m_lowerTransport) m_lowerTransport->Disconnect(RV_ERROR_NETWORK_CONNECT_TIMEOUT);
  m_status = CS_IDLE;
  if (!m_bHandShakeCancelled) Indicate(RV_ERROR_NETWORK_CONNECT_TIMEOUT);
}

void CTcpTPClient::OnDisconnect(int reason, ITransport* lower) {
  LOG_THIS_INFO("None Reconnection Disconnect, aReason=" << reason);
  if (m_lowerTransport.Get() != lower) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "m_lowerTransport.Get() == aTrptId");
  }
  m_timer.Cancel();
  m_bwTimer.Cancel();
  if (m_lowerTransport) m_lowerTransport->Disconnect(RV_ERROR_NETWORK_CONNECT_ERROR);
  const bool wasUp = m_status != CS_IDLE;
  ITransportSink* sink = m_sink;
  m_status = CS_IDLE;
  m_sink = nullptr;
  if (m_bHandShakeCancelled) return;
  if (!m_bIndicated) {
    Indicate(RV_ERROR_NETWORK_CONNECT_ERROR);
  } else if (sink && wasUp) {
    sink->OnDisconnect(reason, this);
  }
}

void CTcpTPClient::OnRecvDisconn() {
  CTPPduDisconnReq req;
  req.DecodeFixLength(*m_recvBuffer);
  const int reason = req.GetReason();
  LOG_THIS_INFO("Normal disconnect, aReason = " << reason);
  if (m_lowerTransport) m_lowerTransport->Disconnect(0);
  m_timer.Cancel();
  m_bwTimer.Cancel();
  m_status = CS_IDLE;
  if (m_bHandShakeCancelled) return;
  // A peer that closes during the handshake still ends the attempt with a result.
  if (!m_bIndicated) {
    Indicate(RV_ERROR_NETWORK_CONNECT_ERROR);
    return;
  }
  if (m_sink) m_sink->OnDisconnect(reason, this);
}

void CTcpTPClient::CancelHandShake() {
  LOG_THIS_INFO("m_bConnectOnceMade=" << m_bConnectOnceMade);
  if (m_bConnectOnceMade) return;
  if (m_lowerTransport) m_lowerTransport->Disconnect(0);
  m_timer.Cancel();
  m_bHandShakeCancelled = true;
  m_status = CS_IDLE;
}
