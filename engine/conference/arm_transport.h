// CArmTransport: one conference link over a TP connection (TCP, or reliable UDP raced against
// TCP). It queues commands and forced data the connection cannot take at once, keeps voice in a
// queue of its own whose oldest packets it thins out when the queue grows, and reports its
// readiness, loss and writability to its owner CArmNet.
//
// Threads: engine main thread only (the connector and the connection report there through
// thread proxies). Ownership: CArmNet holds the one reference; the link owns its queued copies
// and its connection, and never owns m_pNet.
#pragma once

#include <list>
#include <string>

#include "engine/base/smart_pointer.h"
#include "engine/conference/arm_transport_interface.h"
#include "engine/net/connector.h"
#include "engine/net/transport.h"

class CArmNet;

class CArmTransport : public IAcceptorConnectorSink, public ITransportSink, public IArmTransport {
 public:
  // pFactory makes the TP connectors (the TP manager when null).
  CArmTransport(CArmNet* pNet, uint8 bCmd, uint8 bLongVoiceLife, IConnectorFactory* pFactory = nullptr);
  ~CArmTransport() override;

  // IAcceptorConnectorSink
  void OnConnectIndication(int nResult, ITransport* pTransport, IAcceptorConnectorId* id) override;
  // ITransportSink
  void OnReceive(CDataPackage& data, ITransport* transport) override;
  void OnSend(ITransport* transport) override;
  void OnDisconnect(int reason, ITransport* transport) override;

  // IArmTransport
  int Connect(const CNetAddress& addr, const std::string& strOtherAddress) override;
  int SendData(CDataPackage& pkg, uint16 wFlag) override;
  uint8 CanSend() override { return m_bCanSend; }
  uint8 Buffered(uint8 bCmd) override { return bCmd ? !m_cmdQueue.empty() : !m_voipQueue.empty(); }
  int GetBW(uint32& dwBW, uint8 bSend) override;
  int SetBW(uint32 dwBW) override;
  uint32 GetRTT() override;
  void SetVoIPDiscard(uint8) override {}

  void SetSpeakerNum(uint16 n) { m_bSingleSpeaker = n < 2; }
  uint8 IsNetOK();
  void ClearCache();

  uint8 IsUdp() const { return m_bUDP; }
  // Bytes that left for the network since the last reset: the TP connection's own count, since
  // what the thread proxy accepts may wait in its buffer behind the connection's pace.
  uint32 GetTotalSend() const;
  void ResetTotalSend();
  uint32 GetDiscardVoIPNum() const { return m_nDiscardVoIPNum; }
  size_t CmdQueueSize() const { return m_cmdQueue.size(); }
  size_t VoipQueueSize() const { return m_voipQueue.size(); }
  uint16 GetVoIPTTL() const { return m_wVoIPTTL; }

  // The TCP connection type for a server address: through the proxy for ports 80, 443, 8080.
  static unsigned int TcpTypeFor(const CNetAddress& addr);

  static constexpr unsigned kVoipQueueDiscardAt = 30;

 private:
  // Flushes the command (1) or voice (0) queue; 0 when it is empty afterwards.
  int SendCmd(uint8 bCmd);
  // One send on the connection; bFromCmdQueue forces fully reliable delivery on UDP.
  int SendNow(CDataPackage& pkg, uint16 wFlag, bool bFromCmdQueue);
  int SaveVoiPPackage(CDataPackage& pkg);
  static void FreeQueue(std::list<CDataPackage*>& queue);

  CArmNet* m_pNet = nullptr;
  uint8 m_bCmd = 0;
  uint8 m_bUDP = 0;
  IConnectorFactory* m_pFactory = nullptr;
  CSmartPointer<IConnector> m_connector;
  CSmartPointer<ITransport> m_transport;
  std::list<CDataPackage*> m_cmdQueue;
  std::list<CDataPackage*> m_voipQueue;
  uint8 m_bCanSend = 0;
  uint32 m_dwSentAtReset = 0;  // the connection's count at the last reset
  uint32 m_nDiscardVoIPNum = 0;
  uint32 m_nDropIndex = 0;
  uint16 m_wVoIPTTL = 750;
  uint8 m_bSingleSpeaker = 1;
};
