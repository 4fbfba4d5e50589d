// Telephone messages of a room (conference messages 310 to 313) and the room app-server
// messages of the room-module family (47, 1011 to 1022), which the engine decodes and drops.
//
// Records: 47 holds its update by value; 1012 owns copies of the caller's resources; 1017
// borrows the caller's array. Whatever Decode makes is the message's own. App-server records
// travel in the message's own stream, so a record cut short fails the message.
#pragma once

#include <string>
#include <vector>

#include "engine/pdu/pdu_records.h"
#include "engine/pdu/room_module_pdu.h"
#include "engine/pdu/uc_pdu_base.h"

// 310: dials a number into the meeting. The constructor takes the number before the name; the
// wire has the name first.
class CUcSvrRoomInviteTeleUser : public CUcPduBase {
 public:
  CUcSvrRoomInviteTeleUser() : CUcPduBase(310) {}
  CUcSvrRoomInviteTeleUser(CUcID aFirstId, CUcID aDstId, const std::string& aPhoneNumber,
                           long long aGlobalUserId, const std::string& aUserName)
      : CUcPduBase(310),
        m_dwFirstId(aFirstId),
        m_llGlobalUserId(aGlobalUserId),
        m_strUserName(aUserName),
        m_strPhoneNumber(aPhoneNumber) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  int64 GetGlobalUserId() const { return m_llGlobalUserId; }
  const std::string& GetUserName() const { return m_strUserName; }
  const std::string& GetPhoneNumber() const { return m_strPhoneNumber; }

  static constexpr auto Fields() {
    using S = CUcSvrRoomInviteTeleUser;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_llGlobalUserId>,
                      CPduStr<&S::m_strUserName>, CPduStr<&S::m_strPhoneNumber>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  int64 m_llGlobalUserId = 0;
  std::string m_strUserName;
  std::string m_strPhoneNumber;
};

// 311: 0 when the telephone service can place calls.
class CUcSvrRoomTeleStatusNotify : public CUcPduBase {
 public:
  CUcSvrRoomTeleStatusNotify() : CUcPduBase(311) {}
  CUcSvrRoomTeleStatusNotify(const CUcID& aFirstId, const CUcID& aDstId, int aStatus)
      : CUcPduBase(311), m_dwFirstId(aFirstId), m_nStatus(aStatus) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  int GetStatus() const { return m_nStatus; }

  static constexpr auto Fields() {
    using S = CUcSvrRoomTeleStatusNotify;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_nStatus>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  int m_nStatus = 0;
};

// 312: how a call went. The number travels between the two status values.
class CUcSvrRoomTeleCallFailver : public CUcPduBase {
 public:
  CUcSvrRoomTeleCallFailver() : CUcPduBase(312) {}
  CUcSvrRoomTeleCallFailver(const CUcID& aFirstId, const CUcID& aDstId, int aStatus, int aCallStatus,
                            const std::string& aPhoneNumber)
      : CUcPduBase(312),
        m_dwFirstId(aFirstId),
        m_nStatus(aStatus),
        m_strPhoneNumber(aPhoneNumber),
        m_nCallStatus(aCallStatus) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  int GetStatus() const { return m_nStatus; }
  const std::string& GetPhoneNumber() const { return m_strPhoneNumber; }
  int GetCallStatus() const { return m_nCallStatus; }

  static constexpr auto Fields() {
    using S = CUcSvrRoomTeleCallFailver;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_nStatus>,
                      CPduStr<&S::m_strPhoneNumber>, CPduInt<&S::m_nCallStatus>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  int m_nStatus = 0;
  std::string m_strPhoneNumber;
  int m_nCallStatus = 0;
};

// 313: cancels an invitation.
class CUcSvrRoomCancelInviteTeleUser : public CUcPduBase {
 public:
  CUcSvrRoomCancelInviteTeleUser() : CUcPduBase(313) {}
  CUcSvrRoomCancelInviteTeleUser(CUcID aFirstId, CUcID aDstId, const std::string& aPhoneNumber,
                                 long long aGlobalUserId)
      : CUcPduBase(313),
        m_dwFirstId(aFirstId),
        m_llGlobalUserId(aGlobalUserId),
        m_strPhoneNumber(aPhoneNumber) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  int64 GetGlobalUserId() const { return m_llGlobalUserId; }
  const std::string& GetPhoneNumber() const { return m_strPhoneNumber; }

  static constexpr auto Fields() {
    using S = CUcSvrRoomCancelInviteTeleUser;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_llGlobalUserId>,
                      CPduStr<&S::m_strPhoneNumber>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  int64 m_llGlobalUserId = 0;
  std::string m_strPhoneNumber;
};

// 47: a resource update, written as the record writes itself. Always succeeds.
class CUcRoomAppSvrResupdateNotify : public CUcRoomModulePduBase {
 public:
  CUcRoomAppSvrResupdateNotify() : CUcRoomModulePduBase(47) {}
  explicit CUcRoomAppSvrResupdateNotify(CUCUpdateResource& aUpdate)
      : CUcRoomModulePduBase(47), m_update(aUpdate) {}
  UC_PDU_CODEC_CONST(0, 0)

