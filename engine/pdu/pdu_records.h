// The records conference messages carry: resources, roster entries and their changes, rooms,
// sessions, tokens and user-data entries. A record has no type code and no length prefix; it is
// written in place with a stream of its own. Data members are public: the session and room
// layers fill and read them field by field.
#pragma once

#include <string>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/pdu/pdu_codec.h"
#include "engine/pdu/pdu_field_kinds.h"
#include "engine/pdu/pdu_record_kinds.h"
#include "engine/pdu/pdu_types.h"

// A resource's value: a number, or, when the number is kTextValue, the text.
class CUCValue {
 public:
  static constexpr uint32 kTextValue = 0xFFFFFFFF;

  uint32 m_dwNumber = kTextValue;
  std::string m_strText;

  static constexpr auto Fields() {
    using S = CUCValue;
    return CPduFields<CPduInt<&S::m_dwNumber>, CPduIf<&S::m_dwNumber, kTextValue, CPduStr<&S::m_strText>>>{};
  }
};

// One resource of a conference, room or session: a named setting or a media channel.
// It owns a cached encoding (EncodeSelf) that messages link behind their packages; a cached
// encoding is reused as it is even when the fields have changed since.
class CUCResource {
 public:
  CUCResource() = default;
  CUCResource(const CUCResource& other);
  CUCResource& operator=(const CUCResource& other);
  ~CUCResource();

  // The shortest encoding: a number value and an empty description.
  static constexpr unsigned kMinWireLength = 12;

  int Encode(CDataPackage& aPkg) const { return CPduCodec::EncodeRecord<RV_ERROR_FAILURE>(*this, aPkg); }
  int Decode(CDataPackage& aPkg) { return CPduCodec::DecodeRecord<RV_ERROR_FAILURE>(*this, aPkg); }
  int GetLength() const { return CPduCodec::RecordLength(*this); }

  // Encodes into a package of its own and keeps it; the old one stays when this fails.
  int EncodeSelf();
  const CDataPackage* GetEncoding() const { return m_pEncoding; }

  uint16 m_wType = 255;
  std::string m_strDesc;
  uint32 m_dwId = 0xFFFFFFFF;  // the owner's node id
  CUCValue m_value;

  static constexpr auto Fields() {
    using S = CUCResource;
    return CPduFields<CPduInt<&S::m_wType>, CPduInt<&S::m_dwId>, CPduStr<&S::m_strDesc>,
                      CPduInline<&S::m_value>>{};
  }

 private:
  CDataPackage* m_pEncoding = nullptr;  // heap headers, freed with the resource
};

// A change of one resource: the kind (UpdateType values) travels as one byte.
class CUCUpdateResource {
 public:
  int Encode(CDataPackage& aPkg) const { return CPduCodec::EncodeRecord<RV_ERROR_FAILURE>(*this, aPkg); }
  int Decode(CDataPackage& aPkg) { return CPduCodec::DecodeRecord<RV_ERROR_FAILURE>(*this, aPkg); }
  int GetLength() const { return CPduCodec::RecordLength(*this); }

  uint32 m_dwUpdateType = UT_ADD;
  CUCResource m_resource;

  static constexpr auto Fields() {
    using S = CUCUpdateResource;
    return CPduFields<CPduAs<uint8, &S::m_dwUpdateType>, CPduRecord<&S::m_resource>>{};
  }
};

// One user of the conference as the server lists it.
class CUCRosterInfo {
 public:
  int Encode(CDataPackage& aPkg) const { return CPduCodec::EncodeRecord<RV_ERROR_FAILURE>(*this, aPkg); }
  int Decode(CDataPackage& aPkg) { return CPduCodec::DecodeRecord<RV_ERROR_FAILURE>(*this, aPkg); }
  int GetLength() const { return CPduCodec::RecordLength(*this); }

  uint32 m_dwFirst = 0;  // carried, used by nothing here
  uint64 m_llUserId = 0;
  uint32 m_dwRole = 8;  // UserRole bits; one byte on the wire
  uint64 m_llPrivilege = 0;
  uint32 m_dwStatus = 0;
  uint32 m_dwSixth = 0;  // carried, used by nothing here
  uint32 m_dwUserType = 0;
  uint64 m_llPinOrder = 0;
  uint64 m_llNinth = 0;  // carried, used by nothing here
  std::string m_strUserName;
  std::string m_strUserData;

  static constexpr auto Fields() {
    using S = CUCRosterInfo;
    return CPduFields<CPduInt<&S::m_dwFirst>, CPduInt<&S::m_llUserId>, CPduAs<uint8, &S::m_dwRole>,
                      CPduInt<&S::m_llPrivilege>, CPduInt<&S::m_dwStatus>, CPduInt<&S::m_dwSixth>,
                      CPduInt<&S::m_dwUserType>, CPduInt<&S::m_llPinOrder>, CPduInt<&S::m_llNinth>,
                      CPduStr<&S::m_strUserName>, CPduStr<&S::m_strUserData>>{};
  }
};

// A change of one roster entry: the kind (UpdateType) travels as one byte.
class CUCRosterUpdate {
 public:
  int Encode(CDataPackage& aPkg) const { return CPduCodec::EncodeRecord<RV_ERROR_FAILURE>(*this, aPkg); }
  int Decode(CDataPackage& aPkg) { return CPduCodec::DecodeRecord<RV_ERROR_FAILURE>(*this, aPkg); }
  int GetLength() const { return CPduCodec::RecordLength(*this); }

