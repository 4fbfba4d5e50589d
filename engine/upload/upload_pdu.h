// The upload messages (types 0x21 to 0x29) spoken over one TP link to an upload node: the
// client's start, data, end and resume requests and the node's answers. Each message travels as
// exactly one TP message, so none carries its own length. Every class names its wire fields once
// (pdu_codec.h); Encode, Decode and GetEncodeLength walk that list. The type is one byte.
//
// Ownership: not reference counted; the creator deletes. CUpLoadPduBase::DecodePackage returns
// a new message that the caller deletes. A sender encodes into a package of exactly
// GetEncodeLength() bytes (CUploadSendData links its block behind that). One thread at a time.
#pragma once

#include <string>

#include "engine/base/data_package.h"
#include "engine/pdu/pdu_codec.h"
#include "engine/pdu/pdu_field_kinds.h"

enum : uint8 {
  UPLOAD_REQUEST = 0x21,
  UPLOAD_RESPONSE = 0x22,
  UPLOAD_SEND_DATA = 0x23,
  UPLOAD_RELOAD_REQUEST = 0x24,
  UPLOAD_RELOAD_RESPONSE = 0x25,
  UPLOAD_END_REQUEST = 0x26,
  UPLOAD_END_RESPONSE = 0x27,
  UPLOAD_REQUEST_EX = 0x28,
  UPLOAD_RELOAD_REQUEST_EX = 0x29,
};

class CUpLoadPduBase {
 public:
  explicit CUpLoadPduBase(uint8 aType) : type(aType) {}
  virtual ~CUpLoadPduBase() = default;
  CUpLoadPduBase(const CUpLoadPduBase&) = delete;
  CUpLoadPduBase& operator=(const CUpLoadPduBase&) = delete;

  // The type byte and the fields: 0, or 10001 when the package had no room or a string was too
  // long for its 16-bit length.
  virtual int Encode(CDataPackage& aPkg) = 0;
  // The fields after the type byte: 0, or 10001 when the package ran short.
  virtual int Decode(CDataPackage& aPkg) = 0;
  virtual int GetEncodeLength() const = 0;

  uint8 GetType() const { return type; }

  // Consumes the type byte and decodes the message of that type: a new message for the caller
  // to delete, or null for an empty package, a type outside 0x21..0x29 or a short body.
  static CUpLoadPduBase* DecodePackage(CDataPackage& aPkg);

  uint8 type = 0;
};

#define UPLOAD_PDU_CODEC                                                  \
  int Encode(CDataPackage& aPkg) override {                               \
    return CPduCodec::EncodeMessage<RV_ERROR_FAILURE>(*this, aPkg);       \
  }                                                                       \
  int Decode(CDataPackage& aPkg) override {                               \
    return CPduCodec::DecodeMessage<RV_ERROR_FAILURE>(*this, aPkg);       \
  }                                                                       \
  int GetEncodeLength() const override { return CPduCodec::MessageLength(*this); }

// 0x21: the plain upload request (this client sends the extended one).
class CUpLoadRequestPdu : public CUpLoadPduBase {
 public:
  CUpLoadRequestPdu() : CUpLoadPduBase(UPLOAD_REQUEST) {}
  // The sixth argument is accepted and not carried.
  CUpLoadRequestPdu(long long aFirst, long long aSecond, const std::string& aName, unsigned char aFlag,
                    unsigned int aSize, const std::string&)
      : CUpLoadPduBase(UPLOAD_REQUEST), first(aFirst), second(aSecond), name(aName), flag(aFlag), size(aSize) {}
  UPLOAD_PDU_CODEC

  static constexpr auto Fields() {
    using S = CUpLoadRequestPdu;
    return CPduFields<CPduInt<&S::first>, CPduInt<&S::second>, CPduStr<&S::name>, CPduInt<&S::size>,
                      CPduFlagByte<&S::flag>>{};
  }

  int64 first = 0;
  int64 second = 0;
  std::string name;
  uint8 flag = 0;
  uint32 size = 0;
};

// 0x22: the node's answer to an upload request.
class CUpLoadResponsePdu : public CUpLoadPduBase {
 public:
  CUpLoadResponsePdu() : CUpLoadPduBase(UPLOAD_RESPONSE) {}
  CUpLoadResponsePdu(int aResult, const std::string& aSaveFileName)
      : CUpLoadPduBase(UPLOAD_RESPONSE), result(aResult), savefilename(aSaveFileName) {}
  UPLOAD_PDU_CODEC

