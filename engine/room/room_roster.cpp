// RoomImpl, the user list and the room's resources: the roster's additions, removals and changes,
// renaming, the local privileges, and the resource updates the server sends.
#include "engine/room/room_impl.h"

#include "engine/base/log_wrapper.h"
#include "engine/room/room_keys.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

// ---- the user list ----

UserInfo* RoomImpl::MyUserInfo() {
  return &Singleton<UserMgr>::instance()->m_myInfo;
}

UserInfo* RoomImpl::QueryUserById(LONGLONG userId) {
  return Singleton<UserMgr>::instance()->QueryUserById(userId);
}

void RoomImpl::OnRoster(DWORD count, CUCRosterUpdate* list) {
  LOG_THIS_INFO("RoomImpl::OnRoster, dwNumber=" << count);
  if (count == 0 || !list) return;
  UserMgr* users = Singleton<UserMgr>::instance();
  // A line per user: a large room's change would otherwise spend most of its time in write(2);
  // each is made in place in the batch.
  CLogWrapper::CBatch batch;
  for (DWORD i = 0; i < count; ++i) {
    // The next users' lookups are started now, as each record's lock waits for the reads before it.
    if (i + 2 < count) users->Prefetch(static_cast<LONGLONG>(list[i + 2].m_roster.m_llUserId));
    if (i + 1 < count) users->PrefetchUser(static_cast<LONGLONG>(list[i + 1].m_roster.m_llUserId));
    const CUCRosterInfo& info = list[i].m_roster;
    const LONGLONG id = static_cast<LONGLONG>(info.m_llUserId);
    switch (list[i].m_dwUpdateType) {
      case UT_ADD: {
        LOG_THIS_INFO_PARTS("RoomImpl::OnRoster UT_ADD m_dwUserID =", id, ",UserName =", info.m_strUserName);
        m_facade.OnRoomUserJoin(users->AddUser(info));
        break;
      }
      case UT_REMOVE:
        LOG_THIS_INFO_PARTS("RoomImpl::OnRoster UT_REMOVE m_dwUserID =", id, " UserName =", info.m_strUserName);
        users->DeleteUser(id);
        m_facade.OnRoomUserLeave(id);
        break;
      case UT_MODIFY: {
        LOG_THIS_INFO_PARTS("RoomImpl::OnRoster UT_MODIFY m_dwUserID =", id, " UserName =", info.m_strUserName);
        UserInfo* record = users->UpdateUser(info);
        if (!record) {
          // One stale change must not cost the changes after it.
          LOG_THIS_WARN("RoomImpl::OnRoster UT_MODIFY, user not find, m_dwUserID =" << id);
          break;
        }
        m_facade.OnRoomUserUpdate(record, 0);
        break;
      }
      default:
        break;
    }
  }
}

BOOL RoomImpl::UpdateUser(LONGLONG userId, const std::string& name, const std::string& userData) {
  const UserInfo* record = QueryUserById(userId);
  if (!record || !m_pIMeeting) return FALSE;
  CUCRosterInfo info;
  info.m_llUserId = static_cast<uint64>(record->llUserID);
  info.m_dwRole = record->dwRole;
  info.m_llPrivilege = static_cast<uint64>(record->llPriviledge);
  info.m_dwStatus = record->dwStatus;
  info.m_dwUserType = record->dwUserType;
  info.m_llPinOrder = static_cast<uint64>(record->llOrder);
  info.m_strUserName = name;
  info.m_strUserData = userData;
  return m_pIMeeting->UpdateRosterInfo(info) == 0 ? TRUE : FALSE;
}

void RoomImpl::OnPriChanged(long long mask) {
  Singleton<Config>::instance()->m_myRoster.m_llPrivilege = static_cast<uint64>(mask);
  Singleton<UserMgr>::instance()->SetMyPri(mask);
}

void RoomImpl::OnResourceUpdate(DWORD count, const CUpdateResource* list) {
  const LONGLONG myId = MyUserInfo()->llUserID;
  for (DWORD i = 0; list && i < count; ++i) {
    const CUpdateResource& update = list[i];
    if (update.m_resource.m_wType == kKeyRoomToken) {
      LOG_THIS_STATE("RoomImpl::OnResourceUpdate mutex, res id =" << update.m_resource.m_llId << ", my id =" << myId);
      // The room token the local user holds is already as the local user set it.
      if (update.m_resource.m_llId == myId) continue;
    }
    m_resourceMgr.resources.Update(1, &update);
  }
  if (const CSimpleResource* lock = m_resourceMgr.FindKey(kKeyLocked)) {
    const bool locked = lock->m_dwValue != 0;
    if (locked != m_bLocked) {
      m_bLocked = locked;
      m_facade.OnRoomLock(locked ? 1 : 0);
    }
  }
  const CSimpleResource* layout = m_resourceMgr.FindKey(kKeyWebLayout);
  const DWORD webLayout = layout ? layout->m_dwValue : 0;
  if (webLayout != m_webLayout) {
    m_webLayout = webLayout;
    m_facade.OnRoomWebLayoutChange(static_cast<RT_WEB_LAYOUT>(webLayout));
  }
  const CSimpleResource* count10 = m_resourceMgr.FindKey(kKeyWebUserCount);
  const bool userCount = count10 && count10->m_dwValue != 0;
  if (userCount != m_bShowWebUsercount) {
    m_bShowWebUsercount = userCount;
    m_facade.OnRoomWebHasUserQuantity(userCount ? 1 : 0);
  }
  const CSimpleResource* list14 = m_resourceMgr.FindKey(kKeyWebUserList);
  const bool userList = list14 && list14->m_dwValue != 0;
  if (userList != m_bShowWebUserlist) {
    m_bShowWebUserlist = userList;
    m_facade.OnRoomWebHasUserlist(userList ? 1 : 0);
  }
  ReportRecordRemind();
}
