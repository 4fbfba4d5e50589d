// The message classes of the conference factory, one table per family.
#pragma once

#include <span>

#include "engine/pdu/pdu_class.h"
#include "engine/pdu/uc_pdu_base.h"

typedef CPduClassT<CUcPduBase> CUcPduClass;

#define UC_PDU_CLASS(code, T) UC_PDU_CLASS_OF(CUcPduBase, code, T)

// The families the conference factory knows.
std::span<const CUcPduClass> GetConferencePduClasses();
std::span<const CUcPduClass> GetRoomPduClasses();
std::span<const CUcPduClass> GetRoomTokenPduClasses();
std::span<const CUcPduClass> GetSessionPduClasses();
std::span<const CUcPduClass> GetSessionCachePduClasses();
std::span<const CUcPduClass> GetMcuPduClasses();
std::span<const CUcPduClass> GetMcuStatusPduClasses();
std::span<const CUcPduClass> GetRoomCarrierPduClasses();
std::span<const CUcPduClass> GetRoomTelephonePduClasses();

// The class of a type code across those families, or null.
const CUcPduClass* FindUcPduClass(uint16 type);
// Every class of the factory, ordered by type code.
std::span<const CUcPduClass> GetAllUcPduClasses();
