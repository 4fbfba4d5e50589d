// MCU status, query and report messages (122, 123, 20023 to 20030, 20214 to 20223). Of these
// the engine reads only the bandwidth report (20215); the others are carried as the server
// protocol has them, with field names of our own. None holds records.
#pragma once

#include <string>

#include "engine/pdu/mcu_pdu.h"
#include "engine/pdu/uc_pdu_base.h"

// A first id, the destination and a text, optionally followed by a u32: 20030, 20223 and
// 20023.
template <uint16 kType, bool kValue>
class CUcMcuIdsTextPdu : public CUcPduBase {
 public:
  CUcMcuIdsTextPdu() : CUcPduBase(kType) {}
  // Exists only for 20030 and 20223. It takes no value; m_dwValue stays 0 and is not written.
  CUcMcuIdsTextPdu(CUcID aFirstId, CUcID aDstId, const std::string& aText) requires(!kValue)
      : CUcPduBase(kType), m_dwFirstId(aFirstId), m_strText(aText) {
    m_dstId = aDstId;
  }
  // Exists only for 20023, which must be given the trailing value as well.
  CUcMcuIdsTextPdu(CUcID aFirstId, CUcID aDstId, const std::string& aText, uint32 aValue) requires(kValue)
      : CUcPduBase(kType), m_dwFirstId(aFirstId), m_strText(aText), m_dwValue(aValue) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  const std::string& GetText() const { return m_strText; }
  // Gives 0 on a 20030 or 20223, since neither carries a value.
  uint32 GetValue() const { return m_dwValue; }

  static constexpr auto Fields() {
    using S = CUcMcuIdsTextPdu;
    // The optional value comes after the text, so all three messages start alike and differ only
    // in where they end.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduStr<&S::m_strText>,
                      CPduPresent<kValue, CPduInt<&S::m_dwValue>>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  std::string m_strText;
  uint32 m_dwValue = 0;
};
class CUcSvrMcuConfStatusRq : public CUcMcuIdsTextPdu<20030, false> {
 public:
  using CUcMcuIdsTextPdu::CUcMcuIdsTextPdu;
};
class CUcSvrMcuIPDISABLENotify : public CUcMcuIdsTextPdu<20223, false> {
 public:
  using CUcMcuIdsTextPdu::CUcMcuIdsTextPdu;
};
class CUcSvrMcuConfStatusAn : public CUcMcuIdsTextPdu<20023, true> {
 public:
  using CUcMcuIdsTextPdu::CUcMcuIdsTextPdu;
};

// 20216: a text and a value; the destination id does not travel.
class CUcSvrMcuConfStatusNotify : public CUcPduBase {
 public:
  CUcSvrMcuConfStatusNotify() : CUcPduBase(20216) {}
  CUcSvrMcuConfStatusNotify(const std::string& aText, uint32 aValue)
      : CUcPduBase(20216), m_strText(aText), m_dwValue(aValue) {}
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  const std::string& GetText() const { return m_strText; }
  uint32 GetValue() const { return m_dwValue; }

  static constexpr auto Fields() {
    using S = CUcSvrMcuConfStatusNotify;
    // Without m_dstId in the list, decoding leaves the destination id of the base class as it was.
    return CPduFields<CPduStr<&S::m_strText>, CPduInt<&S::m_dwValue>>{};
  }

 private:
  std::string m_strText;
  uint32 m_dwValue = 0;
};

// 20220, 20025: a first id, the destination and one value.
class CUcSvrMcuConfReOpenNotify : public CUcMcuIdsValuePdu<20220, uint32> {
 public:
  using CUcMcuIdsValuePdu::CUcMcuIdsValuePdu;
};
// Its value is an int, the template's default type, while that of 20220 is a uint32.
class CUcSvrMcuRoomSessQueryRspn : public CUcMcuIdsValuePdu<20025> {
 public:
  using CUcMcuIdsValuePdu::CUcMcuIdsValuePdu;
};

// 20024: first id and destination only, always succeeding.
class CUcSvrMcuRoomSessQuery : public CUcIdPairPdu<20024> {
 public:
  using CUcIdPairPdu::CUcIdPairPdu;
};

// 20026: the wire has the constructor's fifth argument, then its fourth, then its third.
class CUcSvrMcurRoomSessQueryUserIdRqst : public CUcPduBase {
 public:
  CUcSvrMcurRoomSessQueryUserIdRqst() : CUcPduBase(20026) {}
  // Arguments 1, 2, 3, 4, 5 go out as 1, 2, 5, 4, 3: the two leading ids keep their places and the
  // rest are reversed, which puts the u16 last.
  CUcSvrMcurRoomSessQueryUserIdRqst(CUcID aFirstId, CUcID aDstId, uint16 aType, CUcID aId4, CUcID aId5)
      : CUcPduBase(20026), m_dwFirstId(aFirstId), m_wType3(aType), m_dwId4(aId4), m_dwId5(aId5) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  uint16 GetValue3() const { return m_wType3; }
  CUcID GetId4() const { return m_dwId4; }
  CUcID GetId5() const { return m_dwId5; }

