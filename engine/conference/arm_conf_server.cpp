// The server choice of the conference: the data-centre probe, the load-balancer ping steered by
// the data centre, the ISP owner and the server's orders, the answer with the meeting
// configuration, the in-place re-ping of an open conference and the user's choice of a line.
// The probe and the ping may report from inside the calls made here, so each step leaves the
// object consistent before it calls them.
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/wordfilter/key_word.h"
#include "engine/thread/assert_as.h"

namespace {

std::string AfterScheme(const std::string& text) {
  const size_t pos = text.find("://");
  return pos == std::string::npos ? text : text.substr(pos + 3);
}

bool IsThirdPartyService(ServiceType service) {
  const uint32 type = static_cast<uint32>(service);
  return type == 7 || type == 8 || type == 9;
}

}  // namespace

bool CArmConf::ParseCofig() {
  CMeetingConfig config;
  config.bNotifyUser = m_bNotifyUser;
  config.strErrReport = m_strErrReport;
  config.wAudioCodec = m_wAudioCodec;
  config.dwSiteLicense = m_param.m_dwSiteLicense;
  config.dwConfLicense = m_param.m_dwConfLicense;
  config.dwPanelist = m_param.m_dwPanelist;
  config.dwEndTime = m_param.m_dwEndTime;
  config.dwConfFlag = m_param.m_dwConfFlag;
  if (!ParseMeetingConfig(m_strConfig, m_param.m_serviceType, config)) {
    LOG_THIS_WARN("CConf::ParseCofig, the audio codec changed, the configuration is refused, codec="
                  << m_wAudioCodec);
    return false;
  }
  m_bNotifyUser = config.bNotifyUser;
  m_strErrReport = config.strErrReport;
  // The process-wide sensitive-word filter fetches the list this configuration names.
  if (!config.strKeyWordUrl.empty()) {
    m_strKeyWordUrl = config.strKeyWordUrl;
    CKeyWord::Instance()->Init(m_strKeyWordUrl);
  }
  m_wAudioCodec = config.wAudioCodec;
  m_param.m_dwSiteLicense = config.dwSiteLicense;
  m_param.m_dwConfLicense = config.dwConfLicense;
  m_param.m_dwPanelist = config.dwPanelist;
  m_param.m_dwEndTime = config.dwEndTime;
  m_param.m_dwConfFlag = config.dwConfFlag;
  return true;
}

int CArmConf::Ping(uint8 bHost) {
  if (m_status == CONF_NONE || m_status > CONF_GETSVR) {
    UC_ASSERT_AS(false, "m_status <= CONF_GETSVR && m_status != CONF_NONE");
    return RV_ERROR_WRONG_STATE;
  }
  CSmartPointer<CArmConf> self(this);
  m_bAlbReport = 1;
  m_bNetBad = 0;
  std::string order;
  order.swap(m_strSetting);

  // A known server (a re-join) or a full server URL ordered by the server: no question asked.
  if (!m_strCurrentSvr.empty() || order.find("://") != std::string::npos) {
    if (m_strCurrentSvr.empty()) m_strCurrentSvr = order;
    const std::string svr = m_strCurrentSvr, top = m_strTopSvr, idc = m_strIDC, config = m_strConfig,
                      host = m_strHostID;
    OnPingResult(0, svr, top, m_IPBelong, idc, config, host);
    return 0;
  }

  m_IPBelong = IPOwner{};
  m_dwNetBadNotify = m_dwBWLowTick = 0;
  if (bHost) m_param.m_dwConfFlag |= 0x10;
  SetStatus(CONF_PINGING);
  m_bPingHost = bHost;
  if (!m_bCheckIDC) return 0;  // the probe's result starts the ping
  if (m_ping) return RV_ERROR_WRONG_STATE;

  std::string idc;
  if (!order.empty()) {
    const size_t cut = order.find('_');
    if (cut != std::string::npos) {
      idc = order;
      idc[cut] = '+';  // the host order inside the named data centre
    } else {
      idc = m_strIDC + "+" + order;  // that host in the current data centre
    }
  } else if (m_dwSameSvrTryNum >= 3 && !m_strHostID.empty() && !m_strIDC.empty()) {
    idc = m_strIDC + "_" + m_strHostID;  // any host but the one that kept answering
  } else {
    idc = m_param.m_strIDCID;
  }
  StartPing(idc, bHost);
  return 0;
}

