/*
 * Maps between AV-module packages and message objects. DecodePdu reads the one-octet type, finds
 * its entry in a constant table through an index, and lets that entry's functions create and
 * decode the object. The index is filled from the same span that is handed to callers, so a new
 * message needs one table entry to be found by both.
 */
#include "engine/pdu/av_module_pdu.h"

#include <exception>

#include "engine/base/log_wrapper.h"

int CUcAvModulePduBase::Encode(CDataPackage& aPkg) const {
  return CPduCodec::PutType(aPkg, m_byType);
}

int CUcAvModulePduBase::Decode(CDataPackage& aPkg) {
  return CPduCodec::GetType(aPkg, m_byType);
}

int CUcAvModulePduBase::PeekType(CDataPackage& aPkg, unsigned char& aType) {
  return CPduCodec::PeekType(aPkg, aType);
}

int CUcAvModulePduBase::DecodePdu(CDataPackage& aPkg, CUcAvModulePduBase*& aPdu) {
  aPdu = nullptr;
  uint8 type = 5;
  {
    CPduByteStream is(aPkg);  // an empty package leaves 5, which selects nothing
    is >> type;
  }
  if (type == 6) return RV_OK;  // a code without a class
  // Stays the result when no class is found, as for 5, 16 or a type outside the table.
  int rv = UC_AV_MODULE_DECODE_FAILURE;
  try {
    // The AVC data notice encodes but is never decoded here.
    const CUcAvModulePduClass* cls = type == 16 ? nullptr : FindAvModulePduClass(type);
    if (cls) {
      // Stored before decoding starts, so that the handler below can free the object if the
      // decoder throws.
      aPdu = cls->pfnCreate();
      rv = cls->pfnDecode(*aPdu, aPkg);
    }
    if (rv != RV_OK) LOG_INFO("CUcAvModulePduBase::DecodePdu, can't decode this pdu, type= " << type);
    return rv;
  } catch (const std::exception&) {
    delete aPdu;
    aPdu = nullptr;
    return UC_AV_MODULE_DECODE_FAILURE;
  }
}

namespace {

#define UC_AV_MODULE_PDU_CLASS(code, T) UC_PDU_CLASS_OF(CUcAvModulePduBase, code, T)

constexpr CUcAvModulePduClass kAvModulePdus[] = {
    UC_AV_MODULE_PDU_CLASS(7, CUcAvModulePduMp3DataNotify),
    UC_AV_MODULE_PDU_CLASS(8, CUcAvModulePduAvBroadNotify),
    UC_AV_MODULE_PDU_CLASS(9, CUcAvModulePduAvRecordNotify),
    UC_AV_MODULE_PDU_CLASS(10, CUcAvModuleAvActiveNotify),
    UC_AV_MODULE_PDU_CLASS(11, CUcAvModuleChannLostorAdd),
    UC_AV_MODULE_PDU_CLASS(12, CUcAvModuleForceKeyFrame),
    UC_AV_MODULE_PDU_CLASS(13, CUcAvModuleVideoParamForce),
    UC_AV_MODULE_PDU_CLASS(14, CUcAvModuleAvActiveNotify_appsvr),
    UC_AV_MODULE_PDU_CLASS(15, CUcAvModuleAvActiveNotify_rqst),
    UC_AV_MODULE_PDU_CLASS(16, CUcAvModulePduAVCDataNotify),
    UC_AV_MODULE_PDU_CLASS(17, CUcAvModulePduNoAudio),
};

// Built on the first call; the language makes concurrent first calls wait until it is complete.
const CPduClassIndex<CUcAvModulePduBase>& Index() {
  static const CPduClassIndex<CUcAvModulePduBase> index{GetAvModulePduClasses()};
  return index;
}

}  // namespace

std::span<const CUcAvModulePduClass> GetAvModulePduClasses() {
  return kAvModulePdus;
}
const CUcAvModulePduClass* FindAvModulePduClass(uint16 type) {
  return Index().Find(type);
}
