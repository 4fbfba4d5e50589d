// The load-balancer ping messages (types 13569 to 13578) spoken over TP when the load balancer
// is not asked over HTTP: the client's user ping and create requests, the load balancer's plain
// and extended responses and its list of data centres to probe. Each class names its wire
// fields once (pdu_codec.h); Encode, Decode and GetEncodeLength walk that list.
//
// Ownership: messages are reference counted and start at 0. CAlbPingBase::Decode returns a new
// message for the caller to hold in a CSmartPointer; a sender builds its request on its stack,
// encodes it into a package of exactly GetEncodeLength() bytes and lets it go. One thread at a
// time; the count is not locked.
#pragma once

#include <string>

#include "engine/base/data_package.h"
#include "engine/base/reference_control.h"
#include "engine/pdu/pdu_codec.h"
#include "engine/pdu/pdu_field_kinds.h"

enum : uint16 {
  ALB_USER_PING_REQUEST_OLD = 13569,
  ALB_CREATE_REQUEST_OLD = 13570,
  ALB_PING_RESPONSE = 13571,
  ALB_PING_RESPONSE_EX = 13572,
  ALB_PING_INFO = 13573,
  ALB_USER_PING_REQUEST = 13574,
  ALB_CREATE_REQUEST = 13575,
  ALB_PING_RESPONSE_CONFIG = 13577,
  ALB_PING_RESPONSE_HOST = 13578,
};

class CAlbPingBase : public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  explicit CAlbPingBase(uint16 aType) : type(aType) {}
  ~CAlbPingBase() override = default;

  // 0, or 10001 when the package had no room for the whole message.
  virtual int Encode(CDataPackage& aPkg) = 0;
  // The fields after the type code: 0, or 10001 when the data ran short or was damaged.
  virtual int Decode(CDataPackage& aPkg) = 0;
  virtual int GetEncodeLength() const = 0;

  uint16 GetType() const { return type; }

  // Reads the type code and decodes the message of that type: a new message (count 0), or
  // null for a short package, a type outside the family's table or a damaged body.
  static CAlbPingBase* Decode(CDataPackage& aPkg, int* aResult);
  static CAlbPingBase* DecodePdu(CDataPackage& aPkg) { return Decode(aPkg, nullptr); }

  uint16 type = 0;
};

// A derived class's field list: its base's fields, then its own.
template <class... A, class... B>
constexpr CPduFields<A..., B...> AlbConcatFields(CPduFields<A...>, CPduFields<B...>) {
  return {};
}

// Field F, present only in the messages of the given types (read before it).
template <class F, uint16... kTypes>
struct CAlbForTypes {
  template <class S>
  static int Put(CPduWriter& w, S& s) {
    return ((s.type == kTypes) || ...) ? F::Put(w, s) : 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    return ((s.type == kTypes) || ...) ? F::Get(r, s) : 0;
  }
  template <class S>
  static size_t Size(const S& s) {
    return ((s.type == kTypes) || ...) ? F::Size(s) : 0;
  }
};

// The three codec operations over the class's own field list.
#define ALB_PDU_CODEC                                                     \
  int Encode(CDataPackage& aPkg) override;                                \
  int Decode(CDataPackage& aPkg) override {                               \
    return CPduCodec::DecodeMessage<RV_ERROR_FAILURE>(*this, aPkg);       \
  }                                                                       \
  int GetEncodeLength() const override { return CPduCodec::MessageLength(*this); }

// 13574 as the client sends it (13569 decodes the same layout).
class CAlbUserPingRequest : public CAlbPingBase {
 public:
  explicit CAlbUserPingRequest(uint16 aType = ALB_USER_PING_REQUEST) : CAlbPingBase(aType) {}
  CAlbUserPingRequest(int64 aSiteId, const std::string& aConfId, const std::string& aConfName,
                      const std::string& aConfPassword, uint32 aServiceType, int64 aUserId, std::string aIdc,
                      uint32 aIpOwner, bool aFailover, uint16 aType = ALB_USER_PING_REQUEST)
      : CAlbPingBase(aType),
        siteid(aSiteId),
        confid(aConfId),
        confname(aConfName),
        confpassword(aConfPassword),
        servicetype(aServiceType),
        userid(aUserId),
        idc(std::move(aIdc)),
        ipowner(aIpOwner),
        failover(aFailover ? 1 : 0) {}
  ALB_PDU_CODEC

  static constexpr auto Fields() {
    using S = CAlbUserPingRequest;
    return CPduFields<CPduInt<&S::siteid>, CPduStr<&S::confid>, CPduStr<&S::confname>, CPduStr<&S::confpassword>,
                      CPduAs<uint16, &S::servicetype>, CPduInt<&S::userid>, CPduStr<&S::idc>,
                      CPduAs<uint8, &S::ipowner>, CPduFlagByte<&S::failover>>{};
  }

  int64 siteid = 0;
  std::string confid;
  std::string confname;
  std::string confpassword;
  uint32 servicetype = 0;  // u16 on the wire
  int64 userid = 0;
  std::string idc;  // a data-centre ID, maybe followed by "_" or "+" and a host ID
  uint32 ipowner = 0;  // u8 on the wire
  uint8 failover = 0;  // 0 or 1
};

