// corvane: own unit (its file-local names are also those of another unit in its library)
// The server's changes of one participant (role, privilege, status bits, pin order), the
// ejections and the room lock: the user list and the configuration's record of the local user
// follow them, and the application hears of each.
#include "engine/base/log_wrapper.h"
#include "engine/room/room_impl.h"
#include "engine/room/user_mgr.h"
#include "engine/sdk/config.h"
#include "engine/sdk/corvane_impl.h"
#include "engine/sdk/singleton.h"

namespace {

constexpr DWORD kHandUp = 0x8000;
constexpr DWORD kChatForbidden = 0x0080;
constexpr DWORD kVideoDevice = 0x0020;

UserMgr* Users() {
  return Singleton<UserMgr>::instance();
}

}  // namespace

void RoomImpl::OnUserRole(int64 userId, UserRole role, int64 llSetUserID) {
  LOG_THIS_INFO("RoomImpl::OnUserRole: userId=" << userId << ", role=" << role << ", llSetUserID=" << llSetUserID);
  UserInfo* user = Users()->QueryUserById(userId);
  if (!user) return;
  user->dwRole = role;
  m_facade.OnRoomUserUpdate(user, 1);
  // A re-join announces the role the server gave last; the privilege stays as it was.
  Config* config = Singleton<Config>::instance();
  if (userId == static_cast<int64>(config->m_myRoster.m_llUserId)) config->m_myRoster.m_dwRole = role;
}

void RoomImpl::OnUserPriviledge(int64 userId, int64 llOperatorUserID, int64 privilege) {
  LOG_THIS_INFO("RoomImpl::OnUserPriviledge: userId=" << userId << ", llOperatorUserID=" << llOperatorUserID
                                                      << ", dwPriviledge=" << privilege);
  UserInfo* user = Users()->QueryUserById(userId);
  if (!user) return;
  user->llPriviledge = privilege;
  m_facade.OnRoomUserUpdate(user, 2);
}

void RoomImpl::OnStatus(int64 userId, int64 llOperatorUserID, DWORD status) {
  LOG_THIS_INFO("RoomImpl::OnStatus: userId=" << userId << ", llOperatorUserID=" << llOperatorUserID
                                              << ", dwStatus=" << status);
  UserInfo* user = Users()->QueryUserById(userId);
  if (!user) return;
  const DWORD old = user->dwStatus;
  user->dwStatus = status;
  m_facade.OnRoomUserUpdate(user, 3);
  if ((old & kHandUp) && !(status & kHandUp)) m_facade.OnRoomHanddown(userId);
  if (!(old & kHandUp) && (status & kHandUp)) m_facade.OnRoomHandup(userId, user->strUserData);
  if (userId != Users()->m_myInfo.llUserID) return;
  // Another user's change of ours (the host's) is the word our next changes build on; our own
  // echo may be older than what we have sent since.
  if (llOperatorUserID != userId) m_dwMyStatus = status;
  if ((old & kChatForbidden) && !(status & kChatForbidden)) m_facade.OnChatMyselfEnable(1);
  if (!(old & kChatForbidden) && (status & kChatForbidden)) m_facade.OnChatMyselfEnable(0);
  // A re-join announces the hand, the chat ban and the camera device as the server has them.
  constexpr DWORD kCopied = kHandUp | kChatForbidden | kVideoDevice;
  uint32& mine = Singleton<Config>::instance()->m_myRoster.m_dwStatus;
  mine = (mine & ~kCopied) | (status & kCopied);
}

void RoomImpl::OnOrder(int64 userId, int64 llSetUserID, int64 order) {
  LOG_THIS_INFO("RoomImpl::OnOrder: userId=" << userId << ", llSetUserID=" << llSetUserID << ", llOrder=" << order);
  UserInfo* user = Users()->QueryUserById(userId);
  if (!user) return;
  user->llOrder = order;
  m_facade.OnRoomUserUpdate(user, 4);
}

void RoomImpl::OnEjectUser(int64 llUser, int64 llOperatorUserID) {
  LOG_THIS_INFO("RoomImpl::OnEjectUser: llUser=" << llUser << ", llOperatorIDID=" << llOperatorUserID);
  if (llUser != Users()->m_myInfo.llUserID) return;  // the server's roster takes the other out
  // The server names itself with an ID the facade cannot map (0); a user must be allowed.
  if (!MayCommand(llOperatorUserID, llOperatorUserID == 0)) {
    LOG_THIS_WARN("RoomImpl::OnEjectUser: the operator may not eject, dropped, llOperatorIDID=" << llOperatorUserID);
    return;
  }
  m_reactions.OnRoomEjected(0);
}

void RoomImpl::OnEjectUserEx(int64 llUser, int64 llOperatorUserID, int nReason) {
  LOG_THIS_INFO("RoomImpl::OnEjectUserEx: llUser=" << llUser << ", dwDestID=" << llOperatorUserID
                                                   << ", nReason=" << nReason);
  if (llUser != Users()->m_myInfo.llUserID) return;
  if (!MayCommand(llOperatorUserID, llOperatorUserID == 0)) {
    LOG_THIS_WARN("RoomImpl::OnEjectUserEx: the operator may not eject, dropped, dwDestID=" << llOperatorUserID);
    return;
  }
  m_reactions.OnRoomEjected(1);
}

void RoomImpl::OnRoomLock(int64 llOperatorUserID, BOOL bLock) {
  LOG_THIS_INFO("RoomImpl::OnRoomLock: bLock=" << static_cast<int>(bLock) << ", llOperatorIDID=" << llOperatorUserID);
  m_facade.OnRoomLock(bLock);
}

bool RoomImpl::MayCommand(LONGLONG sender, bool fromServer) {
  if (fromServer) return true;
  // A user's own records: an attendee opens its own microphone or camera by one to itself.
  const UserInfo* me = MyUserInfo();
  if (me != nullptr && sender != 0 && sender == me->llUserID) return true;
  const UserInfo* user = sender != 0 ? Users()->QueryUserById(sender) : nullptr;
  return user && (user->dwRole & 0x3) != 0;
}

bool RoomImpl::MayLead(const char* operation) {
  if (MyUserInfo()->dwRole & 0x3) return true;
  if (operation) LOG_THIS_WARN("RoomImpl::" << operation << ": only a host or presenter may, refused");
  return false;
}
