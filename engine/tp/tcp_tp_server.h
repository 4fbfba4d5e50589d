// CTcpTPServer: the server end of TP over TCP. Made by the TP acceptor's sink for every accepted
// TCP transport; it waits up to 60 s for the connection request, answers it and reports itself
// to the acceptor's sink as the new connection. Only the first valid request counts; repeated
// requests are ignored.
//
// Threads: the acceptor's network thread (later any thread the link is moved to).
// Ownership: until the acceptor's sink takes a reference, a server is held only by the references
// its own steps take, so one whose handshake never completes, or whose TCP link drops first,
// deletes itself. It holds a counted reference to its acceptor.
#pragma once

#include "engine/tp/tp_acceptor.h"
#include "engine/tp/tp_base.h"

class CTcpTPServer : public CTPBase {
 public:
  typedef CTPAcceptorT<CTcpTPServer> Acceptor;

  static constexpr long kHandshakeSeconds = 60;

  CTcpTPServer(Acceptor* acceptor, CThreadWrapper* thread);
  ~CTcpTPServer() override;

  // From the acceptor's sink, right after construction.
  void OnConnectIndication(int result, ITransport* lower, IAcceptorConnectorId* id) override;
  void OnDisconnect(int reason, ITransport* lower) override;
  void OnTimer(CTimerWrapper* timer) override;

  int SendConnResp(int result);

 protected:
  void OnRecvConnReq() override;
  void Reset() override;
  DWORD GetLBStrategy() const override;

 private:
  // Takes and drops a reference, so a server that nobody holds deletes itself.
  void ReleaseIfUnheld();

  CSmartPointer<Acceptor> m_acceptor;
  bool m_bGetConnReq = false;
  bool m_bReleasedOnce = false;
};
