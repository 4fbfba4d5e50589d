#include "engine/conference/arm_transport.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/conference/arm_net.h"
#include "engine/net/net_address.h"
#include "engine/net/transport_options.h"
#include "engine/tp/tp_mgr.h"
#include "engine/tp/tp_options.h"
#include "engine/tp/tp_udp_base.h"

namespace {

constexpr unsigned int kTpTcpDirect = 0x10001;
constexpr unsigned int kTransportTcpProxyRace = 0x10021;
constexpr unsigned int kTpRudp = 0x40002;

}  // namespace

CArmTransport::CArmTransport(CArmNet* pNet, uint8 bCmd, uint8 bLongVoiceLife, IConnectorFactory* pFactory)
    : m_pNet(pNet),
      m_bCmd(bCmd),
      m_pFactory(pFactory ? pFactory : CTPMgr::Instance()),
      m_wVoIPTTL(bLongVoiceLife ? 5000 : 750) {}

CArmTransport::~CArmTransport() {
  LOG_THIS_INFO("CTransport::~CTransport, m_bCmd=" << static_cast<int>(m_bCmd));
  if (m_connector) m_connector->CancelConnect();
  m_connector = nullptr;
  if (m_transport) m_transport->Disconnect(0);
  m_transport = nullptr;
  ClearCache();
}

unsigned int CArmTransport::TcpTypeFor(const CNetAddress& addr) {
  const uint16 port = addr.GetPort();
  return (port == 80 || port == 443 || port == 8080) ? kTransportTcpProxyRace : kTpTcpDirect;
}

int CArmTransport::Connect(const CNetAddress& addr, const std::string& strOtherAddress) {
  const unsigned int tcpType = TcpTypeFor(addr);
  if (strOtherAddress.empty()) {
    IConnector* connector = nullptr;
    int rv = m_pFactory->Connect(tcpType, connector, TS_USER_THREAD);
    if (rv != 0 || !connector) {
      LOG_THIS_ERROR("CArmTransport::Connect, CAN'T connect, rv=" << rv);
      return rv ? rv : RV_ERROR_FAILURE;
    }
    m_connector = connector;
    connector->ReleaseReference();  // the smart pointer holds it now
    m_connector->AsyncConnect(this, addr, nullptr, m_pNet->GetConfID(), nullptr);
    return 0;
  }
  IDetectionConnector* detection = nullptr;
  int rv = CTPMgr::Instance()->MConnect(detection);
  if (rv != 0 || !detection) return rv ? rv : RV_ERROR_FAILURE;
  CNetAddress udpAddr;
  udpAddr.Set(strOtherAddress.c_str());
  detection->AddConnection(kTpRudp, udpAddr, nullptr);
  detection->AddConnection(tcpType, addr, nullptr);
  m_connector = detection;
  detection->ReleaseReference();
  CTimeValueWrapper timeout(5, 0);
  detection->StartDetectionConnect(this, &timeout, m_pNet->GetConfID());
  return 0;
}

void CArmTransport::OnConnectIndication(int nResult, ITransport* pTransport, IAcceptorConnectorId*) {
  if (nResult == 0 && pTransport) {
    m_transport = pTransport;
    m_transport->OpenWithSink(this);
    m_bCanSend = 1;
    DWORD type = 0;
    m_transport->GetOption(TP_OPT_TRANSPORT_TYPE, &type);
    if ((type & kTpTcpDirect) == kTpTcpDirect) {
      m_bUDP = 0;
      int noDelay = 1;
      m_transport->SetOption(TP_OPT_TRANSPORT_TCP_NODELAY, &noDelay);
      uint8 stats = 1;
      m_transport->SetOption(TP_OPT_RTT2_ENABLE, &stats);
    } else {
      m_bUDP = 1;
      uint16 delay = 750;
      m_transport->SetOption(TP_OPT_UDP_MAX_DELAY, &delay);
      uint8 ordered = 1;
      m_transport->SetOption(TP_OPT_UDP_ORDERED, &ordered);
    }
    if (!m_bCmd) {
      int tos = 1;
      m_transport->SetOption(TP_OPT_TRANSPORT_TOS, &tos);
      int qos = 5120;
      m_transport->SetOption(TP_OPT_TRANSPORT_QOS, &qos);
    }
  } else if (nResult == 0) {
    nResult = RV_ERROR_NULL_OBJECT;  // a success without a connection is a failure
  }
  // The owner may drop this link from inside the call.
  CSmartPointer<IArmTransport> self(this);
  m_pNet->OnTransportReady(nResult, m_bCmd, m_bUDP);
}

void CArmTransport::OnReceive(CDataPackage& data, ITransport*) {
  CSmartPointer<IArmTransport> self(this);
  m_pNet->OnReceive(data, m_bCmd);
}

void CArmTransport::OnSend(ITransport*) {
  if (m_bCanSend || !m_transport) return;
  if (SendCmd(1) != 0) return;
  if (SendCmd(0) != 0) return;
  m_bCanSend = 1;
  CSmartPointer<IArmTransport> self(this);
  m_pNet->OnSend(m_bCmd);
}

void CArmTransport::OnDisconnect(int reason, ITransport*) {
  m_bCanSend = 0;
  if (m_transport) m_transport->Disconnect(reason);
  m_transport = nullptr;
  CSmartPointer<IArmTransport> self(this);
  m_pNet->OnTransportOver(reason, m_bCmd);
}

