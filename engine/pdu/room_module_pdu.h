// The room-module family: its own base, type space and factory, carried inside the conference
// message 3010 (CUcRoomAppDataBase). This file holds the carrier, the base and factory, the
// sequence records and the messages of the server-kept request queues (sequences) and the
// broadcast notice 110; the app-server messages of the family are in room_app_pdu.h.
//
// Room-module codes (11, 12, 30 to 54, 110, 1011 to 1022) overlap conference codes; the two
// factories never share a table. Records inside these messages travel in the message's own
// stream. Entries given to constructors by pointer are borrowed (they must live until the
// message is encoded); what Decode makes is the message's own.
#pragma once

#include <string>
#include <vector>

#include "engine/base/reference_control.h"
#include "engine/pdu/pdu_class.h"
#include "engine/pdu/pdu_codec.h"
#include "engine/pdu/pdu_field_kinds.h"
#include "engine/pdu/pdu_record_kinds.h"
#include "engine/pdu/uc_pdu_base.h"

// 3010: the room-module message rides behind the two ids, to the end of the conference
// message, in a duplicate of the sender's package (or of what followed the ids on receipt).
// Encode and Decode always succeed.
class CUcRoomAppDataBase : public CUcPduBase {
 public:
  CUcRoomAppDataBase() : CUcPduBase(3010) {}
  CUcRoomAppDataBase(const CUcID& aFirstId, const CUcID& aDstId, CDataPackage& aMessage)
      : CUcPduBase(3010), m_dwFirstId(aFirstId) {
    m_dstId = aDstId;
    m_message.Take(aMessage);
  }
  UC_PDU_CODEC_CONST(0, 0)

  CUcID GetFirstId() const { return m_dwFirstId; }
  // The carried room-module message, or null when none came; it belongs to the carrier.
  CDataPackage* GetData() const { return m_message.Get(); }

  static constexpr auto Fields() {
    using S = CUcRoomAppDataBase;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduTail<&S::m_message>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  CPduPayload m_message;
};

#define UC_ROOM_MODULE_DECODE_EXCEPTION RV_ERROR_INVALID_ARG

// The base of every room-module message: a reference count without a lock and the u16 type.
class CUcRoomModulePduBase : public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  CUcRoomModulePduBase() = default;
  explicit CUcRoomModulePduBase(uint16 aType) : m_wType(aType) {}
  ~CUcRoomModulePduBase() override = default;

  int Encode(CDataPackage& aPkg) const;
  int Decode(CDataPackage& aPkg);
  int GetLength() const { return 2; }
  uint16 GetType() const { return m_wType; }

  // Decodes one room-module message. 0 for every known code whatever its body held (unread
  // fields keep their defaults) and for unknown codes (no message); a sequence settings message
  // or entry list (11, 12, 31, 32) whose count the bytes cannot hold is refused with 10009 (the
  // message is the caller's, not to be used); 10008 when decoding threw. The caller owns and releases what aPdu holds.
  static int DecodePdu(CDataPackage& aPkg, CUcRoomModulePduBase*& aPdu);
  static int PeekType(CDataPackage& aPkg, unsigned short& aType);

 protected:
  uint16 m_wType = 10;  // 10 belongs to no room-module message
};

typedef CPduClassT<CUcRoomModulePduBase> CUcRoomModulePduClass;
#define UC_ROOM_MODULE_PDU_CLASS(code, T) UC_PDU_CLASS_OF(CUcRoomModulePduBase, code, T)

std::span<const CUcRoomModulePduClass> GetRoomModuleSequencePduClasses();
std::span<const CUcRoomModulePduClass> GetRoomAppSvrPduClasses();
const CUcRoomModulePduClass* FindRoomModulePduClass(uint16 type);
std::span<const CUcRoomModulePduClass> GetAllRoomModulePduClasses();

// The settings of one queue: 20 bytes.
class CSequenceInfo {
 public:
  static constexpr unsigned kMinWireLength = 20;

