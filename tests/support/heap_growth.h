// HeapGrowth: the most the heap grew, in bytes, above what it held when one was made, while it
// lives: every thread's allocations as AddressSanitizer's allocator reports them (Qt's and the
// C libraries' included). Outside that sanitizer nothing is reported and Seen() is false, so a
// test checks a bound only where it can. One at a time; made and read on one thread; header only.
#pragma once

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define HEAP_GROWTH_SEEN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_GROWTH_SEEN 1
#endif
#endif

#ifdef HEAP_GROWTH_SEEN
#include <sanitizer/allocator_interface.h>
#endif

class HeapGrowth {
 public:
  HeapGrowth() {
#ifdef HEAP_GROWTH_SEEN
    static const bool installed = (__sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree), true);
    (void)installed;
    g_held = 0;
    g_peak = 0;
    g_watching = true;
#endif
  }
  ~HeapGrowth() {
    g_watching = false;
  }
  HeapGrowth(const HeapGrowth&) = delete;
  HeapGrowth& operator=(const HeapGrowth&) = delete;

  static bool Seen() {
#ifdef HEAP_GROWTH_SEEN
    return true;
#else
    return false;
#endif
  }
  long long Peak() const {
    return g_peak.load();
  }

 private:
#ifdef HEAP_GROWTH_SEEN
  static void OnMalloc(const volatile void*, size_t size) {
    if (!g_watching.load(std::memory_order_relaxed)) return;
    const long long held = g_held.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (held > peak && !g_peak.compare_exchange_weak(peak, held)) {
    }
  }
  // Called while the block is still allocated, so its size can be asked; a block from before
  // counts down too, which only lowers what is held.
  static void OnFree(const volatile void* block) {
    if (!g_watching.load(std::memory_order_relaxed) || block == nullptr) return;
    g_held -= static_cast<long long>(__sanitizer_get_allocated_size(const_cast<const void*>(block)));
  }
#endif
  static inline std::atomic<bool> g_watching{false};
  static inline std::atomic<long long> g_held{0};
  static inline std::atomic<long long> g_peak{0};
};