CSmartPointer<CArmPing> CArmConf::StartPing(std::string idc, uint8 bHost) {
  m_ping = new CArmPing(m_param.m_strAlbAddr, m_param.m_strAlbAddr2, this);
  CSmartPointer<CArmPing> ping = m_ping;
  // A ping that cannot start reports so later: the result is not needed here.
  ping->Ping(m_param.m_llSiteID, m_param.m_strConfID, m_param.m_strConfName, m_param.m_strConfPass,
             m_param.m_strMainIDC, m_param.m_serviceType, m_param.m_llUserID, idc, m_param.m_ipOwner,
             m_param.m_dwSiteLicense, m_param.m_dwStartTime, m_param.m_dwEndTime, m_bClientRejoin, bHost,
             static_cast<UserRole>(m_param.m_userRole));
  return ping;
}

int CArmConf::PingEx() {
  CSmartPointer<CArmConf> self(this);
  m_bAlbReport = 1;
  m_dwNetBadNotify = m_dwBWLowTick = 0;
  if (m_bPingHost) m_param.m_dwConfFlag |= 0x10;
  if (!m_bCheckIDC) {
    UC_ASSERT_AS(false, "FALSE");
    return 0;
  }
  if (m_ping) return RV_ERROR_WRONG_STATE;
  CSmartPointer<CArmPing> ping = StartPing(m_strIDC + "_" + m_strHostID, m_bPingHost);
  ping->m_strCurrentSvr = m_strCurrentSvr;
  return 0;
}

int CArmConf::StopPing() {
  if (m_ping) {
    CSmartPointer<CArmPing> ping = m_ping;
    m_ping = nullptr;
    ping->Stop(1);
  }
  if (!m_bCheckIDC) {
    m_pCheckIDC.reset();
    m_bCheckIDC = 1;
  }
  return 0;
}

void CArmConf::SetPingInfo(const std::list<CIDCPingInfo>& list) {
  CSmartPointer<CArmConf> self(this);
  m_pCheckIDC.reset();
  m_idcList = list;
  bool anyUrl = false;
  for (const CIDCPingInfo& info : m_idcList) anyUrl = anyUrl || !info.url.empty();
  if (!anyUrl) {
    m_bCheckIDC = 1;
    return;
  }
  m_bCheckIDC = 0;
  const std::list<CIDCPingInfo> probes = m_idcList;
  // The probe may answer from its constructor; the object is stored either way and deleted later.
  auto* check = new CCheckIDC(&probes, m_param.m_strMainIDC, this, 15000, 2);
  if (m_pCheckIDC) {
    // A probe answered at once and a later step started another: keep the newest.
    delete check;
    return;
  }
  m_pCheckIDC.reset(check);
}

void CArmConf::OnPingInfo(std::list<CIDCPingInfo>& list) {
  CSmartPointer<CArmConf> self(this);
  m_ping = nullptr;
  const std::list<CIDCPingInfo> copy = list;
  SetStatus(CONF_PINGING);
  SetPingInfo(copy);
}

void CArmConf::OnIDCResult(const std::string& idc, IPOwner owner, DWORD spendTime) {
  CSmartPointer<CArmConf> self(this);
  std::string chosen = idc;
  IPOwner chosenOwner = owner;
  if (!IsThirdPartyService(m_param.m_serviceType)) {
    if (chosen != m_param.m_strMainIDC && spendTime > 2000) chosen = m_param.m_strMainIDC;
  } else if (!chosen.empty() && chosen == m_param.m_strMainIDC && !m_idcList.empty()) {
    chosen = m_idcList.front().name;
    chosenOwner = static_cast<IPOwner>(m_idcList.front().ipOwner);
    LOG_THIS_INFO("CConf::OnIDCResult, get mainidc, it is wrong, should use other idc, strMyIDC=" << chosen);
  }
  LOG_THIS_INFO("CConf::OnIDCResult, idc=" << chosen << ", owner=" << static_cast<uint32>(chosenOwner)
                                           << ", time=" << spendTime);
  m_param.m_strIDCID = chosen;
  m_param.m_ipOwner = chosenOwner;
  m_bCheckIDC = 1;
  if (m_status == CONF_PINGING) Ping(m_bPingHost);
}

