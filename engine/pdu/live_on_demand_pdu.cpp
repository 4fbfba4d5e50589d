// corvane: own unit (its file-local names are also those of another unit in its library)
#include "engine/pdu/live_on_demand_pdu.h"

#include <exception>

#include "engine/base/log_wrapper.h"

int CUcLiveOnDemandBase::Encode(CDataPackage& aPkg) const {
  return CPduCodec::PutType(aPkg, m_wType);
}

int CUcLiveOnDemandBase::Decode(CDataPackage& aPkg) {
  return CPduCodec::GetType(aPkg, m_wType);
}

int CUcLiveOnDemandBase::PeekType(CDataPackage& aPkg, unsigned short& aType) {
  return CPduCodec::PeekType(aPkg, aType);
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
