// Room messages: registration, roster and user count, a user's role, privilege, status and
// sort order, resource updates, locking, ejecting and silencing users, the role notice and
// room module data. Every one writes its first id at bytes 2-5 and its destination at 6-9.
//
// Records: 210 copies its roster entry. 211 borrows lists of resources, whose encodings it
// links behind the package. 220, 221 and 231 adopt a heap array (new[]) from the sender and free
// it unless Encode has run (Encode forgets it; it is then the sender's to free). 226 keeps a
// duplicate of the payload and links it behind the package. Whatever Decode allocates is the
// message's own.
#pragma once

#include <vector>

#include "engine/pdu/pdu_records.h"
#include "engine/pdu/uc_pdu_base.h"

// 210.
class CUcSvrRegisterRoomRqst : public CUcPduBase {
 public:
  // The default constructor fixes only the type and leaves every field at its initializer, which
  // is the form to use for a message that Decode is about to fill.
  CUcSvrRegisterRoomRqst() : CUcPduBase(210) {}
  CUcSvrRegisterRoomRqst(CUcID aFirstId, CUcID aDstId, CUcID aRoomId, uint32 aFlags,
                         const CUCRosterInfo& aRoster)
      : CUcPduBase(210), m_dwFirstId(aFirstId), m_dwRoomId(aRoomId), m_dwFlags(aFlags), m_roster(aRoster) {
    // The destination is a member of the base, whose constructor takes only the type, so a derived
    // class cannot name it in its initializer list and sets it in the body.
    m_dstId = aDstId;
  }
  // The first argument is the result Encode reports on failure, the second the one Decode reports.
  // A 0 in either place makes that direction report success even when a field fails, as 315 does
  // for Encode.
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetRoomId() const { return m_dwRoomId; }
  uint32 GetFlags() const { return m_dwFlags; }
  // Refers to the copy inside the message, so it must not be kept longer than the message.
  const CUCRosterInfo& GetRoster() const { return m_roster; }

  // Encode and Decode both work from this list, so its order is the wire order: moving, widening
  // or inserting an entry changes the format for both ends at once. Members declared further down
  // can be named here because a member function's body sees the complete class.
  static constexpr auto Fields() {
    using S = CUcSvrRegisterRoomRqst;
    // After the two type bytes come first id (2-5), destination (6-9), room (10-13), flags (14-17)
    // and the roster from byte 18.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwRoomId>,
                      CPduInt<&S::m_dwFlags>, CPduRecord<&S::m_roster>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwRoomId = 0;
  uint32 m_dwFlags = 0;
  CUCRosterInfo m_roster;
};

// 211. The count is that of both lists; the resources travel behind the fixed part.
class CUcSvrRegisterRoomRspn : public CUcPduBase {
 public:
  CUcSvrRegisterRoomRspn() : CUcPduBase(211) {}
  // Both lists are merged into one count and one run of records: lists of 2 and 3 resources give a
  // count of 5, and the receiver cannot tell where the first ended. The resources are only
  // borrowed, so they have to stay alive until the message has been encoded.
  CUcSvrRegisterRoomRspn(CUcID aFirstId, CUcID aDstId, int aResult, CUcID aUserId, CUcID aRoomId,
                         const std::vector<CUCResource*>& aFirstList,
                         const std::vector<CUCResource*>& aSecondList);
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetUserId() const { return m_dwUserId; }
  CUcID GetRoomId() const { return m_dwRoomId; }
  int GetResult() const { return m_nResult; }
  uint16 GetResNum() const { return m_res.Count(); }
  // Gives the array Decode built, not the lists a sender passed in. It belongs to the message and
  // holds GetResNum() entries, so the count bounds any walk over it.
  CUCResource* GetRes() const { return m_res.Received().Get(); }

  static constexpr auto Fields() {
    using S = CUcSvrRegisterRoomRspn;
    // The result is the constructor's third argument but follows the user and room ids on the
    // wire, at bytes 18-21. The count has to stay ahead of the records, because Decode needs it to
    // know how many to read.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwUserId>,
                      CPduInt<&S::m_dwRoomId>, CPduInt<&S::m_nResult>, CPduAttachCount<&S::m_res>,
                      CPduAttachRecords<&S::m_res, CPduGoOn>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwUserId = 0;
  CUcID m_dwRoomId = 0;
  int m_nResult = 0;
  CPduAttached<CUCResource> m_res;
};

// 212.
class CUcSvrUnRegisterRoomRqst : public CUcPduBase {
 public:
  CUcSvrUnRegisterRoomRqst() : CUcPduBase(212) {}
  CUcSvrUnRegisterRoomRqst(CUcID aFirstId, CUcID aDstId, CUcID aRoomId, int aCode)
      : CUcPduBase(212), m_dwFirstId(aFirstId), m_dwRoomId(aRoomId), m_nCode(aCode) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetRoomId() const { return m_dwRoomId; }
  int GetCode() const { return m_nCode; }

