// MCU connection, channel and join messages (134 to 140, 20011 to 20031, 20210 to 20224). Of
// these the engine itself uses only the channel messages; the others are carried as the server
// protocol has them, with field names of our own.
//
// Records: 135, 137 and 139 borrow lists of resources whose encodings they link behind the
// package (they must live until it is sent); 20029 borrows two arrays. Whatever Decode makes is
// the message's own.
#pragma once

#include <string>
#include <vector>

#include "engine/pdu/pdu_records.h"
#include "engine/pdu/room_pdu.h"
#include "engine/pdu/uc_pdu_base.h"

// 20011, and 20019 with three more fields (a flag written as 1 or 0 and set only for 1).
template <uint16 kType, bool kEx>
class CUcMcuConnectRqstPdu : public CUcPduBase {
 public:
  // Every field keeps its member default, so a message built this way holds 1 in m_by10 and 97 in
  // m_n11, not zeros.
  CUcMcuConnectRqstPdu() : CUcPduBase(kType) {}
  // Exists only for 20011. The three extra members keep their defaults, and Fields leaves them off
  // the wire.
  CUcMcuConnectRqstPdu(const std::string& a1, const std::string& a2, const std::string& a3, int64 a4,
                       const std::string& a5, const std::string& a6, const std::string& a7, ServiceType a8,
                       uint32 a9, uint8 a10) requires(!kEx)
      : CUcPduBase(kType),
        m_str1(a1),
        m_str2(a2),
        m_str3(a3),
        m_ll4(a4),
        m_str5(a5),
        m_str6(a6),
        m_str7(a7),
        m_serviceType(a8),
        m_dw9(a9),
        m_by10(a10) {}
  // Exists only for 20019. Any a13 but 0 counts as set, so 2 is held as true and written as 1,
  // while a 2 that arrives on the wire is read as false.
  CUcMcuConnectRqstPdu(const std::string& a1, const std::string& a2, const std::string& a3, int64 a4,
                       const std::string& a5, const std::string& a6, const std::string& a7, ServiceType a8,
                       uint32 a9, uint8 a10, int a11, uint8 a12, uint8 a13) requires(kEx)
      : CUcPduBase(kType),
        m_str1(a1),
        m_str2(a2),
        m_str3(a3),
        m_ll4(a4),
        m_str5(a5),
        m_str6(a6),
        m_str7(a7),
        m_serviceType(a8),
        m_dw9(a9),
        m_by10(a10),
        m_n11(a11),
        m_by12(a12),
        m_b13(a13 != 0) {}
  // Both codes are 10001 here; the messages that are said to always succeed pass 0 for both.
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  const std::string& GetText1() const { return m_str1; }
  const std::string& GetText2() const { return m_str2; }
  const std::string& GetText3() const { return m_str3; }
  int64 GetValue4() const { return m_ll4; }
  const std::string& GetText5() const { return m_str5; }
  const std::string& GetText6() const { return m_str6; }
  const std::string& GetText7() const { return m_str7; }
  ServiceType GetServiceType() const { return m_serviceType; }
  uint32 GetValue9() const { return m_dw9; }
  uint8 GetValue10() const { return m_by10; }
  // On a 20011 this gives the member default, 97, since that message neither takes nor carries the
  // field. GetValue12 and GetFlag13 likewise give 0 and false there.
  int GetValue11() const { return m_n11; }
  uint8 GetValue12() const { return m_by12; }
  bool GetFlag13() const { return m_b13; }

  // The order of this list is the order on the wire, for writing and reading alike. Moving an
  // entry or changing a member's width changes the protocol; the order in which the members are
  // declared does not matter to it.
  static constexpr auto Fields() {
    using S = CUcMcuConnectRqstPdu;
    // The service type travels as a u16 whatever the size of the enum. The last three fields are
    // nested under one kEx condition, so a 20011 ends after m_by10 and a 20019 has exactly the
    // same start.
    return CPduFields<CPduStr<&S::m_str1>, CPduStr<&S::m_str2>, CPduStr<&S::m_str3>, CPduInt<&S::m_ll4>,
                      CPduStr<&S::m_str5>, CPduStr<&S::m_str6>, CPduStr<&S::m_str7>,
                      CPduAs<uint16, &S::m_serviceType>, CPduInt<&S::m_dw9>, CPduInt<&S::m_by10>,
                      CPduPresent<kEx, CPduFields<CPduInt<&S::m_n11>, CPduInt<&S::m_by12>,
                                                  CPduBool<&S::m_b13, PDU_ONLY_ONE_IS_TRUE, uint8>>>>{};
  }