  int Encode(CDataPackage& aPkg) const { return CPduCodec::EncodeRecord<RV_ERROR_FAILURE>(*this, aPkg); }
  int Decode(CDataPackage& aPkg) { return CPduCodec::DecodeRecord<RV_ERROR_FAILURE>(*this, aPkg); }
  int GetLength() const { return CPduCodec::RecordLength(*this); }

  int m_nParam1 = 0;  // the server's, carried unread
  int m_nMaxSequenceNum = 0;
  int m_nMaxSequencePerUser = 0;
  int m_nParam2 = 0;      // the server's, carried unread
  bool m_bParam = false;  // a u32 of 0 or 1; true when the signed value is above 0

  static constexpr auto Fields() {
    using S = CSequenceInfo;
    return CPduFields<CPduInt<&S::m_nParam1>, CPduInt<&S::m_nMaxSequenceNum>,
                      CPduInt<&S::m_nMaxSequencePerUser>, CPduInt<&S::m_nParam2>,
                      CPduBool<&S::m_bParam, PDU_POSITIVE_IS_TRUE>>{};
  }
};

// The kind of a queue entry; entries of type 1 are neither counted nor limited.
enum SequenceType : uint32 {};

// One entry of a queue: 13 bytes and its two texts; only the low byte of the type travels.
class CSequenceData {
 public:
  static constexpr unsigned kMinWireLength = 13;

  int Encode(CDataPackage& aPkg) const { return CPduCodec::EncodeRecord<RV_ERROR_FAILURE>(*this, aPkg); }
  int Decode(CDataPackage& aPkg) { return CPduCodec::DecodeRecord<RV_ERROR_FAILURE>(*this, aPkg); }
  int GetLength() const { return CPduCodec::RecordLength(*this); }

  std::string m_strId;
  SequenceType m_nType{};
  uint32 m_dwUserId = 0;
  std::string m_strText;
  int m_nParam = -1;

  static constexpr auto Fields() {
    using S = CSequenceData;
    return CPduFields<CPduInt<&S::m_dwUserId>, CPduInt<&S::m_nParam>, CPduStr<&S::m_strId>,
                      CPduStr<&S::m_strText>, CPduAs<uint8, &S::m_nType>>{};
  }
};

// An optional entry: a u32 word, then the entry when the word says so. The writer sends 1 and
// the entry when it holds one, else 0. The reader reads it when the word is above 0 taken as
// signed (kPositive) or else when it is not 0.
template <auto P, bool kPositive>
struct CPduHeldEntry {
  template <class S>
  static int Put(CPduWriter& w, S& s) {
    CSequenceData* entry = (s.*P).Get();
    w.os << static_cast<uint32>(entry ? 1 : 0);
    return entry ? CPduCodec::FieldsOf<CSequenceData>::Put(w, *entry) : 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    uint32 word = 0;
    r.is >> word;
    if (!(kPositive ? static_cast<int32_t>(word) > 0 : word != 0)) return 0;
    return CPduCodec::FieldsOf<CSequenceData>::Get(r, *(s.*P).Make());
  }
  template <class S>
  static size_t Size(const S& s) {
    const CSequenceData* entry = (s.*P).Get();
    return 4 + (entry ? CPduCodec::FieldsOf<CSequenceData>::Size(*entry) : 0);
  }
};

// An entry behind a stored word (53, 54): the writer sends the word as held and the entry when
// it holds one; the reader reads the entry when the word is not 0.
template <auto W, auto P>
struct CPduWordEntry {
  template <class S>
  static int Put(CPduWriter& w, S& s) {
    w.os << s.*W;
    CSequenceData* entry = (s.*P).Get();
    return entry ? CPduCodec::FieldsOf<CSequenceData>::Put(w, *entry) : 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    r.is >> s.*W;
    if (s.*W == 0) return 0;
    return CPduCodec::FieldsOf<CSequenceData>::Get(r, *(s.*P).Make());
  }
  template <class S>
  static size_t Size(const S& s) {
    return CPduHeldEntry<P, false>::Size(s);
  }
};

