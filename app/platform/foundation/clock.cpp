/*
 * Reads time from an installed source when there is one and from the standard clocks otherwise.
 * The source pointer is atomic, so reading takes no lock; the observer table and its id counter
 * share one mutex. Installing or removing a source also counts as a move of time and notifies the
 * observers.
 */
#include "app/platform/foundation/clock.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>

namespace platform {
namespace {

std::atomic<const ClockSource*> g_source{nullptr};
std::mutex g_observers_lock;
std::map<int, std::function<void()>>& observers() {
  static std::map<int, std::function<void()>> table;
  return table;
}
int g_next_observer = 1;

// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr qint64 kReferenceDateUnixSeconds = 978307200;

}  // namespace

qint64 Clock::steadyNs() {
  if (const ClockSource* source = g_source.load(std::memory_order_acquire)) {
    return source->steadyNs();
  }
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

qint64 Clock::wallUs() {
  if (const ClockSource* source = g_source.load(std::memory_order_acquire)) {
    return source->wallUs();
  }
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

double Clock::timeIntervalSinceReferenceDate() {
  // Dates before 2001 come out negative. With wallUs() at 978307201500000 the result is
  // 978307201.5 - 978307200 = 1.5.
  return static_cast<double>(wallUs()) / 1e6 - static_cast<double>(kReferenceDateUnixSeconds);
}

void Clock::setSource(const ClockSource* source) {
  // The release store pairs with the acquire loads, so a reader that sees the pointer also sees
  // the source fully built.
  g_source.store(source, std::memory_order_release);
  notifyMoved();
}

bool Clock::isFake() { return g_source.load(std::memory_order_acquire) != nullptr; }

int Clock::addTimeObserver(std::function<void()> moved) {
  std::lock_guard<std::mutex> hold(g_observers_lock);
  int id = g_next_observer++;
  observers().emplace(id, std::move(moved));
  return id;
}

void Clock::removeTimeObserver(int id) {
  std::lock_guard<std::mutex> hold(g_observers_lock);
  observers().erase(id);
}

void Clock::notifyMoved() {
  // Observers run from a copy with the lock released, so one may add or remove observers without
  // deadlock. One removed during the round is still called in it.
  std::map<int, std::function<void()>> copy;
  {
    std::lock_guard<std::mutex> hold(g_observers_lock);
    copy = observers();
  }
  for (auto& [id, moved] : copy) {
    moved();
  }
}

}  // namespace platform