 private:
  std::string m_str1, m_str2, m_str3;
  int64 m_ll4 = 0;
  std::string m_str5, m_str6, m_str7;
  ServiceType m_serviceType{};
  uint32 m_dw9 = 0;
  uint8 m_by10 = 1;
  int m_n11 = 97;
  uint8 m_by12 = 0;
  bool m_b13 = false;
};
// The inherited constructors keep their requires clauses, so this class takes ten arguments and
// CUcMcuConnectRqstEx thirteen; the wrong number does not compile.
class CUcMcuConnectRqst : public CUcMcuConnectRqstPdu<20011, false> {
 public:
  using CUcMcuConnectRqstPdu::CUcMcuConnectRqstPdu;
};
class CUcMcuConnectRqstEx : public CUcMcuConnectRqstPdu<20019, true> {
 public:
  using CUcMcuConnectRqstPdu::CUcMcuConnectRqstPdu;
};

// 20012, and 20031 with a u16 before the last byte. The result starts as 10001.
template <uint16 kType, bool kEx>
class CUcMcuConnectRspnPdu : public CUcPduBase {
 public:
  CUcMcuConnectRspnPdu() : CUcPduBase(kType) {}
  // Exists only for 20012. Its seventh argument is the last byte; m_w7 keeps 80 and is not
  // written.
  CUcMcuConnectRspnPdu(const std::string& a1, const std::string& a2, CUcID a3, const std::string& a4, int a5,
                       uint16 a6, uint8 a7) requires(!kEx)
      : CUcPduBase(kType),
        m_str1(a1),
        m_str2(a2),
        m_dw3(a3),
        m_str4(a4),
        m_nResult(a5),
        m_w6(a6),
        m_byLast(a7) {}
  // Exists only for 20031. The seventh argument is now the added u16 and the byte moves to eighth
  // place: a call ending in 5, 443, 1 sets m_w6 to 5, m_w7 to 443 and m_byLast to 1.
  CUcMcuConnectRspnPdu(const std::string& a1, const std::string& a2, CUcID a3, const std::string& a4, int a5,
                       uint16 a6, uint16 a7, uint8 a8) requires(kEx)
      : CUcPduBase(kType),
        m_str1(a1),
        m_str2(a2),
        m_dw3(a3),
        m_str4(a4),
        m_nResult(a5),
        m_w6(a6),
        m_w7(a7),
        m_byLast(a8) {}
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  const std::string& GetText1() const { return m_str1; }
  const std::string& GetText2() const { return m_str2; }
  CUcID GetId3() const { return m_dw3; }
  const std::string& GetText4() const { return m_str4; }
  int GetResult() const { return m_nResult; }
  uint16 GetValue6() const { return m_w6; }
  // Gives 80 on a 20012, which does not carry the value.
  uint16 GetValue7() const { return m_w7; }
  uint8 GetLast() const { return m_byLast; }

  static constexpr auto Fields() {
    using S = CUcMcuConnectRspnPdu;
    // The added u16 sits before the last byte and not after it, so a 20012 is not the start of a
    // 20031. A reader has to know the type before it can tell what follows m_w6.
    return CPduFields<CPduStr<&S::m_str1>, CPduStr<&S::m_str2>, CPduInt<&S::m_dw3>, CPduStr<&S::m_str4>,
                      CPduInt<&S::m_nResult>, CPduInt<&S::m_w6>, CPduPresent<kEx, CPduInt<&S::m_w7>>,
                      CPduInt<&S::m_byLast>>{};
  }

