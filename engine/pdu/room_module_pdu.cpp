// corvane: own unit (its file-local names are also those of another unit in its library)
#include "engine/pdu/room_module_pdu.h"

#include <exception>

#include "engine/base/log_wrapper.h"
#include "engine/pdu/uc_pdu_class.h"

int CUcRoomModulePduBase::Encode(CDataPackage& aPkg) const {
  return CPduCodec::PutType(aPkg, m_wType);
}

// What is read replaces the type the constructor stored, so GetType afterwards reports the code
// from the wire.
int CUcRoomModulePduBase::Decode(CDataPackage& aPkg) {
  return CPduCodec::GetType(aPkg, m_wType);
}

int CUcRoomModulePduBase::PeekType(CDataPackage& aPkg, unsigned short& aType) {
  return CPduCodec::PeekType(aPkg, aType);
}

int CUcRoomModulePduBase::DecodePdu(CDataPackage& aPkg, CUcRoomModulePduBase*& aPdu) {
  aPdu = nullptr;
  uint16 type = 10;
  {
    // The stream has a block of its own so that it is destroyed before pfnDecode works on the same
    // package.
    CPduByteStream is(aPkg);
    is >> type;
  }
  try {
    const CUcRoomModulePduClass* cls = FindRoomModulePduClass(type);
    // An unknown code returns RV_OK with aPdu still null, so a caller must test the pointer as
    // well as the result.
    if (!cls) return RV_OK;
    // aPdu is set before the body is decoded, so a refused count or a throw in pfnDecode still
    // leaves the caller a message to release.
    aPdu = cls->pfnCreate();
    const int rv = cls->pfnDecode(*aPdu, aPkg);
    // A short body is not reported; a settings or entry count the body cannot hold is.
    if (rv != RV_OK && (type == 11 || type == 12) &&
        static_cast<CUcRoomModuleSequenceSettings*>(aPdu)->IsCountRefused()) {
      return rv;
    }
    // 31 and 32 keep the refusal flag in unrelated classes, so each needs its own cast. An entry
    // takes at least 13 bytes: with 50 bytes left, 3 entries pass the check and 4 are refused.
    if (rv != RV_OK && type == 31 && static_cast<CUcRoomModuleRegisterSequenceRspn*>(aPdu)->IsCountRefused())
      return rv;
    if (rv != RV_OK && type == 32 && static_cast<CUcRoomModuleSequencePublish*>(aPdu)->IsCountRefused())
      return rv;
    return RV_OK;
  } catch (const std::exception&) {
    LOG_INFO("CUcRoomModulePduBase.DecodePdu.catch Error ");
    return UC_ROOM_MODULE_DECODE_EXCEPTION;
  }
}

namespace {

// Each code must equal the one the class's default constructor stores, and DecodePdu's casts
// depend on the rows for 11, 12, 31 and 32.
constexpr CUcRoomModulePduClass kSequencePdus[] = {
    UC_ROOM_MODULE_PDU_CLASS(11, CUcRoomModuleCreateSequenceRqst),
    UC_ROOM_MODULE_PDU_CLASS(12, CUcRoomModuleCreateSequencenotify),
    UC_ROOM_MODULE_PDU_CLASS(30, CUcRoomModultRegisterSequenceRqst),
    UC_ROOM_MODULE_PDU_CLASS(31, CUcRoomModuleRegisterSequenceRspn),
    UC_ROOM_MODULE_PDU_CLASS(32, CUcRoomModuleSequencePublish),
    UC_ROOM_MODULE_PDU_CLASS(33, CUcRoomModuleRequestSequencerspn),
    UC_ROOM_MODULE_PDU_CLASS(34, CUcRoomModuleReqestforotherSequencerqst),
    UC_ROOM_MODULE_PDU_CLASS(35, CUcRoomModulecancelSequencerqst),
    UC_ROOM_MODULE_PDU_CLASS(36, CUcRoomModulecancelallsequencerqst),
    UC_ROOM_MODULE_PDU_CLASS(37, CUcRoomModulecancelothersequencerqst),
    UC_ROOM_MODULE_PDU_CLASS(38, CUcRoomModulepauseautoselectrqst),
    UC_ROOM_MODULE_PDU_CLASS(39, CUcRoomModuleresumeautoselectrqst),
    UC_ROOM_MODULE_PDU_CLASS(40, CUcRoomModulemanualselectrqst),
    UC_ROOM_MODULE_PDU_CLASS(41, CUcRoomModulemanualunselectcurrentrqst),
    UC_ROOM_MODULE_PDU_CLASS(42, CUcRoomModulepauseautoselectrspn),
    UC_ROOM_MODULE_PDU_CLASS(43, CUcRoomModuleresumeautoselectrspn),
    UC_ROOM_MODULE_PDU_CLASS(44, CUcRoomModulecurrentselectrspn),
    UC_ROOM_MODULE_PDU_CLASS(45, CUcRoomModuleSetSequenceFirst),
    UC_ROOM_MODULE_PDU_CLASS(46, CUcRoomModulemanualselectcurrentrqstex),
    UC_ROOM_MODULE_PDU_CLASS(50, CUcRoomModulecurrentremoverqst),
    UC_ROOM_MODULE_PDU_CLASS(51, CUcRoomModulecurrentremoveconfirm),
    UC_ROOM_MODULE_PDU_CLASS(52, CUcRoomModuleSetSequencefirstNotify),
    UC_ROOM_MODULE_PDU_CLASS(53, CUcRoomModuleRequestforOtherSequenceRspn),
    UC_ROOM_MODULE_PDU_CLASS(54, CUcRoomModuleCancelOtherSequenceRspn),
    UC_ROOM_MODULE_PDU_CLASS(110, CUcRoomModuleBroadmsgNotify),
};

// The carrier derives from CUcPduBase, so it has a table of the conference kind and stays out of
// Index().
constexpr CUcPduClass kCarrierPdus[] = {
    UC_PDU_CLASS(3010, CUcRoomAppDataBase),
};

const CPduClassIndex<CUcRoomModulePduBase>& Index() {
  // Built once, on the first call, even if threads race, so it does not depend on the
  // initialization order of other units.
  static const CPduClassIndex<CUcRoomModulePduBase> index{GetRoomModuleSequencePduClasses(),
                                                          GetRoomAppSvrPduClasses()};
  return index;
}

}  // namespace

std::span<const CUcRoomModulePduClass> GetRoomModuleSequencePduClasses() {
  return kSequencePdus;
}
std::span<const CUcPduClass> GetRoomCarrierPduClasses() {
  return kCarrierPdus;
}

const CUcRoomModulePduClass* FindRoomModulePduClass(uint16 type) {
  return Index().Find(type);
}
std::span<const CUcRoomModulePduClass> GetAllRoomModulePduClasses() {
  return Index().All();
}
