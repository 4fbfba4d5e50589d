#include "tests/support/fake_clock.h"

#include <atomic>

#include "engine/base/system_clock.h"

namespace corvane_test {
namespace {

std::atomic<int64_t> g_now_us{0};

void FakeTimeOfDay(int64_t& seconds, int32_t& microseconds) {
  int64_t now = g_now_us.load(std::memory_order_acquire);
  seconds = now / 1000000;
  microseconds = static_cast<int32_t>(now % 1000000);
}

}  // namespace

FakeClock::FakeClock(int64_t seconds, int32_t microseconds) {
  Set(seconds, microseconds);
  CSystemClock::SetSource(&FakeTimeOfDay);
}

FakeClock::~FakeClock() {
  CSystemClock::SetSource(nullptr);
}

void FakeClock::Set(int64_t seconds, int32_t microseconds) {
  g_now_us.store(seconds * 1000000 + microseconds, std::memory_order_release);
}

void FakeClock::AdvanceUs(int64_t microseconds) {
  g_now_us.fetch_add(microseconds, std::memory_order_acq_rel);
}

int64_t FakeClock::NowUs() const {
  return g_now_us.load(std::memory_order_acquire);
}

}  // namespace corvane_test
