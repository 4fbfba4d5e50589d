// Conference-level messages: join and data-link binding, leave, conference close, room create
// and destroy, the room-create notice, time-stamp sync, end-time change and reconnect.
//
// Records: the join request, the create-room request and the room-create notice borrow the
// caller's arrays (and roster entry) and forget them once encoded; the join and create-room
// responses borrow lists of resource pointers, whose encodings they link behind the package.
// Whatever Decode allocates is the message's own.
#pragma once

#include <string>
#include <vector>

#include "engine/pdu/pdu_records.h"
#include "engine/pdu/uc_pdu_base.h"

// 110. The password is sent as the server needs it and never logged.
class CUcSvrJoinConfRqst : public CUcPduBase {
 public:
  // The form to decode into: only the type is set, and numbers stay zero and strings empty until
  // Decode fills them.
  CUcSvrJoinConfRqst() : CUcPduBase(110) {}
  // A roster entry's user name longer than 1024 bytes is cut in the caller's entry itself.
  CUcSvrJoinConfRqst(const std::string& aConfId, const std::string& aConfName, const std::string& aConfPass,
                     int64 aOwnerSiteId, uint32 aConfCount, uint32 aPanelistCount, int64 aUserId,
                     IPOwner aIPOwner, ServiceType aServiceType, const std::string& aRootSvrAddr,
                     const std::string& aSvrAddr, uint32 aStartTime, uint32 aEndTime, uint32 aConfFlag,
                     uint32 aMaxUserNum, uint16 aRoomNum, uint16 aDefResNum, CUCResource* aDefRes,
                     uint16 aDefRoomResNum, CUCResource* aDefRoomRes, const uint8& aVersion,
                     CUCRosterInfo* aRoster);

  // Not const, because encoding drops the borrowed arrays. Encode a message once; a second call
  // would no longer have the caller's resources to write.
  int Encode(CDataPackage& aPkg);
  int Decode(CDataPackage& aPkg) { return CPduCodec::DecodeMessage<RV_ERROR_CHECK_FAILED>(*this, aPkg); }
  int GetLength() const { return CPduCodec::MessageLength(*this); }
  // The version byte of an encoded join request, without consuming anything.
  static int PeekVer(CDataPackage& aPkg, unsigned char& aVersion);

  // PeekVer depends on this being the first field of the body.
  uint8 GetVersion() const { return m_byVersion; }
  const std::string& GetConfId() const { return m_strConfId; }
  const std::string& GetConfName() const { return m_strConfName; }
  const std::string& GetConfPass() const { return m_strConfPass; }
  int64 GetOwnerSiteId() const { return m_llOwnerSiteId; }
  uint32 GetConfCount() const { return m_dwConfCount; }
  uint32 GetPanelistCount() const { return m_dwPanelistCount; }
  int64 GetUserId() const { return m_llUserId; }
  IPOwner GetIPOwner() const { return m_ipOwner; }
  ServiceType GetServiceType() const { return m_serviceType; }
  const std::string& GetRootSvrAddr() const { return m_strRootSvrAddr; }
  const std::string& GetSvrAddr() const { return m_strSvrAddr; }
  uint32 GetStartGMTTime() const { return m_dwStartTime; }
  uint32 GetEndGMTTime() const { return m_dwEndTime; }
  uint32 GetConfFlag() const { return m_dwConfFlag; }
  uint32 GetMaxUserNum() const { return m_dwMaxUserNum; }
  uint16 GetRoomNum() const { return m_wRoomNum; }
  uint16 GetdefResNum() const { return m_defRes.Count(); }
  // After construction this is the caller's own array, after Decode one that belongs to the
  // message and goes with it. Test the pointer as well as the count, as Encode does.
  CUCResource* GetdefaultRes() const { return m_defRes.Get(); }
  uint16 GetdefRoomResNum() const { return m_defRoomRes.Count(); }
  CUCResource* GetdefRoomResouce() const { return m_defRoomRes.Get(); }
  CUCRosterInfo* GetRosterInfo() const { return m_roster.Get(); }

