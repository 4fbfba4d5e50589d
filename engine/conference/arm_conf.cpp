// CArmConf: the client's conference link; its making, the join with its resources and the
// transports it opens, the data link, the join and bind answers, the timer and the time sync
// (arm_conf_send.cpp sends and keeps the options).
#include "engine/conference/arm_conf.h"

#include <strings.h>

#include <algorithm>
#include <ctime>

#include "engine/base/log_wrapper.h"
#include "engine/base/relative_time_stamp.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/conference/arm_transport.h"
#include "engine/pdu/conference_pdu.h"
#include "engine/thread/assert_as.h"
#include "engine/net/proxy_query.h"
#include "engine/tp/tp_mgr.h"

namespace {

// Splits milliseconds into whole seconds and the rest in microseconds: 1500 becomes 1 s and 500000
// µs.
CTimeValueWrapper Ms(uint32 ms) {
  return CTimeValueWrapper(ms / 1000, static_cast<long>(ms % 1000) * 1000);
}

// Stands for "no time check is running": Join and DataLinkFailed store it in m_dwLastSyncTick, and
// HandleTimeSync ignores answers while it is there.
constexpr uint32 kNoSync = 0xFFFFFFFF;
constexpr unsigned int kTpTcpProxyRace = 0x10021;  // TP over TCP, through a proxy and direct
const char kConfToken[] = "ConfToken_ID_FOR_failOVER";

}  // namespace

CArmConf::CArmConf(IConnectorFactory* pFactory) : m_pFactory(pFactory) {
  const uint32 now = get_tick_count();
  m_dwSendStart = m_dwRecvStart = m_dwLastBWLog = now;
  m_pTimeStamp = CRelativeTimeStamp::Instance();
  m_cacheMgr = new CArmCacheMgr(this);
}

CArmConf::~CArmConf() {
  // The buffer goes while the rooms and channels still exist, because the messages it hands back
  // are dispatched through them.
  m_avSwitch.Drop();
  DropNet();
  m_timerRelease.Cancel();
  m_timerWaitData.Cancel();
  m_timerDataRetry.Cancel();
  m_timerSync.Cancel();
  if (m_ping) m_ping->Stop(1);
  m_ping = nullptr;
  m_pCheckIDC.reset();
  m_report = nullptr;
  for (auto& room : m_rooms) room.second->CloseNotify(0, 0);
  m_rooms.clear();
  m_timerJoin.Cancel();
  if (m_cacheMgr) m_cacheMgr->Clear();
  m_cacheMgr = nullptr;
}

// The sink is removed before the reference is released, so a CArmNet that someone else still holds
// cannot report to a conference that has let it go.
void CArmConf::DropNet() {
  if (m_net) m_net->RemoveSink();
  m_net = nullptr;
}

// May be called again as long as the status has not passed CONF_INITED, which is also where
// DataLinkFailed returns to. With a data-centre list the probe chooses the centre; without one
// m_bCheckIDC = 1 says that no probe is pending.
int CArmConf::Init(IGCCSink* pSink, const CConfInitParam& param, const std::list<CIDCPingInfo>* idcList) {
  if (!pSink) return RV_ERROR_INVALID_ARG;
  if (m_status > CONF_INITED) {
    UC_ASSERT_AS(false, "m_status<=CONF_INITED");
    return RV_ERROR_WRONG_STATE;
  }
  m_pSink = pSink;
  m_param = param;
  // Has to come before m_strIDCID is cleared below, or the configured centre would be lost as the
  // fallback for the main one.
  if (m_param.m_strMainIDC.empty()) m_param.m_strMainIDC = m_param.m_strIDCID;
  SetStatus(CONF_INITED);
  m_IPBelong = IPOwner{};
  if (idcList && !idcList->empty()) {
    m_param.m_strIDCID.clear();
    SetPingInfo(*idcList);
  } else {
    m_bCheckIDC = 1;
  }
  return 0;
}