 private:
  std::string m_str1, m_str2;
  CUcID m_dw3 = 0;
  std::string m_str4;
  int m_nResult = RV_ERROR_FAILURE;
  uint16 m_w6 = 0;
  uint16 m_w7 = 80;
  uint8 m_byLast = 1;
};
class CUcMcuConnectRspn : public CUcMcuConnectRspnPdu<20012, false> {
 public:
  using CUcMcuConnectRspnPdu::CUcMcuConnectRspnPdu;
};
class CUcMcuConnectRspnEx : public CUcMcuConnectRspnPdu<20031, true> {
 public:
  using CUcMcuConnectRspnPdu::CUcMcuConnectRspnPdu;
};

// 20029. Four values, then the second array and then the first, each a u32 count and its
// resources in place. A count larger than the data left could carry is refused with 10001
// before anything is allocated.
class CUcMcuConfInfoSync : public CUcPduBase {
 public:
  CUcMcuConfInfoSync() : CUcPduBase(20029) {}
  // The arguments are not in wire order: each count comes before its pointer, and both arrays come
  // before the four values that precede them on the wire. The arrays are borrowed, not copied, so
  // the caller keeps ownership of them.
  CUcMcuConfInfoSync(CUcID a1, CUcID a2, uint32 aFirstCount, CUCResource* aFirst, uint32 aSecondCount,
                     CUCResource* aSecond, uint32 a7, uint32 a8, uint32 a9, uint32 a10)
      : CUcPduBase(20029),
        m_dwFirstId(a1),
        m_first(aFirstCount, aFirst, Array::BORROWED),
        m_second(aSecondCount, aSecond, Array::BORROWED),
        m_dw7(a7),
        m_dw8(a8),
        m_dw9(a9),
        m_dw10(a10) {
    // The destination id belongs to the base class, and a constructor can't initialize an
    // inherited member in its own initializer list, so it is assigned in the body. The other
    // messages with a destination do the same.
    m_dstId = a2;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  // The bound for indexing GetFirstRecords. The two arrays have separate counts, so this one says
  // nothing about the second array.
  uint32 GetFirstCount() const { return m_first.Count(); }
  CUCResource* GetFirstRecords() const { return m_first.Get(); }
  uint32 GetSecondCount() const { return m_second.Count(); }
  CUCResource* GetSecondRecords() const { return m_second.Get(); }
  uint32 GetValue7() const { return m_dw7; }
  uint32 GetValue8() const { return m_dw8; }
  uint32 GetValue9() const { return m_dw9; }
  uint32 GetValue10() const { return m_dw10; }
  // Whether Decode made (and owns) the records.
  bool IsOwned() const { return m_first.Owns() || m_second.Owns(); }

  static constexpr auto Fields() {
    using S = CUcMcuConfInfoSync;
    // The second array goes out before the first. With two first and three second records the body
    // is the two ids, the four values, a 3 with its three resources, then a 2 with its two
    // resources. Swapping the entries would give each array the other's records at the receiver.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dw7>, CPduInt<&S::m_dw8>,
                      CPduInt<&S::m_dw9>, CPduInt<&S::m_dw10>, CPduRecords<&S::m_second, CPduGoOn>,
                      CPduRecords<&S::m_first, CPduGoOn>>{};
  }

 private:
  // The second parameter is the type of the count, u32 here, while the join responses below count
  // their resources in a u16. The constructor above can use the name already because member
  // function bodies are compiled with the whole class known.
  typedef CPduArray<CUCResource, uint32> Array;

  CUcID m_dwFirstId = 0;
  Array m_first;
  Array m_second;
  uint32 m_dw7 = 0;
  uint32 m_dw8 = 0;
  uint32 m_dw9 = 0;
  uint32 m_dw10 = 0;
};

// A text and an id: 134, 20013 (and through it 20028).
template <uint16 kType>
class CUcMcuTextIdPdu : public CUcPduBase {
 public:
  CUcMcuTextIdPdu() : CUcPduBase(kType) {}
  // Uses the type number of the template argument; a class that needs another number goes through
  // the protected constructor below.
  CUcMcuTextIdPdu(const std::string& aText, CUcID aId) : CUcPduBase(kType), m_strText(aText), m_dwId(aId) {}
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  const std::string& GetText() const { return m_strText; }
  CUcID GetId() const { return m_dwId; }

