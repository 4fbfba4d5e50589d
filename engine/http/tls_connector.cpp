#include "engine/http/tls_connector.h"

#include "engine/base/log_wrapper.h"
#include "engine/net/net_result_codes.h"

CTlsConnector::CTlsConnector(IConnector* inner, const std::string& host) : m_inner(inner), m_host(host) {}

CTlsConnector::~CTlsConnector() {
  m_sink = nullptr;
  m_timer.Cancel();
  if (m_tls) m_tls->AbortHandshake();
  if (m_inner) m_inner->CancelConnect();
}

void CTlsConnector::AsyncConnect(IAcceptorConnectorSink* sink, const CNetAddress& peer,
                                 CTimeValueWrapper* timeout, const std::string& text, CNetAddress* local) {
  m_sink = sink;
  m_hasTimeout = timeout != nullptr;
  if (timeout) m_timeout = *timeout;
  // The time limit covers the connect and the handshake together.
  if (m_hasTimeout) m_timer.Schedule(this, m_timeout, 1);
  m_inner->AsyncConnect(this, peer, nullptr, text, local);
}

void CTlsConnector::CancelConnect() {
  m_sink = nullptr;
  m_timer.Cancel();
  if (m_inner) m_inner->CancelConnect();
  if (m_tls) {
    m_tls->AbortHandshake();
    m_tls = nullptr;
  }
}

void CTlsConnector::OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId* id) {
  UC_ASSERT(m_inner.Get() == id);
  if (!m_sink) return;
  if (result || !transport) {
    Report(result ? result : RV_ERROR_NETWORK_SOCKET_ERROR, nullptr);
    return;
  }
  m_tls = new CTlsTransport(transport, m_host);
  int rv = m_tls->StartHandshake(this);
  if (rv) {
    LOG_THIS_ERROR("TLS not started, host=" << m_host << " rv=" << rv);
    m_tls->AbortHandshake();
    m_tls = nullptr;
    Report(RV_ERROR_NETWORK_SOCKET_ERROR, nullptr);
  }
}

void CTlsConnector::OnHandshakeDone(int result) {
  CSmartPointer<CTlsTransport> tls = m_tls;
  m_tls = nullptr;
  if (result) {
    Report(RV_ERROR_NETWORK_SOCKET_ERROR, nullptr);
    return;
  }
  Report(0, tls.Get());
}

void CTlsConnector::OnTimer(CTimerWrapper*) {
  LOG_THIS_WARN("TLS connect timed out, host=" << m_host);
  if (m_inner) m_inner->CancelConnect();
  if (m_tls) {
    m_tls->AbortHandshake();
    m_tls = nullptr;
  }
  Report(RV_ERROR_NETWORK_CONNECT_TIMEOUT, nullptr);
}

void CTlsConnector::Report(int result, ITransport* transport) {
  m_timer.Cancel();
  IAcceptorConnectorSink* sink = m_sink;
  m_sink = nullptr;
  if (!sink) return;
  // Keeps this connector alive through the sink's own releases.
  CSmartPointer<CTlsConnector> hold(this);
  sink->OnConnectIndication(result, transport, this);
}
