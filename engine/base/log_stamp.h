// CLogStamp: a log record's time, "[YYYY-MM-DD hh:mm:ss.mmm" in local time, for the moment of
// the call. A record's clock read was a large part of its cost, so the time of day is read
// again only when the processor's cycle counter cannot tell that the millisecond of the last
// read goes on (CMillisecondWindow): every record still carries its own millisecond. A test's
// clock (CSystemClock::SetSource) is read on every call. One owner (the log, under its lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string_view>

#include "engine/base/millisecond_window.h"

class CLogStamp {
 public:
  CLogStamp();

  // The text lies at the start of kTextBytes readable bytes, so it can be copied by a fixed size.
  std::string_view Now();
  static constexpr size_t kTextBytes = 48;

  // Whether this machine's cycle counter can stand in for clock reads: the kernel keeps the
  // time with it (its clock source is "tsc"), which it does only when the counter runs at one
  // rate on every processor.
  bool Counted() const { return m_bCounted; }
  // Calls answered without a clock read, since construction.
  uint64_t Reused() const { return m_nReused; }

 private:
  void Read(uint64_t counter, bool counted);

  bool m_bCounted = false;
  CMillisecondWindow m_window;
  int64_t m_second = -1;  // the second m_text was made for
  char m_text[kTextBytes] = {};
  size_t m_nSecondLength = 0;  // of "[date time." in m_text; the milliseconds follow it
  uint64_t m_nReused = 0;
};
