#include "engine/thread/ordered_list_timer_queue.h"

#include "engine/base/log_wrapper.h"

void COrderedListTimerQueue::Insert(const CNode& node) {
  auto it = m_nodes.emplace(Key{node.expiry, m_nextOrder--}, node).first;
  m_index[node.handler] = it;
}

int COrderedListTimerQueue::PushNode_l(const CNode& node) {
  int found = 0;
  auto old = m_index.find(node.handler);
  if (old != m_index.end()) {
    m_nodes.erase(old->second);
    m_index.erase(old);
    found = 1;
  }
  Insert(node);
  return found;
}

int COrderedListTimerQueue::RePushNode_l(const CNode& node) {
  Insert(node);
  return 0;
}

int COrderedListTimerQueue::EraseNode_l(ITimerHandler* handler) {
  auto it = m_index.find(handler);
  if (it == m_index.end()) return 1;
  m_nodes.erase(it->second);
  m_index.erase(it);
  return 0;
}

int COrderedListTimerQueue::PopFirstNode_l(CNode& node) {
  UC_ASSERT_RETURN(!m_nodes.empty(), -1);
  auto first = m_nodes.begin();
  node = first->second;
  m_index.erase(node.handler);
  m_nodes.erase(first);
  return 0;
}

int COrderedListTimerQueue::GetEarliestTime_l(CTimeValueWrapper& time) const {
  if (m_nodes.empty()) return -1;
  time = m_nodes.begin()->first.expiry;
  return 0;
}
