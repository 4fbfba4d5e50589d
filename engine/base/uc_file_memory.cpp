#include "engine/base/uc_file_memory.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/base/result_codes.h"

namespace {

INT ClampPosition(int64_t position) {
  if (position > std::numeric_limits<INT>::max()) return std::numeric_limits<INT>::max();
  if (position < std::numeric_limits<INT>::min()) return std::numeric_limits<INT>::min();
  return static_cast<INT>(position);
}

}  // namespace

int CUCFileMemory::fopen(const std::string& name, const std::string& mode) {
  const std::string& flag = mode;
  UC_ASSERT_RETURN(!flag.empty(), RV_ERROR_INVALID_ARG);
  if (flag[0] == 'a') return RV_ERROR_NOT_IMPLEMENTED;
  if (flag[0] == 'w') {
    if (!name.empty()) return RV_ERROR_NOT_IMPLEMENTED;
    m_bWrite = TRUE;
  } else {
    m_bWrite = FALSE;
  }
  m_strData = name;
  m_nPos = 0;
  return RV_OK;
}

size_t CUCFileMemory::fwrite(const BYTE* data, size_t len) {
  UC_ASSERT_RETURN(m_bWrite, static_cast<size_t>(-1));
  m_strData.append(reinterpret_cast<const char*>(data), len);
  m_nPos = ClampPosition(static_cast<int64_t>(m_strData.size()));
  return len;
}

size_t CUCFileMemory::fread(BYTE* buf, size_t len) {
  if (m_nPos < 0 || static_cast<size_t>(m_nPos) >= m_strData.size()) return 0;
  size_t available = m_strData.size() - static_cast<size_t>(m_nPos);
  size_t count = len < available ? len : available;
  memcpy(buf, m_strData.data() + m_nPos, count);
  m_nPos = ClampPosition(static_cast<int64_t>(m_nPos) + static_cast<int64_t>(count));
  return count;
}

int CUCFileMemory::fseek(long offset, int whence) {
  int64_t base = 0;
  switch (whence) {
    case 0:
      base = 0;
      break;
    case 1:
      base = m_nPos;
      break;
    case 2:
      base = static_cast<int64_t>(m_strData.size());
      break;
    default:
      return RV_ERROR_INVALID_ARG;
  }
  // Saturates instead of overflowing; positions beyond the content are allowed.
  int64_t position = offset > 0 && base > std::numeric_limits<int64_t>::max() - offset
                         ? std::numeric_limits<int64_t>::max()
                     : offset < 0 && base < std::numeric_limits<int64_t>::min() - offset
                         ? std::numeric_limits<int64_t>::min()
                         : base + offset;
  m_nPos = ClampPosition(position);
  return RV_OK;
}

BOOL CUCFileMemory::fEof() {
  return m_nPos < 0 || static_cast<size_t>(m_nPos) >= m_strData.size() ? TRUE : FALSE;
}

const std::string& CUCFileMemory::GetFileName() {
  static const std::string kNoName;
  return kNoName;
}
