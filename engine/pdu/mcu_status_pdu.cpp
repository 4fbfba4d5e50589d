/*
 * Ties the numbers of the MCU status, query and report messages to their classes and hands the
 * table out as a read-only view. Each number has to match the type that its class passes to
 * CUcPduBase.
 */
#include "engine/pdu/mcu_status_pdu.h"

#include "engine/pdu/uc_pdu_class.h"

namespace {

// The numbers have gaps, such as 20217 to 20219, so an entry's position can't be worked out from
// its number.
constexpr CUcPduClass kMcuStatusPdus[] = {
    UC_PDU_CLASS(122, CUcSvrMcuClientSystemInfoReport),
    UC_PDU_CLASS(123, CUcSvrMcuClientBandwidthReport),
    UC_PDU_CLASS(20023, CUcSvrMcuConfStatusAn),
    UC_PDU_CLASS(20024, CUcSvrMcuRoomSessQuery),
    UC_PDU_CLASS(20025, CUcSvrMcuRoomSessQueryRspn),
    UC_PDU_CLASS(20026, CUcSvrMcurRoomSessQueryUserIdRqst),
    UC_PDU_CLASS(20027, CUcSvrMcuRoomSessOwnerIdNotify),
    UC_PDU_CLASS(20030, CUcSvrMcuConfStatusRq),
    UC_PDU_CLASS(20214, CUcSvrMcuNodeJLChannNotify),
    UC_PDU_CLASS(20215, CUcSvrMcuBWReport),
    UC_PDU_CLASS(20216, CUcSvrMcuConfStatusNotify),
    UC_PDU_CLASS(20217, CUcSvrMcuVideoSubChangNotify),
    UC_PDU_CLASS(20219, CUcSvrMcuSpeakerChannUserNumNotify),
    UC_PDU_CLASS(20220, CUcSvrMcuConfReOpenNotify),
    UC_PDU_CLASS(20221, CUcSvrMcuDummyKeepAliveNotify),
    UC_PDU_CLASS(20222, CUcSvrMcuDummyKeepAliveNotifyRspn),
    UC_PDU_CLASS(20223, CUcSvrMcuIPDISABLENotify),
};

}  // namespace

// The view refers to static storage, so callers can keep it without copying the entries.
std::span<const CUcPduClass> GetMcuStatusPduClasses() {
  return kMcuStatusPdus;
}