// The settings array of 11 and 12: an i32 count and that many CSequenceInfo. A count above what
// the bytes left could hold is refused with 10009 before anything is made, and remembered, so
// that the factory does not hand such a message on as a good one.
template <auto M, auto Refused>
struct CPduSettings {
  template <class S>
  static int Put(CPduWriter& w, S& s) {
    const auto& list = s.*M;
    w.os << list.Count();
    for (int i = 0; list.Get() && i < list.Count(); ++i)
      CPduCodec::FieldsOf<CSequenceInfo>::Put(w, list.Get()[i]);
    return 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    int count = 0;
    r.is >> count;
    auto& list = s.*M;
    if (count <= 0) {
      list.Make(0);
      list.SetCount(count);
      return 0;
    }
    if (static_cast<unsigned>(count) > r.pkg.GetPackageLength() / CSequenceInfo::kMinWireLength) {
      s.*Refused = true;
      return RV_ERROR_CHECK_FAILED;
    }
    CSequenceInfo* recs = list.Make(count);
    for (int i = 0; i < count; ++i) CPduCodec::FieldsOf<CSequenceInfo>::Get(r, recs[i]);
    return 0;
  }
  template <class S>
  static size_t Size(const S& s) {
    const auto& list = s.*M;
    return 4 + (list.Get() && list.Count() > 0 ? CSequenceInfo::kMinWireLength * list.Count() : 0);
  }
};

// The entries of 31 and 32: a u16 count and that many entries. A count above what the bytes
// left could hold is refused with 10009 before any entry is made, and remembered, as for the
// settings.
template <auto M, auto Refused>
struct CPduSequenceList {
  template <class S>
  static int Put(CPduWriter& w, S& s) {
    return CPduInlineList<M>::Put(w, s);
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    uint16 count = 0;
    r.is >> count;
    auto& list = s.*M;
    list.Clear();
    if (count > r.pkg.GetPackageLength() / CSequenceData::kMinWireLength) {
      s.*Refused = true;
      return RV_ERROR_CHECK_FAILED;
    }
    for (uint16 i = 0; i < count && r.is.IsGood(); ++i) CPduCodec::FieldsOf<CSequenceData>::Get(r, *list.Add());
    return 0;
  }
  template <class S>
  static size_t Size(const S& s) {
    return CPduInlineList<M>::Size(s);
  }
};

// 11 and 12: the queues' settings (borrowed from the constructor's caller).
class CUcRoomModuleSequenceSettings : public CUcRoomModulePduBase {
 public:
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  int GetCount() const { return m_settings.Count(); }
  CSequenceInfo* GetSettings() const { return m_settings.Get(); }
  // Whether Decode refused a count larger than the message could carry.
  bool IsCountRefused() const { return m_bRefused; }

  static constexpr auto Fields() {
    using S = CUcRoomModuleSequenceSettings;
    return CPduFields<CPduSettings<&S::m_settings, &S::m_bRefused>>{};
  }

 protected:
  CUcRoomModuleSequenceSettings(uint16 aType, int aCount, CSequenceInfo* aSettings)
      : CUcRoomModulePduBase(aType), m_settings(aCount, aSettings, CPduArray<CSequenceInfo, int>::BORROWED) {}

 private:
  CPduArray<CSequenceInfo, int> m_settings;
  bool m_bRefused = false;
};
class CUcRoomModuleCreateSequenceRqst : public CUcRoomModuleSequenceSettings {
 public:
  CUcRoomModuleCreateSequenceRqst() : CUcRoomModuleSequenceSettings(11, 0, nullptr) {}
  CUcRoomModuleCreateSequenceRqst(CSequenceInfo* aSettings, int aCount)
      : CUcRoomModuleSequenceSettings(11, aCount, aSettings) {}
};
class CUcRoomModuleCreateSequencenotify : public CUcRoomModuleSequenceSettings {
 public:
  CUcRoomModuleCreateSequencenotify() : CUcRoomModuleSequenceSettings(12, 0, nullptr) {}
  CUcRoomModuleCreateSequencenotify(int aCount, CSequenceInfo* aSettings)
      : CUcRoomModuleSequenceSettings(12, aCount, aSettings) {}
};

