/*
 * Pairs each room token, user data, publish and record message type with its class, and hands the
 * pairs out as one read-only table.
 */
#include "engine/pdu/room_token_pdu.h"

#include "engine/pdu/uc_pdu_class.h"

namespace {

// Each number must equal the type its class's constructor sets.
constexpr CUcPduClass kRoomTokenPdus[] = {
    UC_PDU_CLASS(250, CUcSvrRoomPublish_Rqst),    UC_PDU_CLASS(251, CUcSvrRoomPublish_Rspn),
    UC_PDU_CLASS(252, CUcSvrRoomRecord_Rqst),     UC_PDU_CLASS(253, CUcSvrRoomRecord_Rspn),
    UC_PDU_CLASS(254, CUcSvrRoomToken_Rqst),      UC_PDU_CLASS(255, CUcSvrRoomToken_Rspn),
    UC_PDU_CLASS(256, CUcSvrRoomTokenListNotify), UC_PDU_CLASS(257, CUcSvrRoomUserData_Rqst),
    UC_PDU_CLASS(258, CUcSvrRoomUserData_Rspn),   UC_PDU_CLASS(259, CUcSvrRoomUserDataListNotify),
    UC_PDU_CLASS(260, CUcSvrRoomRecord_Status),
};

}  // namespace

// The span views a static array, so it stays valid.
std::span<const CUcPduClass> GetRoomTokenPduClasses() {
  return kRoomTokenPdus;
}
