// CMillisecondWindow: tells from a cycle counter alone that a time of day read earlier still
// names the current millisecond, so that most log records need no clock read of their own.
// It learns the counter's rate from samples taken beside a monotonic clock and errs short: a
// window ends at or before the real end of the millisecond it was opened in. One owner; no lock.
#pragma once

#include <cstdint>

class CMillisecondWindow {
 public:
  // A counter value read between two monotonic clock reads (microseconds). The first sample
  // is kept; one at least kCalibrationUs later gives the rate. A pair further apart than
  // kMaxSpreadUs (the thread was stopped between the reads) is refused.
  void Sample(uint64_t counter, int64_t monotonicBeforeUs, int64_t monotonicAfterUs);
  bool Calibrated() const { return m_cyclesPerUs > 0; }
  // Counter cycles per microsecond, a lower bound of the real rate; 0 before calibration.
  double CyclesPerUs() const { return m_cyclesPerUs; }

  // The time of day read `microsecond` into its second, with the counter at `counter` just
  // before that read. Opens nothing before calibration.
  void Open(uint64_t counter, int32_t microsecond);
  void Close() { m_end = 0; }
  // True while the millisecond of the last Open cannot have ended.
  bool Holds(uint64_t counter) const { return counter >= m_begin && counter < m_end; }

  static constexpr int64_t kMaxSpreadUs = 4;
  static constexpr int64_t kCalibrationUs = 20000;

 private:
  uint64_t m_firstCounter = 0;
  int64_t m_firstUs = 0;
  bool m_hasFirst = false;
  double m_cyclesPerUs = 0;
  uint64_t m_begin = 0;
  uint64_t m_end = 0;
};
