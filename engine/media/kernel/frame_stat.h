// FrameStat: counts events and, once an interval has passed, gives a report text. One thread
// per counter; the tick is the caller's (get_tick_count), so tests give their own.
#pragma once

class FrameStat {
 public:
  // Copies at most 50 bytes of the name.
  void Init(const char* name, unsigned int now, unsigned int intervalMs);
  // Counts one event at now. report tells whether the text holds a report; otherwise the
  // text is empty. The text is the counter's own.
  char* AddAndStatInfo(unsigned int now, bool& report);

 private:
  char m_szReport[300] = {};
  char m_szName[300] = {};
  bool m_bEnabled = false;
  unsigned int m_nCount = 0;
  unsigned int m_nLastReport = 0;
  unsigned int m_nInterval = 0;
  unsigned int m_nStart = 0;
};
