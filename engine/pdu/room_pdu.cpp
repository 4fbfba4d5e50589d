/*
 * Supplies the table that ties room message codes to their classes, and the one constructor
 * defined out of line, that of the registration answer 211. That constructor merges two resource
 * lists into one through a file-local helper. The table is reached only through the accessor at
 * the end, which hands out a view and copies nothing.
 */
#include "engine/pdu/room_pdu.h"

#include "engine/pdu/uc_pdu_class.h"

namespace {

// Copies pointers, not resources, and keeps order and duplicates: lists of 2 and 3 give 5 items,
// with the second list starting at index 2. Nothing marks where the first list ended.
std::vector<CUCResource*> Joined(const std::vector<CUCResource*>& first,
                                 const std::vector<CUCResource*>& second) {
  std::vector<CUCResource*> all;
  all.reserve(first.size() + second.size());
  all.insert(all.end(), first.begin(), first.end());
  all.insert(all.end(), second.begin(), second.end());
  return all;
}

}  // namespace

CUcSvrRegisterRoomRspn::CUcSvrRegisterRoomRspn(CUcID aFirstId, CUcID aDstId, int aResult, CUcID aUserId,
                                               CUcID aRoomId, const std::vector<CUCResource*>& aFirstList,
                                               const std::vector<CUCResource*>& aSecondList)
    : CUcPduBase(211),
      m_dwFirstId(aFirstId),
      m_dwUserId(aUserId),
      m_dwRoomId(aRoomId),
      m_nResult(aResult),
      m_res(Joined(aFirstList, aSecondList)) {
  // Assigned in the body because m_dstId belongs to the base class, which an initializer list here
  // cannot name.
  m_dstId = aDstId;
}

namespace {

// The codes have gaps (227 to 230, 232, 237, 241 to 313), so a code cannot serve as an index into
// this array.
constexpr CUcPduClass kRoomPdus[] = {
    UC_PDU_CLASS(210, CUcSvrRegisterRoomRqst),    UC_PDU_CLASS(211, CUcSvrRegisterRoomRspn),
    UC_PDU_CLASS(212, CUcSvrUnRegisterRoomRqst),  UC_PDU_CLASS(213, CUcSvrUnRegisterRoomRspn),
    UC_PDU_CLASS(214, CUcSvrSetUserRoleRoomRqst), UC_PDU_CLASS(215, CUcSvrSetUserRoleRoomRspn),
    UC_PDU_CLASS(216, CUcSvrSetUserPriRoomRqst),  UC_PDU_CLASS(217, CUcSvrSetUserPriRoomRspn),
    UC_PDU_CLASS(218, CUcUserStatusRoomRqst),     UC_PDU_CLASS(219, CUcUserStatusRoomRspn),
    UC_PDU_CLASS(220, CUcUpdateResourceRoomRqst), UC_PDU_CLASS(221, CUcUpdateResourceRoomRspn),
    UC_PDU_CLASS(222, CUcSvrRoomLockRqst),        UC_PDU_CLASS(223, CUcSvrRoomLockRspn),
    UC_PDU_CLASS(224, CUcRoomEjectUserRqst),      UC_PDU_CLASS(225, CUcSvrRoomEjectUserRspn),
    UC_PDU_CLASS(226, CUcSvrRoomappData),         UC_PDU_CLASS(231, CUcRosterNotifyRoom),
    UC_PDU_CLASS(233, CUcSvrRoomRosterApplyRq),   UC_PDU_CLASS(234, CUcSvrSetUserSortRoomRqst),
    UC_PDU_CLASS(235, CUcSvrSetUserSortRoomRspn), UC_PDU_CLASS(236, CUcSvrRoomRoleNotify),
    UC_PDU_CLASS(238, CUcSvrRoomEjectUser_rqst),  UC_PDU_CLASS(239, CUcSvrRoomShutUp_rqst),
    UC_PDU_CLASS(240, CUcSvrRoomShutUp_Notify),   UC_PDU_CLASS(314, CUcSvrRoomHighRosterApplyRq),
    UC_PDU_CLASS(315, CUcSvrRoomUserNum),
};

}  // namespace

// The span stays valid for the whole run because the array has static storage.
std::span<const CUcPduClass> GetRoomPduClasses() {
  return kRoomPdus;
}
