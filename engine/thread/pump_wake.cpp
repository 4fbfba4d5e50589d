#include "engine/thread/pump_wake.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex& WakeLock() {
  static std::mutex lock;
  return lock;
}
CPumpWake::WakeFn g_wake = nullptr;
void* g_context = nullptr;
// Lets a post skip the lock while no application asked to be woken.
std::atomic<bool> g_set{false};

}  // namespace

void CPumpWake::Set(WakeFn wake, void* context) {
  std::lock_guard<std::mutex> hold(WakeLock());
  g_wake = wake;
  g_context = wake ? context : nullptr;
  g_set.store(wake != nullptr, std::memory_order_release);
}

void CPumpWake::Notify() {
  if (!g_set.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> hold(WakeLock());
  if (g_wake) g_wake(g_context);
}