// Builds the conference records for the join request and makes sure a record of type 34 is among
// them. A caller's record sets m_bNotifyUser; otherwise the current flag is appended. With no
// records at all and the flag at its initial 1, the result is one record of type 34 with value 1.
// A null table counts as empty whatever resNum says.
void CArmConf::ReplaceConfRes(uint32 resNum, const CUCResource* res) {
  auto mgr = std::make_unique<CResourceMgr>();
  bool haveNotify = false;
  for (uint32 i = 0; res && i < resNum; ++i) {
    if (res[i].m_wType == 34) {
      haveNotify = true;
      m_bNotifyUser = res[i].m_value.m_dwNumber != 0;
    }
    mgr->Add(res[i]);
  }
  if (!haveNotify) {
    CUCResource notify;
    notify.m_wType = 34;
    notify.m_dwId = 0xFFFFFFFF;
    notify.m_value.m_dwNumber = m_bNotifyUser;
    mgr->Add(notify);
  }
  m_pConfRes = std::move(mgr);
}

// Appends a token, the current time in seconds, to the caller's default-room records.
// HandleJoinResponse compares the token the server returns with the last one it saw to detect a
// failover.
void CArmConf::ReplaceDefRoomRes(uint32 defRoomResNum, const CUCResource* defRoomRes) {
  auto mgr = std::make_unique<CResourceMgr>(defRoomRes, defRoomResNum);
  CUCResource token;
  token.m_wType = 4;
  token.m_dwId = 0xFFFFFFFF;
  token.m_strDesc = kConfToken;
  token.m_value.m_dwNumber = static_cast<uint32>(time(nullptr));
  mgr->Add(token);
  m_pDefRoomRes = std::move(mgr);
}

// Needs the server address chosen, so only CONF_GETSVR is accepted. The records, the status and
// the roster are touched only once the command link has started; the request itself goes out from
// OnTransportReady.
int CArmConf::Join(uint32 resNum, const CUCResource* res, uint32 defRoomResNum, const CUCResource* defRoomRes,
                   const CUCRosterInfo* userinfo) {
  if (CheckStatus(CONF_GETSVR) != 0) {
    UC_ASSERT_AS(false, "RV_SUCCEEDED(CheckStatus(CONF_GETSVR))");
    return RV_ERROR_WRONG_STATE;
  }
  // A release timer left from an earlier leave would otherwise run LeaveTimedOut in the middle of
  // the new join.
  m_timerRelease.Cancel();
  const bool longVoice = m_param.m_serviceType == 0 || m_param.m_serviceType == 9;
  m_net = new CArmNet(m_param.m_strConfID, this, longVoice, m_pFactory);
  m_net->SetNoPaceList(m_bNoPaceList);
  int rv = m_net->CreateCmdTransport(m_svrAddr, "");
  if (rv != 0) {
    LOG_THIS_ERROR("CConf::Join, can't create cmd transport, rv=" << rv);
    return rv;
  }
  ReplaceConfRes(resNum, res);
  ReplaceDefRoomRes(defRoomResNum, defRoomRes);
  SetStatus(CONF_CONNECTING);
  // A null userinfo keeps the roster record already held, so a re-join can send it again.
  if (userinfo) {
    if (!m_userinfo) m_userinfo = std::make_unique<CUCRosterInfo>();
    *m_userinfo = *userinfo;
  }
  // Channels, held-back messages and the time check belong to the previous join and must not leak
  // into this one.
  m_dwLastSyncTick = kNoSync;
  m_channels.clear();
  m_timerWaitData.Cancel();
  m_waitData.clear();
  return 0;
}

