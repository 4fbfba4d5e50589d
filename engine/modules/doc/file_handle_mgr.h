// FileHandleMgr: the document module's pool of file handles granted by the root server, kept in
// reserve so that a new document gets its identifier at once. Oldest first.
// Threads: engine main thread only.
#pragma once

#include <list>

#include "engine/base/engine_types.h"

class FileHandleMgr {
 public:
  void saveNewHandle(uint32 handle) { m_handles.push_back(handle); }
  // The oldest handle, taken out; 0 when the pool is empty (callers test count() first).
  uint32 useHandle() {
    if (m_handles.empty()) return 0;
    const uint32 handle = m_handles.front();
    m_handles.pop_front();
    return handle;
  }
  int32_t count() const { return static_cast<int32_t>(m_handles.size()); }
  void clear() { m_handles.clear(); }

  // The number of handles the module tries to keep.
  const int32_t m_poolSize = 5;

 private:
  std::list<uint32> m_handles;
};
