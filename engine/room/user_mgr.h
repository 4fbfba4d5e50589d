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

#include <map>
#include <unordered_map>

#include "engine/pdu/pdu_records.h"
#include "engine/include/user_info.h"

class PrvgStrategy;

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
  UserInfo* QueryUserById(LONGLONG userId) const;

  LONGLONG GetMyPri() const { return m_myInfo.llPriviledge; }
  void SetMyPri(LONGLONG privilege) { m_myInfo.llPriviledge = privilege; }
  size_t Count() const { return m_users.size(); }

  UserInfo m_myInfo;
  std::map<LONGLONG, UserInfo*> m_users;  // read only outside this class

 private:
  std::unordered_map<LONGLONG, UserInfo*> m_index;  // the same entries as m_users
  PrvgStrategy* m_pStrategy = nullptr;
};

// Copies a roster record into a user record.
void ConvertUser(const CUCRosterInfo& info, UserInfo& user);
