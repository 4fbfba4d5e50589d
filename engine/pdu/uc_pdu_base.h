// CUcPduBase: the base of every conference message (reference count, u16 type code,
// destination id) and the factory that decodes a received package into the right class.
//
// Ownership: a message starts with a count of 0. A receiver takes the first reference on what
// DecodePdu returns (also when decoding failed part way) and releases it when done; a sender
// builds a message on its stack, encodes it into a package of GetLength() bytes and sends the
// package before the message goes (blocks that Encode linked behind the package belong to the
// message). Messages are built, coded and released on one thread; the count has no lock.
//
// Encode, Decode and GetLength are not virtual: every class has its own, and callers work on
// the concrete class after dispatching on GetType.
#pragma once

#include "engine/base/data_package.h"
#include "engine/base/reference_control.h"
#include "engine/pdu/pdu_codec.h"
#include "engine/pdu/pdu_field_kinds.h"
#include "engine/pdu/pdu_record_kinds.h"
#include "engine/pdu/pdu_types.h"

#define UC_PDU_DECODE_EXCEPTION 8228

class CUcPduBase : public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  CUcPduBase() = default;
  explicit CUcPduBase(uint16 aType) : m_wType(aType) {}
  ~CUcPduBase() override = default;

  int Encode(CDataPackage& aPkg) const;
  int Decode(CDataPackage& aPkg);
  int GetLength() const { return 2; }

  uint16 GetType() const { return m_wType; }
  CUcID GetDstId() const { return m_dstId; }

  // Consumes the type code and decodes the message of that class into aPdu: 0, or the class's
  // failure code with the part-filled message (the caller's), 10011 for an unknown type and
  // 8228 when decoding threw (both without a message).
  static int DecodePdu(CDataPackage& aPkg, CUcPduBase*& aPdu);

  // Header fields of an encoded message of the common layout, read without consuming anything.
  static int PeekType(CDataPackage& aPkg, unsigned short& aType);
  static int PeeksidSrc(CDataPackage& aPkg, CUcID& aSrc, CUcID& aDst);
  static int PeeksidSend(CDataPackage& aPkg, CUcID& aDst);
  static int PeeksidSendFlag(CDataPackage& aPkg, CUcID& aDst, unsigned short& aFlag);

 protected:
  uint16 m_wType = 10;  // 10 belongs to no message
  CUcID m_dstId = 0;
};
