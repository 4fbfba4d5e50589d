// The ends of a conference: the own leave, a lost link, the server's close, and the
// server-ordered reconnect (which waits for the server choice).
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/pdu/conference_pdu.h"
#include "engine/thread/assert_as.h"

namespace {

CTimeValueWrapper Ms(uint32 ms) {
  return CTimeValueWrapper(ms / 1000, static_cast<long>(ms % 1000) * 1000);
}

}  // namespace

int CArmConf::Leave(uint32 dwReason, uint8 bClose) {
  CSmartPointer<CArmConf> self(this);
  if (dwReason != 0) {
    // Abort: the links go at once and the loss is reported by the state.
    DropNet();
    OnTransportOver(RV_ERROR_FAILURE, 1);
    SetStatus(CONF_NONE);
    return 0;
  }
  if (m_status <= CONF_GETSVR) {
    StopPing();
    return RV_ERROR_WRONG_STATE;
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

void CArmConf::OnTransportOver(int nReason, uint8 bCmd) {
  CSmartPointer<CArmConf> self(this);
  m_timerJoin.Cancel();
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
  } else if (m_status == CONF_DATA_BINDING || m_status == CONF_OPEN) {
    if (!m_pSink) return;
    SetStatus(CONF_INITED);
    DropNet();
    m_timerDataRetry.Cancel();
    CloseRooms(CONF_REASON_LINK_LOST);
    m_strCurrentSvr.clear();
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

int CArmConf::HandleReconnect(CUcUserReconnectNotify& pdu) {
  // Following a server-ordered reconnect needs the server choice, which comes with a later layer.
  LOG_THIS_WARN("CConf::HandleReconnect, reconnect type=" << pdu.GetReconnectType() << " not followed");
  return RV_ERROR_NOT_IMPLEMENTED;
}