// A queue index and up to three more fields: a user id (kUser), a value (kValue, u32) and a
// text (kText), in that order: 30, 35 to 43, 45, 52.
template <uint16 kType, bool kUser, bool kValue, bool kText>
class CUcSequencePdu : public CUcRoomModulePduBase {
 public:
  CUcSequencePdu() : CUcRoomModulePduBase(kType) {}
  explicit CUcSequencePdu(int aIndex) requires(!kUser && !kValue && !kText)
      : CUcRoomModulePduBase(kType), m_nIndex(aIndex) {}
  CUcSequencePdu(int aIndex, CUcID aUserId) requires(kUser && !kText)
      : CUcRoomModulePduBase(kType), m_nIndex(aIndex), m_dwUserId(aUserId) {}
  CUcSequencePdu(int aIndex, const std::string& aText) requires(!kUser && !kValue && kText)
      : CUcRoomModulePduBase(kType), m_nIndex(aIndex), m_strText(aText) {}
  // The second argument is the user (kUser) or the value (kValue).
  CUcSequencePdu(int aIndex, uint32 aUserOrValue,
                 const std::string& aText) requires((kUser || kValue) && kText)
      : CUcRoomModulePduBase(kType),
        m_nIndex(aIndex),
        m_dwUserId(kUser ? aUserOrValue : 0),
        m_dwValue(kValue ? aUserOrValue : 0),
        m_strText(aText) {}
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  int GetSequenceIndex() const { return m_nIndex; }
  int GetIndexFlag() const { return m_nIndex; }
  CUcID GetUserId() const { return m_dwUserId; }
  uint32 GetValue() const { return m_dwValue; }
  const std::string& GetText() const { return m_strText; }

  static constexpr auto Fields() {
    using S = CUcSequencePdu;
    return CPduFields<CPduInt<&S::m_nIndex>, CPduPresent<kUser, CPduInt<&S::m_dwUserId>>,
                      CPduPresent<kValue, CPduInt<&S::m_dwValue>>,
                      CPduPresent<kText, CPduStr<&S::m_strText>>>{};
  }

 private:
  int m_nIndex = 0;
  CUcID m_dwUserId = 0;
  uint32 m_dwValue = 0;
  std::string m_strText;
};
// 30, 37, 41: the index and a user.
class CUcRoomModultRegisterSequenceRqst : public CUcSequencePdu<30, true, false, false> {
 public:
  using CUcSequencePdu::CUcSequencePdu;
};
class CUcRoomModulecancelothersequencerqst : public CUcSequencePdu<37, true, false, false> {
 public:
  using CUcSequencePdu::CUcSequencePdu;
};
class CUcRoomModulemanualunselectcurrentrqst : public CUcSequencePdu<41, true, false, false> {
 public:
  using CUcSequencePdu::CUcSequencePdu;
};
// 35, 45: the index and the entry as the caller names it.
class CUcRoomModulecancelSequencerqst : public CUcSequencePdu<35, false, false, true> {
 public:
  using CUcSequencePdu::CUcSequencePdu;
};
class CUcRoomModuleSetSequenceFirst : public CUcSequencePdu<45, false, false, true> {
 public:
  using CUcSequencePdu::CUcSequencePdu;
};
// 36, 38, 39, 42, 43: the index only.
class CUcRoomModulecancelallsequencerqst : public CUcSequencePdu<36, false, false, false> {
 public:
  using CUcSequencePdu::CUcSequencePdu;
};
class CUcRoomModulepauseautoselectrqst : public CUcSequencePdu<38, false, false, false> {
 public:
  using CUcSequencePdu::CUcSequencePdu;
};
class CUcRoomModuleresumeautoselectrqst : public CUcSequencePdu<39, false, false, false> {
 public:
  using CUcSequencePdu::CUcSequencePdu;
};
class CUcRoomModulepauseautoselectrspn : public CUcSequencePdu<42, false, false, false> {
 public:
  using CUcSequencePdu::CUcSequencePdu;
};
class CUcRoomModuleresumeautoselectrspn : public CUcSequencePdu<43, false, false, false> {
 public:
  using CUcSequencePdu::CUcSequencePdu;
};
// 40: the index, a user and the entry to select.
class CUcRoomModulemanualselectrqst : public CUcSequencePdu<40, true, false, true> {
 public:
  using CUcSequencePdu::CUcSequencePdu;
};
// 52: the index, a value and the entry moved to the head.
class CUcRoomModuleSetSequencefirstNotify : public CUcSequencePdu<52, false, true, true> {
 public:
  using CUcSequencePdu::CUcSequencePdu;
};