  static constexpr auto Fields() {
    using S = CUcMcuTextIdPdu;
    // The destination id is not listed, so the body of these messages does not carry it.
    return CPduFields<CPduStr<&S::m_strText>, CPduInt<&S::m_dwId>>{};
  }

 protected:
  // Lets a derived message keep these two fields but send a type number other than kType. It is
  // protected so that code outside the hierarchy can't build a message whose number does not fit
  // its class.
  CUcMcuTextIdPdu(uint16 aType, const std::string& aText, CUcID aId)
      : CUcPduBase(aType), m_strText(aText), m_dwId(aId) {}

  // Protected and not private, because the Fields of 20028 names both members directly.
  std::string m_strText;
  CUcID m_dwId = 0;
};
class CUcSvrMcuJoinConfRqst : public CUcMcuTextIdPdu<134> {
 public:
  using CUcMcuTextIdPdu::CUcMcuTextIdPdu;
};
class CUcMcuBindDataRqst : public CUcMcuTextIdPdu<20013> {
 public:
  using CUcMcuTextIdPdu::CUcMcuTextIdPdu;

 protected:
  // Hands the number on for 20028, which derives from this class and would otherwise be built as a
  // 20013.
  CUcMcuBindDataRqst(uint16 aType, const std::string& aText, CUcID aId)
      : CUcMcuTextIdPdu(aType, aText, aId) {}
};

// 20028: 20013 and a trailing byte.
class CUcMcuBindDataRqstEx : public CUcMcuBindDataRqst {
 public:
  // Names the type and empty values in full, since the default constructor of the base would set
  // the type to 20013.
  CUcMcuBindDataRqstEx() : CUcMcuBindDataRqst(20028, std::string(), 0) {}
  // The flag is held as the byte given, not reduced to 0 or 1.
  CUcMcuBindDataRqstEx(const std::string& aText, CUcID aId, uint8 aFlag)
      : CUcMcuBindDataRqst(20028, aText, aId), m_byFlag(aFlag) {}
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  uint8 GetFlag() const { return m_byFlag; }

  // Hides the list of the base class instead of adding to it, so the text and the id are repeated
  // before the new byte. A change to the fields of 20013 does not reach 20028 unless it is made
  // here too.
  static constexpr auto Fields() {
    using S = CUcMcuBindDataRqstEx;
    return CPduFields<CPduStr<&S::m_strText>, CPduInt<&S::m_dwId>, CPduInt<&S::m_byFlag>>{};
  }

 private:
  uint8 m_byFlag = 0;
};

// 20014.
class CUcMcuBindDataRspn : public CUcPduBase {
 public:
  CUcMcuBindDataRspn() : CUcPduBase(20014) {}
  // The destination is the third argument, after the id. Both ids have the same type, so swapping
  // them still compiles.
  CUcMcuBindDataRspn(const std::string& aText, CUcID aId, CUcID aDstId, int aResult)
      : CUcPduBase(20014), m_strText(aText), m_dwId(aId), m_nResult(aResult) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  const std::string& GetText() const { return m_strText; }
  CUcID GetId() const { return m_dwId; }
  int GetResult() const { return m_nResult; }

  static constexpr auto Fields() {
    using S = CUcMcuBindDataRspn;
    // Listing m_dstId makes the destination part of the body: it is written from the base member
    // and read back into it. Messages without this entry leave it untouched.
    return CPduFields<CPduStr<&S::m_strText>, CPduInt<&S::m_dwId>, CPduInt<&S::m_dstId>,
                      CPduInt<&S::m_nResult>>{};
  }