// 13575 as the client sends it (13570 decodes the same layout): the user ping and five more.
class CAlbUserPingCreateRequest : public CAlbUserPingRequest {
 public:
  explicit CAlbUserPingCreateRequest(uint16 aType = ALB_CREATE_REQUEST) : CAlbUserPingRequest(aType) {}
  CAlbUserPingCreateRequest(int64 aSiteId, const std::string& aConfId, const std::string& aConfName,
                            const std::string& aConfPassword, const std::string& aMainIdc, uint32 aServiceType,
                            int64 aUserId, std::string aIdc, uint32 aIpOwner, uint32 aSiteLicense,
                            uint32 aJoinTime, uint32 aEndTime, bool aFailover, bool aIsHost,
                            uint16 aType = ALB_CREATE_REQUEST)
      : CAlbUserPingRequest(aSiteId, aConfId, aConfName, aConfPassword, aServiceType, aUserId, std::move(aIdc),
                            aIpOwner, aFailover, aType),
        mainidc(aMainIdc),
        sitelicense(aSiteLicense),
        jointime(aJoinTime),
        endtime(aEndTime),
        ishost(aIsHost ? 1 : 0) {}
  ALB_PDU_CODEC

  static constexpr auto Fields() {
    using S = CAlbUserPingCreateRequest;
    return AlbConcatFields(CAlbUserPingRequest::Fields(),
                           CPduFields<CPduStr<&S::mainidc>, CPduInt<&S::sitelicense>, CPduInt<&S::jointime>,
                                      CPduInt<&S::endtime>, CPduFlagByte<&S::ishost>>{});
  }

  std::string mainidc;   // the main data centre of the launch data
  uint32 sitelicense = 0;
  uint32 jointime = 0;   // seconds since 1970
  uint32 endtime = 0;
  uint8 ishost = 0;      // 0 or 1
};

// 13571: the result, and the two servers only when it is 0.
class CAlbPingResponse : public CAlbPingBase {
 public:
  explicit CAlbPingResponse(uint16 aType = ALB_PING_RESPONSE) : CAlbPingBase(aType) {}
  CAlbPingResponse(int aResult, const std::string& aConnectSvr, const std::string& aTopSvr,
                   uint16 aType = ALB_PING_RESPONSE)
      : CAlbPingBase(aType), result(aResult), connectsvr(aConnectSvr), topsvr(aTopSvr) {}
  ALB_PDU_CODEC

  static constexpr auto Fields() {
    using S = CAlbPingResponse;
    return CPduFields<CPduInt<&S::result>,
                      CPduIf<&S::result, 0, CPduFields<CPduStr<&S::connectsvr>, CPduStr<&S::topsvr>>>>{};
  }

  int32_t result = 0;  // 0 success, 81 busy (ask again later), else the load balancer's failure
  std::string connectsvr;
  std::string topsvr;
};

// 13572, 13577 and 13578: the response with the chosen server's owner and data centre, and by
// type the meeting configuration (13577, 13578), its host ID and the other servers (13578).
class CAlbPingResponseEx : public CAlbPingResponse {
 public:
  explicit CAlbPingResponseEx(uint16 aType) : CAlbPingResponse(aType) {}
  // The type follows from what is set: 13578 with a host ID or other servers, else 13577 with
  // a configuration, else 13572.
  CAlbPingResponseEx(int aResult, const std::string& aConnectSvr, const std::string& aTopSvr, uint32 aIpOwner,
                     const std::string& aIdcId, const std::string& aConfig, const std::string& aHostId,
                     const std::string& aOtherSvrXml)
      : CAlbPingResponse(aResult, aConnectSvr, aTopSvr,
                         !aHostId.empty() || !aOtherSvrXml.empty() ? ALB_PING_RESPONSE_HOST
                         : !aConfig.empty()                        ? ALB_PING_RESPONSE_CONFIG
                                                                   : ALB_PING_RESPONSE_EX),
        ipowner(aIpOwner),
        idcid(aIdcId),
        config(aConfig),
        othersvrxml(aOtherSvrXml),
        hostid(aHostId) {}
  ALB_PDU_CODEC

  static constexpr auto Fields() {
    using S = CAlbPingResponseEx;
    return AlbConcatFields(
        CAlbPingResponse::Fields(),
        CPduFields<CPduAs<uint16, &S::ipowner>, CPduStr<&S::idcid>,
                   CAlbForTypes<CPduStr<&S::config>, ALB_PING_RESPONSE_CONFIG, ALB_PING_RESPONSE_HOST>,
                   // On the wire the host ID comes before the other servers.
                   CAlbForTypes<CPduFields<CPduStr<&S::hostid>, CPduStr<&S::othersvrxml>>,
                                ALB_PING_RESPONSE_HOST>>{});
  }

  uint32 ipowner = 0;  // u16 on the wire
  std::string idcid;
  std::string config;       // the meeting configuration, root element "conf"
  std::string othersvrxml;  // one "other" element per alternative server
  std::string hostid;
};

// 13573: the data centres the client must probe before it asks again.
class CAlbPingInfo : public CAlbPingBase {
 public:
  CAlbPingInfo() : CAlbPingBase(ALB_PING_INFO) {}
  explicit CAlbPingInfo(const std::string& aXml) : CAlbPingBase(ALB_PING_INFO), pinginfoxml(aXml) {}
  ALB_PDU_CODEC

  static constexpr auto Fields() {
    using S = CAlbPingInfo;
    return CPduFields<CPduStr<&S::pinginfoxml>>{};
  }

  std::string pinginfoxml;  // element "pinginfo" with one "ping" per data centre
};
