// corvane: own unit (its file-local names are also those of another unit in its library)
// Role questions and the host's actions on one participant or on all.
#include "app/bridge/qv_meeting_manager.h"
#include "app/platform/services/credential_store.h"
#include "app/meeting/state/qv_meeting_center.h"

namespace {

constexpr int64_t kOrganizer = 1;
constexpr int64_t kLecturer = 2;

bool isInvitationType(int64_t type) { return type >= 1 && type <= 6; }

}  // namespace

int64_t QVMeetingCenter::getUserRoleByID(int64_t userID) const {
  const QVUserSessionPtr session = getUserSessionByID(userID);
  if (!session || !session->userInfo()) return 0;
  return session->userInfo()->role;
}

int64_t QVMeetingCenter::getUserRoleByMySelf() const { return getUserRoleByID(myUserID_); }
bool QVMeetingCenter::isUserRoleOrganizerByID(int64_t userID) const { return (getUserRoleByID(userID) & kOrganizer) != 0; }
bool QVMeetingCenter::isUserRoleLecturerByID(int64_t userID) const { return (getUserRoleByID(userID) & kLecturer) != 0; }
bool QVMeetingCenter::isMyUserRoleOrganizer() const { return isUserRoleOrganizerByID(myUserID_); }
bool QVMeetingCenter::isMyUserRoleLecturer() const { return isUserRoleLecturerByID(myUserID_); }

// The lowest present user ID whose session holds `bit`, or 0. Every arrival asks it, so it walks
// the session table once reading the role bits, and only for a holder asks whether it is present
// and reads its number.
int64_t QVMeetingCenter::lowestActiveHolderOf(int64_t bit) const {
  int64_t lowest = 0;
  bool found = false;
  for (auto it = activeUserSessions_.cbegin(); it != activeUserSessions_.cend(); ++it) {
    const QVUserSession* holder = it.value().get();
    if (!holder || !holder->userInfo() || (holder->userInfo()->role & bit) == 0) continue;
    if (!activeUserList_.contains(it.key())) continue;
    const int64_t id = longlongForString(it.key());
    if (!found || id < lowest) lowest = id;
    found = true;
  }
  return lowest;
}

int64_t QVMeetingCenter::getCurrentUserRoleOrganizer() const { return lowestActiveHolderOf(kOrganizer); }

int64_t QVMeetingCenter::getCurrentUserRoleLecturer() const { return lowestActiveHolderOf(kLecturer); }

bool QVMeetingCenter::isMyUserOrganizerLoginPassword() const {
  if (myUserID_ == 0) return false;
  const QString hostCode = loginInfoDictionary_.value(QStringLiteral("hPcode")).toString();
  if (hostCode.isEmpty()) return false;
  const std::optional<QString> typed = platform::CredentialStore::shared().secret(QStringLiteral("testLoginPassword"));
  if (!typed || typed->isEmpty()) return false;
  return *typed == hostCode;
}

namespace {

bool chatSwitch(const QMap<QString, QString>& keys, const QString& key) {
  if (!keys.contains(key)) return true;
  return QVMeetingCenter::longlongForString(keys.value(key)) != 0;
}

}  // namespace

bool QVMeetingCenter::broadcastRoomEnablePublicChat() const {
  return chatSwitch(broadcastKeyValues_, QStringLiteral("room.enable.public.chat"));
}
bool QVMeetingCenter::broadcastRoomEnablePrivateChat() const {
  return chatSwitch(broadcastKeyValues_, QStringLiteral("room.enable.private.chat"));
}

void QVMeetingCenter::openUserCamera(int64_t userID) {
  if (userID != 0) broadcastManager_->activateUserCamera(userID);
}
void QVMeetingCenter::closeUserCamera(int64_t userID) {
  if (userID != 0) broadcastManager_->inactivateUserCamera(userID);
}
bool QVMeetingCenter::openUserMicrophone(int64_t userID) {
  return userID != 0 && broadcastManager_->activateUserMicrophone(userID);
}
bool QVMeetingCenter::closeUserMicrophone(int64_t userID) {
  return userID != 0 && broadcastManager_->inactivateUserMicrophone(userID);
}

void QVMeetingCenter::sendUserVideoActiveKeyByUserID(int64_t userID) {
  if (myUserID_ == 0) return;
  if (isMyUserRoleOrganizer()) broadcastManager_->setBroadcastInfo(QStringLiteral("room.video.active"), userID);
}

bool QVMeetingCenter::isCanChangeUserRoleLecturerByID(int64_t userID) const {
  if (userID == 0) return false;
  const QVUserSessionPtr session = getUserSessionByID(userID);
  if (!session || !session->userInfo() || session->isUserTypeTelephone()) return false;
  const int64_t type = session->userInfo()->userType;
  return !(isInvitationType(type) || type == 8 || type == 10);
}

