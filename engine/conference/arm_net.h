// CArmNet: the pair of links of one conference. It chooses for every outgoing message the link
// that carries it (by the message's send flag), keeps forced messages sent before the data link
// exists in a send cache, and reports the events of both links to the conference.
//
// With the server address text exactly "127.0.0.1" both links are in-process local servers.
//
// Threads: engine main thread only. Ownership: the conference holds CArmNet by reference
// (deferred delete, so a link may drop the last reference from inside its own callback); CArmNet
// holds one reference on each link and owns the cached copies; the sink is not owned.
#pragma once

#include <list>
#include <string>

#include "engine/base/smart_pointer.h"
#include "engine/conference/arm_transport_interface.h"
#include "engine/net/connector.h"
#include "engine/net/net_address.h"
#include "engine/thread/reference_control_timer_delete.h"

class CArmTransport;

class CArmNet : public CReferenceControlTimerDeleteT<CSingleThreadMutexWrapper> {
 public:
  // Generous bounds of the command queue of each link and of the send cache, in messages.
  static constexpr uint32 kDefaultCmdQueueLimit = 16384;
  static constexpr uint32 kDefaultSendCacheLimit = 16384;

  // pFactory makes the TP connectors of the network links (the TP manager when null).
  CArmNet(const std::string& strConfID, IArmNetSink* pSink, uint8 bLongVoiceLife,
          IConnectorFactory* pFactory = nullptr);
  ~CArmNet() override;

  int CreateCmdTransport(const CNetAddress& addr, const std::string& strOtherAddress);
  int CreateDataTransport(const CNetAddress& addr, const std::string& strOtherAddress);
  // 0 sent, 10004 queued in a link, 10001 refused by the send cache, 10015 no suitable link.
  int SendData(CDataPackage& pkg, uint16 wFlag);
  uint8 CanSend();
  int GetBW(uint32& dwTotal, uint32& dwData, uint8 bSend);
  int SetSendBW(uint32 dwBW, uint8 bCmd);
  void SetVoIPDiscard(uint8 b);
  void SetSpeakerNum(uint16 n);
  uint32 GetTotalSend();
  void ResetTotalSend();
  int ClearCache();
  uint8 IsUdp(uint8 bCmd) const { return bCmd ? m_bCmdUDP : m_bDataUDP; }
  uint8 IsNetOK();
  void RemoveSink();
  uint32 GetRTT(uint8 bCmd);

  void SetNoPaceList(uint8 b) { m_bNoPaceList = b; }
  uint8 IsFakeSvr() const { return m_bFakeSvr; }
  uint8 IsAVInSingleTransport() const { return m_bAVInSingleTansport; }
  bool HasLink(uint8 bCmd) const { return bCmd ? m_cmd_transport.Get() != nullptr : m_data_transport.Get() != nullptr; }
  IArmTransport* GetLink(uint8 bCmd) const { return bCmd ? m_cmd_transport.Get() : m_data_transport.Get(); }
  const std::string& GetConfID() const { return m_strConfID; }
  size_t SendCacheSize() const { return m_sendCache.size(); }

  // The bounds (a setting; 0 keeps the current value). An overflow is a failed send.
  void SetQueueLimits(uint32 dwCmdQueue, uint32 dwSendCache);
  uint32 GetCmdQueueLimit() const { return m_dwCmdQueueLimit; }

  uint32 m_dwAVSendNum = 0;
  uint32 m_dwDataSendNum = 0;
  uint32 m_dwCmdSendNum = 0;
  uint32 m_dwCmdReadyTick = 0;
  uint32 m_dwDataReadyTick = 0;

  // Link events (from the links).
  void OnTransportReady(int nResult, uint8 bCmd, uint8 bUDP);
  void OnTransportOver(int nReason, uint8 bCmd);
  void OnReceive(CDataPackage& pkg, uint8 bCmd);
  void OnSend(uint8 bCmd);

  // Whether an address names the in-process local server (the exact text "127.0.0.1").
  static bool IsLocalServerAddress(const CNetAddress& addr);

 private:
  struct CCacheSendData {
    CDataPackage* m_data = nullptr;
    uint16 wFlag = 0;
  };

  int CreateTransport(const CNetAddress& addr, const std::string& strOtherAddress, uint8 bCmd);
  int SendToData(CDataPackage& pkg, uint16 wFlag);
  int CacheData(CDataPackage& pkg, uint16 wFlag);
  void SendCacheData();
  void FreeCache();
  CArmTransport* NetLink(uint8 bCmd) const;

  std::string m_strConfID;
  IArmNetSink* m_pSink = nullptr;
  CSmartPointer<IArmTransport> m_cmd_transport;
  CSmartPointer<IArmTransport> m_data_transport;
  uint8 m_bFakeSvr = 0;
  uint8 m_bNoPaceList = 0;
  uint8 m_bLongVoiceLife = 0;
  uint8 m_bAVInSingleTansport = 1;
  uint8 m_bCmdUDP = 0;
  uint8 m_bDataUDP = 0;
  std::list<CCacheSendData> m_sendCache;
  IConnectorFactory* m_pFactory = nullptr;
  uint32 m_dwCmdQueueLimit = kDefaultCmdQueueLimit;
  uint32 m_dwSendCacheLimit = kDefaultSendCacheLimit;
};