void CArmConf::OnPingResult(int result, const std::string& connectSvr, const std::string& topSvr, IPOwner ipOwner,
                            const std::string& idcID, const std::string& config, const std::string& hostID) {
  CSmartPointer<CArmConf> self(this);
  LOG_THIS_INFO("CConf::OnPingResult, result=" << result << ", svr=" << connectSvr << ", idc=" << idcID
                                               << ", host=" << hostID << ", status=" << m_status);
  if (m_net) {
    if (m_status != CONF_OPEN) return;  // an answer to a re-ping that a list overtook: the links stay
    m_ping = nullptr;
    if (result != 0 || connectSvr == m_strCurrentSvr) return;
    // The load balancer moved the open conference: leave for the rejoin on the new server.
    m_strConfig = config;
    m_IPBelong = ipOwner;
    m_strIDC = idcID;
    m_strHostID = hostID;
    DropNet();
    SetStatus(CONF_PINGING);
    m_strCurrentSvr = connectSvr;
    m_strTopSvr = topSvr;
    CloseRooms(CONF_REASON_LINK_LOST);
    if (m_pSink) m_pSink->OnLeaveIndication(CONF_REASON_LINK_LOST, 0);
    return;
  }

  if (!config.empty()) {
    const std::string old = m_strConfig;
    m_strConfig = config;
    if (!ParseCofig() && !old.empty()) m_strConfig = old;
  }
  if (result == 0) {
    if (ipOwner != 0) {
      m_IPBelong = ipOwner;
      if (idcID == m_strIDC && hostID == m_strHostID) {
        ++m_dwSameSvrTryNum;
      } else {
        m_strIDC = idcID;
        m_strHostID = hostID;
        m_dwSameSvrTryNum = 1;
      }
      if (ipOwner != 128) {
        m_param.m_ipOwner = ipOwner;
        m_param.m_strIDCID = idcID;
      }
    } else {
      m_IPBelong = m_param.m_ipOwner;
    }
    m_strCurrentSvr = connectSvr;
    m_svrAddr.Set(connectSvr.c_str());
    m_strConnectSvr = AfterScheme(connectSvr);
    if (!topSvr.empty()) {
      m_strTopSvr = AfterScheme(topSvr);
      m_bHaveTopSvr = 1;
    } else {
      m_bHaveTopSvr = 0;
    }
    SetStatus(CONF_GETSVR);
  }
  CSmartPointer<CArmPing> ping = m_ping;
  if (m_pSink) m_pSink->OnPingConfirm(result);
  // The sink may have started the next choice already; only this ping is let go.
  if (m_ping.Get() == ping.Get()) m_ping = nullptr;
}

int CArmConf::SetISPNet(IPOwner owner, const std::string& strIDC) {
  CSmartPointer<CArmConf> self(this);
  if (!strIDC.empty()) {
    if ((owner != 0 && owner == m_param.m_ipOwner) || m_IPBelong == 128 || strIDC == m_strIDC) return 0;
    const CIDCPingInfo* found = nullptr;
    for (const CIDCPingInfo& info : m_idcList) {
      if (info.name == strIDC && (owner == 0 || info.ipOwner == owner)) {
        found = &info;
        break;
      }
    }
    if (!found) return RV_ERROR_FAILURE;
    m_param.m_strIDCID = found->name;
    m_param.m_ipOwner = owner != 0 ? owner : static_cast<IPOwner>(found->ipOwner);
    LOG_THIS_INFO("CConf::SetISPNet, IDCID=" << m_param.m_strIDCID << ", owner="
                                            << static_cast<uint32>(m_param.m_ipOwner) << ", status=" << m_status);
  }
  if (!m_bCheckIDC) {
    m_bCheckIDC = 1;
    m_pCheckIDC.reset();
  }
  switch (m_status) {
    case CONF_PINGING:
    case CONF_GETSVR:
      SetStatus(CONF_INITED);
      if (m_ping) {
        CSmartPointer<CArmPing> ping = m_ping;
        m_ping = nullptr;
        ping->Stop(1);
      }
      m_dwSameSvrTryNum = 0;
      Ping(m_bPingHost);
      break;
    case CONF_NONE:
    case CONF_INITED:
      break;
    default:
      DropNet();
      m_dwSameSvrTryNum = 0;
      OnTransportOver(RV_ERROR_FAILURE, 1);
      break;
  }
  return 0;
}

IPOwner CArmConf::GetISPNet() {
  return m_IPBelong != 0 ? m_IPBelong : m_param.m_ipOwner;
}

void CArmConf::GetCurrentISPNet(IPOwner& owner, std::string& strIDC) {
  strIDC = m_strIDC;
  owner = GetISPNet();
}
