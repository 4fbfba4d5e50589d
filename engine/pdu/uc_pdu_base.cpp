/*
 * Turns a received package into a message object in two steps: the leading type code is read, then
 * the table row found for that code creates the object and decodes the rest into it. The rows come
 * from the family tables, gathered on first use into one index that both look-ups share. The Peek
 * functions read header fields at fixed offsets and leave the package as it was, so they have to
 * run before DecodePdu, which consumes the type code.
 */
#include "engine/pdu/uc_pdu_base.h"

#include <cstring>
#include <exception>

#include "engine/base/log_wrapper.h"
#include "engine/pdu/uc_pdu_class.h"

int CUcPduBase::Encode(CDataPackage& aPkg) const {
  return CPduCodec::PutType(aPkg, m_wType);
}

int CUcPduBase::Decode(CDataPackage& aPkg) {
  return CPduCodec::GetType(aPkg, m_wType);
}

int CUcPduBase::DecodePdu(CDataPackage& aPkg, CUcPduBase*& aPdu) {
  aPdu = nullptr;
  uint16 type = 10;
  {
    CPduByteStream is(aPkg);  // a short package leaves 10, which no class has
    is >> type;
  }
  int rv = RV_ERROR_NOT_FOUND;
  try {
    if (const CUcPduClass* cls = FindUcPduClass(type)) {
      // Stored in aPdu before decoding starts, so that the handler below can delete the object if
      // pfnDecode throws.
      aPdu = cls->pfnCreate();
      rv = cls->pfnDecode(*aPdu, aPkg);
    }
    if (rv == RV_OK) return RV_OK;
    LOG_INFO("CUcPduBase::DecodePdu, can't decode this pdu, type= " << type);
    return rv;
  } catch (const std::exception&) {
    delete aPdu;
    aPdu = nullptr;
    return UC_PDU_DECODE_EXCEPTION;
  }
}

namespace {

// Copies the first n bytes without consuming them; false when fewer are there.
bool PeekBytes(CDataPackage& pkg, unsigned char* out, unsigned n) {
  unsigned done = 0;
  return pkg.Read(out, n, &done, 0) == RV_OK && done == n;
}

template <class T>
T WireAt(const unsigned char* bytes) {
  // Copied rather than read through a cast pointer, because an offset such as head + 2 need not be
  // aligned for T.
  T value;
  memcpy(&value, bytes, sizeof(value));
  return CLittleEndianConvertor::Swap(value);
}

}  // namespace

int CUcPduBase::PeekType(CDataPackage& aPkg, unsigned short& aType) {
  return CPduCodec::PeekType(aPkg, aType);
}

int CUcPduBase::PeeksidSrc(CDataPackage& aPkg, CUcID& aSrc, CUcID& aDst) {
  unsigned char head[10];
  if (!PeekBytes(aPkg, head, sizeof(head))) return RV_ERROR_FAILURE;
  // The type code fills bytes 0 to 1, the source 2 to 5 and the destination 6 to 9.
  aSrc = WireAt<uint32>(head + 2);
  aDst = WireAt<uint32>(head + 6);
  return RV_OK;
}

int CUcPduBase::PeeksidSend(CDataPackage& aPkg, CUcID& aDst) {
  unsigned char head[10];
  if (!PeekBytes(aPkg, head, sizeof(head))) return RV_ERROR_FAILURE;
  aDst = WireAt<uint32>(head + 6);
  return RV_OK;
}

int CUcPduBase::PeeksidSendFlag(CDataPackage& aPkg, CUcID& aDst, unsigned short& aFlag) {
  unsigned char head[12];
  // The flag sits in bytes 10 to 11, so a package of 10 bytes fails here although PeeksidSend
  // accepts it.
  if (!PeekBytes(aPkg, head, sizeof(head))) return RV_ERROR_FAILURE;
  aDst = WireAt<uint32>(head + 6);
  aFlag = WireAt<uint16>(head + 10);
  return RV_OK;
}

namespace {

const CPduClassIndex<CUcPduBase>& UcPduIndex() {
  // One family per line, so that adding one touches one line.
  static const CPduClassIndex<CUcPduBase> index{
      GetConferencePduClasses(), GetRoomPduClasses(),         GetRoomTokenPduClasses(),
      GetSessionPduClasses(),    GetSessionCachePduClasses(), GetMcuPduClasses(),
      GetMcuStatusPduClasses(),  GetRoomCarrierPduClasses(),  GetRoomTelephonePduClasses(),
  };
  return index;
}

}  // namespace

std::span<const CUcPduClass> GetAllUcPduClasses() {
  return UcPduIndex().All();
}

const CUcPduClass* FindUcPduClass(uint16 type) {
  return UcPduIndex().Find(type);
}
