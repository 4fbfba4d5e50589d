// Session messages: a room's sessions created and closed, a session's registration, module
// data, resource updates, user-id look-ups, file handles, tokens and user data, media pushes,
// speaker channel counts and video subscription changes (227 to 232, 1011 to 1221).
//
// Records: 227, 1016 and 1017 borrow the caller's array and forget it once encoded; 228 and
// 1012 borrow lists of resources whose encodings they link behind the package; 232 keeps a
// duplicate of the encoded session records it is given. Payloads (1015, 1210, 1211, 1220) are
// duplicates that share the caller's blocks and are linked behind the package on encoding: the
// package must be sent before the message goes. Whatever Decode allocates is the message's own.
#pragma once

#include <string>
#include <vector>

#include "engine/pdu/pdu_records.h"
#include "engine/pdu/room_pdu.h"
#include "engine/pdu/room_token_pdu.h"
#include "engine/pdu/uc_pdu_base.h"

// 227.
class CUcSvrRoomCreateSessRqst : public CUcPduBase {
 public:
  // Leaves the fields declared below at their zero defaults, for Decode to fill. The message
  // number is set here as well, so an empty message already knows its type.
  CUcSvrRoomCreateSessRqst() : CUcPduBase(227) {}
  // aRes is passed on as a pointer marked BORROWED, so the array must stay alive and unchanged
  // until the message has been encoded. aResNum is taken as given: nothing here compares it with
  // the real size of the array.
  CUcSvrRoomCreateSessRqst(CUcID aFirstId, CUcID aDstId, uint16 aSessionType, uint16 aResNum,
                           CUCResource* aRes)
      : CUcPduBase(227),
        m_dwFirstId(aFirstId),
        m_wSessionType(aSessionType),
        m_res(aResNum, aRes, CPduArray<CUCResource>::BORROWED) {
    // m_dstId is a member of the base class, which a derived constructor cannot name in its
    // initializer list, so it is assigned in the body. The other messages that take a destination
    // id do the same.
    m_dstId = aDstId;
  }
  // The two arguments are the results reported when encoding and decoding fail. Classes that pass
  // 0 instead, such as 1011, report success whatever the stream did.
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  uint16 GetSessionType() const { return m_wSessionType; }
  uint16 GetResNum() const { return m_res.Count(); }
  CUCResource* GetRes() const { return m_res.Get(); }

  // Lists the members in wire order, which need not be the order of the constructor's parameters
  // or of the declarations. Moving an entry changes the message format, so both ends would have to
  // change together.
  static constexpr auto Fields() {
    using S = CUcSvrRoomCreateSessRqst;
    // The destination id travels second although it lives in the base class. The list has no
    // separate entry for the record count, unlike 228, which names CPduAttachCount.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_wSessionType>,
                      CPduRecords<&S::m_res, CPduGoOn>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  uint16 m_wSessionType = 0;
  CPduArray<CUCResource> m_res;
};

// 228.
class CUcSvrRoomCreateSessRspn : public CUcPduBase {
 public:
  CUcSvrRoomCreateSessRspn() : CUcPduBase(228) {}
  // The parameter order is not the wire order: aResult is the fourth parameter but the sixth field
  // sent, after the two server ids. aRes holds pointers to borrowed resources, which must outlive
  // the encoding.
  CUcSvrRoomCreateSessRspn(CUcID aFirstId, CUcID aDstId, CUcID aThirdId, int aResult, uint16 aSessionType,
                           const std::vector<CUCResource*>& aRes, CUcID aRootSvrId, CUcID aSessSvrId)
      : CUcPduBase(228),
        m_dwFirstId(aFirstId),
        m_dwThirdId(aThirdId),
        m_dwRootSvrId(aRootSvrId),
        m_dwSessSvrId(aSessSvrId),
        m_nResult(aResult),
        m_wSessionType(aSessionType),
        m_res(aRes) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetThirdId() const { return m_dwThirdId; }
  CUcID GetRootSvrId() const { return m_dwRootSvrId; }
  CUcID GetSessSvrId() const { return m_dwSessSvrId; }
  int GetResult() const { return m_nResult; }
  uint16 GetSessionType() const { return m_wSessionType; }
  uint16 GetResNum() const { return m_res.Count(); }
  // Gives the contiguous array on the receiving side of m_res. The constructor's list is a vector
  // of separate pointers and cannot be returned this way, so use this getter on a decoded message.
  CUCResource* GetRes() const { return m_res.Received().Get(); }

