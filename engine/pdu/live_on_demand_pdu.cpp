#include "engine/pdu/live_on_demand_pdu.h"

#include <exception>

#include "engine/base/log_wrapper.h"

int CUcLiveOnDemandBase::Encode(CDataPackage& aPkg) const {
  CPduByteStream os(aPkg);
  os << m_wType;
  return os.IsGood() ? RV_OK : RV_ERROR_CHECK_FAILED;
}

int CUcLiveOnDemandBase::Decode(CDataPackage& aPkg) {
  CPduByteStream is(aPkg);
  is >> m_wType;
  return is.IsGood() ? RV_OK : RV_ERROR_CHECK_FAILED;
}

int CUcLiveOnDemandBase::PeekType(CDataPackage& aPkg, unsigned short& aType) {
  unsigned char head[2];
  unsigned done = 0;
  int rv = aPkg.Read(head, sizeof(head), &done, 0);
  if (rv != RV_OK) return rv;
  aType = static_cast<unsigned short>(head[0] | head[1] << 8);
  return RV_OK;
}

int CUcLiveOnDemandBase::DecodePdu(CDataPackage& aPkg, CUcLiveOnDemandBase*& aPdu) {
  aPdu = nullptr;
  uint16 type = 2000;
  {
    CPduByteStream is(aPkg);  // an empty package leaves 2000, which selects nothing
    is >> type;
  }
  try {
    const CUcLiveOnDemandClass* cls = FindLiveOnDemandPduClass(type);
    if (!cls) return RV_OK;
    aPdu = cls->pfnCreate();
    // A short body is logged, not reported: the message goes out with its defaults.
    if (cls->pfnDecode(*aPdu, aPkg) != RV_OK) {
      LOG_INFO("CUcLiveOnDemandBase::DecodePdu, can't decode this pdu, type= " << type);
    }
    return RV_OK;
  } catch (const std::exception&) {
    delete aPdu;
    aPdu = nullptr;
    return UC_LIVE_ON_DEMAND_DECODE_EXCEPTION;
  }
}

namespace {

#define UC_LIVE_ON_DEMAND_PDU_CLASS(code, T) UC_PDU_CLASS_OF(CUcLiveOnDemandBase, code, T)

constexpr CUcLiveOnDemandClass kLiveOnDemandPdus[] = {
    UC_LIVE_ON_DEMAND_PDU_CLASS(2001, CUcLiveOnDemandStartRqst),
    UC_LIVE_ON_DEMAND_PDU_CLASS(2002, CUcLiveOnDemandStartRspn),
    UC_LIVE_ON_DEMAND_PDU_CLASS(2003, CUcLiveOnDemandStopRqst),
    UC_LIVE_ON_DEMAND_PDU_CLASS(2004, CUcLiveOnDemandStopRspn),
    UC_LIVE_ON_DEMAND_PDU_CLASS(2005, CUcLiveOnDemandLiveFile),
    UC_LIVE_ON_DEMAND_PDU_CLASS(2006, CUcLiveOnDemandLiveFileRspn),
    UC_LIVE_ON_DEMAND_PDU_CLASS(2007, CUcLiveOnDemandtypeLiveStatus),
    UC_LIVE_ON_DEMAND_PDU_CLASS(2009, CUcLiveOnDemandLiveFileRspnEx),
    UC_LIVE_ON_DEMAND_PDU_CLASS(2010, CUcLiveOnDemandLiveFileRspnEx1),
    UC_LIVE_ON_DEMAND_PDU_CLASS(2020, CUcLiveOnDemandLocalFileInfo),
    UC_LIVE_ON_DEMAND_PDU_CLASS(2021, CUcLiveOnDemandLocalFileData),
    UC_LIVE_ON_DEMAND_PDU_CLASS(2022, CUcLiveOnDemandLiveFile_extension),
};

const CPduClassIndex<CUcLiveOnDemandBase>& Index() {
  static const CPduClassIndex<CUcLiveOnDemandBase> index{GetLiveOnDemandPduClasses()};
  return index;
}

}  // namespace

std::span<const CUcLiveOnDemandClass> GetLiveOnDemandPduClasses() {
  return kLiveOnDemandPdus;
}
const CUcLiveOnDemandClass* FindLiveOnDemandPduClass(uint16 type) {
  return Index().Find(type);
}