  static constexpr auto Fields() {
    using S = CUcSvrJoinConfRqst;
    using Rule = CPduStopFail;
    // This order is the wire order, whatever the order of the members below. The version has to
    // stay first, because PeekVer reads it at a fixed place. Both enums travel as a single octet,
    // so their values must fit 0 to 255. The base's destination id is not listed and therefore not
    // sent. The two resource lists share one Rule, so a failing record is treated alike in both.
    return CPduFields<CPduInt<&S::m_byVersion>, CPduStr<&S::m_strConfId>, CPduStr<&S::m_strConfName>,
                      CPduStr<&S::m_strConfPass>, CPduInt<&S::m_llOwnerSiteId>, CPduInt<&S::m_dwConfCount>,
                      CPduInt<&S::m_dwPanelistCount>, CPduInt<&S::m_llUserId>, CPduAs<uint8, &S::m_ipOwner>,
                      CPduAs<uint8, &S::m_serviceType>, CPduStr<&S::m_strRootSvrAddr>,
                      CPduStr<&S::m_strSvrAddr>, CPduInt<&S::m_dwStartTime>, CPduInt<&S::m_dwEndTime>,
                      CPduInt<&S::m_dwConfFlag>, CPduInt<&S::m_dwMaxUserNum>, CPduInt<&S::m_wRoomNum>,
                      CPduRecords<&S::m_defRes, Rule>, CPduRecords<&S::m_defRoomRes, Rule>,
                      CPduOptRecord<&S::m_byRosterFlag, &S::m_roster>>{};
  }

 private:
  uint8 m_byVersion = 0;
  std::string m_strConfId;
  std::string m_strConfName;
  std::string m_strConfPass;
  int64 m_llOwnerSiteId = 0;
  uint32 m_dwConfCount = 0;
  uint32 m_dwPanelistCount = 0;
  int64 m_llUserId = 0;
  // The braces zero both enums, so a message that was never filled holds a defined value.
  IPOwner m_ipOwner{};
  ServiceType m_serviceType{};
  std::string m_strRootSvrAddr;
  std::string m_strSvrAddr;
  uint32 m_dwStartTime = 0;
  uint32 m_dwEndTime = 0;
  uint32 m_dwConfFlag = 0;
  uint32 m_dwMaxUserNum = 0;
  uint16 m_wRoomNum = 0;
  // Array, count and ownership mode sit together here, which lets one member serve both a borrowed
  // array and a decoded one.
  CPduArray<CUCResource> m_defRes;
  CPduArray<CUCResource> m_defRoomRes;
  // Travels ahead of the entry to tell the receiver whether one follows. The constructor derives
  // it from the pointer, so the two agree.
  uint8 m_byRosterFlag = 0;
  CPduRecordPtr<CUCRosterInfo> m_roster;
};

// 111. No destination id on the wire; the resources travel behind the strings.
class CUcSvrJoinConfRspn : public CUcPduBase {
 public:
  CUcSvrJoinConfRspn() : CUcPduBase(111) {}
  // The resources are lent as pointers, so each of them must stay alive until the message is
  // encoded. The strings are copied.
  CUcSvrJoinConfRspn(int aResult, CUcID aNodeId, CUcID aSvrNodeId, CUcID aRootSvrId,
                     const std::vector<CUCResource*>& aDefRes, CUcID aDefRoomId, CUcID aFurtherId,
                     const std::vector<CUCResource*>& aDefRoomRes, const std::vector<std::string>& aStrings);
  // As above with one more default resource, added at the end of that list when given.
  CUcSvrJoinConfRspn(int aResult, CUcID aNodeId, CUcID aSvrNodeId, CUcID aRootSvrId,
                     const std::vector<CUCResource*>& aDefRes, CUCResource* aExtraRes, CUcID aDefRoomId,
                     CUcID aFurtherId, const std::vector<CUCResource*>& aDefRoomRes,
                     const std::vector<std::string>& aStrings);
  // The first code is what a failed Encode returns, the second what a failed Decode returns. This
  // form is for messages that encoding changes, those with arrays or linked blocks; the others
  // take the CONST form.
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  int GetResult() const { return m_nResult; }
  CUcID GetNodeId() const { return m_dwNodeId; }
  CUcID GetSvrNodeId() const { return m_dwSvrNodeId; }
  CUcID GetRootSvrId() const { return m_dwRootSvrId; }
  uint16 GetResNum() const { return m_defRes.Count(); }
  CUcID GetDefRoomId() const { return m_dwDefRoomId; }
  CUcID GetFurtherId() const { return m_dwFurtherId; }
  uint16 GetdefRoomResNum() const { return m_defRoomRes.Count(); }
  const std::vector<std::string>& GetStrings() const { return m_strings; }
  // Gives the array that Decode allocated, still owned by the message. The pointers lent to the
  // constructor are not handed out here.
  CUCResource* GetdefRes() const { return m_defRes.Received().Get(); }
  CUCResource* GetdefRoomRes() const { return m_defRoomRes.Received().Get(); }

