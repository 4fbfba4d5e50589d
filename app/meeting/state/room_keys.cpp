// The room keys every client of the meeting receives, and the recording status.
#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"

void QVMeetingCenter::broadcastManagerDidReceiveBroadcastInfoKey(const QString& key, int64_t value) {
  if (key.isEmpty()) return;
  const bool wasOrganizer = isMyUserRoleOrganizer();
  const bool wasLecturer = isMyUserRoleLecturer();
  const bool isNew = !broadcastKeyValues_.contains(key);
  broadcastKeyValues_.insert(key, stringForLongLong(value));

  if (key == QLatin1String("room.lock")) {
    broadcastLocked_ = static_cast<uint8_t>(value & 0xFF);
    if (isMyUserRoleOrganizer() || (isNew && isMyUserOrganizerLoginPassword()))
      showMainViewDismissAlert(value == 1 ? QStringLiteral("主持人已打开会议锁定") : QStringLiteral("主持人已关闭会议锁定"));
  } else if (key == QLatin1String("room.enable.public.chat")) {
    if (value == 0) {
      showMainViewDismissAlert(QStringLiteral("主持人已禁止群聊"));
    } else if (!isNew) {
      showMainViewDismissAlert(QStringLiteral("主持人已启用群聊"));
    }
  } else if (key == QLatin1String("room.enable.private.chat")) {
    if (value == 0) {
      showMainViewDismissAlert(QStringLiteral("主持人已禁止私聊"));
    } else if (!isNew) {
      showMainViewDismissAlert(QStringLiteral("主持人已启用私聊"));
    }
  } else if (key == QLatin1String("handdown.userid")) {
    if (value == myUserID_) broadcastManager_->handDown();
  } else if (key == QLatin1String("room.video.active")) {
    if (value == 0) return;
    const QVUserSessionPtr session = getUserSessionByID(value);
    const YWUserInfoPtr info = session ? session->userInfo() : broadcastManager_->getUserInfoByID(value);
    QVMeetingDelegate::sharedInstance()->didSetVideo(broadcastManager_, info, true);
  } else if (key == QLatin1String("mute.all")) {
    muteAllReaction(value, isNew, wasOrganizer, wasLecturer);
  } else if (key == QLatin1String("room.recording")) {
    // The engine tells a joiner nothing of a recording begun before it came; the host repeats
    // each change here, and the room hands its keys to every joiner. What the engine itself
    // reported since the join wins.
    if (recordingStatusHeard_ || (value != 1 && value != 2 && value != 3)) return;
    myRecorderStatus_ = value;
    recordingStatus_ = value;
    broadcastManagerDidSetRecordingStatus(value);
    post(QVNotif::broadcastManager_didSetRecordingStatus_, {{QStringLiteral("status"), stringForLongLong(value)}});
  }
}

namespace {

// Mute-all spares the hosts and presenters: the notice names those present, in user ID order.
QString sparedByMuteAll(const QVMeetingCenter& center) {
  QStringList names;
  for (const int64_t id : center.activeUserIDs()) {
    if (!center.isUserRoleOrganizerByID(id) && !center.isUserRoleLecturerByID(id)) continue;
    const QVUserSessionPtr session = center.getUserSessionByID(id);
    if (!session || session->isUserTypeTelephone() || !session->userInfo()) continue;
    if (!session->userInfo()->userName.isEmpty()) names << session->userInfo()->userName;
  }
  return names.isEmpty() ? QString() : QStringLiteral("，%1仍可发言").arg(names.join(QStringLiteral("、")));
}

}  // namespace

void QVMeetingCenter::muteAllReaction(int64_t value, bool isNew, bool wasOrganizer, bool wasLecturer) {
  isAllMuteState_ = value != 0;
  if (isAllMuteState_) {
    firstMuteAll_ = true;
    showMainViewDismissAlert(UIAppAllMuteStateStringInfo() + sparedByMuteAll(*this));
  } else if (!isNew) {
    showMainViewDismissAlert(UIAppAllMuteStateStringInfo());
  }
  if (myUserID_ != 0 && !wasOrganizer && !wasLecturer) {
    const QVUserSessionPtr me = getUserSessionByID(myUserID_);
    const int64_t lineID = me ? me->userPhoneID() : 0;
    const QVUserSessionPtr line = lineID != 0 ? getUserSessionByID(lineID) : nullptr;
    if (isAllMuteState_) {
      closeUserMicrophone(myUserID_);
      if (line) closeUserMicrophone(lineID);
    } else if (!line) {
      // On the telephone the computer microphone stays muted.
      broadcastManager_->muteMicrophone(false);
    }
  }
  if (isMyUserRoleOrganizer()) managerMuteAllUserAndTelPhoneAudio(isAllMuteState_);
}

void QVMeetingCenter::broadcastManagerDidSetRecordingStatus(int64_t status) {
  switch (status) {
    case 1:
      recordingStatus_ |= 1;
      recordingStatus_ &= ~int64_t{2};
      break;
    case 2:
      recordingStatus_ &= ~int64_t{1};
      recordingStatus_ &= ~int64_t{2};
      break;
    case 3:
      recordingStatus_ &= ~int64_t{1};
      recordingStatus_ |= 2;
      break;
    default:
      break;
  }
}
