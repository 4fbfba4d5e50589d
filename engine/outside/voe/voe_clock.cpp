/*
 * Lets device threads make blocks by permit: a side owes a block while its granted tick is above
 * its done tick. Step raises granted for the playout sides, sleeps until they have caught up, then
 * does the same for the capture sides. One mutex and one condition serve the stepping thread and
 * the device threads, so a grant, a finished block or a removal wakes all of them. A pacer calls
 * Begin, then Wait and Done in turn for each block, then End.
 */
#include "engine/outside/voe/voe_clock.h"

namespace voe {

CVoeSteppedClock& CVoeSteppedClock::Instance() {
  static CVoeSteppedClock clock;
  return clock;
}

bool CVoeSteppedClock::GrantAndWait(bool capture, std::unique_lock<std::mutex>& guard) {
  for (auto& entry : m_sides)
    if (entry.second.capture == capture) entry.second.granted = m_tick;
  m_cond.notify_all();
  return m_cond.wait_for(guard, std::chrono::seconds(10), [&] {
    for (auto& entry : m_sides)
      if (entry.second.capture == capture && entry.second.granted > entry.second.done) return false;
    return true;
  });
}

bool CVoeSteppedClock::Step(int ticks) {
  std::lock_guard<std::mutex> one(m_stepMutex);
  bool kept = true;
  for (int i = 0; i < ticks; ++i) {
    std::unique_lock<std::mutex> guard(m_mutex);
    ++m_tick;
    // The call stands left of && so that an earlier timeout does not skip a grant.
    kept = GrantAndWait(false, guard) && kept;
    kept = GrantAndWait(true, guard) && kept;
  }
  return kept;
}

int64_t CVoeSteppedClock::Ticks() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return m_tick;
}

int CVoeSteppedClock::Sides() const {
  std::lock_guard<std::mutex> guard(m_mutex);
  return static_cast<int>(m_sides.size());
}

int CVoeSteppedClock::Register(bool capture) {
  std::lock_guard<std::mutex> guard(m_mutex);
  int id = m_nextId++;
  Side& side = m_sides[id];
  side.capture = capture;
  // Equal values mean nothing is owed: a capture side registered while tick 7 waits for playout
  // gets 7 and 7, and the grant of 7 leaves it idle until 8.
  side.granted = side.done = m_tick;
  return id;
}

void CVoeSteppedClock::Unregister(int id) {
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_sides.erase(id);
  }
  m_cond.notify_all();
}

bool CVoeSteppedClock::Wait(int id, const std::atomic<bool>& stop) {
  std::unique_lock<std::mutex> guard(m_mutex);
  m_cond.wait(guard, [&] {
    if (stop.load()) return true;
    auto it = m_sides.find(id);
    return it != m_sides.end() && it->second.granted > it->second.done;
  });
  return !stop.load();
}

void CVoeSteppedClock::Done(int id) {
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    auto it = m_sides.find(id);
    // Missed ticks are not made up: with done 3 and granted 5, one block settles both.
    if (it != m_sides.end()) it->second.done = it->second.granted;
  }
  m_cond.notify_all();
}

void CVoeSteppedClock::WakeAll() {
  // Taking the lock orders the caller's stop flag before the waiters' next look at it.
  { std::lock_guard<std::mutex> guard(m_mutex); }
  m_cond.notify_all();
}

void CBlockPacer::Begin() {
  if (m_begun) return;
  m_begun = true;
  m_blocks = 0;
  if (m_stepped)
    m_id = CVoeSteppedClock::Instance().Register(m_capture);
  else
    m_start = std::chrono::steady_clock::now();
}

bool CBlockPacer::Wait(const std::atomic<bool>& stop) {
  if (m_stepped) return CVoeSteppedClock::Instance().Wait(m_id, stop);
  // Absolute deadlines: a late block does not push the ones after it.
  auto due = m_start + std::chrono::milliseconds(10 * (m_blocks + 1));
  std::unique_lock<std::mutex> guard(m_mutex);
  // With m_blocks at 3 the deadline is 40 ms after m_start; one already past returns at once.
  m_cond.wait_until(guard, due, [&] { return stop.load(); });
  return !stop.load();
}

void CBlockPacer::Done() {
  ++m_blocks;
  if (m_stepped) CVoeSteppedClock::Instance().Done(m_id);
}

void CBlockPacer::End() {
  if (!m_begun) return;
  m_begun = false;
  if (m_stepped) CVoeSteppedClock::Instance().Unregister(m_id);
}

void CBlockPacer::Wake() {
  if (m_stepped) {
    CVoeSteppedClock::Instance().WakeAll();
    return;
  }
  { std::lock_guard<std::mutex> guard(m_mutex); }
  m_cond.notify_all();
}

}  // namespace voe