  static constexpr auto Fields() {
    using S = CUcSvrRoomCreateSessRspn;
    // The count and the records are two entries on the same member, and the count has to come
    // first because the reader needs it to know how many records follow. The policy is
    // CPduStopFail here, while 227, 232 and 1012 pass CPduGoOn, so a field list copied between
    // them changes how a failing record is handled.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwThirdId>,
                      CPduInt<&S::m_dwRootSvrId>, CPduInt<&S::m_dwSessSvrId>, CPduInt<&S::m_nResult>,
                      CPduInt<&S::m_wSessionType>, CPduAttachCount<&S::m_res>,
                      CPduAttachRecords<&S::m_res, CPduStopFail>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwThirdId = 0;
  CUcID m_dwRootSvrId = 0;
  CUcID m_dwSessSvrId = 0;
  int m_nResult = 0;
  uint16 m_wSessionType = 0;
  // Serves both directions: it takes the sender's list of pointers in the constructor and holds
  // the array of received records for GetRes.
  CPduAttached<CUCResource> m_res;
};

// 229.
class CUcSvrRoomDestorySessRqst : public CUcPduBase {
 public:
  CUcSvrRoomDestorySessRqst() : CUcPduBase(229) {}
  // The session is named by its type alone; the message carries no separate session id. The reason
  // is stored and sent as given, without a range check.
  CUcSvrRoomDestorySessRqst(CUcID aFirstId, CUcID aDstId, uint16 aSessionType, int aReason)
      : CUcPduBase(229), m_dwFirstId(aFirstId), m_wSessionType(aSessionType), m_nReason(aReason) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  uint16 GetSessionType() const { return m_wSessionType; }
  int GetReason() const { return m_nReason; }

  static constexpr auto Fields() {
    using S = CUcSvrRoomDestorySessRqst;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_wSessionType>,
                      CPduInt<&S::m_nReason>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  uint16 m_wSessionType = 0;
  int m_nReason = 0;
};

// 230.
class CUcRoomSvrDestorySessRspn : public CUcPduBase {
 public:
  CUcRoomSvrDestorySessRspn() : CUcPduBase(230) {}
  // Here the parameters do follow the wire order. The three ids share one type, so swapped
  // arguments compile and show up only as wrong ids at the receiver.
  CUcRoomSvrDestorySessRspn(CUcID aFirstId, CUcID aDstId, CUcID aThirdId, uint16 aSessionType, int aCode)
      : CUcPduBase(230),
        m_dwFirstId(aFirstId),
        m_dwThirdId(aThirdId),
        m_wSessionType(aSessionType),
        m_nCode(aCode) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetThirdId() const { return m_dwThirdId; }
  uint16 GetSessionType() const { return m_wSessionType; }
  int GetCode() const { return m_nCode; }

