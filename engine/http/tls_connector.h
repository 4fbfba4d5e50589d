// CTlsConnector: a connector that makes a TLS connection: the inner connector's TCP connection,
// then the TLS handshake with the peer verified for host. Its one indication comes only after
// the handshake: 0 with a CTlsTransport, or RV_ERROR_NETWORK_SOCKET_ERROR (handshake or verification failed;
// never a plain connection). The handshake shares the connect's time limit.
//
// Used on one thread: the thread of its sink, where the inner connector reports. Reference
// counted; the last release deletes it from a timer of that thread.
#pragma once

#include <string>

#include "engine/base/smart_pointer.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/http/tls_transport.h"
#include "engine/net/connector.h"
#include "engine/thread/reference_control_timer_delete.h"
#include "engine/thread/timer_wrapper.h"

class CTlsConnector : public IConnector,
                      public IAcceptorConnectorSink,
                      public CTlsTransport::IHandshakeSink,
                      public CTimerWrapperSink,
                      public CReferenceControlTimerDeleteT<CSingleThreadMutexWrapper> {
 public:
  // Takes its own reference to inner.
  CTlsConnector(IConnector* inner, const std::string& host);
  ~CTlsConnector() override;

  DWORD AddReference() override { return CReferenceControlTimerDeleteT::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlTimerDeleteT::ReleaseReference(); }
  int IsConnector() const override { return 1; }

  void AsyncConnect(IAcceptorConnectorSink* sink, const CNetAddress& peer, CTimeValueWrapper* timeout,
                    const std::string& text, CNetAddress* local) override;
  void CancelConnect() override;

  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId* id) override;
  void OnHandshakeDone(int result) override;
  void OnTimer(CTimerWrapper* timer) override;

 private:
  void Report(int result, ITransport* transport);

  CSmartPointer<IConnector> m_inner;
  std::string m_host;
  IAcceptorConnectorSink* m_sink = nullptr;
  CSmartPointer<CTlsTransport> m_tls;
  CTimeValueWrapper m_timeout;
  bool m_hasTimeout = false;
  CTimerWrapper m_timer;
};
