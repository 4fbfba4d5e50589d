// CTimeValueWrapper: the engine's one type for points in time and durations, seconds and
// microseconds kept normalised (same sign, |microseconds| < 1,000,000) so that values
// compare field by field. A plain value; any thread.
#pragma once

#include <cstdint>

class CTimeValueWrapper {
 public:
  static const CTimeValueWrapper s_zero;
  static const CTimeValueWrapper s_max;

  CTimeValueWrapper() = default;
  CTimeValueWrapper(int64_t seconds, int64_t microseconds) { Set(seconds, microseconds); }
  // Fractions are cut towards zero: 3.7 is 3 s 700,000 us, -0.25 is 0 s -250,000 us.
  explicit CTimeValueWrapper(double seconds) {
    int64_t whole = static_cast<int64_t>(seconds);
    Set(whole, static_cast<int64_t>((seconds - static_cast<double>(whole)) * 1000000.0));
  }

  // The current time of day through the engine's clock, normalised.
  static CTimeValueWrapper TimeOfDay();

  int64_t GetSec() const { return m_lSec; }
  int32_t GetUsec() const { return m_lUsec; }
  int64_t TotalMilliseconds() const { return m_lSec * 1000 + m_lUsec / 1000; }

  void Set(int64_t seconds, int64_t microseconds) {
    m_lSec = seconds + microseconds / 1000000;
    m_lUsec = static_cast<int32_t>(microseconds % 1000000);
    Normalize();
  }

  void Normalize();

  CTimeValueWrapper& operator+=(const CTimeValueWrapper& other) {
    m_lSec += other.m_lSec;
    m_lUsec += other.m_lUsec;
    Normalize();
    return *this;
  }
  CTimeValueWrapper& operator-=(const CTimeValueWrapper& other) {
    m_lSec -= other.m_lSec;
    m_lUsec -= other.m_lUsec;
    Normalize();
    return *this;
  }
  friend CTimeValueWrapper operator+(CTimeValueWrapper a, const CTimeValueWrapper& b) { return a += b; }
  friend CTimeValueWrapper operator-(CTimeValueWrapper a, const CTimeValueWrapper& b) { return a -= b; }

  friend bool operator==(const CTimeValueWrapper& a, const CTimeValueWrapper& b) {
    return a.m_lSec == b.m_lSec && a.m_lUsec == b.m_lUsec;
  }
  friend bool operator<(const CTimeValueWrapper& a, const CTimeValueWrapper& b) {
    return a.m_lSec < b.m_lSec || (a.m_lSec == b.m_lSec && a.m_lUsec < b.m_lUsec);
  }
  friend bool operator!=(const CTimeValueWrapper& a, const CTimeValueWrapper& b) { return !(a == b); }
  friend bool operator>(const CTimeValueWrapper& a, const CTimeValueWrapper& b) { return b < a; }
  friend bool operator<=(const CTimeValueWrapper& a, const CTimeValueWrapper& b) { return !(b < a); }
  friend bool operator>=(const CTimeValueWrapper& a, const CTimeValueWrapper& b) { return !(a < b); }

 private:
  int64_t m_lSec = 0;
  int32_t m_lUsec = 0;
};