// 33: the index and the result of a request (10009 until read).
class CUcRoomModuleRequestSequencerspn : public CUcRoomModulePduBase {
 public:
  CUcRoomModuleRequestSequencerspn() : CUcRoomModulePduBase(33) {}
  CUcRoomModuleRequestSequencerspn(int aIndex, int aResult)
      : CUcRoomModulePduBase(33), m_nIndex(aIndex), m_nResult(aResult) {}
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  int GetSequenceIndex() const { return m_nIndex; }
  int GetResult() const { return m_nResult; }

  static constexpr auto Fields() {
    using S = CUcRoomModuleRequestSequencerspn;
    return CPduFields<CPduInt<&S::m_nIndex>, CPduInt<&S::m_nResult>>{};
  }

 private:
  int m_nIndex = 0;
  int m_nResult = RV_ERROR_CHECK_FAILED;
};

// 34: a request for another user (the entry's user), with a force-first flag (a u32 of 1 or 0).
class CUcRoomModuleReqestforotherSequencerqst : public CUcRoomModulePduBase {
 public:
  CUcRoomModuleReqestforotherSequencerqst() : CUcRoomModulePduBase(34) {}
  CUcRoomModuleReqestforotherSequencerqst(int aIndex, CUcID aRequesterId, const CSequenceData& aEntry,
                                          unsigned char aForceFirst)
      : CUcRoomModulePduBase(34),
        m_nIndex(aIndex),
        m_dwRequesterId(aRequesterId),
        m_byForceFirst(aForceFirst),
        m_entry(aEntry) {}
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  int GetSequenceIndex() const { return m_nIndex; }
  CUcID GetRequesterId() const { return m_dwRequesterId; }
  uint8 GetForceFirst() const { return m_byForceFirst; }
  const CSequenceData& GetEntry() const { return m_entry; }

  static constexpr auto Fields() {
    using S = CUcRoomModuleReqestforotherSequencerqst;
    return CPduFields<CPduInt<&S::m_nIndex>, CPduInt<&S::m_dwRequesterId>,
                      CPduBool<&S::m_byForceFirst, PDU_NONZERO_IS_TRUE>, CPduInline<&S::m_entry>>{};
  }

 private:
  int m_nIndex = 0;
  CUcID m_dwRequesterId = 0;
  uint8 m_byForceFirst = 0;
  CSequenceData m_entry;
};

// 46: the entry to select, held by value.
class CUcRoomModulemanualselectcurrentrqstex : public CUcRoomModulePduBase {
 public:
  CUcRoomModulemanualselectcurrentrqstex() : CUcRoomModulePduBase(46) {}
  CUcRoomModulemanualselectcurrentrqstex(int aIndex, const CSequenceData& aEntry)
      : CUcRoomModulePduBase(46), m_nIndex(aIndex), m_entry(aEntry) {}
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  int GetSequenceIndex() const { return m_nIndex; }
  const CSequenceData& GetEntry() const { return m_entry; }

  static constexpr auto Fields() {
    using S = CUcRoomModulemanualselectcurrentrqstex;
    return CPduFields<CPduInt<&S::m_nIndex>, CPduInline<&S::m_entry>>{};
  }

 private:
  int m_nIndex = 0;
  CSequenceData m_entry;
};

// 44, 50, 51: the index and an optional entry (borrowed from the constructor's caller).
template <uint16 kType>
class CUcSequenceEntryPdu : public CUcRoomModulePduBase {
 public:
  CUcSequenceEntryPdu() : CUcRoomModulePduBase(kType) {}
  CUcSequenceEntryPdu(int aIndex, CSequenceData* aEntry)
      : CUcRoomModulePduBase(kType), m_nIndex(aIndex), m_entry(aEntry) {}
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  int GetSequenceIndex() const { return m_nIndex; }
  // The entry, or null when none was sent.
  CSequenceData* GetEntry() const { return m_entry.Get(); }