  static constexpr auto Fields() {
    using S = CUcSvrUnRegisterRoomRqst;
    // The code is a full int at bytes 14-17, which makes the message 18 bytes long.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwRoomId>,
                      CPduInt<&S::m_nCode>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwRoomId = 0;
  int m_nCode = 0;
};

// 213. The two ids come before the two codes on the wire.
class CUcSvrUnRegisterRoomRspn : public CUcPduBase {
 public:
  CUcSvrUnRegisterRoomRspn() : CUcPduBase(213) {}
  // The codes are passed before the ids, the reverse of the wire. All six parameters are integers,
  // so swapped arguments may well compile without a word; check calls against the names.
  CUcSvrUnRegisterRoomRspn(CUcID aFirstId, CUcID aDstId, int aFirstCode, int aSecondCode, CUcID aReportedId,
                           CUcID aFurtherId)
      : CUcPduBase(213),
        m_dwFirstId(aFirstId),
        m_dwReportedId(aReportedId),
        m_dwFurtherId(aFurtherId),
        m_nFirstCode(aFirstCode),
        m_nSecondCode(aSecondCode) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetReportedId() const { return m_dwReportedId; }
  CUcID GetFurtherId() const { return m_dwFurtherId; }
  int GetFirstCode() const { return m_nFirstCode; }
  int GetSecondCode() const { return m_nSecondCode; }

  static constexpr auto Fields() {
    using S = CUcSvrUnRegisterRoomRspn;
    // The reported id is at bytes 10-13, the further id at 14-17, the first code at 18-21 and the
    // second at 22-25.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwReportedId>,
                      CPduInt<&S::m_dwFurtherId>, CPduInt<&S::m_nFirstCode>, CPduInt<&S::m_nSecondCode>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwReportedId = 0;
  CUcID m_dwFurtherId = 0;
  int m_nFirstCode = 0;
  int m_nSecondCode = 0;
};

// First id and destination only: 233 and 314 (roster requests). Always succeed.
template <uint16 kType>
class CUcRoomApplyPdu : public CUcPduBase {
 public:
  CUcRoomApplyPdu() : CUcPduBase(kType) {}
  CUcRoomApplyPdu(CUcID aFirstId, CUcID aDstId) : CUcPduBase(kType), m_dwFirstId(aFirstId) {
    m_dstId = aDstId;
  }
  // With 0 in both places the result says nothing about whether the ids were there, so a receiver
  // cannot use it to detect a short message.
  UC_PDU_CODEC(0, 0)

  CUcID GetFirstId() const { return m_dwFirstId; }

  static constexpr auto Fields() {
    using S = CUcRoomApplyPdu;
    // The whole message is 10 bytes: the type and two ids.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
};
// The using-declaration brings in the two-id constructor but not the default one. The compiler
// generates that for this class, and it still sets type 233 through the base.
class CUcSvrRoomRosterApplyRq : public CUcRoomApplyPdu<233> {
 public:
  using CUcRoomApplyPdu::CUcRoomApplyPdu;
};
class CUcSvrRoomHighRosterApplyRq : public CUcRoomApplyPdu<314> {
 public:
  using CUcRoomApplyPdu::CUcRoomApplyPdu;
};

// 231. Encode always succeeds; Decode fails only when the first update fails, and a later
// failure cuts the count to the updates read.
class CUcRosterNotifyRoom : public CUcPduBase {
 public:
  CUcRosterNotifyRoom() : CUcPduBase(231) {}
  // aUpdates: a heap array (new[]) of aCount updates, see the file comment.
  CUcRosterNotifyRoom(CUcID aFirstId, CUcID aDstId, uint16 aCount, CUCRosterUpdate* aUpdates)
      : CUcPduBase(231),
        m_dwFirstId(aFirstId),
        m_updates(aCount, aUpdates, CPduArray<CUCRosterUpdate>::ADOPTED) {
    m_dstId = aDstId;
  }
  // Both results are 0, yet Decode can fail: that failure comes from the list rule in Fields(),
  // not from here.
  UC_PDU_CODEC(0, 0)

