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

#include "engine/tp/tp_base.h"
#include "engine/tp/tp_server.h"

class CTcpTPServer : public CTPServerT<CTPBase, CTcpTPServer> {
 public:
  CTcpTPServer(Acceptor* acceptor, CThreadWrapper* thread);
  ~CTcpTPServer() override;

  void OnDisconnect(int reason, ITransport* lower) override;
  void OnTimer(CTimerWrapper* timer) override;

  int SendConnResp(int result);

 protected:
  void OnRecvConnReq() override;
};
