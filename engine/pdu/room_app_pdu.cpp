#include "engine/pdu/room_app_pdu.h"

#include "engine/pdu/uc_pdu_class.h"

namespace {

constexpr CUcPduClass kTelephonePdus[] = {
    UC_PDU_CLASS(310, CUcSvrRoomInviteTeleUser),
    UC_PDU_CLASS(311, CUcSvrRoomTeleStatusNotify),
    UC_PDU_CLASS(312, CUcSvrRoomTeleCallFailver),
    UC_PDU_CLASS(313, CUcSvrRoomCancelInviteTeleUser),
};

constexpr CUcRoomModulePduClass kAppSvrPdus[] = {
    UC_ROOM_MODULE_PDU_CLASS(47, CUcRoomAppSvrResupdateNotify),
    UC_ROOM_MODULE_PDU_CLASS(1011, CUcRoomAppSvrJoinRoomRqst),
    UC_ROOM_MODULE_PDU_CLASS(1012, CUcRoomAppSvrJoinRspn),
    UC_ROOM_MODULE_PDU_CLASS(1013, CUcRoomAppSvrInviteTelJoin),
    UC_ROOM_MODULE_PDU_CLASS(1014, CUcRoomAppSvrMuteUsrRqst),
    UC_ROOM_MODULE_PDU_CLASS(1015, CUcRoomAppSvrMuteUsrrspn),
    UC_ROOM_MODULE_PDU_CLASS(1016, CUcRoomAppSvrHangeUPUsrRqst),
    UC_ROOM_MODULE_PDU_CLASS(1017, CUcRoomAppsvrUserJoinNotify),
    UC_ROOM_MODULE_PDU_CLASS(1018, CUcRoomAppSvrCreateTeleRqst),
    UC_ROOM_MODULE_PDU_CLASS(1019, CUcRoomAppSvrCreateTeleRspn),
    UC_ROOM_MODULE_PDU_CLASS(1020, CUcRoomAppSvrTelDestory),
    UC_ROOM_MODULE_PDU_CLASS(1021, CUcRoomAppSvrCallFailover),
    UC_ROOM_MODULE_PDU_CLASS(1022, CUcRoomAppSvrCancelInviteTelJoin),
};

}  // namespace

std::span<const CUcPduClass> GetRoomTelephonePduClasses() {
  return kTelephonePdus;
}
std::span<const CUcRoomModulePduClass> GetRoomAppSvrPduClasses() {
  return kAppSvrPdus;
}
