#include "engine/conference/arm_cache.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"

CArmCache::~CArmCache() {
  Reset();
}

void CArmCache::Reset() {
  if (m_data) m_data->DestroyPackage();
  m_data = nullptr;
  m_dwBlockLen = 0;
  m_bWhole = 0;
}

int CArmCache::ReceiveData(CDataPackage& data, DWORD blockLen, DWORD pos, DWORD maxBlockLen) {
  if (m_bWhole) return RV_ERROR_FOUND;
  const uint64_t pieceLen = data.GetPackageLength();
  // Position 0 starts the block afresh (the server sends it again from its beginning).
  if (pos == 0) Reset();
  const bool first = m_data == nullptr;
  // A piece is taken only where the bytes held end, within the block, of a block no longer than
  // the cap; anything else would assemble a block from mismatched pieces.
  const uint32 held = GetHeldLength();
  const uint32 expectedLen = first ? blockLen : m_dwBlockLen;
  const bool fits = blockLen == expectedLen && blockLen <= maxBlockLen && pos == held &&
                    static_cast<uint64_t>(pos) + pieceLen <= blockLen && (pieceLen > 0 || blockLen == 0);
  if (!fits) {
    LOG_THIS_WARN("CArmCache::ReceiveData, piece refused, filehandle=" << m_dwFileHandle << ", blockid=" << m_dwBlockID
                                                                       << ", pos=" << pos << ", len=" << pieceLen
                                                                       << ", blocklen=" << blockLen << ", held=" << held);
    Reset();
    return RV_ERROR_CHECK_FAILED;
  }
  if (first) {
    m_data = data.DuplicatePackage();
    m_dwBlockLen = blockLen;
  } else {
    m_data->Append(data.DuplicatePackage());
  }
  if (GetHeldLength() == m_dwBlockLen) {
    m_bWhole = 1;
    return 0;
  }
  return RV_ERROR_WOULD_BLOCK;
}
