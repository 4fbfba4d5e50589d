// CUdpAcceptor: makes the shared UDP port of an address listen; the port turns each datagram
// from a new source into a CUdpTransport and reports it to the sink, with this acceptor as the
// origin. Runs on the port's network thread.
#pragma once

#include "engine/net/acceptor_base.h"
#include "engine/net/net_address.h"

class CUdpPortManager;

class CUdpAcceptor : public CAcceptorBase {
 public:
  CUdpAcceptor() = default;
  ~CUdpAcceptor() override;

  // 0; RV_ERROR_ALREADY_OPEN while listening; otherwise the port's code (the acceptor can be started again).
  int StartListen(IAcceptorConnectorSink* sink, const CNetAddress& address) override;
  // The port disconnects the transports it accepted. Always 0.
  int StopListen(int reason) override;

 private:
  CUdpPortManager* m_portManager = nullptr;
  CNetAddress m_listenAddr;
};
