/*
 * Builds the join request and join response, encodes and decodes the messages that also write log
 * lines, and lists the conference classes by type. The constructors keep pointers to the caller's
 * resources, so these must live at least until Encode has run. Message bodies go through
 * CPduCodec, which works on the message itself; the code here adds only what has to happen around
 * that call. The table at the end pairs each type with the class that carries it.
 */
#include "engine/pdu/conference_pdu.h"

#include "engine/base/log_wrapper.h"
#include "engine/pdu/uc_pdu_class.h"

namespace {

// Counted in bytes, not characters.
constexpr size_t kMaxRosterUserName = 1024;
constexpr uint16 kCodecResourceType = 22;

}  // namespace

// Both resource arrays are passed on as BORROWED, and the roster flag is derived from the pointer:
// 1 for an entry, 0 for null.
CUcSvrJoinConfRqst::CUcSvrJoinConfRqst(const std::string& aConfId, const std::string& aConfName,
                                       const std::string& aConfPass, int64 aOwnerSiteId, uint32 aConfCount,
                                       uint32 aPanelistCount, int64 aUserId, IPOwner aIPOwner,
                                       ServiceType aServiceType, const std::string& aRootSvrAddr,
                                       const std::string& aSvrAddr, uint32 aStartTime, uint32 aEndTime,
                                       uint32 aConfFlag, uint32 aMaxUserNum, uint16 aRoomNum,
                                       uint16 aDefResNum, CUCResource* aDefRes, uint16 aDefRoomResNum,
                                       CUCResource* aDefRoomRes, const uint8& aVersion,
                                       CUCRosterInfo* aRoster)
    : CUcPduBase(110),
      m_byVersion(aVersion),
      m_strConfId(aConfId),
      m_strConfName(aConfName),
      m_strConfPass(aConfPass),
      m_llOwnerSiteId(aOwnerSiteId),
      m_dwConfCount(aConfCount),
      m_dwPanelistCount(aPanelistCount),
      m_llUserId(aUserId),
      m_ipOwner(aIPOwner),
      m_serviceType(aServiceType),
      m_strRootSvrAddr(aRootSvrAddr),
      m_strSvrAddr(aSvrAddr),
      m_dwStartTime(aStartTime),
      m_dwEndTime(aEndTime),
      m_dwConfFlag(aConfFlag),
      m_dwMaxUserNum(aMaxUserNum),
      m_wRoomNum(aRoomNum),
      m_defRes(aDefResNum, aDefRes, CPduArray<CUCResource>::BORROWED),
      m_defRoomRes(aDefRoomResNum, aDefRoomRes, CPduArray<CUCResource>::BORROWED),
      m_byRosterFlag(aRoster ? 1 : 0),
      m_roster(aRoster) {
  // Runs after m_roster has taken the pointer, which is fine because the string is shortened in
  // place: 1024 bytes stay as they are, 1025 lose the last one.
  if (aRoster && aRoster->m_strUserName.size() > kMaxRosterUserName) {
    aRoster->m_strUserName.resize(kMaxRosterUserName);
  }
}

int CUcSvrJoinConfRqst::Encode(CDataPackage& aPkg) {
  // Must come before EncodeMessage, since encoding makes the message forget both borrowed arrays.
  // The Get() test covers a count given with a null array.
  for (const CPduArray<CUCResource>* list : {&m_defRes, &m_defRoomRes}) {
    for (uint16 i = 0; list->Get() && i < list->Count(); ++i) {
      const CUCResource& res = list->Get()[i];
      if (res.m_wType == kCodecResourceType) {
        LOG_THIS_INFO("CUcSvrJoinConfRqst::Encode, codec type=" << res.m_value.m_dwNumber);
      }
    }
  }
  return CPduCodec::EncodeMessage<RV_ERROR_CHECK_FAILED>(*this, aPkg);
}

// The version is the first field, so it is the third octet, behind the 16-bit type. A package
// shorter than three octets fails and leaves aVersion untouched. The type is not compared with
// 110, so the caller has to know that a join request is there.
int CUcSvrJoinConfRqst::PeekVer(CDataPackage& aPkg, unsigned char& aVersion) {
  unsigned char head[3];
  unsigned done = 0;
  if (aPkg.Read(head, sizeof(head), &done, 0) != RV_OK || done != sizeof(head)) return RV_ERROR_FAILURE;
  aVersion = head[2];
  return RV_OK;
}

