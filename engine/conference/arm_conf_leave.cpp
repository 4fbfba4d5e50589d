// corvane: own unit (its file-local names are also those of another unit in its library)
// The ends of a conference: the own leave (with its time limit), a lost link, the server's close,
// the server-ordered reconnect, and the reports to the web and the load balancer that follow.
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/base/util_api.h"
#include "engine/conference/arm_conf.h"
#include "engine/pdu/conference_pdu.h"
#include "engine/thread/assert_as.h"

namespace {

CTimeValueWrapper Ms(uint32 ms) {
  return CTimeValueWrapper(ms / 1000, static_cast<long>(ms % 1000) * 1000);
}

// A text value of a query, percent-encoded so that it can neither end its key nor add one.
std::string Encoded(const std::string& text) {
  std::string out;
  if (!text.empty())
    CUtilAPI::URLEncode(reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()), out);
  return out;
}

}  // namespace

int CArmConf::Leave(uint32 dwReason, uint8 bClose) {
  CSmartPointer<CArmConf> self(this);
  m_avSwitch.Drop();
  if (dwReason != 0) {
    // Abort: the links go at once and the loss is reported by the state.
    DropNet();
    OnTransportOver(RV_ERROR_FAILURE, 1);
    SetStatus(CONF_NONE);
    return 0;
  }
  if (m_status <= CONF_GETSVR) {
    StopPing();
    // A re-ping answered by a data-centre list keeps the links of the open conference while the
    // state says the server is being chosen: that conference is left like an open one.
    if (!m_net) return RV_ERROR_WRONG_STATE;
    SetStatus(CONF_OPEN);
  }
  m_timerSync.Cancel();
  m_timerDataRetry.Cancel();
  if (m_status >= CONF_CONNECTING && m_status <= CONF_JOIN_REQUEST) {
    DropNet();
    SetStatus(CONF_GETSVR);
    return 0;
  }
  if (m_status >= CONF_JOINED && m_status <= CONF_OPEN) {
    if (m_net) m_net->ClearCache();
    CUcSvrLeaveConfRqst rqst(0, m_nodeID, m_dwSvrNodeID, bClose);
    SendPdu(rqst, ARM_KIND_CMD);
    SetStatus(CONF_LEAVING);
    m_timerRelease.Schedule(this, Ms(kReleaseMs), 1);
    for (auto& room : m_rooms) room.second->CloseNotify(0, 0);
    return 0;
  }
  return 0;  // CONF_LEAVING
}

void CArmConf::CountUdpLoss(int nReason, uint8 bCmd) {
  if (nReason == kUdpStreamStalled) {
    m_bUdpAllowed[0] = m_bUdpAllowed[1] = 0;
    return;
  }
  const int kind = bCmd ? 1 : 0;
  if (!m_net || !m_net->IsUdp(bCmd)) return;
  if (get_tick_count() - m_dwReadyTick[kind] >= kUdpLongLivedMs) {
    m_dwUdpLoss[kind] = 0;
  } else if (++m_dwUdpLoss[kind] >= kUdpShortLivedLimit) {
    LOG_THIS_WARN("CConf::OnTransportOver, reliable UDP ended early " << m_dwUdpLoss[kind]
                                                                      << " times, no more for cmd=" << kind);
    m_bUdpAllowed[kind] = 0;
  }
}

void CArmConf::OnTransportOver(int nReason, uint8 bCmd) {
  CSmartPointer<CArmConf> self(this);
  m_timerJoin.Cancel();
  CountUdpLoss(nReason, bCmd);
  m_timerSync.Cancel();
  m_dwLastSyncTick = 0xFFFFFFFF;
  LOG_THIS_INFO("CConf::OnTransportOver, reason=" << nReason << ", cmd=" << static_cast<int>(bCmd)
                                                  << ", status=" << m_status);
  if (m_status >= CONF_CONNECTING && m_status <= CONF_JOINED) {
    UC_ASSERT_AS(bCmd, "bCmd");
    SetStatus(CONF_INITED);
    DropNet();
    m_strCurrentSvr.clear();
    if (m_pSink) m_pSink->OnJoinConfirm(CONF_REASON_LINK_LOST, 0, 0, 0, 0, nullptr, 0, 0, nullptr);
  } else if (m_status == CONF_DATA_BINDING || m_status == CONF_OPEN ||
             (m_net && (m_status == CONF_PINGING || m_status == CONF_GETSVR))) {
    // The last: an open conference whose re-ping was answered by a data-centre list.
    if (!m_pSink) return;
    SetStatus(CONF_INITED);
    DropNet();
    m_timerDataRetry.Cancel();
    CloseRooms(CONF_REASON_LINK_LOST);
    m_strCurrentSvr.clear();
    m_avSwitch.Drop();
    m_bReportReconnect = 1;
    m_pSink->OnLeaveIndication(CONF_REASON_LINK_LOST, m_nodeID);
  } else if (m_status == CONF_LEAVING) {
    DropNet();
    if (m_pSink) {
      m_strCurrentSvr.clear();
      m_pSink->OnLeaveConfirm(0);
    }
  }
}

void CArmConf::HandleLeaveConfirm(CUcSvrLeaveConfRspn& pdu) {
  if (!m_pSink) return;
  if (pdu.GetLeaveId() != m_nodeID) return;  // another node left
  m_avSwitch.Drop();
  DropNet();
  const ConfStatus was = m_status;
  SetStatus(CONF_INITED);
  CloseRooms(CONF_REASON_LINK_LOST);
  m_strCurrentSvr.clear();
  IGCCSink* sink = m_pSink;
  if (was == CONF_LEAVING) {
    m_pSink = nullptr;
    sink->OnLeaveConfirm(pdu.GetResult());
  } else {
    if (pdu.GetResult() == 0) m_pSink = nullptr;
    sink->OnLeaveIndication(pdu.GetResult(), pdu.GetFirstId());
  }
}

