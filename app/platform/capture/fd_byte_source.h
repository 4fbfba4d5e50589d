// FdByteSource: a ByteSource over a file descriptor (a Y4M file or FIFO) that a stop flag can
// interrupt: reads wait in poll() slices of 50 ms and give -1 once the flag is set. Does not own
// the descriptor or the flag. One reader thread.
#pragma once

#include <atomic>

#include "app/platform/capture/y4m_reader.h"

namespace platform {

class FdByteSource final : public ByteSource {
 public:
  FdByteSource(int fd, const std::atomic<bool>* stop) : fd_(fd), stop_(stop) {}
  int64_t read(char* buffer, int64_t n) override;

 private:
  int fd_;
  const std::atomic<bool>* stop_;
};

}  // namespace platform
