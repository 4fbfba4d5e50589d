// CTcpTPClient: the client end of TP over TCP. Made by its TP connector for one connect attempt;
// when the lower TCP connect reports success it sends the connection request and, on the
// response, tells the connector's sink that the link is ready, giving itself as the transport.
// Every attempt ends in exactly one report to the connector's sink unless it was cancelled: 0,
// the lower connect's failure, RV_ERROR_NETWORK_CONNECT_ERROR (the link dropped, was refused or the peer
// disconnected during the handshake) or RV_ERROR_NETWORK_CONNECT_TIMEOUT (the handshake timer of option 1015
// ran out).
//
// Threads: the connector's network thread (later any thread the link is moved to).
#pragma once

#include <string>

#include "engine/tp/tp_base.h"
#include "engine/tp/tp_client.h"

class CTcpTPClient : public CTPClientT<CTPBase, CTcpTPClient> {
 public:
  CTcpTPClient(Connector* connector, CThreadWrapper* thread, const std::string& multicastId);
  ~CTcpTPClient() override;

  // From the lower TCP connector.
  void OnConnectIndication(int result, ITransport* lower, IAcceptorConnectorId* id) override;
  void OnDisconnect(int reason, ITransport* lower) override;
  void OnTimer(CTimerWrapper* timer) override;

  void SendConnReq();
  // The connector abandons the attempt: before the handshake completes the TCP link is closed
  // and nothing more is reported; afterwards it does nothing.
  void CancelHandShake();

  // Runs OnRecvConnResp on the default network thread.
  class COnRecvConnRespMsg : public IMsg {
   public:
    explicit COnRecvConnRespMsg(CTcpTPClient* client) : m_client(client) {}
    int OnMsgHandled() override {
      m_client->OnRecvConnResp();
      return 0;
    }

   private:
    CSmartPointer<CTcpTPClient> m_client;
  };

 protected:
  void OnRecvConnResp() override;
  void OnRecvDisconn() override;

 private:
  DWORD m_dwConnReqTime = 0;
};
