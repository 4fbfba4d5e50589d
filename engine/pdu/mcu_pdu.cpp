/*
 * Ties the numbers of the MCU connection, join and channel messages to their classes and hands the
 * table out as a read-only view. A message's number stands both here and in the type its class
 * passes to CUcPduBase, so the two have to agree, and a new message needs an entry as well as a
 * class.
 */
#include "engine/pdu/mcu_pdu.h"

#include "engine/pdu/uc_pdu_class.h"

namespace {

// A derived message has its own entry: 20028 is listed although its class builds on that of 20013.
constexpr CUcPduClass kMcuPdus[] = {
    UC_PDU_CLASS(134, CUcSvrMcuJoinConfRqst),
    UC_PDU_CLASS(135, CUcSvrMcuJoinConfRspn),
    UC_PDU_CLASS(136, CUcSvrMcuJoinRoomRqst),
    UC_PDU_CLASS(137, CUcSvrMcuJoinRoomRspn),
    UC_PDU_CLASS(138, CUcSvrMcuJoinSessionRqst),
    UC_PDU_CLASS(139, CUcSvrMcuJoinSessionRspn),
    UC_PDU_CLASS(140, CUcSvrMcuRosterDuplicateNotify),
    UC_PDU_CLASS(20011, CUcMcuConnectRqst),
    UC_PDU_CLASS(20012, CUcMcuConnectRspn),
    UC_PDU_CLASS(20013, CUcMcuBindDataRqst),
    UC_PDU_CLASS(20014, CUcMcuBindDataRspn),
    UC_PDU_CLASS(20015, CUcMcuIndexNotify),
    UC_PDU_CLASS(20017, CUcMcuUserNumNotify),
    UC_PDU_CLASS(20018, CUcMcuLicenseUpdateNotify),
    UC_PDU_CLASS(20019, CUcMcuConnectRqstEx),
    UC_PDU_CLASS(20020, CUcSvrMcuNodeDetachRqst),
    UC_PDU_CLASS(20021, CUcSvrMcuNodeDetachRspn),
    UC_PDU_CLASS(20028, CUcMcuBindDataRqstEx),
    UC_PDU_CLASS(20029, CUcMcuConfInfoSync),
    UC_PDU_CLASS(20031, CUcMcuConnectRspnEx),
    UC_PDU_CLASS(20210, CUcSvrMcuJoinChannRqst),
    UC_PDU_CLASS(20211, CUcSvrMcuJoinChannRspn),
    UC_PDU_CLASS(20212, CUcSvrMcuLeaveChannRqst),
    UC_PDU_CLASS(20213, CUcSvrMcuLeaveChannRspn),
    UC_PDU_CLASS(20224, CUcSvrMcuJoinChannRqstEx),
};

}  // namespace

// The view points into a static array, so it stays valid after the call and its length follows the
// table.
std::span<const CUcPduClass> GetMcuPduClasses() {
  return kMcuPdus;
}