  static constexpr auto Fields() {
    using S = CUcRoomSvrDestorySessRspn;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwThirdId>,
                      CPduInt<&S::m_wSessionType>, CPduInt<&S::m_nCode>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwThirdId = 0;
  uint16 m_wSessionType = 0;
  int m_nCode = 0;
};

// The session records of 232: sent as an encoded package given by the sender (linked, not
// counted), received into an array of the records the bytes held. A decoded notice that is sent again encodes its array.
template <auto C, auto E, auto A>
struct CPduSessionRecords {
  // C, E and A are pointers to the message's members for the count, the encoded package and the
  // record array. The count goes into the package being written, and the records follow as a
  // linked package behind it.
  template <class S>
  static int Put(CPduWriter& w, S& s) {
    // The count comes from the message and is not worked out from the linked package. The sender
    // must therefore give a count that matches the bytes: 3 records go with 42 bytes at 14 bytes
    // each.
    w.os << s.*C;
    auto& sessions = s.*A;
    // The array is encoded just when there is no encoded package and records are present, as after
    // Decode. A package given by the sender takes precedence, and with neither of them the message
    // carries no records.
    if (!(s.*E).Get() && sessions.Get()) {
      // The package is sized for the whole array up front, so the loop can append record after
      // record to the same package.
      CDataPackage encoded(static_cast<unsigned>(CPduCodec::RecordsLength(sessions.Get(), sessions.Count())));
      for (uint16 i = 0; i < sessions.Count(); ++i) CPduCodec::PutRecord(sessions.Get()[i], encoded);
      (s.*E).Take(encoded);
    }
    (s.*E).LinkBehind(w.pkg);
    // Neither Put nor Get reports a failure of its own: both return 0 on every path.
    return 0;
  }
  // A count is never trusted for sizing: no more records than the bytes left can hold, and the
  // notice counts the records it holds.
  template <class S>
  static int Get(CPduReader& r, S& s) {
    // The count must be read before the remaining length is measured, because its own two bytes
    // would otherwise be counted as record data.
    r.is >> s.*C;
    uint16 count = s.*C;
    // Whole records that fit in what is left. With an announced count of 1000 and 30 bytes left,
    // 30 / 14 gives 2, so two records are read and the last 2 bytes do not make a third. An
    // announced count of 1 stays 1, since the limit lowers the count and does not raise it.
    const unsigned most = r.pkg.GetPackageLength() / kSessionInfoWireLength;
    // The narrowing cast loses nothing: this branch runs when most is below a uint16 value, so
    // most fits in a uint16 too.
    if (count > most) count = static_cast<uint16>(most);
    // The array is made with the limited count, so a short message that announces 65535 records
    // does not cause an allocation of that size.
    CPduCodec::GetRecords<CPduGoOn>(r, (s.*A).Make(count), count);
    // Put writes this member in front of the array when a decoded notice is sent again. If the
    // announced number stayed here, the example above would announce 1000 records and carry 2.
    s.*C = count;
    return 0;
  }
  // Bytes one session record takes on the wire. It has to follow the record's encoding: if it were
  // 16 while records took 14, 28 bytes would yield one record instead of two.
  static constexpr unsigned kSessionInfoWireLength = 14;
  template <class S>
  static size_t Size(const S&) {
    // Just the u16 count. The records travel in the linked package and take no room in the one
    // that holds the fixed fields.
    return 2;
  }
};

// 232.
class CUcSvrRoomCreateSessNotify : public CUcPduBase {
 public:
  CUcSvrRoomCreateSessNotify() : CUcPduBase(232) {}
  // aEncoded: aCount CSessionInfo records already encoded; the message keeps a duplicate.
  CUcSvrRoomCreateSessNotify(CUcID aFirstId, CUcID aDstId, uint16 aCount, CDataPackage& aEncoded)
      : CUcPduBase(232), m_dwFirstId(aFirstId), m_wCount(aCount) {
    m_dstId = aDstId;
    // Fills m_encoded and leaves m_sessions alone, so GetSessions does not show the records of a
    // notice built this way.
    m_encoded.Take(aEncoded);
  }
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  // On a notice built for sending this is the sender's aCount; after decoding it is the number of
  // records the array was made for, which can be lower than the number announced.
  uint16 GetCount() const { return m_wCount; }
  CSessionInfo* GetSessions() const { return m_sessions.Get(); }

  static constexpr auto Fields() {
    using S = CUcSvrRoomCreateSessNotify;
    // One entry covers three members, because the count, the encoded package and the array have to
    // be handled together.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>,
                      CPduSessionRecords<&S::m_wCount, &S::m_encoded, &S::m_sessions>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  uint16 m_wCount = 0;
  // The two forms of the records: m_encoded is filled by the sending constructor, or by Put from
  // the array, and m_sessions by decoding.
  CPduPayload m_encoded;
  CPduArray<CSessionInfo> m_sessions;
};

// 1011. Always succeeds.
class CUcSvrSessRegistRqst : public CUcPduBase {
 public:
  CUcSvrSessRegistRqst() : CUcPduBase(1011) {}
  CUcSvrSessRegistRqst(CUcID aFirstId, CUcID aDstId, CUcID aRootSvrId)
      : CUcPduBase(1011), m_dwFirstId(aFirstId), m_dwRootSvrId(aRootSvrId) {
    m_dstId = aDstId;
  }
  // With 0 for both results, a message cut short is still reported as decoded, so a caller cannot
  // tell from the result whether both ids and the root server id arrived.
  UC_PDU_CODEC(0, 0)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetRootSvrId() const { return m_dwRootSvrId; }

