// corvane: own unit (its file-local names are also those of another unit in its library)
#include "engine/tp/tcp_tp_server.h"

#include "engine/base/log_wrapper.h"
#include "engine/net/net_result_codes.h"
#include "engine/tp/tp_pdu.h"

namespace {
constexpr DWORD kTcpTPType = 0x10001;
}

CTcpTPServer::CTcpTPServer(Acceptor* acceptor, CThreadWrapper* thread) : CTPServerT(acceptor, thread) {
  m_connType = kTcpTPType;
}

CTcpTPServer::~CTcpTPServer() {
  m_status = CS_IDLE;
  CTPServerT::Reset();
}

void CTcpTPServer::OnRecvConnReq() {
  if (m_status == CS_IDLE) return;
  if (m_bGetConnReq) {
    // The connection was reported already; a repeated request changes nothing.
    LOG_THIS_WARN("repeated connection request ignored, status=" << m_status);
    return;
  }
  if (!CTPPduConnReq::IsValidFirstByte(m_multicastId)) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "m_multicastId.at(0)>=0x20");
    return;
  }
  m_bGetConnReq = true;
  if (m_status != CS_CONNECTED) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "m_status==CS_CONNECTED");
  }
  m_timer.Cancel();
  CSmartPointer<CTcpTPServer> self(this);
  SendConnResp(0);
  m_status = CS_OPEN;
  ScheduleKeepAlive();
  IAcceptorConnectorSink* sink = m_acceptor ? m_acceptor->GetSink() : nullptr;
  if (sink) sink->OnConnectIndication(0, this, m_acceptor.Get());
}

int CTcpTPServer::SendConnResp(int result) {
  CDataPackage out(CTPPduBase::GetFixLength(TP_PDU_CONN_RESP));
  CTPPduConnResp(result).Encode(out);
  int rv = SendDirect(out);
  if (rv != 0) CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "RV_SUCCEEDED(rv)");
  return rv;
}

void CTcpTPServer::OnTimer(CTimerWrapper* timer) {
  if (OnCommonTimer(timer)) return;
  if (!m_bGetConnReq) {
    LOG_THIS_INFO("m_bGetConnReq=" << m_bGetConnReq << " ref=" << GetReference() << " m_status=" << m_status);
    UC_ASSERT(GetReference() == 0);
    m_status = CS_IDLE;
    ReleaseIfUnheld();
  }
}

void CTcpTPServer::OnDisconnect(int reason, ITransport* lower) {
  LOG_THIS_INFO("aReason = " << reason << ", aTrptId = " << static_cast<const void*>(lower)
                             << " m_status=" << m_status);
  if (m_lowerTransport.Get() != lower) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "m_lowerTransport.Get() == aTrptId");
  }
  m_timer.Cancel();
  m_bwTimer.Cancel();
  if (m_lowerTransport) m_lowerTransport->Disconnect(RV_ERROR_NETWORK_CONNECT_ERROR);
  ITransportSink* sink = m_sink;
  const bool wasOpen = m_status == CS_OPEN;
  m_status = CS_IDLE;
  m_sink = nullptr;
  if (!m_bGetConnReq) {
    ReleaseIfUnheld();
    return;
  }
  if (sink && wasOpen) sink->OnDisconnect(reason, this);
}
