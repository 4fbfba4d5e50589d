// CTcpAcceptor: listens on one local address with a non-blocking TCP socket on the reactor of
// the network thread that called StartListen, and reports every accepted connection there as
// OnConnectIndication(0, a new CTcpTransport, this). The transport carries no reference for the
// sink. StopListen and destruction belong on the same thread. When the process runs out of
// descriptors, accepting pauses for a moment instead of spinning on the ready socket.
#pragma once

#include "engine/net/acceptor_base.h"
#include "engine/net/socket_wrapper.h"
#include "engine/thread/event_handler.h"
#include "engine/thread/timer_wrapper.h"

class CThreadWrapper;

class CTcpAcceptor : public CAcceptorBase, public IEventHandler, public CTimerWrapperSink {
 public:
  static constexpr int kBacklog = 1024;
  static const CTimeValueWrapper kBackOff;

  CTcpAcceptor() = default;
  ~CTcpAcceptor() override;

  // 0; RV_ERROR_ALREADY_OPEN while listening; RV_ERROR_NETWORK_SOCKET_ERROR when the socket cannot be opened,
  // bound or listened on.
  int StartListen(IAcceptorConnectorSink* sink, const CNetAddress& address) override;
  int StopListen(int reason) override;

  OS_HANDLE GetHandle() const override { return m_socket.GetHandle(); }
  int OnInput(OS_HANDLE handle) override;
  int OnClose(OS_HANDLE handle, MASK mask) override;
  void OnTimer(CTimerWrapper* timer) override;

 private:
  CThreadWrapper* m_networkThread = nullptr;
  CTcpSocket m_socket;
  CTimerWrapper m_backOffTimer;
};