// Relies on Join having filled both record managers, which are dereferenced here. After one
// successful join m_bClientRejoin is set, and the top flag bit then marks this and later requests
// as re-joins.
void CArmConf::SendJoinRequest() {
  if (m_bClientRejoin && !(m_param.m_dwConfFlag & 0x80000000u)) m_param.m_dwConfFlag |= 0x80000000u;
  CUcSvrJoinConfRqst rqst(m_param.m_strConfID, m_param.m_strConfName, m_param.m_strConfPass, m_param.m_llSiteID,
                          m_param.m_dwConfLicense, m_param.m_dwPanelist, m_param.m_llUserID, m_param.m_ipOwner,
                          m_param.m_serviceType, m_bHaveTopSvr ? m_strTopSvr : std::string(), m_strConnectSvr,
                          m_param.m_dwStartTime, m_param.m_dwEndTime, m_param.m_dwConfFlag, 100,
                          m_param.m_wRoomNum, static_cast<uint16>(m_pConfRes->Count()), m_pConfRes->Data(),
                          static_cast<uint16>(m_pDefRoomRes->Count()), m_pDefRoomRes->Data(), 1, m_userinfo.get());
  int rv = SendPdu(rqst, ARM_KIND_CMD);
  UC_ASSERT_AS(RV_SUCCEEDED(rv), "RV_SUCCEEDED(rv)");
}

void CArmConf::OnTransportReady(int nResult, uint8 bCmd) {
  // The sink may drop the facade's reference inside its callback; this one keeps the object alive
  // until the method returns.
  CSmartPointer<CArmConf> self(this);
  if (bCmd) {
    if (nResult != 0) {
      // Link and status are put back before the sink is told, so a Join called from within
      // OnJoinConfirm finds CONF_GETSVR and is accepted.
      DropNet();
      SetStatus(CONF_GETSVR);
      m_strCurrentSvr.clear();
      if (m_pSink) m_pSink->OnJoinConfirm(CONF_REASON_LINK_FAILED, 0, 0, 0, 0, nullptr, 0, 0, nullptr);
      return;
    }
    m_dwReadyTick[1] = get_tick_count();
    SetStatus(CONF_CMD_READY);
    SendJoinRequest();
    SetStatus(CONF_JOIN_REQUEST);
    m_timerJoin.Schedule(this, Ms(kJoinTimeoutMs), 1);
    CheckReportReconnect();
    return;
  }
  if (nResult == 0) {
    m_dwReadyTick[0] = get_tick_count();
    // A data link that came up ends the series of tries, so a later failure starts counting from
    // 0.
    m_wDataTryNum = 0;
    // The bind names the node id from the join response; HandleBindResponse takes the answer and
    // opens the conference.
    CUcSvrBindDataChannRqst bind(m_param.m_strConfID, m_nodeID);
    CDataPackage pkg(static_cast<unsigned>(bind.GetLength()));
    if (bind.Encode(pkg) == 0 && m_net) m_net->SendData(pkg, ARM_KIND_BIND);
    m_timerSync.Schedule(this, Ms(kSyncMs), 0);
    return;
  }
  DataConnectFailed();
}

// Relies on OpenDataLink having counted the try. From 0, the first and second failures leave the
// count at 1 and 2 and schedule another try; the third leaves 3 and ends the join through
// DataLinkFailed.
void CArmConf::DataConnectFailed() {
  if (m_wDataTryNum <= 2) {
    m_timerDataRetry.Schedule(this, Ms(kDataRetryMs), 1);
    return;
  }
  LOG_THIS_ERROR("CConf::OnTransportReady,can't create data transport, try number=" << m_wDataTryNum);
  DataLinkFailed(CONF_REASON_LINK_FAILED, 0);
}

bool CArmConf::OpenDataLink(const std::string& strOtherAddress) {
  // Without a net there is nothing to retry, so this is not reported as a failed start.
  if (!m_net) return true;
  const int rv = m_net->CreateDataTransport(m_svrAddr, strOtherAddress);
  ++m_wDataTryNum;
  // An error with a link still present counts as started, because that link will report its own
  // outcome.
  if (rv == 0 || m_net->HasLink(0)) return true;
  LOG_THIS_WARN("CConf::OpenDataLink, the data link did not start, rv=" << rv);
  return false;
}