 private:
  std::string m_strText;
  CUcID m_dwId = 0;
  // Starts as 0, unlike the result of the connect responses, which starts as 10001.
  int m_nResult = 0;
};

// 20015.
class CUcMcuIndexNotify : public CUcPduBase {
 public:
  CUcMcuIndexNotify() : CUcPduBase(20015) {}
  // The index is a u16 and the value a byte. A wider argument is narrowed at the call, so an index
  // of 65537 would arrive here as 1.
  CUcMcuIndexNotify(uint16 aIndex, uint8 aValue) : CUcPduBase(20015), m_wIndex(aIndex), m_byValue(aValue) {}
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  uint16 GetIndex() const { return m_wIndex; }
  uint8 GetValue() const { return m_byValue; }

  static constexpr auto Fields() {
    using S = CUcMcuIndexNotify;
    return CPduFields<CPduInt<&S::m_wIndex>, CPduInt<&S::m_byValue>>{};
  }

 private:
  uint16 m_wIndex = 0;
  uint8 m_byValue = 0;
};

// 20017: the wire has the constructor's third argument first, then the destination (second),
// then the user number (first).
class CUcMcuUserNumNotify : public CUcPduBase {
 public:
  CUcMcuUserNumNotify() : CUcPduBase(20017) {}
  // For a user number of 25, destination 7 and first id 3 the body is 3, 7, 25, the reverse of the
  // arguments.
  CUcMcuUserNumNotify(uint32 aUserNum, CUcID aDstId, CUcID aFirstId)
      : CUcPduBase(20017), m_dwUserNum(aUserNum), m_dwFirstId(aFirstId) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  uint32 GetUserNum() const { return m_dwUserNum; }
  CUcID GetFirstId() const { return m_dwFirstId; }

  static constexpr auto Fields() {
    using S = CUcMcuUserNumNotify;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwUserNum>>{};
  }

 private:
  uint32 m_dwUserNum = 0;
  CUcID m_dwFirstId = 0;
};

// 20018: wire order fourth, third (the destination), first, second argument.
class CUcMcuLicenseUpdateNotify : public CUcPduBase {
 public:
  CUcMcuLicenseUpdateNotify() : CUcPduBase(20018) {}
  // Arguments 10, 20, 7, 3 go out as 3, 7, 10, 20: the ids move to the front and swap places,
  // while the two values keep their order.
  CUcMcuLicenseUpdateNotify(uint32 aFirst, uint32 aSecond, CUcID aDstId, CUcID aFirstId)
      : CUcPduBase(20018), m_dwFirst(aFirst), m_dwSecond(aSecond), m_dwFirstId(aFirstId) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  uint32 GetFirst() const { return m_dwFirst; }
  uint32 GetSecond() const { return m_dwSecond; }
  CUcID GetFirstId() const { return m_dwFirstId; }

  static constexpr auto Fields() {
    using S = CUcMcuLicenseUpdateNotify;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwFirst>,
                      CPduInt<&S::m_dwSecond>>{};
  }