  const CUCUpdateResource& GetUpdate() const { return m_update; }

  static constexpr auto Fields() {
    using S = CUcRoomAppSvrResupdateNotify;
    return CPduFields<CPduRecord<&S::m_update>>{};
  }

 private:
  CUCUpdateResource m_update;
};

// 1011.
class CUcRoomAppSvrJoinRoomRqst : public CUcRoomModulePduBase {
 public:
  CUcRoomAppSvrJoinRoomRqst() : CUcRoomModulePduBase(1011) {}
  CUcRoomAppSvrJoinRoomRqst(unsigned char aValue, const CUcID& aUserId)
      : CUcRoomModulePduBase(1011), m_dwUserId(aUserId), m_byValue(aValue) {}
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  CUcID GetUserId() const { return m_dwUserId; }
  uint8 GetValue() const { return m_byValue; }

  static constexpr auto Fields() {
    using S = CUcRoomAppSvrJoinRoomRqst;
    return CPduFields<CPduInt<&S::m_dwUserId>, CPduInt<&S::m_byValue>>{};
  }

 private:
  CUcID m_dwUserId = 0;
  uint8 m_byValue = 0;
};

// 1012: a value and the resources (copies the message owns).
class CUcRoomAppSvrJoinRspn : public CUcRoomModulePduBase {
 public:
  CUcRoomAppSvrJoinRspn() : CUcRoomModulePduBase(1012) {}
  CUcRoomAppSvrJoinRspn(int aValue, const std::vector<CUCResource*>& aResources)
      : CUcRoomModulePduBase(1012), m_nValue(aValue), m_resources(aResources) {}
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  int GetValue() const { return m_nValue; }
  const std::vector<CUCResource*>& GetResources() const { return m_resources.Items(); }

  static constexpr auto Fields() {
    using S = CUcRoomAppSvrJoinRspn;
    return CPduFields<CPduInt<&S::m_nValue>, CPduInlineList<&S::m_resources>>{};
  }

 private:
  int m_nValue = 0;
  CPduOwnedList<CUCResource> m_resources;
};

// Texts and an i64, in the order kTexts strings, then the i64: 1013 (two texts), 1022 (one).
template <uint16 kType, int kTexts>
class CUcRoomAppSvrTextsPdu : public CUcRoomModulePduBase {
 public:
  CUcRoomAppSvrTextsPdu() : CUcRoomModulePduBase(kType) {}
  CUcRoomAppSvrTextsPdu(const std::string& aFirst, const std::string& aSecond,
                        long long aValue) requires(kTexts == 2)
      : CUcRoomModulePduBase(kType), m_strFirst(aFirst), m_strSecond(aSecond), m_llValue(aValue) {}
  CUcRoomAppSvrTextsPdu(const std::string& aFirst, long long aValue) requires(kTexts == 1)
      : CUcRoomModulePduBase(kType), m_strFirst(aFirst), m_llValue(aValue) {}
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  const std::string& GetFirst() const { return m_strFirst; }
  const std::string& GetSecond() const { return m_strSecond; }
  int64 GetValue() const { return m_llValue; }

  static constexpr auto Fields() {
    using S = CUcRoomAppSvrTextsPdu;
    return CPduFields<CPduStr<&S::m_strFirst>, CPduPresent<kTexts == 2, CPduStr<&S::m_strSecond>>,
                      CPduInt<&S::m_llValue>>{};
  }

 private:
  std::string m_strFirst;
  std::string m_strSecond;
  int64 m_llValue = 0;
};
class CUcRoomAppSvrInviteTelJoin : public CUcRoomAppSvrTextsPdu<1013, 2> {
 public:
  using CUcRoomAppSvrTextsPdu::CUcRoomAppSvrTextsPdu;
};
class CUcRoomAppSvrCancelInviteTelJoin : public CUcRoomAppSvrTextsPdu<1022, 1> {
 public:
  using CUcRoomAppSvrTextsPdu::CUcRoomAppSvrTextsPdu;
};

// A user, an i64 and, with kFlag, a flag (u32 of 1 or 0, true when not 0): 1014, 1015, 1016.
template <uint16 kType, bool kFlag>
class CUcRoomAppSvrUserPdu : public CUcRoomModulePduBase {
 public:
  CUcRoomAppSvrUserPdu() : CUcRoomModulePduBase(kType) {}
  CUcRoomAppSvrUserPdu(const CUcID& aUserId, long long aValue, unsigned char aFlag) requires(kFlag)
      : CUcRoomModulePduBase(kType), m_dwUserId(aUserId), m_llValue(aValue), m_bFlag(aFlag != 0) {}
  CUcRoomAppSvrUserPdu(const CUcID& aUserId, long long aValue) requires(!kFlag)
      : CUcRoomModulePduBase(kType), m_dwUserId(aUserId), m_llValue(aValue) {}
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  CUcID GetUserId() const { return m_dwUserId; }
  int64 GetValue() const { return m_llValue; }
  bool GetFlag() const { return m_bFlag; }

