#include "engine/room/user_mgr.h"

#include "engine/sdk/prvg_strategy.h"

void UserIndex::Set(LONGLONG id, UserInfo* record) {
  if (2 * (m_count + 1) > m_slots.size()) Grow();
  for (size_t at = SlotOf(id);; at = (at + 1) & (m_slots.size() - 1)) {
    Slot& slot = m_slots[at];
    if (slot.record && slot.id != id) continue;
    if (!slot.record) ++m_count;
    slot = {id, record};
    return;
  }
}

void UserIndex::Erase(LONGLONG id) {
  if (m_slots.empty()) return;
  const size_t mask = m_slots.size() - 1;
  size_t hole = SlotOf(id);
  for (;; hole = (hole + 1) & mask) {
    if (!m_slots[hole].record) return;
    if (m_slots[hole].id == id) break;
  }
  --m_count;
  // Moves back each later entry of the run that the hole would cut off from its home slot.
  for (size_t at = (hole + 1) & mask; m_slots[at].record; at = (at + 1) & mask) {
    const size_t home = SlotOf(m_slots[at].id);
    if (((at - home) & mask) >= ((at - hole) & mask)) {
      m_slots[hole] = m_slots[at];
      hole = at;
    }
  }
  m_slots[hole] = Slot{};
}

void UserIndex::Grow() {
  std::vector<Slot> old(m_slots.empty() ? 16 : 2 * m_slots.size());
  old.swap(m_slots);
  m_shift = 64 - static_cast<unsigned>(__builtin_ctzll(m_slots.size()));
  m_count = 0;
  for (const Slot& slot : old)
    if (slot.record) Set(slot.id, slot.record);
}

void ConvertUser(const CUCRosterInfo& info, UserInfo& user) {
  user.llUserID = static_cast<LONGLONG>(info.m_llUserId);
  user.strUserName = info.m_strUserName;
  user.dwRole = info.m_dwRole;
  user.llPriviledge = static_cast<LONGLONG>(info.m_llPrivilege);
  user.dwStatus = info.m_dwStatus;
  user.dwUserType = info.m_dwUserType;
  user.strUserData = info.m_strUserData;
  user.llOrder = static_cast<LONGLONG>(info.m_llPinOrder);
}

UserMgr::~UserMgr() {
  for (auto& entry : m_users)
    if (entry.second != &m_myInfo) delete entry.second;
}

UserInfo* UserMgr::AddUser(const CUCRosterInfo& info) {
  const LONGLONG id = static_cast<LONGLONG>(info.m_llUserId);
  if (id == m_myInfo.llUserID) {
    ConvertUser(info, m_myInfo);
    UserInfo*& slot = m_users[id];
    if (slot && slot != &m_myInfo) delete slot;
    slot = &m_myInfo;
    m_index.Set(id, &m_myInfo);
    if (m_pStrategy) {
      m_myInfo.llPriviledge = m_pStrategy->GetPrvg(m_myInfo.dwRole);
      m_pStrategy->SetPrvgRole(m_myInfo.dwRole);
    }
    return &m_myInfo;
  }
  UserInfo*& slot = m_users[id];
  if (!slot) {
    slot = new UserInfo();
    m_index.Set(id, slot);
  }
  ConvertUser(info, *slot);
  return slot;
}

void UserMgr::DeleteUser(LONGLONG userId) {
  auto it = m_users.find(userId);
  if (it == m_users.end()) return;
  if (it->second != &m_myInfo) delete it->second;
  m_users.erase(it);
  m_index.Erase(userId);
}

UserInfo* UserMgr::UpdateUser(const CUCRosterInfo& info) {
  UserInfo* user = QueryUserById(static_cast<LONGLONG>(info.m_llUserId));
  if (!user) return nullptr;
  ConvertUser(info, *user);
  if (user != &m_myInfo && user->llUserID == m_myInfo.llUserID) m_myInfo = *user;
  return user;
}

