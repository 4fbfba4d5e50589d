/*
 * Counts calls and, once more than the interval has passed since the last report, writes the count
 * and times as text and starts counting again.
 */
#include "engine/media/kernel/frame_stat.h"

#include <cstdio>
#include <cstring>

void FrameStat::Init(const char* name, unsigned int now, unsigned int intervalMs) {
  m_nStart = now;
  m_nLastReport = now;
  m_nCount = 0;
  memset(m_szName, 0, sizeof(m_szName));
  if (name) strncpy(m_szName, name, 50);
  m_bEnabled = true;
  m_nInterval = intervalMs;
}

char* FrameStat::AddAndStatInfo(unsigned int now, bool& report) {
  report = false;
  m_szReport[0] = 0;
  if (!m_bEnabled) return m_szReport;
  ++m_nCount;
  // Unsigned subtraction survives a wrapped tick: 4294967290 to 10 gives 16.
  unsigned int since = now - m_nLastReport;
  if (since > m_nInterval) {
    snprintf(m_szReport, sizeof(m_szReport), "%.50s use %u ms process %u frame, total time %u", m_szName, since, m_nCount,
             now - m_nStart);
    m_nLastReport = now;
    m_nCount = 0;
    report = true;
  }
  return m_szReport;
}
