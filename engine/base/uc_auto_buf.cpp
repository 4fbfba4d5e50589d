#include "engine/base/uc_auto_buf.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"

CUCAutoBuf::CUCAutoBuf()
    : m_pBuf(static_cast<char*>(malloc(kInitialCapacity))), m_nCapacity(m_pBuf ? kInitialCapacity : 0) {}

CUCAutoBuf::~CUCAutoBuf() {
  free(m_pBuf);
}

int CUCAutoBuf::Write(const void* aSrc, unsigned aCount, unsigned* aWritten) {
  if (aWritten) *aWritten = 0;
  if (aCount == 0) return RV_OK;
  UC_ASSERT_RETURN(aSrc, RV_ERROR_INVALID_ARG);
  const unsigned long long needed = static_cast<unsigned long long>(m_nWriteOffset) + aCount;
  if (needed > m_nCapacity) {
    const unsigned long long grown = static_cast<unsigned long long>(m_nCapacity) +
                                     (aCount > kInitialCapacity ? aCount : kInitialCapacity);
    if (grown > 0xFFFFFFFFull) return RV_ERROR_NO_MEMORY;  // offsets are 32-bit
    char* area = static_cast<char*>(realloc(m_pBuf, static_cast<size_t>(grown)));
    if (!area) return RV_ERROR_NO_MEMORY;
    m_pBuf = area;
    m_nCapacity = static_cast<unsigned>(grown);
  }
  memcpy(m_pBuf + m_nWriteOffset, aSrc, aCount);
  m_nWriteOffset += aCount;
  if (aWritten) *aWritten = aCount;
  return RV_OK;
}

int CUCAutoBuf::Read(void*, unsigned, unsigned*, unsigned char) {
  UC_ASSERT(FALSE);
  return RV_ERROR_NOT_IMPLEMENTED;
}

CDataPackage* CUCAutoBuf::Change2Package() {
  UC_ASSERT_RETURN(m_nWriteOffset >= m_nReadOffset, nullptr);
  const unsigned length = m_nWriteOffset - m_nReadOffset;
  if (length == 0) return nullptr;
  CDataPackage wrapped(length, m_pBuf + m_nReadOffset, CDataPackage::DONT_DELETE, length);
  return wrapped.DuplicatePackage();
}

std::string CUCAutoBuf::Change2String() {
  UC_ASSERT_RETURN(m_nWriteOffset >= m_nReadOffset, std::string());
  return std::string(m_pBuf + m_nReadOffset, m_nWriteOffset - m_nReadOffset);
}