void CArmConf::DataLinkFailed(int reason, uint32 nodeId) {
  // Back to where the facade's re-join starts (a ping, then a join), so that the reconnect the
  // report asks for can happen; a conference that cannot bind on three joins in a row is over.
  CSmartPointer<CArmConf> self(this);
  // The timers stop before the net goes, so no retry, tick or join timeout acts on the abandoned
  // join.
  m_timerDataRetry.Cancel();
  m_timerSync.Cancel();
  m_timerJoin.Cancel();
  m_dwLastSyncTick = kNoSync;
  DropNet();
  CloseRooms(reason);
  m_strCurrentSvr.clear();
  SetStatus(CONF_INITED);
  // Remembered for CheckReportReconnect, which OnTransportReady calls after the next join request.
  m_bReportReconnect = 1;
  int report = reason;
  // With three refused binds in a row, the first two are reported as CONF_REASON_LINK_LOST and the
  // third as CONF_REASON_BIND_REFUSED. Connect failures keep their own reason twice, then become
  // CONF_REASON_REJOIN_FAILED. The count restarts at 0 after the final report.
  if (++m_wRejoinFails >= kMaxRejoinFails) {
    LOG_THIS_ERROR("CConf::DataLinkFailed, the data link failed on " << m_wRejoinFails << " joins in a row");
    m_wRejoinFails = 0;
    report = reason == CONF_REASON_BIND_REFUSED ? CONF_REASON_BIND_REFUSED : CONF_REASON_REJOIN_FAILED;
  } else if (reason == CONF_REASON_BIND_REFUSED) {
    report = CONF_REASON_LINK_LOST;  // a reconnect for the facade
  }
  if (m_pSink) m_pSink->OnLeaveIndication(report, nodeId);
}