  static constexpr auto Fields() {
    using S = CUcSvrMcurRoomSessQueryUserIdRqst;
    // The last three entries must stay in this reversed order. Two of them are ids of the same
    // type, so exchanging them would still decode without an error and give GetId4 and GetId5 each
    // other's values.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwId5>,
                      CPduInt<&S::m_dwId4>, CPduInt<&S::m_wType3>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  uint16 m_wType3 = 0;
  CUcID m_dwId4 = 0;
  CUcID m_dwId5 = 0;
};

// 20027.
class CUcSvrMcuRoomSessOwnerIdNotify : public CUcPduBase {
 public:
  CUcSvrMcuRoomSessOwnerIdNotify() : CUcPduBase(20027) {}
  // The arguments are already in wire order, with the destination second.
  CUcSvrMcuRoomSessOwnerIdNotify(CUcID aFirstId, CUcID aDstId, CUcID aOwnerId, uint16 aValue)
      : CUcPduBase(20027), m_dwFirstId(aFirstId), m_dwOwnerId(aOwnerId), m_wValue(aValue) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  CUcID GetOwnerId() const { return m_dwOwnerId; }
  uint16 GetValue() const { return m_wValue; }

  static constexpr auto Fields() {
    using S = CUcSvrMcuRoomSessOwnerIdNotify;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwOwnerId>,
                      CPduInt<&S::m_wValue>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CUcID m_dwOwnerId = 0;
  uint16 m_wValue = 0;
};

// 20214: two ids and a byte; the destination id does not travel.
class CUcSvrMcuNodeJLChannNotify : public CUcPduBase {
 public:
  CUcSvrMcuNodeJLChannNotify() : CUcPduBase(20214) {}
  // Neither id is copied to the destination id of the base class, unlike in 20217 below.
  CUcSvrMcuNodeJLChannNotify(CUcID aFirst, CUcID aSecond, uint8 aValue)
      : CUcPduBase(20214), m_dwFirst(aFirst), m_dwSecond(aSecond), m_byValue(aValue) {}
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirst() const { return m_dwFirst; }
  CUcID GetSecond() const { return m_dwSecond; }
  uint8 GetValue() const { return m_byValue; }

  static constexpr auto Fields() {
    using S = CUcSvrMcuNodeJLChannNotify;
    return CPduFields<CPduInt<&S::m_dwFirst>, CPduInt<&S::m_dwSecond>, CPduInt<&S::m_byValue>>{};
  }

 private:
  CUcID m_dwFirst = 0;
  CUcID m_dwSecond = 0;
  uint8 m_byValue = 0;
};

// One value V and nothing else: 20219 (u16), and the keep-alives 20221 and 20222 (u32), which
// always succeed.
template <uint16 kType, class V, int kFail>
class CUcMcuValuePdu : public CUcPduBase {
 public:
  CUcMcuValuePdu() : CUcPduBase(kType) {}
  // Explicit, so that a bare number is not silently turned into a message.
  explicit CUcMcuValuePdu(V aValue) : CUcPduBase(kType), m_value(aValue) {}
  // One template argument serves as both codes: 10001 for 20219 and 0 for the two keep-alives.
  UC_PDU_CODEC_CONST(kFail, kFail)

  V GetValue() const { return m_value; }

  static constexpr auto Fields() {
    using S = CUcMcuValuePdu;
    return CPduFields<CPduInt<&S::m_value>>{};
  }

