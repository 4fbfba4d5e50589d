// UserMgr: the room's list of participants, one UserInfo per user keyed by the 64-bit user ID,
// with an embedded record of its own for the local user. Remote records belong to the list;
// the local user's entry points at m_myInfo and is never freed on its own. Record pointers stay
// valid until the user is removed or the list destroyed; events hand them to the application.
//
// Lookups go through a hash index beside the ordered list (a large room's roster change looks
// every user up); the list's order is the one readers iterate. Only these operations change
// either.
//
// A process-wide singleton (Singleton<UserMgr>), made on first use and released by the room.
// Threads: engine main thread only; no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/pdu/pdu_records.h"
#include "engine/include/user_info.h"

class PrvgStrategy;

// The user list's index: user IDs to their records, by open addressing with linear probing in
// a table of a power of two slots, at most half full. A lookup is mostly one slot read, with no
// division and no node to follow: in a roster change each lookup's reads wait on the log's lock
// before it, so each read saved counts. Records are never null.
class UserIndex {
 public:
  UserInfo* Find(LONGLONG id) const {
    if (m_slots.empty()) return nullptr;
    for (size_t at = SlotOf(id);; at = (at + 1) & (m_slots.size() - 1)) {
      const Slot& slot = m_slots[at];
      if (!slot.record || slot.id == id) return slot.record;
    }
  }
  // Adds the ID or replaces its record.
  void Set(LONGLONG id, UserInfo* record);
  void Erase(LONGLONG id);
  // Asks the processor for the ID's slot, ahead of a Find.
  void Prefetch(LONGLONG id) const {
    if (!m_slots.empty()) __builtin_prefetch(&m_slots[SlotOf(id)]);
  }
  size_t Count() const { return m_count; }

 private:
  struct Slot {
    LONGLONG id = 0;
    UserInfo* record = nullptr;  // null: the slot is free
  };
  size_t SlotOf(LONGLONG id) const {
    return static_cast<size_t>((static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ULL) >> m_shift);
  }
  void Grow();

  std::vector<Slot> m_slots;
  size_t m_count = 0;
  unsigned m_shift = 64;
};

class UserMgr {
 public:
  UserMgr() = default;
  ~UserMgr();
  UserMgr(const UserMgr&) = delete;
  UserMgr& operator=(const UserMgr&) = delete;

  // The strategy that gives the local user its privilege (the room's); not owned.
  void SetStrategy(PrvgStrategy* strategy) { m_pStrategy = strategy; }

  // Adds or refreshes a user; never null. The local user's record is m_myInfo, whose privilege
  // is recomputed from its role.
  UserInfo* AddUser(const CUCRosterInfo& info);
  // Removes a user; unknown IDs are ignored; m_myInfo itself stays.
  void DeleteUser(LONGLONG userId);
  // Refreshes a known user; null when the ID is unknown.
  UserInfo* UpdateUser(const CUCRosterInfo& info);
  UserInfo* QueryUserById(LONGLONG userId) const { return m_index.Find(userId); }
  // Ask the processor for the user's index slot, and for the user's record (its slot read, so
  // best some time after Prefetch), ahead of a lookup.
  void Prefetch(LONGLONG userId) const { m_index.Prefetch(userId); }
  void PrefetchUser(LONGLONG userId) const {
    if (const UserInfo* user = m_index.Find(userId)) {
      __builtin_prefetch(user);
      __builtin_prefetch(reinterpret_cast<const char*>(user) + sizeof(UserInfo) - 1);
    }
  }

  LONGLONG GetMyPri() const { return m_myInfo.llPriviledge; }
  void SetMyPri(LONGLONG privilege) { m_myInfo.llPriviledge = privilege; }
  size_t Count() const { return m_users.size(); }

  UserInfo m_myInfo;
  std::map<LONGLONG, UserInfo*> m_users;  // read only outside this class

 private:
  UserIndex m_index;  // the same entries as m_users
  PrvgStrategy* m_pStrategy = nullptr;
};

// Copies a roster record into a user record.
void ConvertUser(const CUCRosterInfo& info, UserInfo& user);