// A refusal drops the link and returns to CONF_GETSVR. An acceptance sets the clock, starts the
// data link, takes over the server's records and ids, joins the own and the default channel and
// rebuilds the default room, all before the sink hears of it.
void CArmConf::HandleJoinResponse(CUcSvrJoinConfRspn& pdu) {
  m_timerJoin.Cancel();
  UC_ASSERT_AS(CheckStatus(CONF_JOIN_REQUEST) == 0, "RV_SUCCEEDED(CheckStatus(CONF_JOIN_REQUEST))");
  m_bFailover = 0;
  const int result = pdu.GetResult();
  bool dataStarted = true;
  if (result != 0) {
    m_strCurrentSvr.clear();
    DropNet();
    SetStatus(CONF_GETSVR);
  } else {
    m_timerWaitData.Schedule(this, Ms(kWaitDataMs), 1);
    m_bClientRejoin = 1;
    const CUCResource* confRes = pdu.GetdefRes();
    uint32 rootTime = 0;
    for (uint16 i = 0; confRes && i < pdu.GetResNum(); ++i)
      if (confRes[i].m_wType == 9) rootTime = confRes[i].m_value.m_dwNumber;
    // Despite its name this holds half the round trip: a measured 80 ms gives 40. The limits in
    // the time sync are computed from that half.
    m_dwFirstRTT = m_net ? m_net->GetRTT(1) / 2 : 0;
    // Forced, because the first time value has no earlier one to fall back on.
    VerifyRootTime2Svr(rootTime, m_dwFirstRTT, 1);
    SetStatus(CONF_JOINED);
    // A retry still pending from before would open a second data link beside the one started
    // below.
    m_timerDataRetry.Cancel();
    SetStatus(CONF_DATA_BINDING);
    dataStarted = OpenDataLink(DataUdpAddress(pdu));
    // From here on the server's records replace those sent with the request.
    m_pConfRes = std::make_unique<CResourceMgr>(confRes, pdu.GetResNum());
    m_pDefRoomRes = std::make_unique<CResourceMgr>(pdu.GetdefRoomRes(), pdu.GetdefRoomResNum());
    for (uint32 i = 0; i < m_pDefRoomRes->Count(); ++i) {
      const CUCResource& res = m_pDefRoomRes->Get()[i];
      if (res.m_wType != 4) continue;
      UC_ASSERT_AS(res.m_strDesc == kConfToken, "res.m_strDescription == CONF_TOKEN");
      const uint32 token = res.m_value.m_dwNumber;
      // The first token seen is never a failover, since 0xFFFFFFFF means none is known. After
      // token 1000, another 1000 gives 0 and 2000 gives 1.
      m_bFailover = (m_dwLastToken != 0xFFFFFFFF && m_dwLastToken != token) ? 1 : 0;
      m_dwLastToken = token;
      LOG_THIS_INFO("CConf::HandleJoinResponse, token=" << token << ", failover=" << static_cast<int>(m_bFailover));
    }
    m_nodeID = pdu.GetNodeId();
    m_dwSvrNodeID = pdu.GetSvrNodeId();
    m_dwRootSvrID = pdu.GetRootSvrId();
    // The node's own channel carries the node id as its channel id.
    JoinChannel(m_nodeID, m_nodeID, std::string(), 0, this, 0);
    for (uint32 i = 0; i < m_pConfRes->Count(); ++i) {
      const CUCResource& res = m_pConfRes->Get()[i];
      if (res.m_wType != 0) continue;
      if (res.m_strDesc.empty()) {
        LOG_THIS_WARN("CConf::HandleJoinResponse,wrong channel description, id=" << res.m_value.m_dwNumber);
        continue;
      }
      if (strcasecmp(res.m_strDesc.c_str(), "GEN_CONF_DEF_CHANN") == 0)
        JoinChannel(m_nodeID, res.m_value.m_dwNumber, res.m_strDesc, 0, this, 1);
    }
    m_dwDefRoomID = pdu.GetDefRoomId();
    uint8 locked = 0;
    // The old default room leaves before its successor takes the same id, and its lock comes back
    // through the second argument. If it was not locked, m_bDefRoomLocked decides, once, as it is
    // cleared right after.
    RemoveAroom(m_dwDefRoomID, locked);
    if (!locked) locked = m_bDefRoomLocked;
    m_bDefRoomLocked = 0;
    CSmartPointer<CArmRoom> room(new CArmRoom(m_dwDefRoomID, pdu.GetFurtherId(), 0, pdu.GetdefRoomResNum(),
                                              pdu.GetdefRoomRes(), this, m_dwRootSvrID));
    if (locked) room->SetLocked(1);
    m_rooms[m_dwDefRoomID] = room;
  }
  if (m_pSink)
    m_pSink->OnJoinConfirm(result, pdu.GetNodeId(), pdu.GetSvrNodeId(), pdu.GetRootSvrId(), pdu.GetResNum(),
                           pdu.GetdefRes(), pdu.GetDefRoomId(), pdu.GetdefRoomResNum(), pdu.GetdefRoomRes());
  // The failed start is reported after the join it belongs to, as a failed connect would be.
  if (!dataStarted && m_status == CONF_DATA_BINDING) DataConnectFailed();
}

// An empty result means TCP only. It is consulted once per accepted join; the timed retries pass
// an empty address themselves, so UDP is offered on a join's first try alone.
std::string CArmConf::DataUdpAddress(const CUcSvrJoinConfRspn& pdu) const {
  const std::vector<std::string>& udp = pdu.GetStrings();
  if (udp.empty() || udp.front().empty() || m_wDataTryNum > 2 || !m_bUdpAllowed[0]) return std::string();
  // A proxy for the TP transport: the application's TCP proxy query, or the proxy manager's
  // sources where the links may go through them (server ports 80, 443 and 8080). A proxy
  // carries no UDP.
  if (IProxyQuery::s_tcp_proxy.load(std::memory_order_acquire)) return std::string();
  if (CArmTransport::TcpTypeFor(m_svrAddr) == kTpTcpProxyRace && CTPMgr::Instance()->HaveProxy())
    return std::string();
  LOG_THIS_INFO("CConf::HandleJoinResponse, the data link may take reliable UDP, udp=" << udp.front());
  return udp.front();
}