  static constexpr auto Fields() {
    using S = CUcSvrSessRegistRqst;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwRootSvrId>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwRootSvrId = 0;
};

// 1012. The first id is the session server that answers.
class CUcSvrSessRegisterRspn : public CUcPduBase {
 public:
  CUcSvrSessRegisterRspn() : CUcPduBase(1012) {}
  // aResult is the first parameter but the seventh field on the wire, after the session type. Five
  // ids of the same type stand side by side, so the compiler does not notice when two of them are
  // swapped. The resources in aRes are borrowed until the message is encoded.
  CUcSvrSessRegisterRspn(int aResult, CUcID aSenderId, CUcID aDstId, CUcID aSessUserId, CUcID aSessSvrId,
                         CUcID aFurtherId, uint16 aSessionType, const std::vector<CUCResource*>& aRes)
      : CUcPduBase(1012),
        m_dwSenderId(aSenderId),
        m_dwSessUserId(aSessUserId),
        m_dwSessSvrId(aSessSvrId),
        m_dwFurtherId(aFurtherId),
        m_wSessionType(aSessionType),
        m_nResult(aResult),
        m_res(aRes) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetSenderId() const { return m_dwSenderId; }
  CUcID GetSessUserId() const { return m_dwSessUserId; }
  CUcID GetSessSvrId() const { return m_dwSessSvrId; }
  CUcID GetFurtherId() const { return m_dwFurtherId; }
  uint16 GetSessionType() const { return m_wSessionType; }
  int GetResult() const { return m_nResult; }
  uint16 GetResNum() const { return m_res.Count(); }
  // The received array, as in 228; the list given to the constructor is not visible through this
  // getter.
  CUCResource* GetRes() const { return m_res.Received().Get(); }

  static constexpr auto Fields() {
    using S = CUcSvrSessRegisterRspn;
    // Same pairing of count and records as in 228, but with CPduGoOn as the policy for the
    // records.
    return CPduFields<CPduInt<&S::m_dwSenderId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwSessUserId>,
                      CPduInt<&S::m_dwSessSvrId>, CPduInt<&S::m_dwFurtherId>, CPduInt<&S::m_wSessionType>,
                      CPduInt<&S::m_nResult>, CPduAttachCount<&S::m_res>,
                      CPduAttachRecords<&S::m_res, CPduGoOn>>{};
  }

 private:
  CUcID m_dwSenderId = 0;
  CUcID m_dwSessUserId = 0;
  CUcID m_dwSessSvrId = 0;
  CUcID m_dwFurtherId = 0;
  uint16 m_wSessionType = 0;
  int m_nResult = 0;
  CPduAttached<CUCResource> m_res;
};

// First id, destination, an id and a code: 1013 (root server, reason) and 1014 (third id, code).
template <uint16 kType>
class CUcSessIdCodePdu : public CUcPduBase {
 public:
  CUcSessIdCodePdu() : CUcPduBase(kType) {}
  // aId and aCode have no fixed meaning at this level; the derived class for each number supplies
  // it through its getters.
  CUcSessIdCodePdu(CUcID aFirstId, CUcID aDstId, CUcID aId, int aCode)
      : CUcPduBase(kType), m_dwFirstId(aFirstId), m_dwId(aId), m_nCode(aCode) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetId() const { return m_dwId; }
  int GetCode() const { return m_nCode; }