  static constexpr auto Fields() {
    using S = CUpLoadResponsePdu;
    return CPduFields<CPduInt<&S::result>, CPduStr<&S::savefilename>>{};
  }

  int32_t result = 0;        // 0 accepted
  std::string savefilename;  // the node's name for the upload, in every later message of it
};

// 0x23: one block of file bytes. The sender's block is a window it keeps alive and does not
// give away: Encode links a header over those same bytes behind the type byte. A decoded block
// is a duplicate of the received bytes, freed with the message.
class CUploadSendData : public CUpLoadPduBase {
 public:
  CUploadSendData() : CUpLoadPduBase(UPLOAD_SEND_DATA) {}
  explicit CUploadSendData(CDataPackage& aBlock) : CUpLoadPduBase(UPLOAD_SEND_DATA), m_pBlock(&aBlock) {}
  ~CUploadSendData() override;

  int Encode(CDataPackage& aPkg) override;
  // Takes the whole rest of the package as the block; always 0.
  int Decode(CDataPackage& aPkg) override;
  // The type byte only: the block is linked behind it.
  int GetEncodeLength() const override { return 1; }

  // The block (null for a message made empty); the message keeps it.
  CDataPackage* GetBlock() const { return m_pBlock; }
  unsigned GetBlockLength() const { return m_pBlock ? m_pBlock->GetPackageLength() : 0; }

 private:
  CDataPackage* m_pBlock = nullptr;
  bool m_bOwned = false;
};

// 0x24: the plain resume request (this client sends the extended one).
class CUploadReloadRequest : public CUpLoadPduBase {
 public:
  CUploadReloadRequest() : CUpLoadPduBase(UPLOAD_RELOAD_REQUEST) {}
  CUploadReloadRequest(const std::string& aSaveFileName, long long aFirst, long long aSecond,
                       const std::string& aText, unsigned char aFlag, unsigned int aSize)
      : CUpLoadPduBase(UPLOAD_RELOAD_REQUEST),
        savefilename(aSaveFileName),
        first(aFirst),
        second(aSecond),
        text(aText),
        flag(aFlag),
        size(aSize) {}
  UPLOAD_PDU_CODEC

  static constexpr auto Fields() {
    using S = CUploadReloadRequest;
    // The flag keeps the byte as it came.
    return CPduFields<CPduStr<&S::savefilename>, CPduInt<&S::first>, CPduInt<&S::second>, CPduStr<&S::text>,
                      CPduInt<&S::flag>, CPduInt<&S::size>>{};
  }

  std::string savefilename;
  int64 first = 0;
  int64 second = 0;
  std::string text;
  uint8 flag = 0;
  uint32 size = 0;
};

// 0x25: the node's answer to a resume request.
class CUploadReloadResponse : public CUpLoadPduBase {
 public:
  CUploadReloadResponse() : CUpLoadPduBase(UPLOAD_RELOAD_RESPONSE) {}
  CUploadReloadResponse(int aResult, unsigned int aSize)
      : CUpLoadPduBase(UPLOAD_RELOAD_RESPONSE), result(aResult), size(aSize) {}
  UPLOAD_PDU_CODEC

  static constexpr auto Fields() {
    using S = CUploadReloadResponse;
    return CPduFields<CPduInt<&S::result>, CPduInt<&S::size>>{};
  }

  int32_t result = 0;  // 0 resume accepted
  uint32 size = 0;     // bytes the node already holds: the offset to go on from
};

// 0x26: all bytes sent.
class CUploadEndRequest : public CUpLoadPduBase {
 public:
  CUploadEndRequest() : CUpLoadPduBase(UPLOAD_END_REQUEST) {}
  CUploadEndRequest(const std::string& aSaveFileName, unsigned int aFileSize, bool aFlag)
      : CUpLoadPduBase(UPLOAD_END_REQUEST), savefilename(aSaveFileName), filesize(aFileSize), flag(aFlag ? 1 : 0) {}
  UPLOAD_PDU_CODEC

  static constexpr auto Fields() {
    using S = CUploadEndRequest;
    return CPduFields<CPduStr<&S::savefilename>, CPduInt<&S::filesize>, CPduFlagByte<&S::flag>>{};
  }

  std::string savefilename;
  uint32 filesize = 0;
  uint8 flag = 0;  // 0 or 1; this client sends 0
};