// Delegates with a null extra resource, so that the members are set in one constructor only.
CUcSvrJoinConfRspn::CUcSvrJoinConfRspn(int aResult, CUcID aNodeId, CUcID aSvrNodeId, CUcID aRootSvrId,
                                       const std::vector<CUCResource*>& aDefRes, CUcID aDefRoomId,
                                       CUcID aFurtherId, const std::vector<CUCResource*>& aDefRoomRes,
                                       const std::vector<std::string>& aStrings)
    : CUcSvrJoinConfRspn(aResult, aNodeId, aSvrNodeId, aRootSvrId, aDefRes, nullptr, aDefRoomId, aFurtherId,
                         aDefRoomRes, aStrings) {}

namespace {

// Copies the pointers, not the resources, and leaves the caller's list as it was: two entries and
// an extra give three, a null extra gives two.
std::vector<CUCResource*> WithExtra(const std::vector<CUCResource*>& list, CUCResource* extra) {
  std::vector<CUCResource*> all(list);
  if (extra) all.push_back(extra);
  return all;
}

}  // namespace

CUcSvrJoinConfRspn::CUcSvrJoinConfRspn(int aResult, CUcID aNodeId, CUcID aSvrNodeId, CUcID aRootSvrId,
                                       const std::vector<CUCResource*>& aDefRes, CUCResource* aExtraRes,
                                       CUcID aDefRoomId, CUcID aFurtherId,
                                       const std::vector<CUCResource*>& aDefRoomRes,
                                       const std::vector<std::string>& aStrings)
    : CUcPduBase(111),
      m_nResult(aResult),
      m_dwNodeId(aNodeId),
      m_dwSvrNodeId(aSvrNodeId),
      m_dwRootSvrId(aRootSvrId),
      m_dwDefRoomId(aDefRoomId),
      m_dwFurtherId(aFurtherId),
      m_strings(aStrings),
      m_defRes(WithExtra(aDefRes, aExtraRes)),
      m_defRoomRes(aDefRoomRes) {}

// The log line is the only addition; the codec's result is passed on unchanged.
int CUcUserReconnectNotify::Encode(CDataPackage& aPkg) const {
  int rv = CPduCodec::EncodeMessage<RV_ERROR_FAILURE>(*this, aPkg);
  if (rv != RV_OK) LOG_THIS_ERROR("CUcUserReconnectNotify::Encode Eror for encode.");
  return rv;
}

int CUcUserReconnectNotify::Decode(CDataPackage& aPkg) {
  int rv = CPduCodec::DecodeMessage<RV_ERROR_FAILURE>(*this, aPkg);
  if (rv != RV_OK) LOG_THIS_ERROR("CUcUserReconnectNotify::Decode Eror for Decode.");
  return rv;
}

namespace {

// The number must equal the type that the class's default constructor sets, for instance 124 for
// CUcSvrLeaveConfRspnEx. The types have gaps, so an entry's position says nothing about its type.
constexpr CUcPduClass kConferencePdus[] = {
    UC_PDU_CLASS(110, CUcSvrJoinConfRqst),         UC_PDU_CLASS(111, CUcSvrJoinConfRspn),
    UC_PDU_CLASS(112, CUcSvrLeaveConfRqst),        UC_PDU_CLASS(113, CUcSvrLeaveConfRspn),
    UC_PDU_CLASS(114, CUcSvrCreateRoomRqst),       UC_PDU_CLASS(115, CUcSvrCreateRoomRspn),
    UC_PDU_CLASS(116, CUcSvrDestoryRoomRqst),      UC_PDU_CLASS(117, CUcSvrDestoryRoomRspn),
    UC_PDU_CLASS(118, CUcSvrConfCloseNotify),      UC_PDU_CLASS(119, CUcSvrBindDataChannRqst),
    UC_PDU_CLASS(120, CUcSvrBindDataChannRspn),    UC_PDU_CLASS(121, CUcSvrBindDataChannRqstEx),
    UC_PDU_CLASS(124, CUcSvrLeaveConfRspnEx),      UC_PDU_CLASS(125, CUcSvrRealtimeStampSyncCheck),
    UC_PDU_CLASS(126, CUcSvrRealtimeStampSyncSet), UC_PDU_CLASS(127, CUcSvrConfEndTimeChangeNotify),
    UC_PDU_CLASS(130, CUcCreateRoomNotify),        UC_PDU_CLASS(141, CUcSvrConfCloseNotifyConfirm),
    UC_PDU_CLASS(143, CUcUserReconnectNotify),
};

}  // namespace

// The span points at the constant table, so it stays valid for the whole run and needs no release.
std::span<const CUcPduClass> GetConferencePduClasses() {
  return kConferencePdus;
}