  static constexpr auto Fields() {
    using S = CUcSessIdCodePdu;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwId>,
                      CPduInt<&S::m_nCode>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwId = 0;
  int m_nCode = 0;
};
// Inherits the constructors and adds names for the two generic values, without new data, so the
// wire layout stays that of the template.
class CUcSvrSessUnRegisterRqst : public CUcSessIdCodePdu<1013> {
 public:
  using CUcSessIdCodePdu::CUcSessIdCodePdu;
  CUcID GetRootSvrId() const { return GetId(); }
  int GetReason() const { return GetCode(); }
};
class CUcSvrSessUnRegisterRspn : public CUcSessIdCodePdu<1014> {
 public:
  using CUcSessIdCodePdu::CUcSessIdCodePdu;
  // The code needs no new name here and is read through the inherited GetCode.
  CUcID GetThirdId() const { return GetId(); }
};

// 1015.
class CUcSvrSessAppData : public CUcAppDataPdu<1015> {
 public:
  using CUcAppDataPdu::CUcAppDataPdu;
};

// 1016, 1017: the caller's array stays the caller's.
class CUcSvrSessUpdateResourceRqst
    : public CUcUpdateResourcePdu<1016, 0, CPduArray<CUCUpdateResource>::BORROWED> {
 public:
  using CUcUpdateResourcePdu::CUcUpdateResourcePdu;
};
// Differs from 1016 in its number alone. It is a class of its own so that the table of session
// messages can name one class for each number.
class CUcSvrSessUpdateResourceRspn
    : public CUcUpdateResourcePdu<1017, 0, CPduArray<CUCUpdateResource>::BORROWED> {
 public:
  using CUcUpdateResourcePdu::CUcUpdateResourcePdu;
};

// First id, destination and u32 values: 1018 (id to look up), 1019 (looked-up id, user id
// found), 1020 (handles wanted), 1021 (first handle, handle count). kFail 0: always succeeds.
template <uint16 kType, int kFail>
class CUcSessValuePdu : public CUcPduBase {
 public:
  CUcSessValuePdu() : CUcPduBase(kType) {}
  // One generic u32 follows the two ids. The derived classes decide whether it is an id or a
  // number of handles.
  CUcSessValuePdu(CUcID aFirstId, CUcID aDstId, uint32 aValue)
      : CUcPduBase(kType), m_dwFirstId(aFirstId), m_dwValue(aValue) {
    m_dstId = aDstId;
  }
  // kFail serves as the result for both directions, so a message type cannot be strict on decoding
  // and lenient on encoding through this template.
  UC_PDU_CODEC_CONST(kFail, kFail)

  CUcID GetFirstId() const { return m_dwFirstId; }
  uint32 GetValue() const { return m_dwValue; }

  static constexpr auto Fields() {
    using S = CUcSessValuePdu;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwValue>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  uint32 m_dwValue = 0;
};
// The same scheme with two values, used for the replies to the single-value requests: 1019 answers
// 1018, and 1021 answers 1020.
template <uint16 kType, int kFail>
class CUcSessValuePairPdu : public CUcPduBase {
 public:
  CUcSessValuePairPdu() : CUcPduBase(kType) {}
  // Both values are plain u32, so their order carries the meaning: for 1019 the id looked up and
  // then the id found, for 1021 the first handle and then the count.
  CUcSessValuePairPdu(CUcID aFirstId, CUcID aDstId, uint32 aFirst, uint32 aSecond)
      : CUcPduBase(kType), m_dwFirstId(aFirstId), m_dwFirst(aFirst), m_dwSecond(aSecond) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(kFail, kFail)

  CUcID GetFirstId() const { return m_dwFirstId; }
  uint32 GetFirst() const { return m_dwFirst; }
  uint32 GetSecond() const { return m_dwSecond; }