  static constexpr auto Fields() {
    using S = CUcSvrJoinConfRspn;
    // Both counts come early and the records last, because the encoded resources are linked behind
    // the package while plain fields go into it. With two default resources and one room resource
    // the wire has 2, the two ids, 1, the strings, then the two resources and the one. Decode
    // needs the counts before it reaches the records, and a new plain field belongs before the
    // first CPduAttachRecords.
    return CPduFields<CPduInt<&S::m_nResult>, CPduInt<&S::m_dwNodeId>, CPduInt<&S::m_dwSvrNodeId>,
                      CPduInt<&S::m_dwRootSvrId>, CPduAttachCount<&S::m_defRes>, CPduInt<&S::m_dwDefRoomId>,
                      CPduInt<&S::m_dwFurtherId>, CPduAttachCount<&S::m_defRoomRes>,
                      CPduStrings<&S::m_strings>, CPduAttachRecords<&S::m_defRes, CPduStopFail>,
                      CPduAttachRecords<&S::m_defRoomRes, CPduStopFail>>{};
  }

 private:
  int m_nResult = 0;
  CUcID m_dwNodeId = 0;
  CUcID m_dwSvrNodeId = 0;
  CUcID m_dwRootSvrId = 0;
  CUcID m_dwDefRoomId = 0;
  CUcID m_dwFurtherId = 0;
  std::vector<std::string> m_strings;
  // Serves both directions: the lent pointers when sending, the received records after Decode.
  CPduAttached<CUCResource> m_defRes;
  CPduAttached<CUCResource> m_defRoomRes;
};

// 112.
class CUcSvrLeaveConfRqst : public CUcPduBase {
 public:
  CUcSvrLeaveConfRqst() : CUcPduBase(112) {}
  // The reason is the first argument, but the source id is the first field on the wire.
  CUcSvrLeaveConfRqst(int aReason, CUcID aSrcId, CUcID aDstId, uint8 aClosed)
      : CUcPduBase(112), m_dwSrcId(aSrcId), m_nReason(aReason), m_byClosed(aClosed) {
    // The destination id is a member of the base class, which a constructor's initialiser list
    // cannot name, so it is assigned in the body. The other messages with a destination do the
    // same.
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  CUcID GetSrcId() const { return m_dwSrcId; }
  int GetReason() const { return m_nReason; }
  // Returns the octet as received, not reduced to 0 or 1.
  uint8 IsClosed() const { return m_byClosed; }

  static constexpr auto Fields() {
    using S = CUcSvrLeaveConfRqst;
    // m_dstId is the base's member. Listing it is what puts the destination id on the wire; a
    // message that leaves it out sends none.
    return CPduFields<CPduInt<&S::m_dwSrcId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_nReason>,
                      CPduInt<&S::m_byClosed>>{};
  }

 private:
  CUcID m_dwSrcId = 0;
  int m_nReason = 0;
  uint8 m_byClosed = 0;
};

// Leave responses: 113, and 124 with a trailing i64 that the client does not read. Wire order:
// reason before result, the flag before the leave id.
template <uint16 kType, bool kTrailing>
class CUcLeaveConfRspnPdu : public CUcPduBase {
 public:
  CUcLeaveConfRspnPdu() : CUcPduBase(kType) {}
  // The requires clauses leave each instance one public constructor with arguments: six for 113,
  // seven for 124. The arguments are integers that convert into one another without an error, so a
  // swapped pair still compiles. Note that the result comes before the reason here, the reverse of
  // the wire order.
  CUcLeaveConfRspnPdu(CUcID aFirstId, CUcID aDstId, int aResult, int aReason, CUcID aLeaveId,
                      uint8 aFlag) requires(!kTrailing)
      : CUcLeaveConfRspnPdu(kType, aFirstId, aDstId, aResult, aReason, aLeaveId, 0, aFlag) {}
  // The trailing value goes between the leave id and the flag, although it is the last field on
  // the wire.
  CUcLeaveConfRspnPdu(CUcID aFirstId, CUcID aDstId, int aResult, int aReason, CUcID aLeaveId, int64 aTrailing,
                      uint8 aFlag) requires(kTrailing)
      : CUcLeaveConfRspnPdu(kType, aFirstId, aDstId, aResult, aReason, aLeaveId, aTrailing, aFlag) {}
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  CUcID GetFirstId() const { return m_dwFirstId; }
  int GetReason() const { return m_nReason; }
  int GetResult() const { return m_nResult; }
  uint8 GetFlag() const { return m_byFlag; }
  CUcID GetLeaveId() const { return m_dwLeaveId; }

