#include "engine/thread/pipe_wrapper.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"

namespace {
const char* ErrorText(int err, char* buffer, size_t size) {
  return strerror_r(err, buffer, size);
}
}  // namespace

int CPipeWrapper::Open(unsigned int bufferSize) {
  UC_ASSERT(m_handles[0] == OS_INVALID_HANDLE && m_handles[1] == OS_INVALID_HANDLE);
  Close();  // a second open makes a new pair; the old one must not leak
  // Close-on-exec: children started by the engine must not inherit the wake-up pair.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_handles) != 0) {
    int err = errno;
    char reason[128];
    LOG_ERROR("socketpair() failed! err=" << err << ", reason=" << ErrorText(err, reason, sizeof(reason)));
    m_handles[0] = m_handles[1] = OS_INVALID_HANDLE;
    return -1;
  }
  int size = static_cast<int>(bufferSize > 65535 ? 65535 : bufferSize);
  const char* failed = nullptr;
  if (setsockopt(m_handles[0], SOL_SOCKET, SO_RCVBUF, &size, sizeof(size)) != 0)
    failed = "setsockopt(0) failde! err=";
  else if (setsockopt(m_handles[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof(size)) != 0)
    failed = "setsockopt(1) failde! err=";
  if (failed) {
    int err = errno;
    char reason[128];
    LOG_ERROR(failed << err << ", reason=" << ErrorText(err, reason, sizeof(reason)));
    LOG_ERROR("failed");
    Close();
    return RV_ERROR_CHECK_FAILED;
  }
  return RV_OK;
}

int CPipeWrapper::Close() {
  int rv = RV_OK;
  for (OS_HANDLE& handle : m_handles) {
    if (handle == OS_INVALID_HANDLE) continue;
    if (close(handle) != 0) rv = 20001;
    handle = OS_INVALID_HANDLE;
  }
  return rv;
}