  static constexpr auto Fields() {
    using S = CUcRoomAppSvrUserPdu;
    return CPduFields<CPduInt<&S::m_dwUserId>, CPduInt<&S::m_llValue>,
                      CPduPresent<kFlag, CPduBool<&S::m_bFlag, PDU_NONZERO_IS_TRUE>>>{};
  }

 private:
  CUcID m_dwUserId = 0;
  int64 m_llValue = 0;
  bool m_bFlag = false;
};
class CUcRoomAppSvrMuteUsrRqst : public CUcRoomAppSvrUserPdu<1014, true> {
 public:
  using CUcRoomAppSvrUserPdu::CUcRoomAppSvrUserPdu;
};
class CUcRoomAppSvrMuteUsrrspn : public CUcRoomAppSvrUserPdu<1015, true> {
 public:
  using CUcRoomAppSvrUserPdu::CUcRoomAppSvrUserPdu;
};
class CUcRoomAppSvrHangeUPUsrRqst : public CUcRoomAppSvrUserPdu<1016, false> {
 public:
  using CUcRoomAppSvrUserPdu::CUcRoomAppSvrUserPdu;
};

// 1017: roster changes (the caller's array, borrowed).
class CUcRoomAppsvrUserJoinNotify : public CUcRoomModulePduBase {
 public:
  CUcRoomAppsvrUserJoinNotify() : CUcRoomModulePduBase(1017) {}
  CUcRoomAppsvrUserJoinNotify(CUCRosterUpdate* aUpdates, unsigned short aCount)
      : CUcRoomModulePduBase(1017), m_updates(aCount, aUpdates, CPduArray<CUCRosterUpdate>::BORROWED) {}
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  uint16 GetCount() const { return m_updates.Count(); }
  CUCRosterUpdate* GetUpdates() const { return m_updates.Get(); }

  static constexpr auto Fields() {
    using S = CUcRoomAppsvrUserJoinNotify;
    return CPduFields<CPduInlineArray<&S::m_updates>>{};
  }

 private:
  CPduArray<CUCRosterUpdate> m_updates;
};

// 1018: two texts.
class CUcRoomAppSvrCreateTeleRqst : public CUcRoomModulePduBase {
 public:
  CUcRoomAppSvrCreateTeleRqst() : CUcRoomModulePduBase(1018) {}
  CUcRoomAppSvrCreateTeleRqst(const std::string& aFirst, const std::string& aSecond)
      : CUcRoomModulePduBase(1018), m_strFirst(aFirst), m_strSecond(aSecond) {}
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  const std::string& GetFirst() const { return m_strFirst; }
  const std::string& GetSecond() const { return m_strSecond; }

  static constexpr auto Fields() {
    using S = CUcRoomAppSvrCreateTeleRqst;
    return CPduFields<CPduStr<&S::m_strFirst>, CPduStr<&S::m_strSecond>>{};
  }

 private:
  std::string m_strFirst;
  std::string m_strSecond;
};

// An i32, and with kText a text and a second i32: 1019, 1020, 1021.
template <uint16 kType, bool kText>
class CUcRoomAppSvrValuePdu : public CUcRoomModulePduBase {
 public:
  CUcRoomAppSvrValuePdu() : CUcRoomModulePduBase(kType) {}
  explicit CUcRoomAppSvrValuePdu(int aValue) requires(!kText)
      : CUcRoomModulePduBase(kType), m_nValue(aValue) {}
  CUcRoomAppSvrValuePdu(int aValue, const std::string& aText, int aSecond) requires(kText)
      : CUcRoomModulePduBase(kType), m_nValue(aValue), m_strText(aText), m_nSecond(aSecond) {}
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  int GetValue() const { return m_nValue; }
  const std::string& GetText() const { return m_strText; }
  int GetSecond() const { return m_nSecond; }

  static constexpr auto Fields() {
    using S = CUcRoomAppSvrValuePdu;
    return CPduFields<CPduInt<&S::m_nValue>,
                      CPduPresent<kText, CPduFields<CPduStr<&S::m_strText>, CPduInt<&S::m_nSecond>>>>{};
  }

 private:
  int m_nValue = 0;
  std::string m_strText;
  int m_nSecond = 0;
};
class CUcRoomAppSvrCreateTeleRspn : public CUcRoomAppSvrValuePdu<1019, false> {
 public:
  using CUcRoomAppSvrValuePdu::CUcRoomAppSvrValuePdu;
};
class CUcRoomAppSvrTelDestory : public CUcRoomAppSvrValuePdu<1020, false> {
 public:
  using CUcRoomAppSvrValuePdu::CUcRoomAppSvrValuePdu;
};
class CUcRoomAppSvrCallFailover : public CUcRoomAppSvrValuePdu<1021, true> {
 public:
  using CUcRoomAppSvrValuePdu::CUcRoomAppSvrValuePdu;
};
