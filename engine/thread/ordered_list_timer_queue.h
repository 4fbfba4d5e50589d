// COrderedListTimerQueue: the timer queue of every engine thread. Nodes are kept in expiry
// order, the node inserted last first among equal expiries, with an index by handler so that
// scheduling and cancelling cost O(log n) rather than a walk of the list. Owner thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "engine/thread/timer_queue_base.h"

class COrderedListTimerQueue : public CTimerQueueBase {
 public:
  COrderedListTimerQueue() = default;
  ~COrderedListTimerQueue() override = default;

  int EnsureSorted() { return 0; }
  size_t GetCount() const { return m_nodes.size(); }

 protected:
  int PushNode_l(const CNode& node) override;
  int EraseNode_l(ITimerHandler* handler) override;
  int RePushNode_l(const CNode& node) override;
  int PopFirstNode_l(CNode& node) override;
  int GetEarliestTime_l(CTimeValueWrapper& time) const override;

 private:
  struct Key {
    CTimeValueWrapper expiry;
    uint64_t order;  // falls with every insertion, so a later node sorts first among equals
    bool operator<(const Key& other) const {
      return expiry < other.expiry || (expiry == other.expiry && order < other.order);
    }
  };
  typedef std::map<Key, CNode> NodesType;

  void Insert(const CNode& node);

  NodesType m_nodes;
  std::unordered_map<ITimerHandler*, NodesType::iterator> m_index;
  uint64_t m_nextOrder = UINT64_MAX;
};
