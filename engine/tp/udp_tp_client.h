// CUdpTPClient: the client end of TP over reliable UDP. Made by its TP connector for one connect
// attempt; once the UDP connect succeeds it sends a connection request every 100 ms, at most 51
// times, and on the first response reports itself to the connector's sink as the transport.
// Every attempt ends in one report to the connector's sink unless it was cancelled: 0, the lower
// connect's failure, or RV_ERROR_NETWORK_CONNECT_ERROR (no answer, the link lost or ended during the
// handshake). While open a 5 s timer probes the link and ends it after 120 s without anything received.
//
// Threads: the connector's network thread (later any thread the link is moved to).
#pragma once

#include <string>
#include <vector>

#include "engine/tp/tp_client.h"
#include "engine/tp/tp_udp_base.h"

class CUdpTPClient : public CTPClientT<CTPUdpBase, CUdpTPClient> {
 public:
  static constexpr DWORD kConnReqIntervalMs = 100;
  static constexpr int kMaxConnReq = 51;
  // Datagrams of an open link that may arrive before the connect response (the server opened
  // and sent at once, and the response was lost or overtaken): kept for when the link opens.
  static constexpr size_t kMaxEarlyDatagrams = 32;

  CUdpTPClient(Connector* connector, CThreadWrapper* thread, const std::string& multicastId);
  ~CUdpTPClient() override;

  void OnReceive(CDataPackage& data, ITransport* lower) override;
  void OnDisconnect(int reason, ITransport* lower) override;
  void OnTimer(CTimerWrapper* timer) override;

  void SendConnReq();
  // The connector abandons the attempt: before the handshake completes the UDP transport is
  // closed and nothing more is reported; afterwards it does nothing.
  void CancelHandShake();

  int GetConnReqCount() const { return m_dwConnReqCount; }

 protected:
  void OnRecvConnResp() override;
  void OnRecvDisconn() override;

 private:
  // Runs the datagrams kept during the handshake through the receive loop, in arrival order.
  void ReplayEarly(ITransport* lower);
  void DropEarly();

  CTimerWrapper m_handshakeTimer;
  int m_dwConnReqCount = 0;
  std::vector<CDataPackage*> m_early;  // owned duplicates
};