  static constexpr auto Fields() {
    using S = CUcSequenceEntryPdu;
    return CPduFields<CPduInt<&S::m_nIndex>, CPduHeldEntry<&S::m_entry, false>>{};
  }

 private:
  int m_nIndex = 0;
  CPduRecordPtr<CSequenceData> m_entry;
};
class CUcRoomModulecurrentselectrspn : public CUcSequenceEntryPdu<44> {
 public:
  using CUcSequenceEntryPdu::CUcSequenceEntryPdu;
};
class CUcRoomModulecurrentremoverqst : public CUcSequenceEntryPdu<50> {
 public:
  using CUcSequenceEntryPdu::CUcSequenceEntryPdu;
};
class CUcRoomModulecurrentremoveconfirm : public CUcSequenceEntryPdu<51> {
 public:
  using CUcSequenceEntryPdu::CUcSequenceEntryPdu;
};

// 53, 54: the index, a value, a stored entry word and the entry (a copy the message owns).
// 53 always holds one; 54 holds one when its constructor is given one.
template <uint16 kType>
class CUcSequenceOtherRspnPdu : public CUcRoomModulePduBase {
 public:
  CUcSequenceOtherRspnPdu() : CUcRoomModulePduBase(kType) {}
  CUcSequenceOtherRspnPdu(int aIndex, unsigned int aValue, const CSequenceData& aEntry,
                          unsigned char aKept) requires(kType == 53)
      : CUcRoomModulePduBase(kType), m_nIndex(aIndex), m_dwValue(aValue), m_dwWord(1), m_byKept(aKept) {
    m_entry.Copy(aEntry);
  }
  CUcSequenceOtherRspnPdu(int aIndex, unsigned int aValue, CSequenceData* aEntry) requires(kType == 54)
      : CUcRoomModulePduBase(kType), m_nIndex(aIndex), m_dwValue(aValue), m_dwWord(aEntry ? 1 : 0) {
    if (aEntry) m_entry.Copy(*aEntry);
  }
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  int GetIndexFlag() const { return m_nIndex; }
  uint32 GetValue() const { return m_dwValue; }
  CSequenceData* GetEntry() const { return m_entry.Get(); }
  // The byte 53's constructor keeps without sending it.
  uint8 GetKept() const { return m_byKept; }

  static constexpr auto Fields() {
    using S = CUcSequenceOtherRspnPdu;
    return CPduFields<CPduInt<&S::m_nIndex>, CPduInt<&S::m_dwValue>,
                      CPduWordEntry<&S::m_dwWord, &S::m_entry>>{};
  }

 private:
  int m_nIndex = 0;
  uint32 m_dwValue = 0;
  uint32 m_dwWord = 0;
  uint8 m_byKept = 0;
  CPduRecordPtr<CSequenceData> m_entry;
};
class CUcRoomModuleRequestforOtherSequenceRspn : public CUcSequenceOtherRspnPdu<53> {
 public:
  using CUcSequenceOtherRspnPdu::CUcSequenceOtherRspnPdu;
};
class CUcRoomModuleCancelOtherSequenceRspn : public CUcSequenceOtherRspnPdu<54> {
 public:
  using CUcSequenceOtherRspnPdu::CUcSequenceOtherRspnPdu;
};

