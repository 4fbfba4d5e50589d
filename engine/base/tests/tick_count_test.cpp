#include "engine/base/tick_count.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

#include <chrono>

#include "engine/base/relative_time_stamp.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

using corvane_test::FakeClock;
using corvane_test::LogCapture;

TEST(TickCount, CountsFromTheBase) {
  FakeClock clock(1781784000, 0);
  LogCapture capture;
  ResetTickCountBase();
  EXPECT_EQ(capture.Count("[ResetTickCountBase, s_process_tick=1781784000000]"), 1u);
  EXPECT_EQ(get_tick_count(), 0u);
  clock.AdvanceUs(1500999);
  EXPECT_EQ(get_tick_count(), 1500u);
}

TEST(TickCount, ClockSetBackWrapsInsteadOfGoingNegative) {
  FakeClock clock(1781784000, 0);
  ResetTickCountBase();
  clock.AdvanceMs(-100);
  EXPECT_EQ(get_tick_count(), 4294967196u);
}

TEST(TickCount, WrapsAfterTwoToTheThirtyTwoMilliseconds) {
  FakeClock clock(1781784000, 0);
  ResetTickCountBase();
  clock.AdvanceMs((int64_t{1} << 32) - 1);
  EXPECT_EQ(get_tick_count(), 0xFFFFFFFFu);
  clock.AdvanceMs(1);
  EXPECT_EQ(get_tick_count(), 0u);
}

TEST(RelativeTimeStamp, RunsFromTheRoot) {
  FakeClock clock(1781784000, 0);
  ResetTickCountBase();
  CRelativeTimeStamp* stamp = CRelativeTimeStamp::Instance();
  EXPECT_EQ(CRelativeTimeStamp::Instance(), stamp);
  stamp->SetRootTimestamp(5000);
  clock.AdvanceMs(200);
  EXPECT_EQ(stamp->GetRelativeTimeStamp(), 5200u);
  EXPECT_EQ(stamp->GetRootTimeStamp(), 5000);

  CRelativeTimeStamp::DestroyInstance();
  stamp = CRelativeTimeStamp::Instance();
  EXPECT_EQ(stamp->GetRootTimeStamp(), 0);
  EXPECT_EQ(stamp->GetRelativeTimeStamp(), 0u);
  CRelativeTimeStamp::DestroyInstance();
}

TEST(RelativeTimeStamp, RebasesWhenTheTickCountWraps) {
  FakeClock clock(1781784000, 0);
  ResetTickCountBase();
  clock.AdvanceMs((int64_t{1} << 32) - 10);  // the tick count is 2^32 - 10
  CRelativeTimeStamp* stamp = CRelativeTimeStamp::Instance();
  LogCapture capture;
  stamp->SetRootTimestamp(1000);
  EXPECT_EQ(capture.Count(
                "CRelativeTimeStamp::SetRootTimestamp, m_nRootTimeStamp=1000, m_dwSetTimeStamp =4294967286]"),
            1u);
  clock.AdvanceMs(15);  // tick 5
  EXPECT_EQ(stamp->GetRelativeTimeStamp(), 1015u);
  EXPECT_EQ(stamp->GetRootTimeStamp(), 1015) << "re-based at tick 5";
  clock.AdvanceMs(20);  // tick 25
  EXPECT_EQ(stamp->GetRelativeTimeStamp(), 1035u);
  CRelativeTimeStamp::DestroyInstance();
}

// Sleep waits at least as long as asked, also when a signal cuts its wait short.
TEST(Sleep, WaitsTheWholeTimeThroughASignal) {
  struct sigaction action {};
  action.sa_handler = [](int) {};  // no SA_RESTART: the signal ends nanosleep with EINTR
  struct sigaction saved {};
  ASSERT_EQ(0, sigaction(SIGALRM, &action, &saved));
  const auto start = std::chrono::steady_clock::now();
  itimerval alarm{};
  alarm.it_value.tv_usec = 5000;
  ASSERT_EQ(0, setitimer(ITIMER_REAL, &alarm, nullptr));
  Sleep(30);
  const auto slept = std::chrono::steady_clock::now() - start;
  sigaction(SIGALRM, &saved, nullptr);
  EXPECT_GE(slept, std::chrono::milliseconds(30));
  Sleep(0);  // returns
}