int CArmTransport::SendNow(CDataPackage& pkg, uint16 wFlag, bool bFromCmdQueue) {
  if (!m_bUDP) return m_transport->SendData(pkg);
  const bool voice = !bFromCmdQueue && ArmIsVoice(wFlag);
  if (ArmIsForced(wFlag) || !voice || m_bSingleSpeaker || bFromCmdQueue)
    return m_transport->SendDataByUDP(pkg, DF_RELIABLE, -1, 0);
  return m_transport->SendDataByUDP(pkg, 2, m_wVoIPTTL, 1);
}

int CArmTransport::SendCmd(uint8 bCmd) {
  std::list<CDataPackage*>& queue = bCmd ? m_cmdQueue : m_voipQueue;
  while (!queue.empty()) {
    CDataPackage* entry = queue.front();
    // Command-queue entries go fully reliable; voice entries as voice.
    int rv = SendNow(*entry, bCmd ? ARM_KIND_CMD : ARM_KIND_AUDIO, bCmd != 0);
    if (rv != 0) {
      m_bCanSend = 0;
      LOG_THIS_INFO("CTransport::SendCmd,still have cmd num=" << m_cmdQueue.size()
                                                              << ", voip num=" << m_voipQueue.size());
      return rv;
    }
    queue.pop_front();
    entry->DestroyPackage();
  }
  return 0;
}

int CArmTransport::SaveVoiPPackage(CDataPackage& pkg) {
  // The drop position wraps within the queue, so a sender that outruns the link keeps the queue
  // at the threshold instead of letting it grow until it passes the position.
  if (m_voipQueue.size() >= kVoipQueueDiscardAt && m_nDropIndex >= m_voipQueue.size()) m_nDropIndex = 0;
  if (m_voipQueue.size() >= kVoipQueueDiscardAt) {
    auto it = m_voipQueue.begin();
    std::advance(it, m_nDropIndex);
    (*it)->DestroyPackage();
    m_voipQueue.erase(it);
    ++m_nDiscardVoIPNum;
    m_nDropIndex += 10;
    if (m_nDropIndex > 150) m_nDropIndex = 0;
    LOG_THIS_INFO("CTransport::SaveVoiPPackage, discard voip,  m_nDiscardVoIPNum=" << m_nDiscardVoIPNum
                                                                                  << ", m_nDropIndex="
                                                                                  << m_nDropIndex);
  }
  m_voipQueue.push_back(pkg.DuplicatePackage());
  return RV_ERROR_NOT_IMPLEMENTED;
}

int CArmTransport::SendData(CDataPackage& pkg, uint16 wFlag) {
  if (!m_transport) return RV_ERROR_WRONG_STATE;
  const uint8 kind = ArmKind(wFlag);
  const bool voiceKind = kind == ARM_KIND_AUDIO || kind == ARM_KIND_AUDIO2;
  const bool mayWait = kind == ARM_KIND_CMD || voiceKind || kind == ARM_KIND_BIND || ArmIsForced(wFlag);
  if (!mayWait && !m_bCanSend) return RV_ERROR_WRONG_STATE;

  int rv = SendCmd(1);
  if (rv == 0 && kind != ARM_KIND_CMD) rv = SendCmd(0);
  const bool sendAnyway = voiceKind && m_bUDP;
  if (rv == 0 || sendAnyway) {
    rv = SendNow(pkg, wFlag, false);
    if (rv == 0) return 0;
    m_bCanSend = 0;
  }
  if (ArmIsForced(wFlag) || kind == ARM_KIND_CMD) {
    if (m_cmdQueue.size() >= m_pNet->GetCmdQueueLimit()) {
      LOG_THIS_ERROR("CArmTransport::SendData, command queue full, size=" << m_cmdQueue.size());
      return RV_ERROR_FAILURE;
    }
    m_cmdQueue.push_back(pkg.DuplicatePackage());
    return RV_ERROR_NOT_IMPLEMENTED;
  }
  if (voiceKind || kind == ARM_KIND_BIND) return SaveVoiPPackage(pkg);
  return rv;
}

uint32 CArmTransport::GetTotalSend() const {
  uint32 sent = 0;
  if (!m_transport || m_transport->GetOption(TP_OPT_SEND_TOTAL, &sent) != 0) return 0;
  return sent - m_dwSentAtReset;  // modulo 2^32, as the count wraps
}

void CArmTransport::ResetTotalSend() {
  uint32 sent = 0;
  if (m_transport && m_transport->GetOption(TP_OPT_SEND_TOTAL, &sent) == 0) m_dwSentAtReset = sent;
}

int CArmTransport::GetBW(uint32& dwBW, uint8 bSend) {
  if (!m_transport) return RV_ERROR_WRONG_STATE;
  int rate = 0;
  int rv = m_transport->GetOption(bSend ? TP_OPT_TRANSPORT_SEND_RATE : TP_OPT_TRANSPORT_RECV_RATE, &rate);
  if (rv == 0) dwBW = static_cast<uint32>(rate);
  return rv;
}

int CArmTransport::SetBW(uint32 dwBW) {
  if (!m_transport) return RV_ERROR_WRONG_STATE;
  return m_transport->SetOption(TP_OPT_BANDWIDTH, &dwBW);
}

uint32 CArmTransport::GetRTT() {
  if (!m_transport) return 0;
  uint32 rtt = 0;
  if (m_transport->GetOption(TP_OPT_RTT, &rtt) != 0) return 0;
  return rtt;
}

uint8 CArmTransport::IsNetOK() {
  return m_transport && GetRTT() < 500;
}

void CArmTransport::FreeQueue(std::list<CDataPackage*>& queue) {
  for (CDataPackage* p : queue) p->DestroyPackage();
  queue.clear();
}

void CArmTransport::ClearCache() {
  FreeQueue(m_cmdQueue);
  FreeQueue(m_voipQueue);
}
