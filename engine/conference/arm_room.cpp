#include "engine/conference/arm_room.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/pdu/uc_pdu_base.h"

CArmRoom::CArmRoom(uint32 roomId, uint32 a, uint32 b, uint32 resNum, const CUCResource* res, CArmConf* conf,
                   uint32 rootSvrId)
    : m_dwRoomID(roomId), m_dwA(a), m_dwB(b), m_dwRootSvrID(rootSvrId), m_res(res, resNum), m_pConf(conf) {}

void CArmRoom::CloseNotify(int reason, uint8 bNotify) {
  LOG_THIS_INFO("CArmRoom::CloseNotify, room=" << m_dwRoomID << ", reason=" << reason
                                               << ", notify=" << static_cast<int>(bNotify));
  m_bClosed = true;
  m_nCloseReason = reason;
}

int CArmRoom::HandleRegisterConfirm(CUcSvrRegisterRoomRspn&) {
  LOG_THIS_WARN("CArmRoom::HandleRegisterConfirm, room registration is not available, room=" << m_dwRoomID);
  return RV_ERROR_NOT_IMPLEMENTED;
}

void CArmRoom::OnChannelData(CUcPduBase& pdu) {
  LOG_THIS_WARN("CArmRoom::OnChannelData, room messages are not handled yet, type=" << pdu.GetType());
}