  static constexpr auto Fields() {
    using S = CUcSessValuePairPdu;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwFirst>,
                      CPduInt<&S::m_dwSecond>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  uint32 m_dwFirst = 0;
  uint32 m_dwSecond = 0;
};
class CUcSvrQueryUserIdRqst : public CUcSessValuePdu<1018, 0> {
 public:
  using CUcSessValuePdu::CUcSessValuePdu;
  CUcID GetQueryId() const { return GetValue(); }
};
// The reply repeats the id that was asked about, so the asker can match it to its request without
// keeping the requests in order.
class CUcSvrQueryUserIdRspn : public CUcSessValuePairPdu<1019, 0> {
 public:
  using CUcSessValuePairPdu::CUcSessValuePairPdu;
  CUcID GetQueryId() const { return GetFirst(); }
  CUcID GetFoundId() const { return GetSecond(); }
};
// Unlike the user-id look-ups, the handle messages pass RV_ERROR_FAILURE, so a failed encoding or
// decoding is reported to the caller.
class CUcSvrSessAFHandleRqst : public CUcSessValuePdu<1020, RV_ERROR_FAILURE> {
 public:
  using CUcSessValuePdu::CUcSessValuePdu;
  uint32 GetHandleNum() const { return GetValue(); }
};
class CUcSvrSessAFHandleRspn : public CUcSessValuePairPdu<1021, RV_ERROR_FAILURE> {
 public:
  using CUcSessValuePairPdu::CUcSessValuePairPdu;
  uint32 GetFirstHandle() const { return GetFirst(); }
  // The count stated by the reply itself. It is a separate value from the number wanted in 1020,
  // and nothing here ties the two together.
  uint32 GetHandleNum() const { return GetSecond(); }
};

// 1030. The first id is the channel.
class CUcSvrSessionVideoSubChangNotify : public CUcPduBase {
 public:
  CUcSvrSessionVideoSubChangNotify() : CUcPduBase(1030) {}
  // aSubscribed is kept as the byte it is, without being reduced to 0 or 1, so other values pass
  // through too.
  CUcSvrSessionVideoSubChangNotify(CUcID aChannelId, CUcID aDstId, uint8 aSubscribed)
      : CUcPduBase(1030), m_dwChannelId(aChannelId), m_bySubscribed(aSubscribed) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetChannelId() const { return m_dwChannelId; }
  uint8 GetSubscribed() const { return m_bySubscribed; }

  static constexpr auto Fields() {
    using S = CUcSvrSessionVideoSubChangNotify;
    return CPduFields<CPduInt<&S::m_dwChannelId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_bySubscribed>>{};
  }

 private:
  CUcID m_dwChannelId = 0;
  uint8 m_bySubscribed = 0;
};

// 1040.
class CUcSvrSessToken_Rqst : public CUcTokenRqstPdu<1040> {
 public:
  using CUcTokenRqstPdu::CUcTokenRqstPdu;
};

// 1041.
class CUcSvrSessToken_Rspn : public CUcTokenRspnPdu<1041> {
 public:
  using CUcTokenRspnPdu::CUcTokenRspnPdu;
};

// 1042 to 1045.
class CUcSvrSessTokenListNotify : public CUcRecordListPdu<1042, CTokenInfo> {
 public:
  using CUcRecordListPdu::CUcRecordListPdu;
};
class CUcSvrSessUserData_Rqst : public CUcUserDataPdu<1043> {
 public:
  using CUcUserDataPdu::CUcUserDataPdu;
};
// Shares its layout with 1043, as both come from the same template; the number alone tells request
// from response.
class CUcSvrSessUserData_Rspn : public CUcUserDataPdu<1044> {
 public:
  using CUcUserDataPdu::CUcUserDataPdu;
};
// The list form for user data, built on the same template as the token list 1042 but with
// CUserDataInfo records.
class CUcSvrSessUserDataListNotify : public CUcRecordListPdu<1045, CUserDataInfo> {
 public:
  using CUcRecordListPdu::CUcRecordListPdu;
};

// Media pushes: first id, destination, kIds further ids, then the payload. Always succeed.
template <uint16 kType, int kIds>
class CUcSessPushPdu : public CUcPduBase {
 public:
  CUcSessPushPdu() : CUcPduBase(kType) {}
  // Both further ids are stored whatever kIds is, but they travel only when kIds is not 0.
  CUcSessPushPdu(CUcID aFirstId, CUcID aDstId, CUcID aId1, CUcID aId2, CDataPackage& aPayload)
      : CUcPduBase(kType), m_dwFirstId(aFirstId), m_dwId1(aId1), m_dwId2(aId2) {
    m_dstId = aDstId;
    // The message holds its own duplicate from here on, yet the bytes are shared with aPayload, so
    // the caller must not overwrite them before the message has been sent.
    m_payload.Take(aPayload);
  }
  UC_PDU_CODEC_CONST(0, 0)

