// corvane: own unit (its file-local names are also those of another unit in its library)
#include "engine/selection/tcp_ping_transport.h"

#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/net/transport_options.h"
#include "engine/selection/alb_ping_pdu.h"
#include "engine/selection/arm_ping.h"
#include "engine/thread/assert_as.h"
#include "engine/tp/tp_mgr.h"

namespace {

// Of the retry delays only the first, 0.5 s, has a fraction: 0 whole seconds and 500000
// millionths.
CTimeValueWrapper Seconds(double seconds) {
  const long whole = static_cast<long>(seconds);
  return CTimeValueWrapper(whole, static_cast<long>((seconds - whole) * 1000000));
}

}  // namespace

CTcpPingTransport::CTcpPingTransport(CArmPing* owner) : m_pPing(owner) {}

CTcpPingTransport::~CTcpPingTransport() {
  Stop();
}

unsigned CTcpPingTransport::TypeForPort(uint16 port) {
  return port == 80 || port == 443 || port == 8080 ? kTpOverProxyThenTcp : kTpOverTcp;
}

// Keeps pointers, not copies: each retry reads the addresses again through Connect_i, so both must
// outlive this object's exchanges.
int CTcpPingTransport::Connect(CNetAddress& address, CNetAddress& backup) {
  m_address = &address;
  m_pBackupAddr = backup == CNetAddress::s_NullNetAddress ? nullptr : &backup;
  return Connect_i();
}

int CTcpPingTransport::Connect_i() {
  if (!m_address) {
    UC_ASSERT_AS(false, "m_address");
    return RV_ERROR_FAILURE;
  }
  // The connector stays set after its race has ended, won or lost, and only Stop clears it. A new
  // exchange therefore needs a Stop first.
  if (m_connector.Get()) {
    UC_ASSERT_AS(false, "!m_connector.Get()");
    return RV_ERROR_WRONG_STATE;
  }
  IDetectionConnector* connector = nullptr;
  const int rv = CTPMgr::Instance()->MConnect(connector);
  if (rv != RV_OK || !connector) {
    LOG_THIS_ERROR("CPing::TrySendRequest, can't create the connector");
    return rv != RV_OK ? rv : RV_ERROR_FAILURE;
  }
  m_connector = connector;
  // The smart pointer now holds its own reference, so the one from the factory is given up.
  connector->ReleaseReference();
  m_connector->AddConnection(TypeForPort(m_address->GetPort()), *m_address, nullptr);
  if (m_pBackupAddr) m_connector->AddConnection(TypeForPort(m_pBackupAddr->GetPort()), *m_pBackupAddr, nullptr);
  m_connector->StartDetectionConnect(this, nullptr, std::string());
  m_timer.Schedule(this, CTimeValueWrapper(30, 0), 1);
  return RV_OK;
}

// Runs from the destructor, from Busy and before each retry, so every part may already be empty.
// The addresses and the retry delay survive it. The unsent request is a duplicate owned here and
// is destroyed.
int CTcpPingTransport::Stop() {
  if (m_connector) m_connector->CancelConnect();
  m_connector = nullptr;
  if (m_transport) m_transport->Disconnect(0);
  m_transport = nullptr;
  if (m_pPending) m_pPending->DestroyPackage();
  m_pPending = nullptr;
  m_timer.Cancel();
  return RV_OK;
}

void CTcpPingTransport::OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) {
  // Nothing is torn down here; OnTimer calls Stop before it starts the next race.
  if (result != RV_OK || !transport) {
    m_timer.Cancel();
    m_timer.Schedule(this, CTimeValueWrapper(5, 0), 1);
    return;
  }
  if (!m_pPing || !m_pPing->m_pRequest) {
    UC_ASSERT_AS(false, "data");
    return;
  }
  // The 30 s timer keeps running: it bounds the whole exchange from the start of the race.
  m_transport = transport;
  int nodelay = 0;
  transport->SetOption(TP_OPT_TRANSPORT_TCP_NODELAY, &nodelay);
  // The sink is set before the first send, so that a send that would block can be taken up again
  // in OnSend.
  transport->OpenWithSink(this);
  if (m_pPending) m_pPending->DestroyPackage();
  // Sends a duplicate because SendPending destroys what it has sent, while the owner's request is
  // needed again for each retry.
  m_pPending = m_pPing->m_pRequest->DuplicatePackage();
  SendPending();
}

