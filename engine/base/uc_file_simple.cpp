#include "engine/base/uc_file_simple.h"

#include <fcntl.h>

#include <cerrno>

#include "engine/base/error_text.h"
#include "engine/base/result_codes.h"

CUCFileSimple::~CUCFileSimple() {
  if (m_fp) ::fclose(m_fp);
}

int CUCFileSimple::fopen(const std::string& name, const std::string& mode) {
  UC_ASSERT_RETURN(!m_fp, RV_ERROR_ALREADY_OPEN);
  m_strFileName = name;
  // The descriptor must not leak into the tools the engine starts.
  std::string flags = mode.find('e') == std::string::npos ? mode + "e" : mode;
  m_fp = ::fopen(name.c_str(), flags.c_str());
  if (!m_fp) {
    int err = errno;
    LOG_WARN("CUCFileSimple::fopen,file=" << name << ",flag=" << mode << ",err=" << ErrorText(err));
    return RV_ERROR_FILE_OPEN;
  }
  return RV_OK;
}

int CUCFileSimple::fclose() {
  if (!m_fp) return RV_OK;
  int rv = ::fclose(m_fp);
  m_fp = nullptr;
  return rv == 0 ? RV_OK : RV_ERROR_FAILURE;
}

int CUCFileSimple::fseek(long offset, int whence) {
  if (!m_fp) return RV_ERROR_WRONG_STATE;
  return ::fseek(m_fp, offset, whence) == 0 ? RV_OK : RV_ERROR_FAILURE;
}

int CUCFileSimple::fflush() {
  if (!m_fp) return RV_ERROR_WRONG_STATE;
  return ::fflush(m_fp) == 0 ? RV_OK : RV_ERROR_FAILURE;
}

size_t CUCFileSimple::fwrite(const BYTE* data, size_t len) {
  if (!m_fp || len == 0) return 0;
  return ::fwrite(data, 1, len, m_fp);
}

size_t CUCFileSimple::fread(BYTE* buf, size_t len) {
  if (!m_fp || len == 0) return 0;
  return ::fread(buf, 1, len, m_fp);
}

INT CUCFileSimple::ftell() {
  if (!m_fp) return -1;
  return static_cast<INT>(::ftell(m_fp));
}

BOOL CUCFileSimple::fEof() {
  if (!m_fp) return TRUE;
  return feof(m_fp) ? TRUE : FALSE;
}

int CUCFileSimple::Lock(BOOL lock, BOOL wait) {
  UC_ASSERT_RETURN(m_fp, RV_ERROR_INVALID_ARG);
  struct flock region {};
  region.l_type = lock ? F_WRLCK : F_UNLCK;
  region.l_whence = SEEK_SET;
  region.l_start = 0;
  region.l_len = 0;  // to the end, however far the file grows
  int fd = fileno(m_fp);
  // The waiting command in both forms: a conflicting lock of another process is waited for.
  while (fcntl(fd, F_SETLKW, &region) != 0) {
    if (!wait || (errno != EINTR && errno != EAGAIN)) return RV_ERROR_FAILURE;
  }
  return RV_OK;
}
