/*
 * Lists the session's cache data messages by type number and class, in a constant table that other
 * code reads through a single function.
 */
#include "engine/pdu/session_cache_pdu.h"

#include "engine/pdu/uc_pdu_class.h"

namespace {

// The numbers are not contiguous (1028 is followed by 1032), so never index by type.
constexpr CUcPduClass kSessionCachePdus[] = {
    UC_PDU_CLASS(1022, CUcSvrSessSendCacheData),      UC_PDU_CLASS(1023, CUcSvrCancelCacheDataRqst),
    UC_PDU_CLASS(1024, CUcSvrRequestCacheDataRqst),   UC_PDU_CLASS(1025, CUcSvrCancelRequestCacheDataRqst),
    UC_PDU_CLASS(1026, CUcSvrSendFirstCacheDataRqst), UC_PDU_CLASS(1027, CUcSvrSessSendCacheDataRspn),
    UC_PDU_CLASS(1028, CUcSvrRequestCacheDataRspn),   UC_PDU_CLASS(1032, CUcSvrCacheDataQueryRqst),
    UC_PDU_CLASS(1033, CUcSvrCacheDataQueryRspn),     UC_PDU_CLASS(1035, CUcSvrRequestCacheDataRqstEx),
    UC_PDU_CLASS(1036, CUcSvrRequestCacheDataRspnEx),
};

}  // namespace

// Copies nothing; the span's length follows the table.
std::span<const CUcPduClass> GetSessionCachePduClasses() {
  return kSessionCachePdus;
}