// Keeps the package only when the connection would block. After any other failure the package is
// dropped, and the running 30 s timer or OnDisconnect brings the next attempt.
void CTcpPingTransport::SendPending() {
  if (!m_pPending || !m_transport) return;
  const int rv = m_transport->SendData(*m_pPending);
  if (rv == RV_ERROR_WOULD_BLOCK) return;  // offered again on OnSend
  if (rv != RV_OK) LOG_THIS_WARN("CTcpPingTransport::SendPending, send failed, rv=" << rv);
  m_pPending->DestroyPackage();
  m_pPending = nullptr;
}

void CTcpPingTransport::Busy() {
  // Stop cancels the timer, so it must come before Schedule. The delay is doubled after use: the
  // first wait is 0.5 s, the next 1 s.
  Stop();
  m_timer.Schedule(this, Seconds(m_dRetryDelay), 1);
  // Capped like the plain response's retries: 8 s at most.
  if (m_dRetryDelay < kDoubleBelow) m_dRetryDelay *= 2;
  ++m_busyCount;
}

void CTcpPingTransport::OnReceive(CDataPackage& data, ITransport*) {
  m_timer.Cancel();
  // The owner may release this object while it handles the answer; the extra reference lasts until
  // the method returns.
  CSmartPointer<CTcpPingTransport> hold(this);
  CSmartPointer<CAlbPingBase> pdu(CAlbPingBase::DecodePdu(data));
  // An undecodable message gets type 0 and so falls into the default case.
  const uint16 type = pdu.Get() ? pdu->GetType() : 0;
  switch (type) {
    case ALB_PING_RESPONSE: {
      auto* r = static_cast<CAlbPingResponse*>(pdu.Get());
      // The owner does not hear of a busy answer; the exchange is simply repeated later.
      if (r->result == 81) return Busy();
      // The plain response has no owner code, data centre, configuration or host, so those
      // arguments are 0 or empty.
      if (m_pPing) m_pPing->HandleResponse(r->result, r->connectsvr, r->topsvr, static_cast<IPOwner>(0), "", "", "", "");
      return;
    }
    case ALB_PING_RESPONSE_EX:
    case ALB_PING_RESPONSE_CONFIG:
    case ALB_PING_RESPONSE_HOST: {
      // These three types share one class, so one cast serves them all.
      auto* r = static_cast<CAlbPingResponseEx*>(pdu.Get());
      if (r->result == 81) return Busy();
      if (m_pPing)
        m_pPing->HandleResponse(r->result, r->connectsvr, r->topsvr, static_cast<IPOwner>(r->ipowner), r->idcid,
                                r->config, r->hostid, r->othersvrxml);
      return;
    }
    case ALB_PING_INFO:
      if (m_pPing) m_pPing->HandlePingInfo(static_cast<CAlbPingInfo*>(pdu.Get())->pinginfoxml);
      return;
    default:
      // Not silence: with the timer cancelled nothing else would end the ping.
      if (pdu.Get()) {
        LOG_THIS_WARN("CTcpPingTransport::OnReceive, wrong pdu type=" << type);
      } else {
        LOG_THIS_WARN(" CTcpPingTransport::OnReceive, CAN'T DECODE PDU");
      }
      if (m_pPing) m_pPing->HandleResponse(RV_ERROR_FAILURE, "", "", static_cast<IPOwner>(0), "", "", "", "");
      return;
  }
}

void CTcpPingTransport::OnSend(ITransport*) {
  // This callback is expected only while a request is waiting. Without one, SendPending returns at
  // once.
  if (!m_pPending) UC_ASSERT_AS(false, "FALSE");
  SendPending();
}

// The lost connection stays held until the timer fires and Stop releases it.
void CTcpPingTransport::OnDisconnect(int reason, ITransport*) {
  LOG_THIS_INFO("CTcpPingTransport::OnDisconnect, reason=" << reason);
  m_timer.Cancel();
  m_timer.Schedule(this, CTimeValueWrapper(5, 0), 1);
}

void CTcpPingTransport::OnTimer(CTimerWrapper*) {
  // Connect_i refuses to start while the old connector is set, so Stop has to run first.
  Stop();
  Connect_i();
}
