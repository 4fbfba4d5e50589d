// COrderedListTimerQueue: the timer queue of every engine thread. Nodes come out in expiry
// order, the node inserted last first among equal expiries. Nodes live in a pool of slots that
// is reused, ordered by a binary heap of slot numbers, and found by handler through an
// open-addressing index, so scheduling and cancelling cost O(log n) with no allocation once the
// queue has grown to its working size. Owner thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/thread/timer_queue_base.h"

class COrderedListTimerQueue : public CTimerQueueBase {
 public:
  COrderedListTimerQueue() = default;
  ~COrderedListTimerQueue() override = default;

  int EnsureSorted() { return 0; }
  size_t GetCount() const { return m_heap.size(); }

 protected:
  int PushNode_l(const CNode& node) override;
  int EraseNode_l(ITimerHandler* handler) override;
  int RePushNode_l(const CNode& node) override;
  int PopFirstNode_l(CNode& node) override;
  int GetEarliestTime_l(CTimeValueWrapper& time) const override;

 private:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  struct Slot {
    CNode node;
    uint32_t heapPos = kNone;
    uint32_t nextFree = kNone;
  };
  // The sort key is copied into the heap so sifting reads no slot; plain fields without padding,
  // so entries move as whole words.
  struct HeapEntry {
    int64_t sec;
    int32_t usec;
    uint32_t slot;
    uint64_t order;  // falls with every insertion, so a later node sorts first among equals
    bool operator<(const HeapEntry& other) const {
      if (sec != other.sec) return sec < other.sec;
      if (usec != other.usec) return usec < other.usec;
      return order < other.order;
    }
  };
  struct IndexEntry {
    ITimerHandler* handler;
    uint32_t slot;
  };

  int Upsert(const CNode& node);
  // Takes the node at heapPos out of the heap, its handler's index entry at bucket with it.
  void RemoveAt(uint32_t heapPos, size_t bucket);
  // Moves entry from the hole at pos towards the root or the leaves until the order holds; the
  // entry is passed in rather than read back from the heap.
  void SiftUp(uint32_t pos, HeapEntry entry);
  void SiftDown(uint32_t pos, HeapEntry entry);
  void Place(uint32_t pos, const HeapEntry& entry);

  size_t Bucket(const ITimerHandler* handler) const;
  // The bucket holding the handler, or the empty bucket where it would go; the index is not empty.
  size_t Probe(const ITimerHandler* handler) const;
  void IndexEraseAt(size_t bucket);
  void IndexGrow();

  std::vector<Slot> m_slots;
  uint32_t m_freeSlot = kNone;
  std::vector<HeapEntry> m_heap;
  std::vector<IndexEntry> m_index;  // a power of two long, at most half full; null: empty
  uint64_t m_nextOrder = UINT64_MAX;
};