 private:
  uint32 m_dwFirst = 0;
  uint32 m_dwSecond = 0;
  CUcID m_dwFirstId = 0;
};

// The resources of 135: counted and linked only when the result is 0 (a receiver reads none
// otherwise); read whatever the result.
template <auto R, auto M>
struct CPduResourcesIfDone {
  // Writes the u16 count into the body and then links the resources behind the package. A message
  // built with three resources writes 3 and links three when the result is 0; with any other
  // result it writes 0 and links none, though it still holds the list. Returns what Link returns,
  // or 0 when there is nothing to link.
  template <class S>
  static int Put(CPduWriter& w, S& s) {
    // Tested once for both steps, so that the count and the linked records can't disagree. A count
    // of 3 with nothing linked would send the reader looking for records that are not there.
    const bool done = s.*R == 0;
    // The cast fixes the count at two bytes on the stream, whatever type the conditional
    // expression has; Size relies on that.
    w.os << static_cast<uint16>(done ? (s.*M).Count() : 0);
    return done ? (s.*M).Link(w.pkg) : 0;
  }
  // Needs no look at the result, because the sender has already written a count of 0 for a failed
  // join. The count has to be read first, as it tells how many records follow.
  template <class S>
  static int Get(CPduReader& r, S& s) {
    CPduAttachCount<M>::Get(r, s);
    return CPduAttachRecords<M, CPduGoOn>::Get(r, s);
  }
  // Covers the count alone. The resources are linked behind the package and not written into the
  // body, so the size is the same for every message.
  template <class S>
  static size_t Size(const S&) {
    return 2;
  }
};

// 135.
class CUcSvrMcuJoinConfRspn : public CUcPduBase {
 public:
  CUcSvrMcuJoinConfRspn() : CUcPduBase(135) {}
  // The result and the list stand in the middle of the arguments but late on the wire, which has
  // a1, the destination, a3, a6, a7, the result, a8 and then the resources.
  CUcSvrMcuJoinConfRspn(CUcID a1, CUcID aDstId, CUcID a3, int aResult, const std::vector<CUCResource*>& aRes,
                        CUcID a6, CUcID a7, uint32 a8)
      : CUcPduBase(135),
        m_dw1(a1),
        m_dw3(a3),
        m_dw6(a6),
        m_dw7(a7),
        m_nResult(aResult),
        m_dw8(a8),
        m_res(aRes) {
    m_dstId = aDstId;
  }
  // The three responses with attached resources (135, 137 and 139) use this form; the other codecs
  // written in this header use UC_PDU_CODEC_CONST.
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dw1; }
  CUcID GetId3() const { return m_dw3; }
  CUcID GetId6() const { return m_dw6; }
  CUcID GetId7() const { return m_dw7; }
  int GetResult() const { return m_nResult; }
  uint32 GetValue8() const { return m_dw8; }
  // Taken from the Received() part of m_res, the same part GetRes points into, so it is the bound
  // for indexing that pointer.
  uint16 GetResNum() const { return m_res.Received().Count(); }
  CUCResource* GetRes() const { return m_res.Received().Get(); }

  static constexpr auto Fields() {
    using S = CUcSvrMcuJoinConfRspn;
    // The resources have to stay last. Their count is written in place but the records are linked
    // behind the body, while the reader expects the records right after the count; a field added
    // after this entry would be written before the records and looked for after them.
    return CPduFields<CPduInt<&S::m_dw1>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dw3>, CPduInt<&S::m_dw6>,
                      CPduInt<&S::m_dw7>, CPduInt<&S::m_nResult>, CPduInt<&S::m_dw8>,
                      CPduResourcesIfDone<&S::m_nResult, &S::m_res>>{};
  }

 private:
  CUcID m_dw1 = 0;
  CUcID m_dw3 = 0;
  CUcID m_dw6 = 0;
  CUcID m_dw7 = 0;
  int m_nResult = 0;
  uint32 m_dw8 = 0;
  CPduAttached<CUCResource> m_res;
};

