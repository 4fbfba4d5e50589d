#include "engine/thread/no_malloc_data_block.h"

#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"

CNoMallocDataBlock::CNoMallocDataBlock(LPCSTR buffer, DWORD length)
    : m_begin(const_cast<char*>(buffer)),
      m_end(buffer ? const_cast<char*>(buffer) + length : nullptr),
      m_currentRead(m_begin),
      m_currentWrite(m_begin) {
  UC_ASSERT(m_begin);
}

int CNoMallocDataBlock::Read(LPVOID aDst, DWORD length, DWORD* done) {
  UC_ASSERT_RETURN(aDst, RV_ERROR_INVALID_ARG);
  UC_ASSERT_RETURN(m_currentRead, RV_ERROR_NOT_OPEN);
  UC_ASSERT(m_currentRead <= m_end);
  DWORD available = m_currentRead < m_end ? static_cast<DWORD>(m_end - m_currentRead) : 0;
  DWORD count = length < available ? length : available;
  if (count) memcpy(aDst, m_currentRead, count);
  m_currentRead += count;
  if (done) *done = count;
  return count < length ? RV_ERROR_WOULD_BLOCK : RV_OK;
}

int CNoMallocDataBlock::Write(LPCVOID aSrc, DWORD length, DWORD* done) {
  UC_ASSERT_RETURN(aSrc, RV_ERROR_INVALID_ARG);
  UC_ASSERT_RETURN(m_currentWrite, RV_ERROR_NOT_OPEN);
  UC_ASSERT(m_currentWrite <= m_end);
  DWORD room = m_currentWrite < m_end ? static_cast<DWORD>(m_end - m_currentWrite) : 0;
  DWORD count = length < room ? length : room;
  if (count) memcpy(m_currentWrite, aSrc, count);
  m_currentWrite += count;
  if (done) *done = count;
  return count < length ? RV_ERROR_WOULD_BLOCK : RV_OK;
}
