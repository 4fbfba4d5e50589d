/*
 * Pairs the number of each session message with the class that carries it, in one constant table,
 * and hands that table out as a read-only span. The table sits in an unnamed namespace, so code
 * elsewhere reaches it through the accessor at the end. The numbers are repeated from the message
 * classes, and the two places have to agree.
 */
#include "engine/pdu/session_pdu.h"

#include "engine/pdu/uc_pdu_class.h"

namespace {

// Entries run in ascending number order. A new message class needs a row here, or it is absent
// from the span.
constexpr CUcPduClass kSessionPdus[] = {
    UC_PDU_CLASS(227, CUcSvrRoomCreateSessRqst),
    UC_PDU_CLASS(228, CUcSvrRoomCreateSessRspn),
    UC_PDU_CLASS(229, CUcSvrRoomDestorySessRqst),
    UC_PDU_CLASS(230, CUcRoomSvrDestorySessRspn),
    UC_PDU_CLASS(232, CUcSvrRoomCreateSessNotify),
    UC_PDU_CLASS(1011, CUcSvrSessRegistRqst),
    UC_PDU_CLASS(1012, CUcSvrSessRegisterRspn),
    UC_PDU_CLASS(1013, CUcSvrSessUnRegisterRqst),
    UC_PDU_CLASS(1014, CUcSvrSessUnRegisterRspn),
    UC_PDU_CLASS(1015, CUcSvrSessAppData),
    UC_PDU_CLASS(1016, CUcSvrSessUpdateResourceRqst),
    UC_PDU_CLASS(1017, CUcSvrSessUpdateResourceRspn),
    UC_PDU_CLASS(1018, CUcSvrQueryUserIdRqst),
    UC_PDU_CLASS(1019, CUcSvrQueryUserIdRspn),
    UC_PDU_CLASS(1020, CUcSvrSessAFHandleRqst),
    UC_PDU_CLASS(1021, CUcSvrSessAFHandleRspn),
    UC_PDU_CLASS(1030, CUcSvrSessionVideoSubChangNotify),
    UC_PDU_CLASS(1040, CUcSvrSessToken_Rqst),
    UC_PDU_CLASS(1041, CUcSvrSessToken_Rspn),
    UC_PDU_CLASS(1042, CUcSvrSessTokenListNotify),
    UC_PDU_CLASS(1043, CUcSvrSessUserData_Rqst),
    UC_PDU_CLASS(1044, CUcSvrSessUserData_Rspn),
    UC_PDU_CLASS(1045, CUcSvrSessUserDataListNotify),
    UC_PDU_CLASS(1210, CUcSvrSessAudioDataPush),
    UC_PDU_CLASS(1211, CUcSvrSessRootUserAudioDataPush),
    UC_PDU_CLASS(1220, CUcSvrSessVideoDataPush),
    UC_PDU_CLASS(1221, CUcSvrSpeakerChannNumNotify),
};

}  // namespace

// The span refers to the table without copying it; the table has static storage, so the span stays
// valid.
std::span<const CUcPduClass> GetSessionPduClasses() {
  return kSessionPdus;
}
