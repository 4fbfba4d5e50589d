#include "engine/base/uc_buffer_file.h"

#include <cerrno>
#include <cstring>

#include "engine/base/error_text.h"
#include "engine/base/result_codes.h"
#include "engine/base/system_clock.h"

CUCBufferFile::~CUCBufferFile() {
  fclose();
}

time_t CUCBufferFile::Now() {
  int64_t seconds = 0;
  int32_t microseconds = 0;
  CSystemClock::TimeOfDay(seconds, microseconds);
  return static_cast<time_t>(seconds);
}

int CUCBufferFile::fopen(const std::string& name, const std::string& mode) {
  UC_ASSERT_RETURN(m_file.Get() == NULL, RV_ERROR_WRONG_STATE);
  m_file = new CUCFileSimple();
  int rv = m_file->fopen(name, mode);
  if (rv != RV_OK) return rv;
  // Full buffers go to the disk at once, not into a second buffer.
  m_file->DisableStreamBuffer();
  m_bRead = mode.find('r') != std::string::npos ? TRUE : FALSE;
  m_strFileName = name;
  m_tLastFlush = Now();
  return RV_OK;
}

bool CUCBufferFile::WriteOut(time_t now) {
  if (m_nDataLen == 0) return true;
  size_t written = m_file->fwrite(m_buffer, m_nDataLen);
  if (written >= m_nDataLen) {
    m_nDataLen = 0;
    m_tLastFlush = now;
    return true;
  }
  int err = errno;
  memmove(m_buffer, m_buffer + written, m_nDataLen - written);
  m_nDataLen -= static_cast<DWORD>(written);
  LOG_THIS_WARN("write-out failed, file=" << m_strFileName << ", waiting=" << m_nDataLen
                                          << ", err=" << ErrorText(err));
  return false;
}

size_t CUCBufferFile::fwrite(const BYTE* data, size_t len) {
  UC_ASSERT_RETURN(m_file, static_cast<size_t>(-1));
  if (m_bRead) return m_file->fwrite(data, len);
  time_t now = Now();
  size_t size = static_cast<size_t>(m_nBufferSize);
  size_t done = 0;
  while (true) {
    size_t room = m_nDataLen < size ? size - m_nDataLen : 0;
    size_t piece = len - done < room ? len - done : room;
    if (piece > 0) memcpy(m_buffer + m_nDataLen, data + done, piece);
    m_nDataLen += static_cast<DWORD>(piece);
    done += piece;
    if (m_nDataLen < size) break;  // room left, so everything was taken
    if (!WriteOut(now)) break;     // full and the disk refuses: the rest is not taken
    if (done == len) break;
  }
  // A refusal here leaves the bytes waiting; the next write-out reports it.
  if (done == len && m_nDataLen > 0 && now - m_tLastFlush > kFlushAfterSeconds) WriteOut(now);
  return done;
}

size_t CUCBufferFile::fread(BYTE* buf, size_t len) {
  UC_ASSERT_RETURN(m_file, static_cast<size_t>(-1));
  if (!m_bRead) return m_file->fread(buf, len);
  if (len == 0) return 0;
  size_t done = 0;
  while (true) {
    size_t available = m_nDataLen - m_nReadPos;
    size_t piece = len - done < available ? len - done : available;
    memcpy(buf + done, m_buffer + m_nReadPos, piece);
    m_nReadPos += static_cast<DWORD>(piece);
    done += piece;
    if (m_nReadPos == m_nDataLen) {
      if (m_file->fEof()) return done;
      m_nReadPos = 0;
      m_nDataLen = static_cast<DWORD>(m_file->fread(m_buffer, static_cast<size_t>(m_nBufferSize)));
      if (m_nDataLen == 0) return done;
    }
    if (done == len) return len;
  }
}

int CUCBufferFile::fflush() {
  UC_ASSERT_RETURN(m_file, RV_ERROR_WRONG_STATE);
  int rv = RV_OK;
  if (!m_bRead && m_nDataLen > 0) {
    if (WriteOut(Now())) {
      m_nReadPos = 0;
    } else {
      rv = RV_ERROR_FAILURE;
    }
  }
  if (m_file->fflush() != RV_OK) rv = RV_ERROR_FAILURE;
  return rv;
}

int CUCBufferFile::fseek(long offset, int whence) {
  UC_ASSERT_RETURN(m_file, RV_ERROR_WRONG_STATE);
  // Bytes that could not be written stay waiting at their place; no seek past them.
  if (m_nDataLen > 0 && fflush() != RV_OK && !m_bRead) return RV_ERROR_FAILURE;
  if (m_file->fseek(offset, whence) != RV_OK) {
    int err = errno;
    LOG_THIS_INFO("offset=" << offset << ", errrason=" << ErrorText(err));
    return RV_ERROR_FAILURE;
  }
  // The next read refills at the new position.
  m_nReadPos = 0;
  m_nDataLen = 0;
  return RV_OK;
}

INT CUCBufferFile::ftell() {
  UC_ASSERT_RETURN(m_file, -1);
  INT position = m_file->ftell();
  if (position < 0) return position;
  if (m_bRead) return position - static_cast<INT>(m_nDataLen - m_nReadPos);
  return position + static_cast<INT>(m_nDataLen);
}

BOOL CUCBufferFile::fEof() {
  UC_ASSERT_RETURN(m_file, TRUE);
  if (!m_file->fEof()) return FALSE;
  if (m_bRead) return m_nReadPos == m_nDataLen ? TRUE : FALSE;
  UC_ASSERT(FALSE);
  return TRUE;
}

int CUCBufferFile::fclose() {
  if (!m_file) return RV_OK;
  int rv = RV_OK;
  if (!m_bRead && m_nDataLen > 0 && !WriteOut(Now())) rv = RV_ERROR_FAILURE;
  if (m_file->fclose() != RV_OK) rv = RV_ERROR_FAILURE;
  m_file = nullptr;
  m_nReadPos = 0;
  m_nDataLen = 0;
  return rv;
}

int CUCBufferFile::Lock(BOOL lock, BOOL wait) {
  UC_ASSERT_RETURN(m_file, RV_ERROR_INVALID_ARG);
  return m_file->Lock(lock, wait);
}

void CUCBufferFile::SetBufferSize(int size) {
  if (size < kMinBufferBytes) size = kMinBufferBytes;
  if (size > kBufferBytes) size = kBufferBytes;
  m_nBufferSize = size;
}
