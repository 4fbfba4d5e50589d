#include "engine/base/millisecond_window.h"

#include <gtest/gtest.h>

namespace {

constexpr double kCounterRate = 2500;  // the counter's real cycles per microsecond in these tests

uint64_t CounterAt(double microseconds) {
  return 1000000 + static_cast<uint64_t>(microseconds * kCounterRate);
}

// Calibrated from two samples 20 ms apart, each read 1 µs between its clock reads.
CMillisecondWindow CalibratedWindow() {
  CMillisecondWindow window;
  window.Sample(CounterAt(100.5), 100, 101);
  window.Sample(CounterAt(20100.5), 20100, 20101);
  return window;
}

}  // namespace

TEST(MillisecondWindow, LearnsALowRateOnlyFromCloseSamplesFarApart) {
  const CMillisecondWindow window = CalibratedWindow();
  ASSERT_TRUE(window.Calibrated());
  EXPECT_LE(window.CyclesPerUs(), kCounterRate);
  EXPECT_GT(window.CyclesPerUs(), kCounterRate * 0.99);

  struct Case {
    const char* what;
    int64_t before, after;
    double counterUs;
  };
  const Case refused[] = {
      {"too close to the first", 10000, 10001, 10000.5},
      {"a thread stopped between the clock reads", 20100, 20100 + CMillisecondWindow::kMaxSpreadUs + 1, 20102},
      {"clock reads out of order", 20101, 20100, 20100.5},
  };
  for (const Case& c : refused) {
    CMillisecondWindow w;
    w.Sample(CounterAt(100.5), 100, 101);
    w.Sample(CounterAt(c.counterUs), c.before, c.after);
    EXPECT_FALSE(w.Calibrated()) << c.what;
    w.Open(CounterAt(c.counterUs), 100);
    EXPECT_FALSE(w.Holds(CounterAt(c.counterUs))) << c.what << ": no window before calibration";
  }
  // A counter that went back starts calibration over from that sample.
  CMillisecondWindow back;
  back.Sample(CounterAt(30000), 30000, 30001);
  back.Sample(CounterAt(100.5), 20100, 20101);
  EXPECT_FALSE(back.Calibrated());
  back.Sample(CounterAt(20100.5 + 20000), 40100, 40101);
  EXPECT_TRUE(back.Calibrated());
}

TEST(MillisecondWindow, NeverHoldsPastTheMillisecondItWasOpenedIn) {
  CMillisecondWindow window = CalibratedWindow();
  // Reads at several points of a millisecond; the counter runs at its real rate after each.
  for (int32_t microsecond : {0, 1, 400, 998, 999, 123999, 500000}) {
    const uint64_t opened = CounterAt(50000);
    window.Open(opened, microsecond);
    const int32_t left = 999 - microsecond % 1000;  // the read may lie up to 1 µs after its value
    for (int elapsed = 0; elapsed <= 1000; ++elapsed) {
      const bool holds = window.Holds(opened + static_cast<uint64_t>(elapsed * kCounterRate));
      if (elapsed >= left) EXPECT_FALSE(holds) << microsecond << " +" << elapsed;
      // Closing early is safe, but a window that closes far too soon saves no clock reads.
      if (elapsed < left * 0.99) EXPECT_TRUE(holds) << microsecond << " +" << elapsed;
    }
    EXPECT_FALSE(window.Holds(opened - 1)) << "a counter behind the read";
  }
  window.Open(CounterAt(50000), 100);
  window.Close();
  EXPECT_FALSE(window.Holds(CounterAt(50000)));
}
