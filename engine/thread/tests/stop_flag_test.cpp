/*
 * Checks three small helpers without starting an engine thread: a stop flag, a record of the
 * owning thread, and a data block over a buffer that the caller supplies. The tests are
 * independent, and refused calls are checked by result code and by the assert text they log.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "engine/base/result_codes.h"
#include "engine/thread/no_malloc_data_block.h"
#include "engine/thread/stop_flag.h"
#include "tests/support/log_capture.h"

using corvane_test::LogCapture;

namespace {

// A fresh flag counts as stopped. A second start is logged but changes nothing, so one SetStopFlag
// is still enough to stop it.
TEST(StopFlag, StartsStoppedAndLogsASecondStart) {
  CStopFlag flag;
  EXPECT_TRUE(flag.IsFlagStopped());
  flag.SetStartFlag();
  EXPECT_FALSE(flag.IsFlagStopped());
  LogCapture log;
  flag.SetStartFlag();
  EXPECT_EQ(1u, log.Count("Assert failed: m_stoppedFlag]"));
  EXPECT_FALSE(flag.IsFlagStopped());
  flag.SetStopFlag();
  EXPECT_TRUE(flag.IsFlagStopped());
}

TEST(StopFlag, OwnerThreadRecord) {
  CEnsureSingleThread owner;
  EXPECT_TRUE(owner.IsOwnerThread());
  EXPECT_TRUE(IsEqualCurrentThread(GetCurrentThreadId()));
  OS_THREAD_ID other{};
  std::thread t([&] {
    other = GetCurrentThreadId();
    EXPECT_TRUE(IsEqualCurrentThread(GetCurrentThreadId()));
    EXPECT_FALSE(owner.IsOwnerThread());
  });
  // The join makes it valid to read other here. The thread has ended, but its id is only compared
  // from now on.
  t.join();
  owner.Reset2ThreadId(other);
  EXPECT_TRUE(IsThreadEqual(other, owner.GetOwnerThreadId()));
  EXPECT_FALSE(owner.IsOwnerThread());
  EXPECT_TRUE(IsEqualCurrentThread(owner.Reset2CurrentThreadId()));
}

TEST(NoMallocDataBlock, ReadsAndWritesWithinTheBuffer) {
  char buffer[10];
  memcpy(buffer, "0123456789", 10);
  CNoMallocDataBlock block(buffer, sizeof(buffer));
  char out[16] = {};
  DWORD done = 99;
  EXPECT_EQ(RV_OK, block.Read(out, 4, &done));
  EXPECT_EQ(4u, done);
  EXPECT_EQ(0, memcmp(out, "0123", 4));
  // A short read still delivers data: 4 of 10 bytes are gone, so asking for 8 copies the remaining
  // 6, sets done to 6 and returns RV_ERROR_WOULD_BLOCK.
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, block.Read(out, 8, &done));
  EXPECT_EQ(6u, done);
  EXPECT_EQ(0, memcmp(out, "456789", 6));
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, block.Read(out, 1, &done));
  EXPECT_EQ(0u, done);

  CNoMallocDataBlock fresh(buffer, sizeof(buffer));
  // Writing is cut short in the same way: 10 of the 12 bytes fit, and "kl" is left out.
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, fresh.Write("abcdefghijkl", 12, &done));
  EXPECT_EQ(10u, done);
  EXPECT_EQ(0, memcmp(buffer, "abcdefghij", 10));
  LogCapture log;
  EXPECT_EQ(RV_ERROR_INVALID_ARG, fresh.Read(nullptr, 1, &done));
  EXPECT_EQ(RV_ERROR_INVALID_ARG, fresh.Write(nullptr, 1, &done));
  // With a null buffer the given size of 5 does not count, and both directions report that the
  // block is not open.
  CNoMallocDataBlock none(nullptr, 5);
  EXPECT_EQ(RV_ERROR_NOT_OPEN, none.Read(out, 1));
  EXPECT_EQ(RV_ERROR_NOT_OPEN, none.Write(out, 1));
  EXPECT_EQ(1u, log.Count("Assert failed: aDst]"));
  EXPECT_EQ(1u, log.Count("Assert failed: m_begin]"));
  EXPECT_EQ(1u, log.Count("Assert failed: m_currentRead]"));
}

}  // namespace