  CUcID GetFirstId() const { return m_dwFirstId; }
  // After Decode this can be lower than the count the sender wrote, so walk the array by this
  // value.
  uint16 GetCount() const { return m_updates.Count(); }
  CUCRosterUpdate* GetUpdates() const { return m_updates.Get(); }

  static constexpr auto Fields() {
    using S = CUcRosterNotifyRoom;
    // If the wire announces 5 updates and the third cannot be read, Decode succeeds with a count
    // of 2. If the very first cannot be read, it returns RV_ERROR_FAILURE, since nothing usable
    // arrived.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>,
                      CPduRecords<&S::m_updates, CPduListRule<0, RV_ERROR_FAILURE, true>>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  // Adopting means the array is released with delete[] if the message dies before it is encoded.
  // Storage from a vector, the stack or plain new must therefore never be passed, and the sender
  // may free its array only after Encode has run.
  CPduArray<CUCRosterUpdate> m_updates;
};

// 315. Encode always succeeds.
class CUcSvrRoomUserNum : public CUcPduBase {
 public:
  CUcSvrRoomUserNum() : CUcPduBase(315) {}
  CUcSvrRoomUserNum(CUcID aFirstId, CUcID aDstId, uint32 aUserNum)
      : CUcPduBase(315), m_dwFirstId(aFirstId), m_dwUserNum(aUserNum) {
    m_dstId = aDstId;
  }
  // The two directions differ: a sender learns nothing from the result, while a receiver has to
  // check it before using the number.
  UC_PDU_CODEC(0, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  uint32 GetUserNum() const { return m_dwUserNum; }

  static constexpr auto Fields() {
    using S = CUcSvrRoomUserNum;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwUserNum>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  // Zero is both the initial value and a possible real count; only Decode's result tells the two
  // apart.
  uint32 m_dwUserNum = 0;
};

// 214. The role travels as its low byte.
class CUcSvrSetUserRoleRoomRqst : public CUcPduBase {
 public:
  CUcSvrSetUserRoleRoomRqst() : CUcPduBase(214) {}
  CUcSvrSetUserRoleRoomRqst(CUcID aFirstId, CUcID aDstId, CUcID aUserId, UserRole aRole)
      : CUcPduBase(214), m_dwFirstId(aFirstId), m_dwUserId(aUserId), m_role(aRole) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetUserId() const { return m_dwUserId; }
  UserRole GetRole() const { return m_role; }

  static constexpr auto Fields() {
    using S = CUcSvrSetUserRoleRoomRqst;
    // Narrowing to one byte keeps the value modulo 256: a role of 260 would arrive as 4. A role
    // added to the enumeration has to stay within 0 to 255. The byte sits at offset 14, right
    // after the user id.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwUserId>,
                      CPduAs<uint8, &S::m_role>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwUserId = 0;
  // A message that was never filled reports role 8, not 0, so do not test for zero to find an
  // unset role.
  UserRole m_role = static_cast<UserRole>(8);
};

// 215.
class CUcSvrSetUserRoleRoomRspn : public CUcPduBase {
 public:
  CUcSvrSetUserRoleRoomRspn() : CUcPduBase(215) {}
  CUcSvrSetUserRoleRoomRspn(CUcID aFirstId, CUcID aDstId, CUcID aRequesterId, CUcID aUserId, UserRole aRole)
      : CUcPduBase(215),
        m_dwFirstId(aFirstId),
        m_dwRequesterId(aRequesterId),
        m_dwUserId(aUserId),
        m_role(aRole) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetRequesterId() const { return m_dwRequesterId; }
  CUcID GetUserId() const { return m_dwUserId; }
  UserRole GetRole() const { return m_role; }

  static constexpr auto Fields() {
    using S = CUcSvrSetUserRoleRoomRspn;
    // The requester comes first, at bytes 10-13, which moves the user to 14-17 and the role byte
    // to 18. In 214 the user is at 10-13, so the two layouts are not interchangeable.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwRequesterId>,
                      CPduInt<&S::m_dwUserId>, CPduAs<uint8, &S::m_role>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwRequesterId = 0;
  CUcID m_dwUserId = 0;
  UserRole m_role = static_cast<UserRole>(8);
};

// A user's value set by a requester: first id, destination, the user, the value (216 to 219,
// 234 and, with V a u32, 239 and 240).
template <uint16 kType, class V>
class CUcRoomUserValuePdu : public CUcPduBase {
 public:
  CUcRoomUserValuePdu() : CUcPduBase(kType) {}
  CUcRoomUserValuePdu(CUcID aFirstId, CUcID aDstId, CUcID aUserId, V aValue)
      : CUcPduBase(kType), m_dwFirstId(aFirstId), m_dwUserId(aUserId), m_value(aValue) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetUserId() const { return m_dwUserId; }
  V GetValue() const { return m_value; }

  static constexpr auto Fields() {
    using S = CUcRoomUserValuePdu;
    // The value starts at byte 14 and its width follows V: an int64 ends the message at 22 bytes,
    // a uint32 at 18. Changing V for a type therefore changes its wire format.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwUserId>,
                      CPduInt<&S::m_value>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwUserId = 0;
  // The initializer 0 requires V to be an arithmetic type; an enumeration would not compile here
  // and needs CPduAs, as the role messages do.
  V m_value = 0;
};

// 216, 217: privilege (i64).
class CUcSvrSetUserPriRoomRqst : public CUcRoomUserValuePdu<216, int64> {
 public:
  using CUcRoomUserValuePdu::CUcRoomUserValuePdu;
  int64 GetPrivilege() const { return GetValue(); }
};
// Same layout as 216, so only the type tells request from answer. Unlike 215 it has no separate
// requester field: bytes 10-13 hold the user.
class CUcSvrSetUserPriRoomRspn : public CUcRoomUserValuePdu<217, int64> {
 public:
  using CUcRoomUserValuePdu::CUcRoomUserValuePdu;
  int64 GetPrivilege() const { return GetValue(); }
};
// 218, 219: status (u32).
class CUcUserStatusRoomRqst : public CUcRoomUserValuePdu<218, uint32> {
 public:
  using CUcRoomUserValuePdu::CUcRoomUserValuePdu;
  uint32 GetStatus() const { return GetValue(); }
};
class CUcUserStatusRoomRspn : public CUcRoomUserValuePdu<219, uint32> {
 public:
  using CUcRoomUserValuePdu::CUcRoomUserValuePdu;
  uint32 GetStatus() const { return GetValue(); }
};
// 234: sort order (i64).
class CUcSvrSetUserSortRoomRqst : public CUcRoomUserValuePdu<234, int64> {
 public:
  using CUcRoomUserValuePdu::CUcRoomUserValuePdu;
  int64 GetSortOrder() const { return GetValue(); }
};
// 239, 240: silencing a user, with a value the client does not interpret.
class CUcSvrRoomShutUp_rqst : public CUcRoomUserValuePdu<239, uint32> {
 public:
  using CUcRoomUserValuePdu::CUcRoomUserValuePdu;
};
// Adds no getter of its own; the value is read through the inherited GetValue().
class CUcSvrRoomShutUp_Notify : public CUcRoomUserValuePdu<240, uint32> {
 public:
  using CUcRoomUserValuePdu::CUcRoomUserValuePdu;
};

// 235.
class CUcSvrSetUserSortRoomRspn : public CUcPduBase {
 public:
  CUcSvrSetUserSortRoomRspn() : CUcPduBase(235) {}
  CUcSvrSetUserSortRoomRspn(CUcID aFirstId, CUcID aDstId, CUcID aSetterId, CUcID aUserId, int64 aSortOrder)
      : CUcPduBase(235),
        m_dwFirstId(aFirstId),
        m_dwSetterId(aSetterId),
        m_dwUserId(aUserId),
        m_llSortOrder(aSortOrder) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetSetterId() const { return m_dwSetterId; }
  CUcID GetUserId() const { return m_dwUserId; }
  int64 GetSortOrder() const { return m_llSortOrder; }

  static constexpr auto Fields() {
    using S = CUcSvrSetUserSortRoomRspn;
    // The setter's id stands where 234 has the user, at bytes 10-13. The user follows at 14-17 and
    // the sort order at 18-25.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwSetterId>,
                      CPduInt<&S::m_dwUserId>, CPduInt<&S::m_llSortOrder>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwSetterId = 0;
  CUcID m_dwUserId = 0;
  int64 m_llSortOrder = 0;
};

// Resource updates: first id, destination, a u16 count and that many CUCUpdateResource records
// in place, stopping at the first that fails (a failure is the message's only with kRecordFail).
// The room's 220 and 221 adopt the sender's array (file comment); the session's 1016 and 1017
// borrow it.
template <uint16 kType, int kRecordFail, CPduArray<CUCUpdateResource>::Owner kOwner>
class CUcUpdateResourcePdu : public CUcPduBase {
 public:
  CUcUpdateResourcePdu() : CUcPduBase(kType) {}
  // Whether the array is adopted or borrowed is fixed by kOwner for the whole message type, so a
  // caller cannot choose per call and has to know which kind it is constructing.
  CUcUpdateResourcePdu(CUcID aFirstId, CUcID aDstId, uint16 aCount, CUCUpdateResource* aUpdates)
      : CUcPduBase(kType), m_dwFirstId(aFirstId), m_updates(aCount, aUpdates, kOwner) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  uint16 GetCount() const { return m_updates.Count(); }
  CUCUpdateResource* GetUpdates() const { return m_updates.Get(); }

  static constexpr auto Fields() {
    using S = CUcUpdateResourcePdu;
    // The same rule shape serves all the types, and only kRecordFail varies: 0 lets the message
    // succeed despite an unreadable record, RV_ERROR_FAILURE fails it.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>,
                      CPduRecords<&S::m_updates, CPduListRule<0, kRecordFail>>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CPduArray<CUCUpdateResource> m_updates;
};
// Passes 0 for kRecordFail, so a successful Decode does not prove that each announced record was
// read. 221 reports such a failure.
class CUcUpdateResourceRoomRqst : public CUcUpdateResourcePdu<220, 0, CPduArray<CUCUpdateResource>::ADOPTED> {
 public:
  using CUcUpdateResourcePdu::CUcUpdateResourcePdu;
};
class CUcUpdateResourceRoomRspn
    : public CUcUpdateResourcePdu<221, RV_ERROR_FAILURE, CPduArray<CUCUpdateResource>::ADOPTED> {
 public:
  using CUcUpdateResourcePdu::CUcUpdateResourcePdu;
};

// 222, 223: the lock flag (non-zero: locked).
template <uint16 kType>
class CUcRoomLockPdu : public CUcPduBase {
 public:
  CUcRoomLockPdu() : CUcPduBase(kType) {}
  CUcRoomLockPdu(CUcID aFirstId, CUcID aDstId, uint8 aLock)
      : CUcPduBase(kType), m_dwFirstId(aFirstId), m_byLock(aLock) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  // The byte is handed over as sent, so compare it with zero and not with 1: a 2 also means
  // locked.
  uint8 GetLock() const { return m_byLock; }

  static constexpr auto Fields() {
    using S = CUcRoomLockPdu;
    // The flag is the single byte at offset 10, and the message is 11 bytes long.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_byLock>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  uint8 m_byLock = 0;
};
class CUcSvrRoomLockRqst : public CUcRoomLockPdu<222> {
 public:
  using CUcRoomLockPdu::CUcRoomLockPdu;
};
class CUcSvrRoomLockRspn : public CUcRoomLockPdu<223> {
 public:
  using CUcRoomLockPdu::CUcRoomLockPdu;
};

// 224, 225: the ejected user. Always succeed.
template <uint16 kType>
class CUcRoomEjectPdu : public CUcPduBase {
 public:
  CUcRoomEjectPdu() : CUcPduBase(kType) {}
  CUcRoomEjectPdu(CUcID aFirstId, CUcID aDstId, CUcID aEjectedId)
      : CUcPduBase(kType), m_dwFirstId(aFirstId), m_dwEjectedId(aEjectedId) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(0, 0)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetEjectedId() const { return m_dwEjectedId; }

  static constexpr auto Fields() {
    using S = CUcRoomEjectPdu;
    // The ejected user is at bytes 10-13. 238 has it at the same place and then adds its value and
    // reason.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwEjectedId>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwEjectedId = 0;
};
class CUcRoomEjectUserRqst : public CUcRoomEjectPdu<224> {
 public:
  using CUcRoomEjectPdu::CUcRoomEjectPdu;
};
class CUcSvrRoomEjectUserRspn : public CUcRoomEjectPdu<225> {
 public:
  using CUcRoomEjectPdu::CUcRoomEjectPdu;
};

// 238.
class CUcSvrRoomEjectUser_rqst : public CUcPduBase {
 public:
  CUcSvrRoomEjectUser_rqst() : CUcPduBase(238) {}
  CUcSvrRoomEjectUser_rqst(CUcID aFirstId, CUcID aDstId, CUcID aEjectedId, uint32 aValue, int aReason)
      : CUcPduBase(238),
        m_dwFirstId(aFirstId),
        m_dwEjectedId(aEjectedId),
        m_dwValue(aValue),
        m_nReason(aReason) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetEjectedId() const { return m_dwEjectedId; }
  uint32 GetValue() const { return m_dwValue; }
  int GetReason() const { return m_nReason; }

  static constexpr auto Fields() {
    using S = CUcSvrRoomEjectUser_rqst;
    // The value is at bytes 14-17 and the reason at 18-21, for 22 bytes in all. Unlike 224 and
    // 225, this message reports failures.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwEjectedId>,
                      CPduInt<&S::m_dwValue>, CPduInt<&S::m_nReason>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwEjectedId = 0;
  uint32 m_dwValue = 0;
  int m_nReason = 0;
};

// 236. The constructor's fourth argument goes on the wire before its third. Always succeeds.
class CUcSvrRoomRoleNotify : public CUcPduBase {
 public:
  CUcSvrRoomRoleNotify() : CUcPduBase(236) {}
  CUcSvrRoomRoleNotify(CUcID aFirstId, CUcID aDstId, CUcID aThirdId, CUcID aFourthId)
      : CUcPduBase(236), m_dwFirstId(aFirstId), m_dwThirdId(aThirdId), m_dwFourthId(aFourthId) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(0, 0)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetThirdId() const { return m_dwThirdId; }
  CUcID GetFourthId() const { return m_dwFourthId; }

  static constexpr auto Fields() {
    using S = CUcSvrRoomRoleNotify;
    // Constructed with ids 1, 2, 3, 4, the message carries 1, 2, 4, 3. Decode follows the same
    // list, so GetThirdId() still gives 3 at the far end; putting the entries in numeric order
    // would swap the two for peers.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwFourthId>,
                      CPduInt<&S::m_dwThirdId>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwThirdId = 0;
  CUcID m_dwFourthId = 0;
};

// Module data: first id, destination, data flag, then the payload to the end of the message
// (linked, not copied, and not counted by GetLength). 226 here, 1015 among the session messages.
template <uint16 kType>
class CUcAppDataPdu : public CUcPduBase {
 public:
  CUcAppDataPdu() : CUcPduBase(kType) {}
  CUcAppDataPdu(CUcID aFirstId, CUcID aDstId, uint16 aDataFlag, CDataPackage& aPayload)
      : CUcPduBase(kType), m_dwFirstId(aFirstId), m_wDataFlag(aDataFlag) {
    m_dstId = aDstId;
    // The caller's package stays the caller's, because the message works on its own duplicate.
    m_payload.Take(aPayload);
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  // Moves an encoded message's read position past its 12 fixed bytes, onto the payload.
  static int GetDataPacketOnlie(CDataPackage& aPkg) {
    // The 12 bytes are the type (2), first id (4), destination (4) and data flag (2). The move is
    // relative, so the read position must be at the start of the message and this must run only
    // once.
    aPkg.AdvancePackageReadPtr(12);
    return RV_OK;
  }

  CUcID GetFirstId() const { return m_dwFirstId; }
  uint16 GetDataFlag() const { return m_wDataFlag; }
  // The payload, or null when it is empty; it belongs to the message.
  CDataPackage* GetData() const { return m_payload.Get(); }
  unsigned GetDataLength() const { return m_payload.GetLength(); }

  static constexpr auto Fields() {
    using S = CUcAppDataPdu;
    // The tail takes everything that is left and so has to stay last. A new fixed field goes
    // before it and also changes the 12 in GetDataPacketOnlie.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_wDataFlag>,
                      CPduTail<&S::m_payload>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  uint16 m_wDataFlag = 0;
  CPduPayload m_payload;
};
class CUcSvrRoomappData : public CUcAppDataPdu<226> {
 public:
  using CUcAppDataPdu::CUcAppDataPdu;
};
