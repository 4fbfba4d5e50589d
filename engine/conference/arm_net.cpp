#include "engine/conference/arm_net.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/conference/arm_transport.h"
#include "engine/conference/local_server/fake_svr.h"
#include "engine/thread/assert_as.h"

CArmNet::CArmNet(const std::string& strConfID, IArmNetSink* pSink, uint8 bLongVoiceLife,
                 IConnectorFactory* pFactory)
    : m_strConfID(strConfID), m_pSink(pSink), m_bLongVoiceLife(bLongVoiceLife), m_pFactory(pFactory) {
  UC_ASSERT(pSink);
}

CArmNet::~CArmNet() {
  m_pSink = nullptr;
  m_cmd_transport = nullptr;
  m_data_transport = nullptr;
  FreeCache();
  LOG_THIS_INFO("CNet::~CNet");
}

bool CArmNet::IsLocalServerAddress(const CNetAddress& addr) {
  const std::string text =
      addr.GetHostName().empty() ? CNetAddress::IpAddr4BytesToString(addr.GetIpAddr()) : addr.GetHostName();
  return text == "127.0.0.1";
}

void CArmNet::SetQueueLimits(uint32 dwCmdQueue, uint32 dwSendCache) {
  if (dwCmdQueue) m_dwCmdQueueLimit = dwCmdQueue;
  if (dwSendCache) m_dwSendCacheLimit = dwSendCache;
}

int CArmNet::CreateTransport(const CNetAddress& addr, const std::string& strOtherAddress, uint8 bCmd) {
  CSmartPointer<IArmTransport>& slot = bCmd ? m_cmd_transport : m_data_transport;
  if (slot) {
    UC_ASSERT_AS(false, bCmd ? "!m_cmd_transport.Get()" : "!m_data_transport.Get()");
    return RV_ERROR_WRONG_STATE;
  }
  CSmartPointer<IArmTransport> link;
  if (IsLocalServerAddress(addr)) {
    link = new CFakeSvr(this, bCmd, 0);
    if (bCmd) m_bFakeSvr = 1;
  } else {
    link = new CArmTransport(this, bCmd, m_bLongVoiceLife, m_pFactory);
  }
  slot = link;
  int rv = link->Connect(addr, strOtherAddress);
  if (rv != 0 && slot.Get() == link.Get()) slot = nullptr;  // a link that never started is not kept
  return rv;
}

int CArmNet::CreateCmdTransport(const CNetAddress& addr, const std::string& strOtherAddress) {
  return CreateTransport(addr, strOtherAddress, 1);
}

int CArmNet::CreateDataTransport(const CNetAddress& addr, const std::string& strOtherAddress) {
  return CreateTransport(addr, strOtherAddress, 0);
}

CArmTransport* CArmNet::NetLink(uint8 bCmd) const {
  if (m_bFakeSvr) return nullptr;
  return static_cast<CArmTransport*>(GetLink(bCmd));
}

int CArmNet::SendToData(CDataPackage& pkg, uint16 wFlag) {
  if (m_data_transport) return m_data_transport->SendData(pkg, wFlag);
  return CacheData(pkg, wFlag);
}

int CArmNet::SendData(CDataPackage& pkg, uint16 wFlag) {
  if (wFlag == ARM_KIND_BIND) {
    if (!m_data_transport) return RV_ERROR_WRONG_STATE;
    return m_data_transport->SendData(pkg, ARM_KIND_CMD);
  }
  const uint8 kind = ArmKind(wFlag);
  const bool voice = ArmIsVoice(wFlag);
  if (m_bAVInSingleTansport) {
    if (voice) {
      ++m_dwAVSendNum;
      if (wFlag & ARM_FLAG_FORCE_A) {
        if (!m_cmd_transport) return RV_ERROR_WRONG_STATE;
        return m_cmd_transport->SendData(pkg, wFlag);
      }
      return SendToData(pkg, wFlag);
    }
    if ((kind >= 4 && kind <= 5) || (kind >= 8 && kind <= 11)) {
      ++m_dwDataSendNum;
      return SendToData(pkg, wFlag);
    }
    ++m_dwCmdSendNum;
    if (!m_cmd_transport) return RV_ERROR_WRONG_STATE;
    return m_cmd_transport->SendData(pkg, wFlag);
  }
  // The data link runs over TCP: only voice uses it.
  if (voice) {
    ++m_dwAVSendNum;
    if (!m_bNoPaceList) return SendToData(pkg, wFlag);
    if (!m_cmd_transport) return RV_ERROR_WRONG_STATE;
    return m_cmd_transport->SendData(pkg, ARM_KIND_CMD);
  }
  if (kind == ARM_KIND_CMD) {
    ++m_dwCmdSendNum;
    if (!m_cmd_transport) return RV_ERROR_WRONG_STATE;
    return m_cmd_transport->SendData(pkg, wFlag);
  }
  ++m_dwDataSendNum;
  if (!m_cmd_transport) return RV_ERROR_WRONG_STATE;
  if (ArmIsForced(wFlag)) return m_cmd_transport->SendData(pkg, static_cast<uint16>((kind << 8) | ARM_KIND_CMD));
  if (!m_data_transport || !m_data_transport->CanSend()) {
    LOG_THIS_WARN("CArmNet::SendData, can't send data for data transport in wrong status");
    return RV_ERROR_WRONG_STATE;
  }
  return m_cmd_transport->SendData(pkg, wFlag);
}