// 137 (two lists, one count for both; a decoded message holds them as one) and 139.
template <uint16 kType, bool kRoom>
class CUcMcuJoinRspnPdu : public CUcPduBase {
 public:
  CUcMcuJoinRspnPdu() : CUcPduBase(kType) {}
  // Exists only for 137. Two resources in aFirst and three in aSecond become one list of five
  // under a count of 5.
  CUcMcuJoinRspnPdu(CUcID a1, CUcID aDstId, CUcID a3, int aResult, const std::vector<CUCResource*>& aFirst,
                    const std::vector<CUCResource*>& aSecond) requires(kRoom)
      : CUcPduBase(kType), m_dw1(a1), m_dw3(a3), m_nResult(aResult), m_res(Joined(aFirst, aSecond)) {
    m_dstId = aDstId;
  }
  // Exists only for 139, which has no third id: m_dw3 stays 0 and Fields leaves it out.
  CUcMcuJoinRspnPdu(CUcID a1, CUcID aDstId, int aResult,
                    const std::vector<CUCResource*>& aRes) requires(!kRoom)
      : CUcPduBase(kType), m_dw1(a1), m_nResult(aResult), m_res(aRes) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dw1; }
  CUcID GetId3() const { return m_dw3; }
  int GetResult() const { return m_nResult; }
  // On a 137 this is the total of both lists. The wire has no mark where the first one ended, so a
  // receiver can't split them by count.
  uint16 GetResNum() const { return m_res.Received().Count(); }
  CUCResource* GetRes() const { return m_res.Received().Get(); }

  static constexpr auto Fields() {
    using S = CUcMcuJoinRspnPdu;
    // Unlike 135, the count and the records have no condition on the result here, so a list given
    // with a failed result is not held back. They stay last for the same reason as in 135.
    return CPduFields<CPduInt<&S::m_dw1>, CPduInt<&S::m_dstId>, CPduPresent<kRoom, CPduInt<&S::m_dw3>>,
                      CPduInt<&S::m_nResult>, CPduAttachCount<&S::m_res>,
                      CPduAttachRecords<&S::m_res, CPduGoOn>>{};
  }

 private:
  // Takes the first list by value and appends to that copy, so the caller's vectors stay as they
  // were. Only pointers are copied; the resources themselves are still the caller's. It is static
  // because it runs while the message is being constructed and needs none of its members.
  static std::vector<CUCResource*> Joined(std::vector<CUCResource*> first,
                                          const std::vector<CUCResource*>& second) {
    // Since first is a copy, the range inserted never belongs to the vector that grows, even when
    // a caller passes the same vector twice.
    first.insert(first.end(), second.begin(), second.end());
    return first;
  }

  CUcID m_dw1 = 0;
  CUcID m_dw3 = 0;
  int m_nResult = 0;
  CPduAttached<CUCResource> m_res;
};
class CUcSvrMcuJoinRoomRspn : public CUcMcuJoinRspnPdu<137, true> {
 public:
  using CUcMcuJoinRspnPdu::CUcMcuJoinRspnPdu;
};
class CUcSvrMcuJoinSessionRspn : public CUcMcuJoinRspnPdu<139, false> {
 public:
  using CUcMcuJoinRspnPdu::CUcMcuJoinRspnPdu;
};

// 136 and 138: first id and destination only, always succeeding.
class CUcSvrMcuJoinRoomRqst : public CUcIdPairPdu<136> {
 public:
  using CUcIdPairPdu::CUcIdPairPdu;
};
class CUcSvrMcuJoinSessionRqst : public CUcIdPairPdu<138> {
 public:
  using CUcIdPairPdu::CUcIdPairPdu;
};

// A first id, the destination and one value V (kDefault in a default-built message): 140,
// 20021, 20211 to 20213 here, 20025 and 20220 among the status messages.
template <uint16 kType, class V = int, V kDefault = 0>
class CUcMcuIdsValuePdu : public CUcPduBase {
 public:
  // The one place where kDefault counts; the other constructor sets the value it is given.
  CUcMcuIdsValuePdu() : CUcPduBase(kType) {}
  CUcMcuIdsValuePdu(CUcID aFirstId, CUcID aDstId, V aValue)
      : CUcPduBase(kType), m_dwFirstId(aFirstId), m_value(aValue) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  V GetValue() const { return m_value; }