// 0x27: the upload is complete (result 0) and published under playfile.
class CUploadEndResponse : public CUpLoadPduBase {
 public:
  CUploadEndResponse() : CUpLoadPduBase(UPLOAD_END_RESPONSE) {}
  CUploadEndResponse(int aResult, const std::string& aPlayFile)
      : CUpLoadPduBase(UPLOAD_END_RESPONSE), result(aResult), playfile(aPlayFile) {}
  UPLOAD_PDU_CODEC

  static constexpr auto Fields() {
    using S = CUploadEndResponse;
    return CPduFields<CPduInt<&S::result>, CPduStr<&S::playfile>>{};
  }

  int32_t result = 0;
  std::string playfile;
};

// 0x28: the extended upload request, the one this client sends. On the wire filename and
// filesize come before confid, unlike the constructor.
class CUpLoadRequestExPdu : public CUpLoadPduBase {
 public:
  CUpLoadRequestExPdu() : CUpLoadPduBase(UPLOAD_REQUEST_EX) {}
  CUpLoadRequestExPdu(long long aSiteId, long long aUserId, const std::string& aConfId, const std::string& aFileName,
                      unsigned int aFileSize, const std::string& aReserved, const std::string& aAlbAddress,
                      bool aHasType, int aUploadType, const std::string& aDescription)
      : CUpLoadPduBase(UPLOAD_REQUEST_EX),
        siteid(aSiteId),
        userid(aUserId),
        confid(aConfId),
        filename(aFileName),
        filesize(aFileSize),
        reserved(aReserved),
        albaddress(aAlbAddress),
        hastype(aHasType ? 1 : 0),
        uploadtype(aUploadType),
        description(aDescription) {}
  UPLOAD_PDU_CODEC

  static constexpr auto Fields() {
    using S = CUpLoadRequestExPdu;
    return CPduFields<CPduInt<&S::siteid>, CPduInt<&S::userid>, CPduStr<&S::filename>, CPduInt<&S::filesize>,
                      CPduStr<&S::confid>, CPduStr<&S::reserved>, CPduStr<&S::albaddress>,
                      CPduFlagByte<&S::hastype>, CPduAs<uint32, &S::uploadtype>, CPduStr<&S::description>>{};
  }

  int64 siteid = 0;
  int64 userid = 0;
  std::string confid;
  std::string filename;  // the name shown for the file
  uint32 filesize = 0;
  std::string reserved;
  std::string albaddress;  // empty for upload type 3
  uint8 hastype = 0;       // 0 or 1
  int32_t uploadtype = 0;  // bit 0x8000: urgent
  std::string description;
};

// 0x29: the extended resume request of an upload the node already named.
class CUploadReloadRequestEx : public CUpLoadPduBase {
 public:
  CUploadReloadRequestEx() : CUpLoadPduBase(UPLOAD_RELOAD_REQUEST_EX) {}
  CUploadReloadRequestEx(const std::string& aSaveFileName, long long aSiteId, long long aUserId,
                         const std::string& aConfId, const std::string& aAlbAddress, unsigned int aFileSize,
                         bool aHasType, int aUploadType, const std::string& aDescription,
                         const std::string& aDescription2)
      : CUpLoadPduBase(UPLOAD_RELOAD_REQUEST_EX),
        savefilename(aSaveFileName),
        siteid(aSiteId),
        userid(aUserId),
        confid(aConfId),
        albaddress(aAlbAddress),
        filesize(aFileSize),
        hastype(aHasType ? 1 : 0),
        uploadtype(aUploadType),
        description(aDescription),
        description2(aDescription2) {}
  UPLOAD_PDU_CODEC

  static constexpr auto Fields() {
    using S = CUploadReloadRequestEx;
    return CPduFields<CPduStr<&S::savefilename>, CPduInt<&S::siteid>, CPduInt<&S::userid>, CPduInt<&S::filesize>,
                      CPduStr<&S::confid>, CPduStr<&S::albaddress>, CPduFlagByte<&S::hastype>,
                      CPduAs<uint32, &S::uploadtype>, CPduStr<&S::description>, CPduStr<&S::description2>>{};
  }

  std::string savefilename;
  int64 siteid = 0;
  int64 userid = 0;
  std::string confid;
  std::string albaddress;
  uint32 filesize = 0;
  uint8 hastype = 0;
  int32_t uploadtype = 0;
  std::string description;
  std::string description2;
};
