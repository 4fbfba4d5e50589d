#include "engine/base/tick_count.h"

#include <cerrno>
#include <ctime>

#include <atomic>

#include "engine/base/log_wrapper.h"
#include "engine/base/time_value_wrapper.h"

namespace {
std::atomic<int64_t> s_process_tick{0};
}

int64_t TimeOfDayMilliseconds() {
  return CTimeValueWrapper::TimeOfDay().TotalMilliseconds();
}

extern "C" {

void ResetTickCountBase() {
  int64_t base = TimeOfDayMilliseconds();
  s_process_tick.store(base, std::memory_order_release);
  LOG_INFO("ResetTickCountBase, s_process_tick=" << static_cast<long long>(base));
}

DWORD get_tick_count() {
  return static_cast<DWORD>(TimeOfDayMilliseconds()) -
         static_cast<DWORD>(s_process_tick.load(std::memory_order_acquire));
}

void Sleep(DWORD ms) {
  timespec request{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  timespec remaining{};
  while (nanosleep(&request, &remaining) != 0) {
    if (errno == EINTR)
      request = remaining;
    else
      UC_ASSERT(FALSE);
  }
}

}  // extern "C"
