// CUdpTPServer: the server end of TP over reliable UDP. Made by the TP acceptor's sink for every
// accepted UDP transport; it waits up to 60 s for a connection request, answers every request
// (so a client whose answer was lost gets another) and reports itself to the acceptor's sink on
// the first request that carries a group text. A request repeated 120 s or more after opening
// ends the connection with 10001. While open a 10 s timer probes the link and ends it after
// 120 s without anything received.
//
// Threads: the acceptor's network thread (later any thread the link is moved to).
// Ownership: until the acceptor's sink takes a reference a server is held only by its own steps,
// so one that never opens deletes itself. It holds a counted reference to its acceptor.
#pragma once

#include "engine/tp/tp_server.h"
#include "engine/tp/tp_udp_base.h"

class CUdpTPServer : public CTPServerT<CTPUdpBase, CUdpTPServer> {
 public:
  static constexpr DWORD kLateRequestMs = 120000;

  CUdpTPServer(Acceptor* acceptor, CThreadWrapper* thread);
  ~CUdpTPServer() override;

  void OnDisconnect(int reason, ITransport* lower) override;
  void OnTimer(CTimerWrapper* timer) override;

  int SendConnResp(int result);

 protected:
  void OnRecvConnReq() override;

 private:
  bool m_bDeadlineSet = false;
  DWORD m_connReqDeadline = 0;
};