  uint32 m_dwUpdateType = UT_ADD;
  CUCRosterInfo m_roster;

  static constexpr auto Fields() {
    using S = CUCRosterUpdate;
    return CPduFields<CPduAs<uint8, &S::m_dwUpdateType>, CPduRecord<&S::m_roster>>{};
  }
};

// One room. Its resources travel behind its 14 fixed bytes as cached encodings: the ones given
// to the constructor are borrowed and must live until the package is sent; the linked blocks
// belong to the room. Received resources are the room's own.
class CRoomInfo {
 public:
  CRoomInfo() = default;
  CRoomInfo(CUcID aRoomId, CUcID aRootRoomId, CUcID aRoomNodeId, const std::vector<CUCResource*>& aResources)
      : m_dwRoomNodeId(aRoomNodeId),
        m_dwRoomId(aRoomId),
        m_dwRootRoomId(aRootRoomId),
        m_resources(aResources) {}
  virtual ~CRoomInfo() = default;

  int Encode(CDataPackage& aPkg) { return CPduCodec::EncodeRecord<RV_ERROR_FAILURE>(*this, aPkg); }
  int Decode(CDataPackage& aPkg) { return CPduCodec::DecodeRecord<RV_ERROR_FAILURE>(*this, aPkg); }
  int GetLength() const { return CPduCodec::RecordLength(*this); }

  uint16 GetResourceCount() const { return m_resources.Received().Count(); }
  CUCResource* GetResources() const { return m_resources.Received().Get(); }
  const std::vector<CUCResource*>& GetSentResources() const { return m_resources.Sent(); }

  CUcID m_dwRoomNodeId = 0;
  CUcID m_dwRoomId = 0;
  CUcID m_dwRootRoomId = 0;

  static constexpr auto Fields() {
    using S = CRoomInfo;
    return CPduFields<CPduInt<&S::m_dwRoomId>, CPduInt<&S::m_dwRootRoomId>, CPduInt<&S::m_dwRoomNodeId>,
                      CPduAttachCount<&S::m_resources>, CPduAttachRecords<&S::m_resources, CPduGoOn>>{};
  }

 private:
  CPduAttached<CUCResource> m_resources;
};

// One session of a room. The wire order (second, third, first, type) differs from the fields'.
class CSessionInfo {
 public:
  CSessionInfo() = default;
  CSessionInfo(const CUcID& aFirst, const CUcID& aSecond, const CUcID& aThird, uint16 aType)
      : m_dwFirstId(aFirst), m_wSessionType(aType), m_dwSecondId(aSecond), m_dwThirdId(aThird) {}
  virtual ~CSessionInfo() = default;

  int Encode(CDataPackage& aPkg) const { return CPduCodec::EncodeRecord<RV_ERROR_FAILURE>(*this, aPkg); }
  int Decode(CDataPackage& aPkg) { return CPduCodec::DecodeRecord<RV_ERROR_FAILURE>(*this, aPkg); }
  int GetLength() const { return CPduCodec::RecordLength(*this); }

  CUcID m_dwFirstId = 0;
  uint16 m_wSessionType = 0;
  CUcID m_dwSecondId = 0;
  CUcID m_dwThirdId = 0;

  static constexpr auto Fields() {
    using S = CSessionInfo;
    return CPduFields<CPduInt<&S::m_dwSecondId>, CPduInt<&S::m_dwThirdId>, CPduInt<&S::m_dwFirstId>,
                      CPduInt<&S::m_wSessionType>>{};
  }
};

// One token of a room or session. Encode and Decode report success whatever the stream did.
class CTokenInfo {
 public:
  CTokenInfo() = default;
  CTokenInfo(const CTokenInfo&) = default;
  CTokenInfo& operator=(const CTokenInfo&) = default;
  virtual ~CTokenInfo() = default;

  int Encode(CDataPackage& aPkg) const { return CPduCodec::EncodeRecord<0>(*this, aPkg); }
  int Decode(CDataPackage& aPkg) { return CPduCodec::DecodeRecord<0>(*this, aPkg); }
  int GetLength() const { return CPduCodec::RecordLength(*this); }

  std::string m_strName;
  std::string m_strDesc;
  bool m_bFlag = false;  // a u32 on the wire; any value but 0 reads as true
  CUcID m_dwOwner = 0;

  static constexpr auto Fields() {
    using S = CTokenInfo;
    return CPduFields<CPduStr<&S::m_strName>, CPduStr<&S::m_strDesc>, CPduBool32<&S::m_bFlag, false>,
                      CPduInt<&S::m_dwOwner>>{};
  }
};

// One user-data entry. The list messages that carry it read its two strings.
class CUserDataInfo {
 public:
  CUserDataInfo() = default;
  CUserDataInfo(const CUserDataInfo&) = default;
  CUserDataInfo& operator=(const CUserDataInfo&) = default;
  virtual ~CUserDataInfo() = default;

  int Encode(CDataPackage& aPkg) const { return CPduCodec::EncodeRecord<0>(*this, aPkg); }
  int GetLength() const { return CPduCodec::RecordLength(*this); }

  std::string m_strKey;
  std::string m_strValue;

  static constexpr auto Fields() {
    using S = CUserDataInfo;
    return CPduFields<CPduStr<&S::m_strKey>, CPduStr<&S::m_strValue>>{};
  }
};
