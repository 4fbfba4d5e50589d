// Room tokens, user data, publishing and recording (250 to 260). The token and user-data
// shapes are shared with the session family's twins (1040 to 1045).
//
// Records: the token and user-data lists own copies of the caller's records (and what Decode
// makes); strings are the messages' own copies.
#pragma once

#include <string>
#include <vector>

#include "engine/pdu/pdu_records.h"
#include "engine/pdu/uc_pdu_base.h"

// Token set or removed: first id, destination, owner (0xFFFFFFFF: no client), name,
// description, then the set flag as a u32 of 1 or 0 (only 1 reads as set). 254 and 1040.
template <uint16 kType>
class CUcTokenRqstPdu : public CUcPduBase {
 public:
  CUcTokenRqstPdu() : CUcPduBase(kType) {}
  CUcTokenRqstPdu(CUcID aFirstId, CUcID aDstId, CUcID aOwnerId, const std::string& aName, uint8 aSet,
                  const std::string& aDesc)
      : CUcPduBase(kType),
        m_dwFirstId(aFirstId),
        m_dwOwnerId(aOwnerId),
        m_strName(aName),
        m_strDesc(aDesc),
        m_bySet(aSet) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetOwnerId() const { return m_dwOwnerId; }
  const std::string& GetName() const { return m_strName; }
  const std::string& GetDesc() const { return m_strDesc; }
  uint8 IsSet() const { return m_bySet; }

  static constexpr auto Fields() {
    using S = CUcTokenRqstPdu;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwOwnerId>,
                      CPduStr<&S::m_strName>, CPduStr<&S::m_strDesc>, CPduBool32<&S::m_bySet, true>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwOwnerId = 0;
  std::string m_strName;
  std::string m_strDesc;
  uint8 m_bySet = 0;
};

// A key and a value: 257, 258, 1043, 1044.
template <uint16 kType>
class CUcUserDataPdu : public CUcPduBase {
 public:
  CUcUserDataPdu() : CUcPduBase(kType) {}
  CUcUserDataPdu(CUcID aFirstId, CUcID aDstId, const std::string& aKey, const std::string& aValue)
      : CUcPduBase(kType), m_dwFirstId(aFirstId), m_strKey(aKey), m_strValue(aValue) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  const std::string& GetKey() const { return m_strKey; }
  const std::string& GetValue() const { return m_strValue; }

  static constexpr auto Fields() {
    using S = CUcUserDataPdu;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduStr<&S::m_strKey>,
                      CPduStr<&S::m_strValue>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  std::string m_strKey;
  std::string m_strValue;
};

// A u16 count and that many records (CTokenInfo or CUserDataInfo): 256, 259, 1042, 1045.
// The list holds only the records the bytes hold; the result is that of the fixed fields.
template <uint16 kType, class R>
class CUcRecordListPdu : public CUcPduBase {
 public:
  CUcRecordListPdu() : CUcPduBase(kType) {}
  CUcRecordListPdu(const CUcID& aFirstId, const CUcID& aDstId, const std::vector<R*>& aRecords)
      : CUcPduBase(kType), m_dwFirstId(aFirstId), m_records(aRecords) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  const std::vector<R*>& GetList() const { return m_records.Items(); }

  static constexpr auto Fields() {
    using S = CUcRecordListPdu;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduRecordList<&S::m_records>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CPduOwnedList<R> m_records;
};

// 254.
class CUcSvrRoomToken_Rqst : public CUcTokenRqstPdu<254> {
 public:
  using CUcTokenRqstPdu::CUcTokenRqstPdu;
};

// Token answers: the room's 255 and the session's 1041 carry the same fields in two orders
// (255: strings first, ids last; 1041: ids first, result last). Only 1 reads as set.
template <uint16 kType>
class CUcTokenRspnPdu : public CUcPduBase {
 public:
  CUcTokenRspnPdu() : CUcPduBase(kType) {}
  CUcTokenRspnPdu(CUcID aFirstId, CUcID aDstId, int aResult, CUcID aUserId, CUcID aFurtherId,
                  const std::string& aName, uint8 aSet, const std::string& aDesc)
      : CUcPduBase(kType),
        m_dwFirstId(aFirstId),
        m_strName(aName),
        m_strDesc(aDesc),
        m_bySet(aSet),
        m_nResult(aResult),
        m_dwUserId(aUserId),
        m_dwFurtherId(aFurtherId) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  const std::string& GetName() const { return m_strName; }
  const std::string& GetDesc() const { return m_strDesc; }
  uint8 IsSet() const { return m_bySet; }
  int GetResult() const { return m_nResult; }
  CUcID GetUserId() const { return m_dwUserId; }
  CUcID GetFurtherId() const { return m_dwFurtherId; }

  static constexpr auto Fields() {
    using S = CUcTokenRspnPdu;
    using Head = CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>>;
    using Strings = CPduFields<CPduStr<&S::m_strName>, CPduStr<&S::m_strDesc>, CPduBool32<&S::m_bySet, true>>;
    using Ids = CPduFields<CPduInt<&S::m_dwUserId>, CPduInt<&S::m_dwFurtherId>>;
    using Result = CPduInt<&S::m_nResult>;
    // A field list is itself a field kind, so the parts nest.
    if constexpr (kType == 255) {
      return CPduFields<Head, Strings, Result, Ids>{};
    } else {
      return CPduFields<Head, Ids, Strings, Result>{};
    }
  }

