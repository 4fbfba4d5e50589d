#include "engine/base/millisecond_window.h"

namespace {
// The monotonic clock is slewed by at most 500 ppm either way, and the slew may change after
// calibration: the rate is taken a fifth of a percent low.
constexpr double kSlewMargin = 0.998;
// Plausible counters run between 1 MHz and 100 GHz; anything else is a broken sample.
constexpr double kLowestRate = 1;
constexpr double kHighestRate = 100000;
}  // namespace

void CMillisecondWindow::Sample(uint64_t counter, int64_t monotonicBeforeUs, int64_t monotonicAfterUs) {
  const int64_t spread = monotonicAfterUs - monotonicBeforeUs;
  if (Calibrated() || spread < 0 || spread > kMaxSpreadUs) return;
  if (!m_hasFirst || counter <= m_firstCounter || monotonicBeforeUs < m_firstUs) {
    // The earliest the first counter read can have been, against the latest the second can.
    m_firstCounter = counter;
    m_firstUs = monotonicBeforeUs;
    m_hasFirst = true;
    return;
  }
  const int64_t span = monotonicAfterUs - m_firstUs;
  if (span < kCalibrationUs) return;
  const double rate = static_cast<double>(counter - m_firstCounter) / static_cast<double>(span) * kSlewMargin;
  if (rate < kLowestRate || rate > kHighestRate) {
    m_hasFirst = false;
    return;
  }
  m_cyclesPerUs = rate;
}

void CMillisecondWindow::Open(uint64_t counter, int32_t microsecond) {
  m_begin = counter;
  m_end = 0;
  if (!Calibrated() || microsecond < 0) return;
  // The clock counts whole microseconds: the read may have been up to one later than it says.
  const int32_t left = 999 - microsecond % 1000;
  m_end = counter + static_cast<uint64_t>(static_cast<double>(left) * m_cyclesPerUs);
}
