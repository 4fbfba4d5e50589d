/*
 * Loops over write, moving the pointer and the remaining length by what each call took; a zero
 * length succeeds without a call.
 */
#include "engine/base/write_all.h"

#include <unistd.h>

#include <cerrno>

bool WriteAllToFd(int fd, const void* data, size_t length) {
  const char* bytes = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}