 private:
  CUcID m_dwFirstId = 0;
  std::string m_strName;
  std::string m_strDesc;
  uint8 m_bySet = 0;
  int m_nResult = 0;
  CUcID m_dwUserId = 0;
  CUcID m_dwFurtherId = 0;
};

// 255.
class CUcSvrRoomToken_Rspn : public CUcTokenRspnPdu<255> {
 public:
  using CUcTokenRspnPdu::CUcTokenRspnPdu;
};

// 256, 259.
class CUcSvrRoomTokenListNotify : public CUcRecordListPdu<256, CTokenInfo> {
 public:
  using CUcRecordListPdu::CUcRecordListPdu;
};
class CUcSvrRoomUserDataListNotify : public CUcRecordListPdu<259, CUserDataInfo> {
 public:
  using CUcRecordListPdu::CUcRecordListPdu;
};

// 257, 258.
class CUcSvrRoomUserData_Rqst : public CUcUserDataPdu<257> {
 public:
  using CUcUserDataPdu::CUcUserDataPdu;
};
class CUcSvrRoomUserData_Rspn : public CUcUserDataPdu<258> {
 public:
  using CUcUserDataPdu::CUcUserDataPdu;
};

// Publish and record messages: first id, destination, then the fields L names. The action is
// a u32 on the wire; the default constructor sets STOP.
class CUcRoomActionPdu : public CUcPduBase {
 public:
  ActionType GetActionType() const { return m_action; }
  CUcID GetFirstId() const { return m_dwFirstId; }

 protected:
  CUcRoomActionPdu(uint16 aType, CUcID aFirstId, CUcID aDstId, ActionType aAction)
      : CUcPduBase(aType), m_dwFirstId(aFirstId), m_action(aAction) {
    m_dstId = aDstId;
  }

  CUcID m_dwFirstId = 0;
  ActionType m_action = STOP;
};

// 250.
class CUcSvrRoomPublish_Rqst : public CUcRoomActionPdu {
 public:
  CUcSvrRoomPublish_Rqst() : CUcRoomActionPdu(250, 0, 0, STOP) {}
  CUcSvrRoomPublish_Rqst(CUcID aFirstId, CUcID aDstId, ActionType aAction, uint32 aDelay)
      : CUcRoomActionPdu(250, aFirstId, aDstId, aAction), m_dwDelay(aDelay) {}
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  uint32 GetDelay() const { return m_dwDelay; }

  static constexpr auto Fields() {
    using S = CUcSvrRoomPublish_Rqst;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduAs<uint32, &S::m_action>,
                      CPduInt<&S::m_dwDelay>>{};
  }

 private:
  uint32 m_dwDelay = 0;
};

// 251. The unread u32 comes before the action on the wire.
class CUcSvrRoomPublish_Rspn : public CUcRoomActionPdu {
 public:
  CUcSvrRoomPublish_Rspn() : CUcRoomActionPdu(251, 0, 0, STOP) {}
  CUcSvrRoomPublish_Rspn(CUcID aFirstId, CUcID aDstId, CUcID aHandlerId, ActionType aAction, uint32 aValue)
      : CUcRoomActionPdu(251, aFirstId, aDstId, aAction), m_dwHandlerId(aHandlerId), m_dwValue(aValue) {}
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetHandlerId() const { return m_dwHandlerId; }
  uint32 GetValue() const { return m_dwValue; }

  static constexpr auto Fields() {
    using S = CUcSvrRoomPublish_Rspn;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwHandlerId>,
                      CPduInt<&S::m_dwValue>, CPduAs<uint32, &S::m_action>>{};
  }

 private:
  CUcID m_dwHandlerId = 0;
  uint32 m_dwValue = 0;
};

// 252. The class sends NONE as it is; refusing it is the sender's business.
class CUcSvrRoomRecord_Rqst : public CUcRoomActionPdu {
 public:
  CUcSvrRoomRecord_Rqst() : CUcRoomActionPdu(252, 0, 0, STOP) {}
  CUcSvrRoomRecord_Rqst(CUcID aFirstId, CUcID aDstId, ActionType aAction)
      : CUcRoomActionPdu(252, aFirstId, aDstId, aAction) {}
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  static constexpr auto Fields() {
    using S = CUcSvrRoomRecord_Rqst;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduAs<uint32, &S::m_action>>{};
  }
};

// 253.
class CUcSvrRoomRecord_Rspn : public CUcRoomActionPdu {
 public:
  CUcSvrRoomRecord_Rspn() : CUcRoomActionPdu(253, 0, 0, STOP) {}
  CUcSvrRoomRecord_Rspn(CUcID aFirstId, CUcID aDstId, CUcID aHandlerId, ActionType aAction)
      : CUcRoomActionPdu(253, aFirstId, aDstId, aAction), m_dwHandlerId(aHandlerId) {}
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetHandlerId() const { return m_dwHandlerId; }

  static constexpr auto Fields() {
    using S = CUcSvrRoomRecord_Rspn;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwHandlerId>,
                      CPduAs<uint32, &S::m_action>>{};
  }

 private:
  CUcID m_dwHandlerId = 0;
};

// 260.
class CUcSvrRoomRecord_Status : public CUcRoomActionPdu {
 public:
  CUcSvrRoomRecord_Status() : CUcRoomActionPdu(260, 0, 0, STOP) {}
  CUcSvrRoomRecord_Status(CUcID aFirstId, CUcID aDstId, ActionType aAction, const std::string& aAddress)
      : CUcRoomActionPdu(260, aFirstId, aDstId, aAction), m_strAddress(aAddress) {}
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  const std::string& GetAddress() const { return m_strAddress; }

  static constexpr auto Fields() {
    using S = CUcSvrRoomRecord_Status;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduAs<uint32, &S::m_action>,
                      CPduStr<&S::m_strAddress>>{};
  }

 private:
  std::string m_strAddress;
};