  static constexpr auto Fields() {
    using S = CUcLeaveConfRspnPdu;
    // CPduPresent keeps the last field only when kTrailing is true. So 113 ends with the leave id,
    // and 124 carries one 64-bit value more.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_nReason>,
                      CPduInt<&S::m_nResult>, CPduInt<&S::m_byFlag>, CPduInt<&S::m_dwLeaveId>,
                      CPduPresent<kTrailing, CPduInt<&S::m_llTrailing>>>{};
  }

 protected:
  // Protected so that the class for 124 can offer a getter. An object for 113 has the member too,
  // but it stays 0 unless a derived class changes it, and it is not sent.
  int64 m_llTrailing = 0;

 private:
  // Common target of the two public constructors. Its eight arguments keep it apart from their six
  // and seven, so the delegation cannot choose itself.
  CUcLeaveConfRspnPdu(uint16 aType, CUcID aFirstId, CUcID aDstId, int aResult, int aReason, CUcID aLeaveId,
                      int64 aTrailing, uint8 aFlag)
      : CUcPduBase(aType),
        m_llTrailing(aTrailing),
        m_dwFirstId(aFirstId),
        m_nReason(aReason),
        m_nResult(aResult),
        m_byFlag(aFlag),
        m_dwLeaveId(aLeaveId) {
    m_dstId = aDstId;
  }

