#include "engine/selection/alb_ping_pdu.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/smart_pointer.h"

namespace {

template <class S>
int EncodeAlb(S& s, CDataPackage& aPkg) {
  const int rv = CPduCodec::EncodeMessage<RV_ERROR_FAILURE>(s, aPkg);
  if (rv != 0) UC_ASSERT(RV_SUCCEEDED(rv));
  return rv;
}

}  // namespace

int CAlbUserPingRequest::Encode(CDataPackage& aPkg) {
  return EncodeAlb(*this, aPkg);
}
int CAlbUserPingCreateRequest::Encode(CDataPackage& aPkg) {
  return EncodeAlb(*this, aPkg);
}
int CAlbPingResponse::Encode(CDataPackage& aPkg) {
  return EncodeAlb(*this, aPkg);
}
int CAlbPingResponseEx::Encode(CDataPackage& aPkg) {
  return EncodeAlb(*this, aPkg);
}
int CAlbPingInfo::Encode(CDataPackage& aPkg) {
  return EncodeAlb(*this, aPkg);
}

CAlbPingBase* CAlbPingBase::Decode(CDataPackage& aPkg, int* aResult) {
  uint16 code = 0;
  if (aResult) *aResult = RV_ERROR_FAILURE;
  if (CPduCodec::GetType(aPkg, code) != RV_OK) return nullptr;
  CAlbPingBase* pdu = nullptr;
  switch (code) {
    case ALB_USER_PING_REQUEST_OLD:
      pdu = new CAlbUserPingRequest(code);
      break;
    case ALB_CREATE_REQUEST_OLD:
    case ALB_CREATE_REQUEST:
      pdu = new CAlbUserPingCreateRequest(code);
      break;
    case ALB_PING_RESPONSE:
      pdu = new CAlbPingResponse();
      break;
    case ALB_PING_RESPONSE_EX:
    case ALB_PING_RESPONSE_CONFIG:
    case ALB_PING_RESPONSE_HOST:
      pdu = new CAlbPingResponseEx(code);
      break;
    case ALB_PING_INFO:
      pdu = new CAlbPingInfo();
      break;
    default:
      LOG_WARN("CAlbPingBase::Decode,wrong pdu, pdu=" << code);
      if (aResult) *aResult = RV_ERROR_NOT_FOUND;
      return nullptr;
  }
  const int rv = pdu->Decode(aPkg);
  if (rv != RV_OK) {
    LOG_WARN("CAlbPingBase::Decode, can't decode,rv =" << rv);
    delete pdu;
    if (aResult) *aResult = rv;
    return nullptr;
  }
  if (aResult) *aResult = RV_OK;
  return pdu;
}