void CArmConf::HandleLeaveConfirmEx(CUcSvrLeaveConfRspnEx& pdu) {
  CUcSvrLeaveConfRspn plain(pdu.GetFirstId(), pdu.GetDstId(), pdu.GetResult(), pdu.GetReason(), pdu.GetLeaveId(),
                            pdu.GetFlag());
  HandleLeaveConfirm(plain);
}

void CArmConf::HandleConfClosed(CUcSvrConfCloseNotify& pdu) {
  m_timerSync.Cancel();
  m_avSwitch.Drop();
  CloseRooms(pdu.GetReason());
  DropNet();
  const ConfStatus was = m_status;
  SetStatus(CONF_NONE);
  IGCCSink* sink = m_pSink;
  m_pSink = nullptr;
  m_strCurrentSvr.clear();
  if (!sink) return;
  if (was == CONF_LEAVING)
    sink->OnLeaveConfirm(pdu.GetReason());
  else
    sink->OnLeaveIndication(pdu.GetReason(), pdu.GetThirdId());
}

void CArmConf::LeaveTimedOut() {
  CSmartPointer<CArmConf> self(this);
  DropNet();
  if (m_status != CONF_LEAVING) return;
  // The server never confirmed: the leave is over all the same, and the facade hears so.
  LOG_THIS_WARN("CConf::LeaveTimedOut, no leave response within " << kReleaseMs << " ms");
  SetStatus(CONF_INITED);
  CloseRooms(CONF_REASON_LINK_LOST);
  m_strCurrentSvr.clear();
  m_avSwitch.Drop();
  IGCCSink* sink = m_pSink;
  m_pSink = nullptr;
  if (sink) sink->OnLeaveConfirm(RV_ERROR_TIMEOUT);
}

int CArmConf::HandleReconnect(CUcUserReconnectNotify& pdu) {
  CSmartPointer<CArmConf> self(this);
  if (m_userinfo && m_userinfo->m_llUserId != static_cast<uint64>(pdu.GetUserId())) {
    UC_ASSERT_AS(false, "!m_userinfo || m_userinfo->m_dwUserID == llUserID");
    return 0;
  }
  const std::string name = pdu.GetIdcName();
  LOG_THIS_INFO("CConf::HandleReconnect, type=" << pdu.GetReconnectType() << ", name=" << name
                                               << ", status=" << m_status);
  switch (pdu.GetReconnectType()) {
    case 0:
      OnTransportOver(RV_ERROR_FAILURE, 1);
      return 0;
    case 1:
      if (name.empty() || name == m_strHostID) {
        LOG_THIS_WARN("CConf::HandleReconnect, refused the move to " << name);
        return RV_ERROR_FAILURE;
      }
      m_strCurrentSvr.clear();
      m_strSetting = name;
      OnTransportOver(RV_ERROR_FAILURE, 1);
      return 0;
    case 2:
      m_dwSameSvrTryNum = 0;
      if (!name.empty()) m_strHostID = name;
      return PingEx();
    case 3:
      m_dwSameSvrTryNum = 0;
      m_strSetting = name;
      if (m_strSetting.empty()) {
        UC_ASSERT_AS(false, "!m_strSetting.empty()");
        return 0;
      }
      m_strIDC.clear();
      OnTransportOver(RV_ERROR_FAILURE, 1);
      return 0;
    default:
      UC_ASSERT_AS(false, "FALSE");
      return RV_ERROR_FAILURE;
  }
}

void CArmConf::CheckReportReconnect() {
  if (!m_bReportReconnect || m_strErrReport.empty()) return;
  m_bReportReconnect = 0;
  const std::string name = m_userinfo ? m_userinfo->m_strUserName : std::string();
  // Every text value percent-encoded: a name or a conference ID cannot add or change a key.
  std::string url = m_strErrReport + "report?siteid=" + std::to_string(static_cast<uint64>(m_param.m_llSiteID)) +
                    "&confid=" + Encoded(m_param.m_strConfID) +
                    "&userid=" + std::to_string(static_cast<uint64>(m_param.m_llUserID)) +
                    "&username=" + (name.empty() ? std::string("+") : Encoded(name)) +
                    "&userrole=" + std::to_string(static_cast<int>(m_param.m_userRole)) +
                    "&type=2&servicetype=" + std::to_string(static_cast<uint32>(m_param.m_serviceType));
  if (url.size() > 2047) url.resize(2047);
  m_report = CreateHttpRequest();
  if (m_report) m_report->Get(url, nullptr, 0, 0);
}

void CArmConf::Notify2Alb() {
  const std::string& alb = m_param.m_strAlbAddr;
  if (alb.find("http://") == std::string::npos || m_strConnectSvr.empty()) return;
  std::string url = alb;
  if (url.empty() || url.back() != '/') url += '/';
  url += "albcmd/clientreport?confid=" + Encoded(m_param.m_strConfID) +
         "&userid=" + std::to_string(m_userinfo ? m_userinfo->m_llUserId : 0) + "&svr=" + Encoded(m_strConnectSvr) +
         "&role=" + std::to_string(static_cast<int>(m_param.m_userRole)) + "&status=0";
  m_report = CreateHttpRequest();
  if (m_report) m_report->Get(url, nullptr, 10, 0);
}