  CUcID m_dwFirstId = 0;
  int m_nReason = 0;
  int m_nResult = 0;
  uint8 m_byFlag = 0;
  CUcID m_dwLeaveId = 0;
};

// 113.
class CUcSvrLeaveConfRspn : public CUcLeaveConfRspnPdu<113, false> {
 public:
  using CUcLeaveConfRspnPdu::CUcLeaveConfRspnPdu;
};

// 124.
class CUcSvrLeaveConfRspnEx : public CUcLeaveConfRspnPdu<124, true> {
 public:
  using CUcLeaveConfRspnPdu::CUcLeaveConfRspnPdu;
  int64 GetTrailing() const { return m_llTrailing; }
};

// 114. Encode reports only a resource that failed; its own fields' status is not looked at.
class CUcSvrCreateRoomRqst : public CUcPduBase {
 public:
  CUcSvrCreateRoomRqst() : CUcPduBase(114) {}
  // aResNum must be the number of elements aRes points at. The array is not copied and has to stay
  // in place until Encode.
  CUcSvrCreateRoomRqst(CUcID aFirstId, CUcID aDstId, CUcID aThirdId, uint16 aResNum, CUCResource* aRes)
      : CUcPduBase(114),
        m_dwFirstId(aFirstId),
        m_dwThirdId(aThirdId),
        m_res(aResNum, aRes, CPduArray<CUCResource>::BORROWED) {
    m_dstId = aDstId;
  }
  // The 0 is the Encode code, so trouble with the plain fields still comes back as success. Decode
  // reports its failures with RV_ERROR_FAILURE.
  UC_PDU_CODEC(0, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetThirdId() const { return m_dwThirdId; }
  uint16 GetResNum() const { return m_res.Count(); }
  CUCResource* GetRes() const { return m_res.Get(); }

  static constexpr auto Fields() {
    using S = CUcSvrCreateRoomRqst;
    // CPduRecords writes the count itself, directly before the records, so no separate count field
    // is listed.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwThirdId>,
                      CPduRecords<&S::m_res, CPduStopFail>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwThirdId = 0;
  CPduArray<CUCResource> m_res;
};

// 115.
class CUcSvrCreateRoomRspn : public CUcPduBase {
 public:
  CUcSvrCreateRoomRspn() : CUcPduBase(115) {}
  // The result is the first argument but the third field, behind the two ids. aRes holds borrowed
  // pointers that must be valid when the message is encoded.
  CUcSvrCreateRoomRspn(int aResult, CUcID aFirstId, CUcID aDstId, CUcID aRoomNodeId, CUcID aRoomId,
                       CUcID aRootRoomId, const std::vector<CUCResource*>& aRes)
      : CUcPduBase(115),
        m_dwFirstId(aFirstId),
        m_nResult(aResult),
        m_dwRoomNodeId(aRoomNodeId),
        m_dwRoomId(aRoomId),
        m_dwRootRoomId(aRootRoomId),
        m_res(aRes) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  int GetResult() const { return m_nResult; }
  CUcID GetRoomNodeId() const { return m_dwRoomNodeId; }
  CUcID GetRoomId() const { return m_dwRoomId; }
  CUcID GetRootRoomId() const { return m_dwRootRoomId; }
  uint16 GetResNum() const { return m_res.Count(); }
  // The records received by Decode, owned by the message, not the list given to the constructor.
  CUCResource* GetRes() const { return m_res.Received().Get(); }

  static constexpr auto Fields() {
    using S = CUcSvrCreateRoomRspn;
    // The count is the last plain field and the resources follow directly, so the linked blocks
    // stay at the very end of the message.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_nResult>,
                      CPduInt<&S::m_dwRoomNodeId>, CPduInt<&S::m_dwRoomId>, CPduInt<&S::m_dwRootRoomId>,
                      CPduAttachCount<&S::m_res>, CPduAttachRecords<&S::m_res, CPduStopFail>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  int m_nResult = 0;
  CUcID m_dwRoomNodeId = 0;
  CUcID m_dwRoomId = 0;
  CUcID m_dwRootRoomId = 0;
  CPduAttached<CUCResource> m_res;
};

// 116.
class CUcSvrDestoryRoomRqst : public CUcPduBase {
 public:
  CUcSvrDestoryRoomRqst() : CUcPduBase(116) {}
  // Four ids of the same type in a row: the compiler will not notice two of them exchanged. Here
  // the arguments do follow the wire order.
  CUcSvrDestoryRoomRqst(CUcID aFirstId, CUcID aDstId, CUcID aThirdId, CUcID aRoomId, int aValue)
      : CUcPduBase(116), m_dwFirstId(aFirstId), m_dwThirdId(aThirdId), m_dwRoomId(aRoomId), m_nValue(aValue) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetThirdId() const { return m_dwThirdId; }
  CUcID GetRoomId() const { return m_dwRoomId; }
  int GetValue() const { return m_nValue; }

  static constexpr auto Fields() {
    using S = CUcSvrDestoryRoomRqst;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwThirdId>,
                      CPduInt<&S::m_dwRoomId>, CPduInt<&S::m_nValue>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwThirdId = 0;
  CUcID m_dwRoomId = 0;
  int m_nValue = 0;
};

// 117. The result comes last on the wire.
class CUcSvrDestoryRoomRspn : public CUcPduBase {
 public:
  CUcSvrDestoryRoomRspn() : CUcPduBase(117) {}
  // The result is the third argument, while the field list sends it after the closing node and the
  // room.
  CUcSvrDestoryRoomRspn(CUcID aFirstId, CUcID aDstId, int aResult, CUcID aClosingNodeId, CUcID aRoomId)
      : CUcPduBase(117),
        m_dwFirstId(aFirstId),
        m_dwClosingNodeId(aClosingNodeId),
        m_dwRoomId(aRoomId),
        m_nResult(aResult) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetClosingNodeId() const { return m_dwClosingNodeId; }
  CUcID GetRoomId() const { return m_dwRoomId; }
  int GetResult() const { return m_nResult; }

  static constexpr auto Fields() {
    using S = CUcSvrDestoryRoomRspn;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwClosingNodeId>,
                      CPduInt<&S::m_dwRoomId>, CPduInt<&S::m_nResult>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwClosingNodeId = 0;
  CUcID m_dwRoomId = 0;
  int m_nResult = 0;
};

// 118.
class CUcSvrConfCloseNotify : public CUcPduBase {
 public:
  CUcSvrConfCloseNotify() : CUcPduBase(118) {}
  // The text comes first among the arguments but goes out behind both ids.
  CUcSvrConfCloseNotify(const std::string& aText, CUcID aFirstId, CUcID aDstId, CUcID aThirdId, int aReason)
      : CUcPduBase(118), m_dwFirstId(aFirstId), m_strText(aText), m_dwThirdId(aThirdId), m_nReason(aReason) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  CUcID GetFirstId() const { return m_dwFirstId; }
  const std::string& GetText() const { return m_strText; }
  CUcID GetThirdId() const { return m_dwThirdId; }
  int GetReason() const { return m_nReason; }

  static constexpr auto Fields() {
    using S = CUcSvrConfCloseNotify;
    // The text has a variable length, so the third id and the reason have no fixed offset and can
    // be reached only by decoding in order.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduStr<&S::m_strText>,
                      CPduInt<&S::m_dwThirdId>, CPduInt<&S::m_nReason>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  std::string m_strText;
  CUcID m_dwThirdId = 0;
  int m_nReason = 0;
};

// 141.
class CUcSvrConfCloseNotifyConfirm : public CUcPduBase {
 public:
  CUcSvrConfCloseNotifyConfirm() : CUcPduBase(141) {}
  CUcSvrConfCloseNotifyConfirm(const std::string& aText, CUcID aFirstId, CUcID aDstId, int aValue)
      : CUcPduBase(141), m_dwFirstId(aFirstId), m_strText(aText), m_nValue(aValue) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  CUcID GetFirstId() const { return m_dwFirstId; }
  const std::string& GetText() const { return m_strText; }
  int GetValue() const { return m_nValue; }

  static constexpr auto Fields() {
    using S = CUcSvrConfCloseNotifyConfirm;
    // Differs from 118 in having no third id: the value follows the text at once. The two bodies
    // are therefore not interchangeable, even though they begin alike.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduStr<&S::m_strText>,
                      CPduInt<&S::m_nValue>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  std::string m_strText;
  int m_nValue = 0;
};

// 119. No destination id on the wire.
class CUcSvrBindDataChannRqst : public CUcPduBase {
 public:
  CUcSvrBindDataChannRqst() : CUcPduBase(119) {}
  // The arguments are in the reverse of the wire order, where the node id comes before the
  // conference id.
  CUcSvrBindDataChannRqst(const std::string& aConfId, CUcID aNodeId)
      : CUcPduBase(119), m_dwNodeId(aNodeId), m_strConfId(aConfId) {}
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  CUcID GetNodeId() const { return m_dwNodeId; }
  const std::string& GetConfId() const { return m_strConfId; }

  static constexpr auto Fields() {
    using S = CUcSvrBindDataChannRqst;
    return CPduFields<CPduInt<&S::m_dwNodeId>, CPduStr<&S::m_strConfId>>{};
  }

 protected:
  // Lets a derived message supply its own type; the public constructors fix it at 119.
  CUcSvrBindDataChannRqst(uint16 aType, const std::string& aConfId, CUcID aNodeId)
      : CUcPduBase(aType), m_dwNodeId(aNodeId), m_strConfId(aConfId) {}

  // Protected, not private, because the field list of 121 forms pointers to these two members.
  CUcID m_dwNodeId = 0;
  std::string m_strConfId;
};

// 121: 119 and a trailing flag byte.
class CUcSvrBindDataChannRqstEx : public CUcSvrBindDataChannRqst {
 public:
  // Goes through the protected constructor because the base's default one would leave the type at
  // 119.
  CUcSvrBindDataChannRqstEx() : CUcSvrBindDataChannRqst(121, std::string(), 0) {}
  CUcSvrBindDataChannRqstEx(const std::string& aConfId, CUcID aNodeId, uint8 aFlag)
      : CUcSvrBindDataChannRqst(121, aConfId, aNodeId), m_byFlag(aFlag) {}
  // Repeated although the base has it: the codec takes its field list from the static type of the
  // message, so inherited functions would use the list of 119 and leave the flag out.
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  uint8 GetFlag() const { return m_byFlag; }

  static constexpr auto Fields() {
    using S = CUcSvrBindDataChannRqstEx;
    // This list replaces the base's instead of extending it, so a field added to 119 has to be
    // added here as well. The base's members are named through S, since C++ lets a derived class
    // form a pointer to a protected member only through itself.
    return CPduFields<CPduInt<&S::m_dwNodeId>, CPduStr<&S::m_strConfId>, CPduInt<&S::m_byFlag>>{};
  }

 private:
  uint8 m_byFlag = 0;
};

// 120.
class CUcSvrBindDataChannRspn : public CUcPduBase {
 public:
  CUcSvrBindDataChannRspn() : CUcPduBase(120) {}
  // The conference id is the first argument but the third field, after both ids.
  CUcSvrBindDataChannRspn(const std::string& aConfId, CUcID aFirstId, CUcID aDstId, int aResult)
      : CUcPduBase(120), m_dwFirstId(aFirstId), m_strConfId(aConfId), m_nResult(aResult) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  CUcID GetFirstId() const { return m_dwFirstId; }
  const std::string& GetConfId() const { return m_strConfId; }
  int GetResult() const { return m_nResult; }

  static constexpr auto Fields() {
    using S = CUcSvrBindDataChannRspn;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduStr<&S::m_strConfId>,
                      CPduInt<&S::m_nResult>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  std::string m_strConfId;
  int m_nResult = 0;
};

// 125 and 126: two u32 values, no destination id.
class CUcSvrRealtimeStampSyncCheck : public CUcPduBase {
 public:
  CUcSvrRealtimeStampSyncCheck() : CUcPduBase(125) {}
  CUcSvrRealtimeStampSyncCheck(uint32 aTimeStamp, uint32 aTick)
      : CUcPduBase(125), m_dwTimeStamp(aTimeStamp), m_dwTick(aTick) {}
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  uint32 GetTimeStamp() const { return m_dwTimeStamp; }
  uint32 GetTick() const { return m_dwTick; }

  static constexpr auto Fields() {
    using S = CUcSvrRealtimeStampSyncCheck;
    // Neither message of this pair lists m_dstId, so the base's destination id is not sent with
    // them.
    return CPduFields<CPduInt<&S::m_dwTimeStamp>, CPduInt<&S::m_dwTick>>{};
  }

 private:
  uint32 m_dwTimeStamp = 0;
  uint32 m_dwTick = 0;
};

// The body has the same shape as that of 125, so the type alone tells the two apart. The first
// value is a root time here and a time stamp there.
class CUcSvrRealtimeStampSyncSet : public CUcPduBase {
 public:
  CUcSvrRealtimeStampSyncSet() : CUcPduBase(126) {}
  CUcSvrRealtimeStampSyncSet(uint32 aRootTime, uint32 aTick)
      : CUcPduBase(126), m_dwRootTime(aRootTime), m_dwTick(aTick) {}
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  uint32 GetRootTime() const { return m_dwRootTime; }
  uint32 GetTick() const { return m_dwTick; }

  static constexpr auto Fields() {
    using S = CUcSvrRealtimeStampSyncSet;
    return CPduFields<CPduInt<&S::m_dwRootTime>, CPduInt<&S::m_dwTick>>{};
  }

 private:
  uint32 m_dwRootTime = 0;
  uint32 m_dwTick = 0;
};

// 127.
class CUcSvrConfEndTimeChangeNotify : public CUcPduBase {
 public:
  CUcSvrConfEndTimeChangeNotify() : CUcPduBase(127) {}
  // The end time has 64 bits here, whereas the join request carries its end time in 32. A value
  // above 4294967295 would be cut if it were stored in the narrower form.
  CUcSvrConfEndTimeChangeNotify(CUcID aFirstId, CUcID aDstId, int64 aEndTime)
      : CUcPduBase(127), m_dwFirstId(aFirstId), m_llEndTime(aEndTime) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  int64 GetEndTime() const { return m_llEndTime; }

  static constexpr auto Fields() {
    using S = CUcSvrConfEndTimeChangeNotify;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_llEndTime>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  int64 m_llEndTime = 0;
};

// The rooms of a room-create notice: each room's fixed bytes, then its resources. The first room
// goes into the package itself, every later one into a header of the message's own linked
// behind the previous room's resources.
template <auto M, auto L>
struct CPduRooms {
  // M names the array of rooms, L the member that keeps the extra headers. The chain grows
  // strictly from front to back, since the receiver reads count, rooms and resources as one
  // sequence. For rooms A and B with one resource each it becomes: package with the count and A,
  // A's resource, B's header, B's resource.
  template <class S>
  static int Put(CPduWriter& w, S& s) {
    auto& rooms = s.*M;
    // Written before any room, because the first room is encoded into this same package right
    // behind it.
    w.os << rooms.Count();
    // The last header of the chain so far, and the place where the next room is linked.
    CDataPackage* tail = &w.pkg;
    // With a null array or a count of 0 the count is all that is written.
    for (uint16 i = 0; rooms.Get() && i < rooms.Count(); ++i) {
      CRoomInfo& room = rooms.Get()[i];
      CDataPackage* target = &w.pkg;
      if (i > 0) {
        // Sized by GetLength(), which has to cover what Encode puts into this header. The message
        // keeps the header through L, so it outlives this call while the package still refers to
        // it.
        target = new CDataPackage(static_cast<unsigned>(room.GetLength()), nullptr, CDataPackage::DUPLICATED);
        (s.*L).Keep(target, 1);
      }
      room.Encode(*target);  // the rooms' own results are not reported
      // Linked only after the room is encoded, so its resources already hang behind the header and
      // join the chain with it. The first room needs no link, as it was written into the package
      // itself.
      if (i > 0) tail->Append(target);
      // Moves past the room's own resources. If it stopped at the room's header, the next room
      // would not be linked behind them.
      tail = CPduLinkedBlocks::LastHeader(tail);
    }
    // Ends the loan: from here on the message no longer refers to the caller's rooms, so read them
    // before encoding.
    rooms.Forget();
    return 0;
  }
  // Reading needs none of the header handling. The wire is a count followed by the rooms, however
  // the sender split it into blocks, so the general record reader does and L is not used.
  template <class S>
  static int Get(CPduReader& r, S& s) {
    return CPduRecords<M, CPduGoOn>::Get(r, s);
  }
  // Splitting the rooms over linked headers adds no octets, so the size is that of an ordinary
  // record list.
  template <class S>
  static size_t Size(const S& s) {
    return CPduRecords<M, CPduGoOn>::Size(s);
  }
};

// 130. Borrows the caller's rooms (and their resources) until the package is sent.
class CUcCreateRoomNotify : public CUcPduBase {
 public:
  CUcCreateRoomNotify() : CUcPduBase(130) {}
  // Keeps only the pointer to the rooms; aRoomNum must match the array.
  CUcCreateRoomNotify(CUcID aFirstId, CUcID aDstId, uint16 aRoomNum, CRoomInfo* aRooms)
      : CUcPduBase(130), m_dwFirstId(aFirstId), m_rooms(aRoomNum, aRooms, CPduArray<CRoomInfo>::BORROWED) {
    m_dstId = aDstId;
  }
  // The non-const form is required, since encoding forgets m_rooms and adds headers to m_linked.
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  uint16 GetRoomNum() const { return m_rooms.Count(); }
  CRoomInfo* GetRooms() const { return m_rooms.Get(); }

  static constexpr auto Fields() {
    using S = CUcCreateRoomNotify;
    // CPduRooms gets two members, the array to send and the keeper of the headers made on the way.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduRooms<&S::m_rooms, &S::m_linked>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CPduArray<CRoomInfo> m_rooms;
  // Holds a header for each room after the first, so three rooms leave two here. The package
  // refers to them, which is why the message must not go before the package is sent.
  CPduLinkedBlocks m_linked;
};

// 143.
class CUcUserReconnectNotify : public CUcPduBase {
 public:
  CUcUserReconnectNotify() : CUcPduBase(143) {}
  // The ids are taken by reference but copied into the members, so the caller's variables need not
  // outlive the call.
  CUcUserReconnectNotify(const CUcID& aFirstId, const CUcID& aDstId, int64 aUserId, int aReconnectType,
                         const std::string& aIdcName)
      : CUcPduBase(143),
        m_dwFirstId(aFirstId),
        m_llUserId(aUserId),
        m_nReconnectType(aReconnectType),
        m_strIdcName(aIdcName) {
    m_dstId = aDstId;
  }
  // Declared one by one instead of through the codec macro, because Encode and Decode also log a
  // failure. Both return the codec's result.
  int Encode(CDataPackage& aPkg) const;
  int Decode(CDataPackage& aPkg);
  int GetLength() const { return CPduCodec::MessageLength(*this); }

  CUcID GetFirstId() const { return m_dwFirstId; }
  int64 GetUserId() const { return m_llUserId; }
  int GetReconnectType() const { return m_nReconnectType; }
  const std::string& GetIdcName() const { return m_strIdcName; }

  static constexpr auto Fields() {
    using S = CUcUserReconnectNotify;
    // The name is the only field of variable length and comes last, so the fields before it keep
    // fixed offsets.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_llUserId>,
                      CPduInt<&S::m_nReconnectType>, CPduStr<&S::m_strIdcName>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  int64 m_llUserId = 0;
  int m_nReconnectType = 0;
  std::string m_strIdcName;
};
