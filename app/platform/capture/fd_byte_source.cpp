/*
 * Polls in short slices to recheck the stop flag; EINTR and EAGAIN retry, end of file gives 0 and
 * other errors give -1.
 */
#include "app/platform/capture/fd_byte_source.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace platform {

int64_t FdByteSource::read(char* buffer, int64_t n) {
  while (!stop_->load()) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, 50);
    if (ready < 0 && errno != EINTR) return -1;
    if (ready <= 0) continue;
    const ssize_t got = ::read(fd_, buffer, static_cast<size_t>(n));
    if (got >= 0) return got;
    if (errno != EAGAIN && errno != EINTR) return -1;
  }
  return -1;
}

}  // namespace platform