// 31: the registration answer: index, result, a flag (u32 of 1 or 0), the current entry when
// the word is above 0, then the listed entries. Entries given to the constructor are borrowed.
class CUcRoomModuleRegisterSequenceRspn : public CUcRoomModulePduBase {
 public:
  CUcRoomModuleRegisterSequenceRspn() : CUcRoomModulePduBase(31) {}
  CUcRoomModuleRegisterSequenceRspn(int aIndex, int aResult, const std::vector<CSequenceData*>& aEntries,
                                    CSequenceData* aCurrent, unsigned char aFlag)
      : CUcRoomModulePduBase(31),
        m_nIndex(aIndex),
        m_nResult(aResult),
        m_byFlag(aFlag),
        m_current(aCurrent),
        m_entries(CPduOwnedList<CSequenceData>::Borrow{}, aEntries) {}
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  int GetSequenceIndex() const { return m_nIndex; }
  int GetResult() const { return m_nResult; }
  uint8 GetFlag() const { return m_byFlag; }
  CSequenceData* GetCurrent() const { return m_current.Get(); }
  const std::vector<CSequenceData*>& GetEntries() const { return m_entries.Items(); }
  // Whether Decode refused an entry count larger than the message could carry.
  bool IsCountRefused() const { return m_bRefused; }

  static constexpr auto Fields() {
    using S = CUcRoomModuleRegisterSequenceRspn;
    return CPduFields<CPduInt<&S::m_nIndex>, CPduInt<&S::m_nResult>,
                      CPduBool<&S::m_byFlag, PDU_NONZERO_IS_TRUE>, CPduHeldEntry<&S::m_current, true>,
                      CPduSequenceList<&S::m_entries, &S::m_bRefused>>{};
  }

 private:
  int m_nIndex = 0;
  int m_nResult = 0;
  uint8 m_byFlag = 0;
  CPduRecordPtr<CSequenceData> m_current;
  CPduOwnedList<CSequenceData> m_entries;
  bool m_bRefused = false;
};

// 32: the published queue: index, a value, a user id, the listed entries, then the current
// entry when the word is not 0.
class CUcRoomModuleSequencePublish : public CUcRoomModulePduBase {
 public:
  CUcRoomModuleSequencePublish() : CUcRoomModulePduBase(32) {}
  CUcRoomModuleSequencePublish(int aIndex, const std::vector<CSequenceData*>& aEntries,
                               CSequenceData* aCurrent, int aValue, CUcID aUserId)
      : CUcRoomModulePduBase(32),
        m_nIndex(aIndex),
        m_nValue(aValue),
        m_dwUserId(aUserId),
        m_entries(CPduOwnedList<CSequenceData>::Borrow{}, aEntries),
        m_current(aCurrent) {}
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  int GetSequenceIndex() const { return m_nIndex; }
  int GetValue() const { return m_nValue; }
  CUcID GetUserId() const { return m_dwUserId; }
  const std::vector<CSequenceData*>& GetEntries() const { return m_entries.Items(); }
  CSequenceData* GetCurrent() const { return m_current.Get(); }
  // Whether Decode refused an entry count larger than the message could carry.
  bool IsCountRefused() const { return m_bRefused; }

  static constexpr auto Fields() {
    using S = CUcRoomModuleSequencePublish;
    return CPduFields<CPduInt<&S::m_nIndex>, CPduInt<&S::m_nValue>, CPduInt<&S::m_dwUserId>,
                      CPduSequenceList<&S::m_entries, &S::m_bRefused>, CPduHeldEntry<&S::m_current, false>>{};
  }

 private:
  int m_nIndex = 0;
  int m_nValue = 0;
  CUcID m_dwUserId = 0;
  CPduOwnedList<CSequenceData> m_entries;
  CPduRecordPtr<CSequenceData> m_current;
  bool m_bRefused = false;
};

// 110: a broadcast text, every byte to the end of the message (a duplicate the message owns,
// linked behind the type on encoding).
class CUcRoomModuleBroadmsgNotify : public CUcRoomModulePduBase {
 public:
  CUcRoomModuleBroadmsgNotify() : CUcRoomModulePduBase(110) {}
  explicit CUcRoomModuleBroadmsgNotify(CDataPackage* aText) : CUcRoomModulePduBase(110) {
    if (aText) m_text.Take(*aText);
  }
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  CDataPackage* GetData() const { return m_text.Get(); }
  unsigned GetDataLength() const { return m_text.GetLength(); }

  static constexpr auto Fields() {
    using S = CUcRoomModuleBroadmsgNotify;
    return CPduFields<CPduTail<&S::m_text>>{};
  }

 private:
  CPduPayload m_text;
};