int CArmNet::CacheData(CDataPackage& pkg, uint16 wFlag) {
  if (wFlag != ARM_KIND_CMD && !ArmIsForced(wFlag)) return RV_ERROR_FAILURE;
  if (m_sendCache.size() >= m_dwSendCacheLimit) {
    LOG_THIS_ERROR("CArmNet::CacheData, send cache full, size=" << m_sendCache.size());
    return RV_ERROR_FAILURE;
  }
  m_sendCache.push_back(CCacheSendData{pkg.DuplicatePackage(), wFlag});
  return 0;
}

void CArmNet::SendCacheData() {
  if (!m_data_transport) {
    UC_ASSERT_AS(false, "m_data_transport.Get()");
    return;
  }
  std::list<CCacheSendData> cache;
  cache.swap(m_sendCache);
  for (CCacheSendData& entry : cache) {
    if (m_data_transport) m_data_transport->SendData(*entry.m_data, entry.wFlag);
    entry.m_data->DestroyPackage();
  }
}

void CArmNet::FreeCache() {
  for (CCacheSendData& entry : m_sendCache) entry.m_data->DestroyPackage();
  m_sendCache.clear();
}

uint8 CArmNet::CanSend() {
  if (m_bAVInSingleTansport) return m_data_transport ? m_data_transport->CanSend() : 0;
  return m_cmd_transport && m_data_transport && m_data_transport->CanSend() && m_cmd_transport->CanSend();
}

int CArmNet::GetBW(uint32& dwTotal, uint32& dwData, uint8 bSend) {
  if (!m_cmd_transport || !m_data_transport) return RV_ERROR_WRONG_STATE;
  uint32 cmd = 0;
  m_cmd_transport->GetBW(cmd, bSend);
  int rv = m_data_transport->GetBW(dwData, bSend);
  UC_ASSERT_AS(RV_SUCCEEDED(rv), "RV_SUCCEEDED(rv)");
  dwTotal = cmd + dwData;
  return 0;
}

int CArmNet::SetSendBW(uint32 dwBW, uint8 bCmd) {
  if (m_bAVInSingleTansport) return 0;
  IArmTransport* link = GetLink(bCmd);
  return link ? link->SetBW(dwBW) : RV_ERROR_WRONG_STATE;
}

void CArmNet::SetVoIPDiscard(uint8 b) {
  if (m_data_transport) m_data_transport->SetVoIPDiscard(b);
  if (m_cmd_transport) m_cmd_transport->SetVoIPDiscard(b);
}

void CArmNet::SetSpeakerNum(uint16 n) {
  if (m_bFakeSvr) return;
  if (CArmTransport* link = NetLink(1)) link->SetSpeakerNum(n);
  if (CArmTransport* link = NetLink(0)) link->SetSpeakerNum(n);
}

uint32 CArmNet::GetTotalSend() {
  uint32 total = 0;
  if (CArmTransport* link = NetLink(1)) total += link->GetTotalSend();
  if (CArmTransport* link = NetLink(0)) total += link->GetTotalSend();
  return total;
}

void CArmNet::ResetTotalSend() {
  if (CArmTransport* link = NetLink(1)) link->ResetTotalSend();
  if (CArmTransport* link = NetLink(0)) link->ResetTotalSend();
}

int CArmNet::ClearCache() {
  if (CArmTransport* link = NetLink(1)) link->ClearCache();
  if (CArmTransport* link = NetLink(0)) link->ClearCache();
  return 0;
}

uint8 CArmNet::IsNetOK() {
  CArmTransport* cmd = NetLink(1);
  CArmTransport* data = NetLink(0);
  return cmd && data && cmd->IsNetOK() && data->IsNetOK();
}

uint32 CArmNet::GetRTT(uint8 bCmd) {
  IArmTransport* link = GetLink(bCmd);
  return link ? link->GetRTT() : 0;
}

void CArmNet::RemoveSink() {
  m_pSink = nullptr;
  m_cmd_transport = nullptr;
  m_data_transport = nullptr;
}

void CArmNet::OnTransportReady(int nResult, uint8 bCmd, uint8 bUDP) {
  if (!m_pSink) return;
  CSmartPointer<CArmNet> self(this);
  if (nResult != 0) {
    (bCmd ? m_cmd_transport : m_data_transport) = nullptr;
    (bCmd ? m_bCmdUDP : m_bDataUDP) = bUDP;
    m_pSink->OnTransportReady(nResult, bCmd);
    if (!bCmd && m_pSink && m_data_transport) SendCacheData();
    return;
  }
  if (!bCmd && !bUDP) m_bAVInSingleTansport = 0;
  (bCmd ? m_dwCmdReadyTick : m_dwDataReadyTick) = get_tick_count();
  (bCmd ? m_bCmdUDP : m_bDataUDP) = bUDP;
  m_pSink->OnTransportReady(0, bCmd);
  // The sink sent its bind request first; the cached data follows it.
  if (!bCmd && m_pSink) SendCacheData();
}

void CArmNet::OnTransportOver(int nReason, uint8 bCmd) {
  CSmartPointer<CArmNet> self(this);
  if (bCmd) m_cmd_transport = nullptr;
  m_data_transport = nullptr;
  if (m_pSink) m_pSink->OnTransportOver(nReason, bCmd);
}

void CArmNet::OnReceive(CDataPackage& pkg, uint8 bCmd) {
  if (m_pSink) m_pSink->OnReceive(pkg, bCmd);
}

void CArmNet::OnSend(uint8 bCmd) {
  if (!m_pSink) return;
  CSmartPointer<CArmNet> self(this);
  m_pSink->OnSend(bCmd);
  if (!bCmd && !m_bNoPaceList && m_pSink) m_pSink->OnSend(1);
}
