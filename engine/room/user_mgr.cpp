#include "engine/room/user_mgr.h"

#include "engine/sdk/prvg_strategy.h"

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
    m_index[id] = &m_myInfo;
    if (m_pStrategy) {
      m_myInfo.llPriviledge = m_pStrategy->GetPrvg(m_myInfo.dwRole);
      m_pStrategy->SetPrvgRole(m_myInfo.dwRole);
    }
    return &m_myInfo;
  }
  UserInfo*& slot = m_users[id];
  if (!slot) {
    slot = new UserInfo();
    m_index[id] = slot;
  }
  ConvertUser(info, *slot);
  return slot;
}

void UserMgr::DeleteUser(LONGLONG userId) {
  auto it = m_users.find(userId);
  if (it == m_users.end()) return;
  if (it->second != &m_myInfo) delete it->second;
  m_users.erase(it);
  m_index.erase(userId);
}

UserInfo* UserMgr::UpdateUser(const CUCRosterInfo& info) {
  UserInfo* user = QueryUserById(static_cast<LONGLONG>(info.m_llUserId));
  if (!user) return nullptr;
  ConvertUser(info, *user);
  if (user != &m_myInfo && user->llUserID == m_myInfo.llUserID) m_myInfo = *user;
  return user;
}

UserInfo* UserMgr::QueryUserById(LONGLONG userId) const {
  auto it = m_index.find(userId);
  return it == m_index.end() ? nullptr : it->second;
}