bool QVMeetingCenter::lectureTouchUpInsideByUserID(int64_t userID) {
  if (userID == 0 || !checkIsInternetConnectionReachability()) return false;
  if (isUserRoleLecturerByID(userID)) {
    // The role goes back to the host.
    const int64_t organizer = getCurrentUserRoleOrganizer();
    return organizer != 0 && broadcastManager_->changeRoomPresentorWithUserID(organizer);
  }
  const QVUserSessionPtr session = getUserSessionByID(userID);
  if (isMyUserRoleOrganizer() && session && session->userInfo() && session->userInfo()->isHandup())
    broadcastManager_->setBroadcastInfo(QStringLiteral("handdown.userid"), userID);
  if (!isCanChangeUserRoleLecturerByID(userID)) return false;
  const bool result = broadcastManager_->changeRoomPresentorWithUserID(userID);
  // Requests, never orders: the new presenter's client asks its user before anything opens. One
  // that asks about the role by itself (doUpdateMyLecturer) holds that question before these
  // arrive, and they join it; one that predates that question acts on these, so its presenter
  // does not start silent. A telephone line has no client to ask and would go on air at once:
  // the request goes to its owner, whose yes opens the line. The new presenter's video becomes
  // the one shown first.
  const YWUserInfoPtr& info = session->userInfo();
  if (info->hasMicrophone() || session->userPhoneID() != 0) openUserMicrophone(userID);
  if (info->hasCamera()) {
    openUserCamera(userID);
    broadcastManager_->setVideo(userID, true);
  }
  return result;
}

bool QVMeetingCenter::ejectUserTouchUpInsideByUserID(int64_t userID) {
  if (userID == 0 || !checkIsInternetConnectionReachability()) return false;
  const QVUserSessionPtr session = getUserSessionByID(userID);
  if (session && session->userPhoneID() != 0) broadcastManager_->ejectUser(session->userPhoneID());
  broadcastManager_->ejectUser(userID);
  return false;
}

bool QVMeetingCenter::managerMuteAllUserAndTelPhoneAudio(bool mute) {
  if (!mute) return false;
  for (const int64_t id : activeUserIDs()) {
    const QVUserSessionPtr session = getUserSessionByID(id);
    if (!session) continue;
    if (session->isUserTypeTelephone()) {
      const int64_t owner = getTelPhoneParentUserID(id);
      const bool ownerKeeps = owner != 0 && (isUserRoleOrganizerByID(owner) || isUserRoleLecturerByID(owner));
      if (!ownerKeeps) closeUserMicrophone(id);
      continue;
    }
    if (isUserRoleOrganizerByID(id) || isUserRoleLecturerByID(id)) continue;
    const YWUserInfoPtr& info = session->userInfo();
    const YWUserInfoPtr line = boundLineInfo(session);
    if (line && line->isMicrophoneOpen()) closeUserMicrophone(session->userPhoneID());
    if (info && isInvitationType(info->userType)) broadcastManager_->inviteWebUser(id, false);
    if (info && info->isMicrophoneOpen()) closeUserMicrophone(id);
  }
  return false;
}

bool QVMeetingCenter::managerUserAudioTouchUpInside(bool open, int64_t userID) {
  if (userID == 0) return false;
  const bool organizer = isMyUserRoleOrganizer();
  const bool lecturer = isMyUserRoleLecturer();
  if (!checkIsInternetConnectionReachability()) return false;
  if (!checkIsUIAppDelegateIsLodPlayAllMuteState()) return false;
  const QVUserSessionPtr session = getUserSessionByID(userID);
  if (!session) return false;
  const bool hasLine = boundLineInfo(session) != nullptr;
  const bool own = userID == myUserID_;
  bool allowed = organizer || own;
  // Under mute-all only the host and the lecturer may open a microphone.
  if (!organizer && !lecturer && isAllMuteState_ && open) allowed = false;
  if (!allowed) return false;
  bool result = false;
  bool sent = false;
  const auto command = [&](int64_t id) {
    result = open ? openUserMicrophone(id) : closeUserMicrophone(id);
    sent = true;
  };
  if (hasLine) command(session->userPhoneID());
  const YWUserInfoPtr& info = session->userInfo();
  if (info && isInvitationType(info->userType)) broadcastManager_->inviteWebUser(userID, open);
  if (info && info->hasMicrophone()) command(userID);
  if (own && sent && result) myOwnMicrophoneRequest_ = open ? 1 : -1;
  return sent && result;
}
