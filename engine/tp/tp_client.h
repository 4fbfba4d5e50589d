// CTPClientT: what the TP clients over TCP (CTcpTPClient) and over reliable UDP (CUdpTPClient)
// share: the connector they report to (a plain pointer, cleared when the connector lets go),
// the step that takes the lower transport once its connect reported, and the one report of how
// the attempt ended. Each client sends its connection request (Client::SendConnReq) and waits for
// the answer in its own way. Everything runs on the client's network thread.
#pragma once

#include <string>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/tp/tp_connector.h"

template <class Base, class Client>
class CTPClientT : public Base {
 public:
  typedef CTPConnectorT<Client> Connector;

  CTPClientT(Connector* connector, CThreadWrapper* thread, const std::string& multicastId)
      : Base(thread, multicastId, 0), m_pConnConnector(connector) {}

  // From the lower connector: a failure ends the attempt, success starts the handshake.
  void OnConnectIndication(int result, ITransport* lower, IAcceptorConnectorId*) override {
    if (m_bHandShakeCancelled) {
      if (lower) lower->Disconnect(0);
      return;
    }
    this->m_lowerTransport = lower;
    if (result == 0) result = lower ? lower->OpenWithSink(this) : RV_ERROR_NULL_OBJECT;
    LOG_THIS_INFO("aReason=" << result);
    if (result != 0) {
      Indicate(result);
      return;
    }
    this->m_status = Base::CS_CONNECTED;
    static_cast<Client*>(this)->SendConnReq();
  }

  // The connector lets the client go: the plain pointer back is cleared.
  void DetachConnector() { m_pConnConnector = nullptr; }

 protected:
  // Tells the connector's sink how the attempt ended, at most once.
  void Indicate(int result) {
    if (m_bIndicated || !m_pConnConnector) return;
    m_bIndicated = true;
    IAcceptorConnectorSink* sink = m_pConnConnector->GetSink();
    if (sink) sink->OnConnectIndication(result, result == 0 ? this : nullptr, m_pConnConnector);
  }

  Connector* m_pConnConnector = nullptr;
  bool m_bConnRespRecved = false;
  bool m_bConnectOnceMade = false;
  bool m_bHandShakeCancelled = false;
  bool m_bIndicated = false;
};