  CUcID GetFirstId() const { return m_dwFirstId; }
  // The payload, or null when it is empty; it belongs to the message.
  CDataPackage* GetData() const { return m_payload.Get(); }
  unsigned GetDataLength() const { return m_payload.GetLength(); }

  static constexpr auto Fields() {
    using S = CUcSessPushPdu;
    // The branches return different types, which an auto return type allows only because if
    // constexpr discards the one not taken. The test is for 0 alone: any other kIds sends both
    // ids, so 1 would behave like 2.
    if constexpr (kIds == 0) {
      return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduTail<&S::m_payload>>{};
    } else {
      // The payload has no length field of its own in this list, so it has to stay the last entry.
      return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwId1>,
                        CPduInt<&S::m_dwId2>, CPduTail<&S::m_payload>>{};
    }
  }

 protected:
  // Protected so that 1211 can offer getters for the further ids, which 1210 and 1220 do not send.
  CUcID m_dwFirstId = 0;
  CUcID m_dwId1 = 0;
  CUcID m_dwId2 = 0;
  CPduPayload m_payload;
};

// 1210.
class CUcSvrSessAudioDataPush : public CUcSessPushPdu<1210, 0> {
 public:
  CUcSvrSessAudioDataPush() = default;
  // The two zeros fill the unused further ids; with kIds 0 they do not reach the wire.
  CUcSvrSessAudioDataPush(CUcID aFirstId, CUcID aDstId, CDataPackage& aPayload)
      : CUcSessPushPdu(aFirstId, aDstId, 0, 0, aPayload) {}
};

// 1211.
class CUcSvrSessRootUserAudioDataPush : public CUcSessPushPdu<1211, 2> {
 public:
  CUcSvrSessRootUserAudioDataPush() = default;
  CUcSvrSessRootUserAudioDataPush(CUcID aFirstId, CUcID aDstId, CUcID aId1, CUcID aId2,
                                  CDataPackage& aPayload)
      : CUcSessPushPdu(aFirstId, aDstId, aId1, aId2, aPayload) {}
  // Declared here and not in the template, since among the pushes 1211 alone carries these ids.
  CUcID GetId1() const { return m_dwId1; }
  CUcID GetId2() const { return m_dwId2; }
};

// 1220. The u16 of the constructor is kept but neither encoded nor decoded.
class CUcSvrSessVideoDataPush : public CUcSessPushPdu<1220, 0> {
 public:
  CUcSvrSessVideoDataPush() = default;
  CUcSvrSessVideoDataPush(CUcID aFirstId, CUcID aDstId, uint16 aValue, CDataPackage& aPayload)
      : CUcSessPushPdu(aFirstId, aDstId, 0, 0, aPayload), m_wValue(aValue) {}
  // Meaningful just on the side that built the message: if the sender passes 5, a freshly
  // constructed message that decodes the push still returns 0.
  uint16 GetValue() const { return m_wValue; }

 private:
  uint16 m_wValue = 0;
};

// 1221.
class CUcSvrSpeakerChannNumNotify : public CUcPduBase {
 public:
  CUcSvrSpeakerChannNumNotify() : CUcPduBase(1221) {}
  // The ids are taken by reference but copied into the message, so the arguments need not outlive
  // the call. The two u16 values can be swapped without a compiler error; aValue travels before
  // aChannNum.
  CUcSvrSpeakerChannNumNotify(const CUcID& aFirstId, const CUcID& aDstId, uint16 aValue, uint16 aChannNum)
      : CUcPduBase(1221), m_dwFirstId(aFirstId), m_wValue(aValue), m_wChannNum(aChannNum) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  uint16 GetValue() const { return m_wValue; }
  uint16 GetChannNum() const { return m_wChannNum; }

  static constexpr auto Fields() {
    using S = CUcSvrSpeakerChannNumNotify;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_wValue>,
                      CPduInt<&S::m_wChannNum>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  uint16 m_wValue = 0;
  uint16 m_wChannNum = 0;
};
