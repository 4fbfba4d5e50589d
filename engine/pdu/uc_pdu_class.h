// The message classes of the conference factory, one table per family. A row tells the
// factory how to make and decode a class by its type code, and lets generic code (the fuzz
// target, the tests) encode and measure a message it holds only as a CUcPduBase.
#pragma once

#include <span>

#include "engine/pdu/uc_pdu_base.h"

struct CUcPduClass {
  uint16 wType;
  const char* szName;
  CUcPduBase* (*pfnCreate)();
  int (*pfnDecode)(CUcPduBase&, CDataPackage&);
  int (*pfnEncode)(CUcPduBase&, CDataPackage&);
  int (*pfnGetLength)(const CUcPduBase&);
};

template <class T>
struct CUcPduClassOf {
  static CUcPduBase* Create() { return new T(); }
  static int Decode(CUcPduBase& pdu, CDataPackage& pkg) { return static_cast<T&>(pdu).Decode(pkg); }
  static int Encode(CUcPduBase& pdu, CDataPackage& pkg) { return static_cast<T&>(pdu).Encode(pkg); }
  static int GetLength(const CUcPduBase& pdu) { return static_cast<const T&>(pdu).GetLength(); }
};

#define UC_PDU_CLASS(code, T)                                                                  \
  CUcPduClass {                                                                                \
    code, #T, &CUcPduClassOf<T>::Create, &CUcPduClassOf<T>::Decode, &CUcPduClassOf<T>::Encode, \
        &CUcPduClassOf<T>::GetLength                                                           \
  }

// The families the conference factory knows.
std::span<const CUcPduClass> GetConferencePduClasses();
std::span<const CUcPduClass> GetRoomPduClasses();
std::span<const CUcPduClass> GetRoomTokenPduClasses();
std::span<const CUcPduClass> GetSessionPduClasses();

// The class of a type code across those families, or null.
const CUcPduClass* FindUcPduClass(uint16 type);
// Every class of the factory, ordered by type code.
std::span<const CUcPduClass> GetAllUcPduClasses();
