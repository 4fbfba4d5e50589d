// The factory's answer to an allocation that fails while decoding. A binary of its own: it
// replaces the global allocation functions, which would hide new/delete mismatches elsewhere.
#include <gtest/gtest.h>

// GCC pairs the replacement operators below with malloc and free, which is what they are.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/pdu/tests/pdu_test_support.h"

using namespace corvane_test;

// Allocations of this size or more fail.
static std::atomic<size_t> g_failAllocationsFrom{SIZE_MAX};

void* operator new(size_t size) {
  if (size >= g_failAllocationsFrom.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  if (size >= g_failAllocationsFrom.load(std::memory_order_relaxed)) return nullptr;
  return std::malloc(size ? size : 1);
}
// clang-format off
void* operator new[](size_t size) { return operator new(size); }
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// clang-format on

TEST(PduAllocationFailure, GivesTheExceptionResultAndNoMessage) {
  // A roster notice announcing 65535 updates allocates their array before reading them.
  const std::string bytes = Wire().u16(231).u32(1).u32(2).u16(0xFFFF).bytes();
  g_failAllocationsFrom = 1 << 20;
  int rv = -1;
  CSmartPointer<CUcPduBase> pdu = Decoded(bytes, &rv);
  g_failAllocationsFrom = SIZE_MAX;
  EXPECT_EQ(rv, UC_PDU_DECODE_EXCEPTION);
  EXPECT_FALSE(pdu);
  // The same message decodes once memory is there.
  pdu = Decoded(bytes, &rv);
  EXPECT_EQ(rv, RV_ERROR_FAILURE);
  EXPECT_TRUE(pdu);
}
