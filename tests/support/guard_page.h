// A buffer whose last byte lies right before an unreadable, unwritable page: a read or write past
// its end faults at once, whatever the heap would have put there. For code that hands buffers to
// libraries that read in blocks.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace corvane_test {

class BeforeGuardPage {
 public:
  explicit BeforeGuardPage(size_t bytes) : page_(static_cast<size_t>(sysconf(_SC_PAGESIZE))), bytes_(bytes) {
    span_ = (bytes + page_ - 1) / page_ * page_ + page_;
    void* base = mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return;
    base_ = static_cast<uint8_t*>(base);
    if (mprotect(base_ + span_ - page_, page_, PROT_NONE) != 0) {
      munmap(base_, span_);
      base_ = nullptr;
    }
  }
  ~BeforeGuardPage() {
    if (base_) munmap(base_, span_);
  }
  BeforeGuardPage(const BeforeGuardPage&) = delete;
  BeforeGuardPage& operator=(const BeforeGuardPage&) = delete;

  // Null when the pages could not be had.
  uint8_t* data() const { return base_ ? base_ + span_ - page_ - bytes_ : nullptr; }

 private:
  size_t page_;
  size_t bytes_;
  size_t span_ = 0;
  uint8_t* base_ = nullptr;
};

}  // namespace corvane_test
