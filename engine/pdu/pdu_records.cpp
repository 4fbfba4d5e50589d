#include "engine/pdu/pdu_records.h"

CUCResource::CUCResource(const CUCResource& other)
    : m_wType(other.m_wType),
      m_strDesc(other.m_strDesc),
      m_dwId(other.m_dwId),
      m_value(other.m_value),
      m_pEncoding(other.m_pEncoding ? other.m_pEncoding->DuplicatePackage() : nullptr) {}

CUCResource& CUCResource::operator=(const CUCResource& other) {
  if (this == &other) return *this;
  m_wType = other.m_wType;
  m_strDesc = other.m_strDesc;
  m_dwId = other.m_dwId;
  m_value = other.m_value;
  CDataPackage* copy = other.m_pEncoding ? other.m_pEncoding->DuplicatePackage() : nullptr;
  if (m_pEncoding) m_pEncoding->DestroyPackage();
  m_pEncoding = copy;
  return *this;
}

CUCResource::~CUCResource() {
  if (m_pEncoding) m_pEncoding->DestroyPackage();
}

int CUCResource::EncodeSelf() {
  CDataPackage own(static_cast<unsigned>(GetLength()));
  int rv = Encode(own);
  if (rv != RV_OK) return rv;
  // A duplicate shares the block; the header on the stack goes at the end of this scope.
  CDataPackage* kept = own.DuplicatePackage();
  if (m_pEncoding) m_pEncoding->DestroyPackage();
  m_pEncoding = kept;
  return RV_OK;
}
