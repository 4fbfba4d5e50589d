// WriteAllToFd: write(2) of a whole buffer to a descriptor, through interruptions and short writes.
// Any thread.
#pragma once

#include <cstddef>

// False when a write fails or writes nothing; what went out before stays written.
bool WriteAllToFd(int fd, const void* data, size_t length);
