#include "engine/pdu/uc_pdu_base.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "engine/base/log_wrapper.h"
#include "engine/pdu/uc_pdu_class.h"

int CUcPduBase::Encode(CDataPackage& aPkg) const {
  CPduByteStream os(aPkg);
  os << m_wType;
  return os.IsGood() ? RV_OK : RV_ERROR_CHECK_FAILED;
}

int CUcPduBase::Decode(CDataPackage& aPkg) {
  CPduByteStream is(aPkg);
  is >> m_wType;
  return is.IsGood() ? RV_OK : RV_ERROR_CHECK_FAILED;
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
  T value;
  memcpy(&value, bytes, sizeof(value));
  return CLittleEndianConvertor::Swap(value);
}

}  // namespace

int CUcPduBase::PeekType(CDataPackage& aPkg, unsigned short& aType) {
  unsigned char head[2];
  if (!PeekBytes(aPkg, head, sizeof(head))) return RV_ERROR_WOULD_BLOCK;
  aType = WireAt<uint16>(head);
  return RV_OK;
}

int CUcPduBase::PeeksidSrc(CDataPackage& aPkg, CUcID& aSrc, CUcID& aDst) {
  unsigned char head[10];
  if (!PeekBytes(aPkg, head, sizeof(head))) return RV_ERROR_FAILURE;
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
  if (!PeekBytes(aPkg, head, sizeof(head))) return RV_ERROR_FAILURE;
  aDst = WireAt<uint32>(head + 6);
  aFlag = WireAt<uint16>(head + 10);
  return RV_OK;
}

namespace {

std::vector<CUcPduClass> MakeIndex() {
  std::vector<CUcPduClass> all;
  for (auto family :
       {GetConferencePduClasses(), GetRoomPduClasses(), GetRoomTokenPduClasses(), GetSessionPduClasses()}) {
    all.insert(all.end(), family.begin(), family.end());
  }
  std::sort(all.begin(), all.end(),
            [](const CUcPduClass& a, const CUcPduClass& b) { return a.wType < b.wType; });
  return all;
}

const std::vector<CUcPduClass>& Index() {
  static const std::vector<CUcPduClass> index = MakeIndex();
  return index;
}

}  // namespace

std::span<const CUcPduClass> GetAllUcPduClasses() {
  return Index();
}

const CUcPduClass* FindUcPduClass(uint16 type) {
  const std::vector<CUcPduClass>& index = Index();
  auto it = std::lower_bound(index.begin(), index.end(), type,
                             [](const CUcPduClass& c, uint16 t) { return c.wType < t; });
  return it != index.end() && it->wType == type ? &*it : nullptr;
}
