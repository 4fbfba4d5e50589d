/*
 * Keeps waiting block requests in order of arrival and releases them one by one around a position
 * made of a file and a block. Callers add, remove or cancel requests and move the position, while
 * GetNextRequest is polled and answers with a failure until a request is both due and near enough.
 * The list, the position and the pace are shared by these methods, and a file of kNone means that
 * there is no position.
 */
#include "engine/conference/request_list.h"

#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"

namespace {

// Whether block lies within reach of the position, in 32-bit unsigned arithmetic.
bool Near(uint32 block, uint32 position, uint32 reach) {
  // Adding on both sides avoids a subtraction that would wrap near block 0: position 1 with reach
  // 2 accepts blocks 0 to 3.
  return block <= position + reach && position <= block + reach;
}

}  // namespace

// The pace counts from construction, so nothing is released in the first 5 seconds.
CRequestList::CRequestList() : m_dwLastTick(get_tick_count()) {}

void CRequestList::AddRequest(uint32 file, uint32 block, CRPriority priority) {
  for (CRequestInfo& info : m_requests) {
    if (info.dwFileHandle == file && info.dwBlockID == block) {
      info.priority = priority;
      return;
    }
  }
  // With no position and nothing waiting, the first request becomes the position itself.
  if (m_requests.empty() && m_curFile == kNone) {
    m_curFile = file;
    m_curBlock = block;
  }
  m_requests.push_back(CRequestInfo{file, block, priority});
}

void CRequestList::RemoveRequest(uint32 file, uint32 block) {
  for (auto it = m_requests.begin(); it != m_requests.end(); ++it) {
    if (it->dwFileHandle == file && it->dwBlockID == block) {
      m_requests.erase(it);
      return;
    }
  }
}

void CRequestList::SetCurrentRequest(uint32 file, uint32 block, uint8 wide) {
  m_curFile = file;
  m_curBlock = block;
  // Only the pace restarts, not the last tick: if the last release was 6 s ago, a near request is
  // due at once.
  m_dwInterval = kFirstIntervalMs;
  m_bWide = wide;
}

// Gives the oldest match, not the closest one.
std::list<CRequestList::CRequestInfo>::iterator CRequestList::FindNear(uint32 reach) {
  for (auto it = m_requests.begin(); it != m_requests.end(); ++it)
    if (it->dwFileHandle == m_curFile && Near(it->dwBlockID, m_curBlock, reach)) return it;
  return m_requests.end();
}

int CRequestList::GetNextRequest(uint32& file, uint32& block, CRPriority& priority) {
  if (m_requests.empty()) return RV_ERROR_FAILURE;
  if (m_curFile == kNone) {
    // The wide window moved away from everything near it: serve the oldest waiting request.
    if (!m_bWide) return RV_ERROR_FAILURE;
    m_curFile = m_requests.front().dwFileHandle;
    m_curBlock = m_requests.front().dwBlockID;
  }
  const uint32 now = get_tick_count();
  // The signed difference survives the tick counter's wrap: last tick 0xFFFFFF00 plus 5000 is due
  // at 4744, and at 4000 the result is -744, so it waits.
  if (static_cast<int32_t>(now - (m_dwLastTick + m_dwInterval)) < 0) return RV_ERROR_FAILURE;
  auto it = FindNear(2);
  CRPriority released = static_cast<CRPriority>(0);
  if (it == m_requests.end()) {
    if (!m_bWide) return RV_ERROR_FAILURE;
    it = FindNear(5);
    if (it == m_requests.end()) {
      // Nothing near: the next tick starts from the oldest waiting request.
      m_curFile = kNone;
      m_curBlock = kNone;
      return RV_ERROR_FAILURE;
    }
    // Only a block found by the wider search keeps its own priority; one within 2 goes out with
    // priority 0.
    released = it->priority;
  }
  file = it->dwFileHandle;
  block = it->dwBlockID;
  priority = released;
  m_dwInterval += kIntervalStepMs;
  // After 15000 the step gives 16000, which falls back to 5000.
  if (m_dwInterval > kLastIntervalMs) m_dwInterval = kFirstIntervalMs;
  // Stored only on a release, so a poll that found nothing does not delay the next one.
  m_dwLastTick = now;
  m_requests.erase(it);
  return 0;
}

void CRequestList::CancelRequest(uint32 file) {
  for (auto it = m_requests.begin(); it != m_requests.end();) {
    if (it->dwFileHandle == file)
      it = m_requests.erase(it);
    else
      ++it;
  }
  // The position must go with its file. The wide window then moves to the oldest request; the
  // narrow one waits for a new position.
  if (m_curFile == file) {
    m_curFile = kNone;
    m_curBlock = kNone;
  }
}