 private:
  V m_value = 0;
};
// Carries two bytes of value, where the keep-alives, built from the same template, carry four.
class CUcSvrMcuSpeakerChannUserNumNotify : public CUcMcuValuePdu<20219, uint16, RV_ERROR_FAILURE> {
 public:
  using CUcMcuValuePdu::CUcMcuValuePdu;
};
class CUcSvrMcuDummyKeepAliveNotify : public CUcMcuValuePdu<20221, uint32, 0> {
 public:
  using CUcMcuValuePdu::CUcMcuValuePdu;
};
class CUcSvrMcuDummyKeepAliveNotifyRspn : public CUcMcuValuePdu<20222, uint32, 0> {
 public:
  using CUcMcuValuePdu::CUcMcuValuePdu;
};

// 20215: the session layer reads dwBW and nVoIPBW (65535 there makes dwBW a network state).
// The flag is written as held and read back as 1 for any byte but 0.
class CUcSvrMcuBWReport : public CUcPduBase {
 public:
  CUcSvrMcuBWReport() : CUcPduBase(20215) {}
  // The flag is not reduced to 0 or 1 here, so before sending GetFlag gives back the exact byte.
  CUcSvrMcuBWReport(uint32 aBW, uint16 aVoIPBW, uint8 aFlag)
      : CUcPduBase(20215), m_dwBW(aBW), m_nVoIPBW(aVoIPBW), m_byFlag(aFlag) {}
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  uint32 GetBW() const { return m_dwBW; }
  uint16 GetVoIPBW() const { return m_nVoIPBW; }
  // Can differ between the two ends: a sender that set 5 sees 5, while the receiver sees 1. Test
  // it against 0 and not for a particular value.
  uint8 GetFlag() const { return m_byFlag; }

  static constexpr auto Fields() {
    using S = CUcSvrMcuBWReport;
    return CPduFields<CPduInt<&S::m_dwBW>, CPduInt<&S::m_nVoIPBW>, CPduFlagByte<&S::m_byFlag>>{};
  }

 private:
  uint32 m_dwBW = 0;
  // The marker 65535 is the largest value a u16 can hold, so it can't also stand for a bandwidth.
  uint16 m_nVoIPBW = 0;
  uint8 m_byFlag = 0;
};

// 123: a value and three f32, the last argument first on the wire. Always succeeds.
class CUcSvrMcuClientBandwidthReport : public CUcPduBase {
 public:
  CUcSvrMcuClientBandwidthReport() : CUcPduBase(123) {}
  // Arguments 10, 1.5, 2.5, 3.5 go out as 10, 3.5, 2.5, 1.5: the value stays in front and the
  // three floats are reversed.
  CUcSvrMcuClientBandwidthReport(uint32 aValue, float a2, float a3, float a4)
      : CUcPduBase(123), m_dwValue(aValue), m_f2(a2), m_f3(a3), m_f4(a4) {}
  UC_PDU_CODEC_CONST(0, 0)

  uint32 GetValue() const { return m_dwValue; }
  float Get2() const { return m_f2; }
  float Get3() const { return m_f3; }
  float Get4() const { return m_f4; }

  static constexpr auto Fields() {
    using S = CUcSvrMcuClientBandwidthReport;
    // The floats all have one type, so a wrong order here would decode without an error and merely
    // swap what Get2 and Get4 return.
    return CPduFields<CPduInt<&S::m_dwValue>, CPduFloat<&S::m_f4>, CPduFloat<&S::m_f3>,
                      CPduFloat<&S::m_f2>>{};
  }

 private:
  uint32 m_dwValue = 0;
  float m_f2 = 0;
  float m_f3 = 0;
  float m_f4 = 0;
};

// 20217: the first field is also the destination id, on decoding too.
class CUcSvrMcuVideoSubChangNotify : public CUcPduBase {
 public:
  CUcSvrMcuVideoSubChangNotify() : CUcPduBase(20217) {}
  CUcSvrMcuVideoSubChangNotify(CUcID aId, uint16 aValue) : CUcPduBase(20217), m_dwId(aId), m_wValue(aValue) {
    // Keeps a message built here equal to a decoded one, where the copy step in Fields sets the
    // destination id.
    m_dstId = aId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetId() const { return m_dwId; }
  uint16 GetValue() const { return m_wValue; }

  static constexpr auto Fields() {
    using S = CUcSvrMcuVideoSubChangNotify;
    // The copy has to come after m_dwId, because on decoding it passes on the id that has just
    // been read; placed earlier it would copy the old value.
    return CPduFields<CPduInt<&S::m_dwId>, CPduCopy<&S::m_dwId, &S::m_dstId>, CPduInt<&S::m_wValue>>{};
  }

 private:
  CUcID m_dwId = 0;
  uint16 m_wValue = 0;
};

// 122: a text. Always succeeds.
class CUcSvrMcuClientSystemInfoReport : public CUcPduBase {
 public:
  CUcSvrMcuClientSystemInfoReport() : CUcPduBase(122) {}
  // Explicit, so that a string is not silently turned into a message.
  explicit CUcSvrMcuClientSystemInfoReport(const std::string& aText) : CUcPduBase(122), m_strText(aText) {}
  UC_PDU_CODEC_CONST(0, 0)

  const std::string& GetText() const { return m_strText; }

  static constexpr auto Fields() {
    using S = CUcSvrMcuClientSystemInfoReport;
    return CPduFields<CPduStr<&S::m_strText>>{};
  }

 private:
  std::string m_strText;
};
