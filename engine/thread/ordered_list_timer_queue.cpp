#include "engine/thread/ordered_list_timer_queue.h"

#include "engine/base/log_wrapper.h"

size_t COrderedListTimerQueue::Bucket(const ITimerHandler* handler) const {
  // Fibonacci hashing: handlers are aligned heap pointers, so the low bits alone say little.
  uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handler)) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(h >> 32) & (m_index.size() - 1);
}

size_t COrderedListTimerQueue::Probe(const ITimerHandler* handler) const {
  const size_t mask = m_index.size() - 1;
  size_t i = Bucket(handler);
  while (m_index[i].handler && m_index[i].handler != handler) i = (i + 1) & mask;
  return i;
}

void COrderedListTimerQueue::IndexGrow() {
  std::vector<IndexEntry> old;
  old.swap(m_index);
  m_index.assign(old.empty() ? 16 : old.size() * 2, IndexEntry{nullptr, kNone});
  for (const IndexEntry& e : old)
    if (e.handler) m_index[Probe(e.handler)] = e;
}

void COrderedListTimerQueue::IndexEraseAt(size_t i) {
  const size_t mask = m_index.size() - 1;
  // Backward-shift deletion keeps every probe run unbroken without tombstones.
  for (size_t j = (i + 1) & mask; m_index[j].handler; j = (j + 1) & mask) {
    size_t home = Bucket(m_index[j].handler);
    // Entry j may fill the hole at i when its home is not in the cyclic range (i, j].
    if (((j - home) & mask) >= ((j - i) & mask)) {
      m_index[i] = m_index[j];
      i = j;
    }
  }
  m_index[i] = IndexEntry{nullptr, kNone};
}

void COrderedListTimerQueue::Place(uint32_t pos, const HeapEntry& entry) {
  m_heap[pos] = entry;
  m_slots[entry.slot].heapPos = pos;
}

void COrderedListTimerQueue::SiftUp(uint32_t pos, const HeapEntry entry) {
  while (pos > 0) {
    uint32_t parent = (pos - 1) / 2;
    if (!(entry < m_heap[parent])) break;
    Place(pos, m_heap[parent]);
    pos = parent;
  }
  Place(pos, entry);
}

void COrderedListTimerQueue::SiftDown(uint32_t pos, const HeapEntry entry) {
  const uint32_t size = static_cast<uint32_t>(m_heap.size());
  for (;;) {
    uint32_t child = pos * 2 + 1;
    if (child >= size) break;
    if (child + 1 < size && m_heap[child + 1] < m_heap[child]) ++child;
    if (!(m_heap[child] < entry)) break;
    Place(pos, m_heap[child]);
    pos = child;
  }
  Place(pos, entry);
}

void COrderedListTimerQueue::RemoveAt(uint32_t heapPos, size_t bucket) {
  const uint32_t slot = m_heap[heapPos].slot;
  IndexEraseAt(bucket);
  const HeapEntry last = m_heap.back();
  m_heap.pop_back();
  if (heapPos < m_heap.size()) {
    if (heapPos > 0 && last < m_heap[(heapPos - 1) / 2])
      SiftUp(heapPos, last);
    else
      SiftDown(heapPos, last);
  }
  m_slots[slot].heapPos = kNone;
  m_slots[slot].nextFree = m_freeSlot;
  m_freeSlot = slot;
}

int COrderedListTimerQueue::Upsert(const CNode& node) {
  HeapEntry entry{node.expiry.GetSec(), node.expiry.GetUsec(), kNone, m_nextOrder--};
  // Grown first, so the bucket the probe ends on stays valid for the insertion.
  if ((m_heap.size() + 1) * 2 > m_index.size()) IndexGrow();
  const size_t bucket = Probe(node.handler);
  uint32_t slot = m_index[bucket].slot;
  if (m_index[bucket].handler) {
    // A reschedule moves the handler's node in place of taking it out and adding another.
    m_slots[slot].node = node;
    entry.slot = slot;
    const uint32_t pos = m_slots[slot].heapPos;
    if (m_heap[pos] < entry)
      SiftDown(pos, entry);
    else
      SiftUp(pos, entry);
    return 1;
  }
  if (m_freeSlot != kNone) {
    slot = m_freeSlot;
    m_freeSlot = m_slots[slot].nextFree;
    m_slots[slot].nextFree = kNone;
  } else {
    slot = static_cast<uint32_t>(m_slots.size());
    m_slots.emplace_back();
  }
  m_slots[slot].node = node;
  m_index[bucket] = IndexEntry{node.handler, slot};
  entry.slot = slot;
  m_heap.emplace_back();
  SiftUp(static_cast<uint32_t>(m_heap.size() - 1), entry);
  return 0;
}

int COrderedListTimerQueue::PushNode_l(const CNode& node) {
  return Upsert(node);
}

int COrderedListTimerQueue::RePushNode_l(const CNode& node) {
  Upsert(node);
  return 0;
}

int COrderedListTimerQueue::EraseNode_l(ITimerHandler* handler) {
  if (m_index.empty()) return 1;
  const size_t bucket = Probe(handler);
  if (!m_index[bucket].handler) return 1;
  RemoveAt(m_slots[m_index[bucket].slot].heapPos, bucket);
  return 0;
}

int COrderedListTimerQueue::PopFirstNode_l(CNode& node) {
  UC_ASSERT_RETURN(!m_heap.empty(), -1);
  node = m_slots[m_heap.front().slot].node;
  RemoveAt(0, Probe(node.handler));
  return 0;
}

int COrderedListTimerQueue::GetEarliestTime_l(CTimeValueWrapper& time) const {
  if (m_heap.empty()) return -1;
  time = m_slots[m_heap.front().slot].node.expiry;
  return 0;
}
