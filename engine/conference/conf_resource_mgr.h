// CResourceMgr: an owned array of resource records, as the conference keeps its conference and
// default-room resources and hands them on as a pointer and a count.
// Threads: engine main thread only.
#pragma once

#include <vector>

#include "engine/pdu/pdu_records.h"

class CResourceMgr {
 public:
  CResourceMgr() = default;
  CResourceMgr(const CUCResource* res, uint32 count) {
    for (uint32 i = 0; res && i < count; ++i) Add(res[i]);
  }
  void Add(const CUCResource& res) { m_res.push_back(res); }
  const CUCResource* Get() const { return m_res.empty() ? nullptr : m_res.data(); }
  uint32 Count() const { return static_cast<uint32>(m_res.size()); }
  CUCResource* Data() { return m_res.empty() ? nullptr : m_res.data(); }

 private:
  std::vector<CUCResource> m_res;
};
