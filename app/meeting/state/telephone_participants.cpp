// Telephone lines: the local user's own line takes over the computer's audio and gives it back;
// the host's client mutes entering lines by their owners' state.
#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/state/meeting_services.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/state_notifications.h"

namespace {

// A null name leaves the userName key out, while an empty but non-null one is still written, so a
// receiver can tell the two apart.
QVariantMap lineObject(const YWUserInfo& line) {
  QVariantMap object{{QStringLiteral("userID"), QVMeetingCenter::stringForLongLong(line.userID)}};
  if (!line.userName.isNull()) object.insert(QStringLiteral("userName"), line.userName);
  return object;
}

}  // namespace

// Records the line as the local user's own before switching the audio, then posts, and closes the
// line's microphone unless the local user's was open. A missing session for the local user skips
// the binding but not the audio switch.
void QVMeetingCenter::receiveOtherUserIsMyTelphoneUser(const YWUserInfoPtr& info) {
  const int64_t lineID = info->userID;
  myTelphoneID_ = lineID;
  myTelphoneIsHas_ = true;
  myTelphoneIsActivate_ = true;
  const QVUserSessionPtr me = getUserSessionByID(myUserID_);
  if (me) {
    me->setUserPhoneID(lineID);
    // Only empty user data is filled, so a binding already there is kept.
    if (me->userInfo() && me->userInfo()->strUserData.isEmpty()) me->userInfo()->strUserData = stringForLongLong(lineID);
  }
  broadcastManager_->inactivateSpeaker();
  broadcastManager_->muteMicrophone(true);
  // The number becomes the local user's data, so that every client can bind the line.
  broadcastManager_->setStrUserDataWithUserID(myUserID_, myTelphoneNumber_);
  post(QVNotif::didReceiveMyTelphoneNumberUser_, lineObject(*info));
  // The line takes over the state of the computer's microphone: if that was closed, or the local
  // user has no record, the line is closed as well.
  if (!me || !me->userInfo() || !me->userInfo()->isMicrophoneOpen()) closeUserMicrophone(lineID);
  checkMyMicrophoneOrTelphoneState();
}

void QVMeetingCenter::loseOtherUserIsMyTelphoneUser(int64_t lineID) {
  myTelphoneID_ = 0;
  myTelphoneIsHas_ = false;
  myTelphoneIsActivate_ = false;
  if (const QVUserSessionPtr me = getUserSessionByID(myUserID_)) {
    me->setUserPhoneID(0);
    // Anything but an empty, non-null string is reset to null; that one value is left as it is.
    if (me->userInfo() && !(me->userInfo()->strUserData.isEmpty() && !me->userInfo()->strUserData.isNull()))
      me->userInfo()->strUserData = QString();
  }
  broadcastManager_->activateSpeaker();
  broadcastManager_->muteMicrophone(false);
  broadcastManager_->setStrUserDataWithUserID(myUserID_, QStringLiteral(""));
  post(QVNotif::didLoseMyTelphoneNumberUser_, {{QStringLiteral("userID"), stringForLongLong(lineID)}});
  myTelphoneNumber_ = QString();
  checkMyMicrophoneOrTelphoneState();
}

void QVMeetingCenter::receiveOtherUserIsOneTelphoneUser(const YWUserInfoPtr& info) {
  const int64_t lineID = info->userID;
  post(QVNotif::didReceiveOtherTelphoneNumberUser_, lineObject(*info));
  // A number this client dialled out joins muted.
  if (callTelphoneJoinNumber_.contains(stringForLongLong(lineID))) {
    // Runs before the role check, so it applies on a client that is not the organizer too.
    closeUserMicrophone(lineID);
    return;
  }
  if (!isMyUserRoleOrganizer()) return;
  const int64_t owner = getTelPhoneParentUserID(lineID);
  // Owner 0 means that no owner was found. An open line then stays open only by a role of its own:
  // with role 2 it is left alone, with role 0 it is closed.
  if (owner == 0 && info->isMicrophoneOpen()) {
    if (!isUserRoleLecturerByID(lineID) && !isUserRoleOrganizerByID(lineID)) closeUserMicrophone(lineID);
    return;
  }
  const QVUserSessionPtr ownerSession = owner != 0 ? getUserSessionByID(owner) : nullptr;
  const bool ownerSpeaks = ownerSession && ownerSession->userInfo() && ownerSession->userInfo()->isMicrophoneOpen();
  // A silent organizer or lecturer still keeps the line open; it closes when the owner neither
  // speaks nor holds a role.
  const bool ownerHasRole = owner != 0 && (isUserRoleOrganizerByID(owner) || isUserRoleLecturerByID(owner));
  if (!ownerSpeaks && !ownerHasRole) closeUserMicrophone(lineID);
}

void QVMeetingCenter::loseOtherUserIsOneTelphoneUser(int64_t lineID) {
  post(QVNotif::didLoseOtherTelphoneNumberUser_, {{QStringLiteral("userID"), stringForLongLong(lineID)}});
}

// Reacts to the difference between the old record and the new one, so oldSession must still hold
// the state before this update. An update that leaves the line's microphone as it was does
// nothing.
void QVMeetingCenter::doUpdateMyTelephone(const YWUserInfoPtr& info, const QVUserSessionPtr& oldSession) {
  if (!oldSession || !oldSession->isUserTypeTelephone()) return;
  const QVUserSessionPtr me = getUserSessionByID(myUserID_);
  if (!me || me->userPhoneID() != info->userID) return;
  const bool was = oldSession->userInfo() && oldSession->userInfo()->isMicrophoneOpen();
  const bool now = info->isMicrophoneOpen();
  const bool mine = me->userInfo() && me->userInfo()->isMicrophoneOpen();
  QVMeetingViewHooks& view = QVMeetingServices::meetingView();
  if (now && !was) {
    // The local user speaks in the room through the line; the computer microphone stays muted.
    if (!mine) {
      broadcastManager_->muteMicrophone(true);
      openUserMicrophone(myUserID_);
    }
    view.showToolItemMessage(QVMeetingViewHooks::ToolItem::Audio,
                             QStringLiteral("您的电话语音已经接通，请确保电话处于正常状态"), 1);
  } else if (was && !now) {
    if (mine) closeUserMicrophone(myUserID_);
    view.showToolItemMessage(QVMeetingViewHooks::ToolItem::Audio, QStringLiteral("您的电话语音已被关闭"), 1);
  }
}

// With user ID 0 nothing is posted. Call this after changing either flag, since it reads both: a
// lost line still posts the receive name while the microphone is active.
void QVMeetingCenter::checkMyMicrophoneOrTelphoneState() {
  if (myUserID_ == 0) return;
  post(myTelphoneIsActivate_ || myMicrophoneIsActivate_ ? QVNotif::notification_audiooption_select_event_receive
                                                        : QVNotif::notification_audiooption_select_event_lose,
       {});
}