  static constexpr auto Fields() {
    using S = CUcMcuIdsValuePdu;
    // The value travels in the width of V, so choosing another V for a message changes its wire
    // format.
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_value>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  V m_value = kDefault;
};
// Only a default-built message starts with 11; the other constructor still needs its value spelled
// out.
class CUcSvrMcuRosterDuplicateNotify : public CUcMcuIdsValuePdu<140, int, 11> {
 public:
  using CUcMcuIdsValuePdu::CUcMcuIdsValuePdu;
};
class CUcSvrMcuNodeDetachRspn : public CUcMcuIdsValuePdu<20021> {
 public:
  using CUcMcuIdsValuePdu::CUcMcuIdsValuePdu;
  // The result is the value of the base under another name, so GetValue gives the same number.
  int GetResult() const { return GetValue(); }
};
// 20211: the channel, the destination (the user's node id), the result.
class CUcSvrMcuJoinChannRspn : public CUcMcuIdsValuePdu<20211> {
 public:
  using CUcMcuIdsValuePdu::CUcMcuIdsValuePdu;
  int GetResult() const { return GetValue(); }
};
// 20212: the user, the destination (the channel), a value the client sends as 0.
class CUcSvrMcuLeaveChannRqst : public CUcMcuIdsValuePdu<20212> {
 public:
  using CUcMcuIdsValuePdu::CUcMcuIdsValuePdu;
};
// 20213: its result is read with GetReason.
class CUcSvrMcuLeaveChannRspn : public CUcMcuIdsValuePdu<20213> {
 public:
  using CUcMcuIdsValuePdu::CUcMcuIdsValuePdu;
  int GetReason() const { return GetValue(); }
};

// 20210 (always succeeds) and 20224: the joining node and the channel, neither of them the
// destination id, which does not travel.
template <uint16 kType, bool kEx>
class CUcMcuJoinChannRqstPdu : public CUcPduBase {
 public:
  CUcMcuJoinChannRqstPdu() : CUcPduBase(kType) {}
  // Exists only for 20210. The node comes first and the channel second; both have the same type,
  // so a swapped call still compiles.
  CUcMcuJoinChannRqstPdu(CUcID aNodeId, CUcID aChannelId) requires(!kEx)
      : CUcPduBase(kType), m_dwNodeId(aNodeId), m_dwChannelId(aChannelId) {}
  CUcMcuJoinChannRqstPdu(CUcID aNodeId, CUcID aChannelId, uint32 aValue) requires(kEx)
      : CUcPduBase(kType), m_dwNodeId(aNodeId), m_dwChannelId(aChannelId), m_dwValue(aValue) {}
  // The codes follow the template argument: 0 for 20210 and 10001 for 20224. A third message made
  // from this template would get one or the other with its kEx.
  UC_PDU_CODEC_CONST(kEx ? RV_ERROR_FAILURE : 0, kEx ? RV_ERROR_FAILURE : 0)

  CUcID GetNodeId() const { return m_dwNodeId; }
  CUcID GetChannelId() const { return m_dwChannelId; }
  // Gives 0 on a 20210, which does not carry the value.
  uint32 GetValue() const { return m_dwValue; }

  static constexpr auto Fields() {
    using S = CUcMcuJoinChannRqstPdu;
    // The two messages share their start; a 20224 only adds the u32 at the end.
    return CPduFields<CPduInt<&S::m_dwNodeId>, CPduInt<&S::m_dwChannelId>,
                      CPduPresent<kEx, CPduInt<&S::m_dwValue>>>{};
  }

 private:
  CUcID m_dwNodeId = 0;
  CUcID m_dwChannelId = 0;
  uint32 m_dwValue = 0;
};
class CUcSvrMcuJoinChannRqst : public CUcMcuJoinChannRqstPdu<20210, false> {
 public:
  using CUcMcuJoinChannRqstPdu::CUcMcuJoinChannRqstPdu;
};
class CUcSvrMcuJoinChannRqstEx : public CUcMcuJoinChannRqstPdu<20224, true> {
 public:
  using CUcMcuJoinChannRqstPdu::CUcMcuJoinChannRqstPdu;
};

// 20020.
class CUcSvrMcuNodeDetachRqst : public CUcPduBase {
 public:
  CUcSvrMcuNodeDetachRqst() : CUcPduBase(20020) {}
  // The arguments are in wire order here, and the flag is kept as the byte given.
  CUcSvrMcuNodeDetachRqst(CUcID aFirstId, CUcID aDstId, int aValue, uint8 aFlag)
      : CUcPduBase(20020), m_dwFirstId(aFirstId), m_nValue(aValue), m_byFlag(aFlag) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  int GetValue() const { return m_nValue; }
  uint8 GetFlag() const { return m_byFlag; }

  static constexpr auto Fields() {
    using S = CUcSvrMcuNodeDetachRqst;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_nValue>,
                      CPduInt<&S::m_byFlag>>{};
  }

 private:
  // Holds only the first id; the destination that follows it on the wire is kept in the base
  // class.
  CUcID m_dwFirstId = 0;
  int m_nValue = 0;
  uint8 m_byFlag = 0;
};