void CArmConf::HandleBindResponse(CUcSvrBindDataChannRspn& pdu) {
  if (pdu.GetResult() != 0) {
    LOG_THIS_ERROR("CConf::HandleBindDataResponse,can't bind the data, result=" << pdu.GetResult());
    // A refusal arriving in another state is only logged, so it cannot tear down a conference that
    // is no longer binding.
    if (m_status == CONF_DATA_BINDING) DataLinkFailed(CONF_REASON_BIND_REFUSED, m_nodeID);
    return;
  }
  // A late answer must not pull a status beyond CONF_OPEN back. The re-join count is cleared here
  // and not when the link connects, since a join succeeds only with its bind.
  if (m_status <= CONF_OPEN) {
    SetStatus(CONF_OPEN);
    m_wRejoinFails = 0;
  }
}

void CArmConf::OnTimer(CTimerWrapper* timer) {
  CSmartPointer<CArmConf> self(this);
  if (timer == &m_timerDataRetry) {
    if (!OpenDataLink("")) DataConnectFailed();
  } else if (timer == &m_timerJoin) {
    // No join answer came in time, so the command link is treated as if it had ended with a
    // failure.
    if (m_net) OnTransportOver(RV_ERROR_FAILURE, 1);
  } else if (timer == &m_timerSync) {
    // The flag is cleared before sending, so each request for the report leads to one call.
    if (m_bAlbReport && (m_param.m_userRole & 3)) {
      m_bAlbReport = 0;
      Notify2Alb();
    }
    CheckSysc();
    ReportBW();
  } else if (timer == &m_timerWaitData) {
    m_waitData.clear();
  } else if (timer == &m_timerRelease) {
    LeaveTimedOut();
  }
}

// Adds half the round trip to the server's time, which aged that much on its way. The limit is
// four times m_dwFirstRTT but at least 500 ms: 40 gives 500, 200 gives 800. A slower value is not
// applied unless forced, yet the check is sent either way, with the local tick that HandleTimeSync
// uses to measure the round trip.
int CArmConf::VerifyRootTime2Svr(uint32 rootTime, uint32 halfRtt, uint8 bForce) {
  m_dwLastSyncTick = get_tick_count();
  const uint32 limit = std::max<uint32>(4 * m_dwFirstRTT, 500);
  if (bForce || halfRtt <= limit) {
    m_pTimeStamp->SetRootTimestamp(static_cast<int>(rootTime + halfRtt));
    LOG_THIS_INFO("CConf::VerifyRootTime2Svr, root=" << rootTime << ", half rtt=" << halfRtt);
  }
  CUcSvrRealtimeStampSyncCheck check(GetConfTime(), get_tick_count());
  return SendPdu(check, ARM_KIND_CMD);
}

void CArmConf::HandleTimeSync(CUcSvrRealtimeStampSyncSet& pdu) {
  if (m_dwLastSyncTick == kNoSync) return;  // the checks stopped with the link
  // The answer sets the clock; the next check waits for its period (CheckSysc), so that a server
  // answering at once does not keep the link busy with checks.
  const uint32 halfRtt = (get_tick_count() - pdu.GetTick()) / 2;
  if (halfRtt <= std::max<uint32>(4 * m_dwFirstRTT, 500)) {
    m_pTimeStamp->SetRootTimestamp(static_cast<int>(pdu.GetRootTime() + halfRtt));
    LOG_THIS_INFO("CConf::HandleTimeSync, root=" << pdu.GetRootTime() << ", half rtt=" << halfRtt);
  }
}
