// CTcpPingTransport: carries one load-balancer ping as a ping message over TP on TCP. It races
// connections to the primary and the optional backup load balancer, sends the owner's encoded
// request on the first that comes up and hands the decoded answer to the owner. It retries on
// its own: 5 s after a failed race or a lost connection, at once when the whole exchange has
// taken 30 s, and after a busy answer (81) with a delay of 0.5 s doubling up to 8 s. An answer
// it cannot decode, or one of a type no load balancer sends, ends the ping with 10001.
//
// Threads: the engine main thread; the connector, the connection and the timer report there.
// Reference counted; made and released by its owner, which outlives it and is not owned.
#pragma once

#include "engine/base/reference_control.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/connector.h"
#include "engine/net/net_address.h"
#include "engine/net/transport.h"
#include "engine/thread/reference_control_timer_delete.h"
#include "engine/thread/timer_wrapper.h"

class CArmPing;
class CDataPackage;

class CTcpPingTransport : public CReferenceControlTimerDeleteT<CSingleThreadMutexWrapper>,
                          public IAcceptorConnectorSink,
                          public ITransportSink,
                          public CTimerWrapperSink {
 public:
  static constexpr double kFirstRetryDelay = 0.5;
  static constexpr double kDoubleBelow = 5;  // 0.5, 1, 2, 4, 8, 8, ... s
  static constexpr unsigned kTpOverTcp = 0x10001;
  static constexpr unsigned kTpOverProxyThenTcp = 0x10021;

  explicit CTcpPingTransport(CArmPing* owner);
  ~CTcpPingTransport() override;

  // Sets both addresses (the backup unless it is the null address) and starts an exchange.
  int Connect(CNetAddress& address, CNetAddress& backup);
  // Starts an exchange: 10001 without a primary address, 10015 while a race runs, or the
  // connector factory's code; 0 when under way.
  int Connect_i();
  // Cancels the race, closes the connection, cancels the timer. 0.
  int Stop();

  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId* id) override;
  void OnReceive(CDataPackage& data, ITransport* transport) override;
  void OnSend(ITransport* transport) override;
  void OnDisconnect(int reason, ITransport* transport) override;
  void OnTimer(CTimerWrapper* timer) override;

  double GetRetryDelay() const { return m_dRetryDelay; }
  // For tests: busy answers so far, and whether only the retry timer is running.
  unsigned GetBusyCount() const { return m_busyCount; }
  bool IsWaitingToRetry() const { return m_timer.IsScheduled() && !(m_connector || m_transport); }
  // The connection type for a load balancer at port: through the proxy and direct raced on the
  // web ports, direct otherwise.
  static unsigned TypeForPort(uint16 port);

  CNetAddress* m_address = nullptr;      // the owner's, not owned
  CNetAddress* m_pBackupAddr = nullptr;  // the owner's, not owned; may be null

 private:
  void Busy();
  void SendPending();

  CSmartPointer<ITransport> m_transport;
  CSmartPointer<IDetectionConnector> m_connector;
  CArmPing* m_pPing = nullptr;
  CTimerWrapper m_timer;
  double m_dRetryDelay = kFirstRetryDelay;
  unsigned m_busyCount = 0;
  CDataPackage* m_pPending = nullptr;  // the request while the connection has not taken it
};
