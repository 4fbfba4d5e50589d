// The room keys every client of the meeting receives, and the recording status.
#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/foundation/log.h"
#include "app/records/qv_recording_status.h"

std::optional<int64_t> QVMeetingCenter::engineValueOfRoomKey(const QString& key) const {
  if (key == QLatin1String("room.recording") && recordingStatusHeard_ &&
      QVRecordingStatus::isCode(myRecorderStatus_))
    return myRecorderStatus_;
  if (key == QLatin1String("room.lock") && lockStatusHeard_) return broadcastLocked_ != 0 ? 1 : 0;
  return std::nullopt;
}

bool QVMeetingCenter::putRightMirroredKey(const QString& key, int64_t value) {
  const std::optional<int64_t> own = engineValueOfRoomKey(key);
  if (!own || *own == value || !isMyUserRoleOrganizer()) return false;
  platform::log(QStringLiteral("room key %1 = %2 is not what the engine reported; %3 written back")
                    .arg(key)
                    .arg(value)
                    .arg(*own));
  broadcastManager_->setBroadcastInfo(key, *own);
  return true;
}

void QVMeetingCenter::broadcastManagerDidReceiveBroadcastInfoKey(const QString& key, int64_t value) {
  if (key.isEmpty()) return;
  // Another's value of a key this host mirrors from the engine: written over, nothing taken.
  if (putRightMirroredKey(key, value)) return;
  const bool wasOrganizer = isMyUserRoleOrganizer();
  const bool wasLecturer = isMyUserRoleLecturer();
  const bool isNew = !broadcastKeyValues_.contains(key);
  const QString text = stringForLongLong(value);
  const bool changed = broadcastKeyValues_.value(key) != text;
  broadcastKeyValues_.insert(key, text);

  if (key == QLatin1String("room.lock")) {
    roomLockReaction(value, isNew, changed);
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
    // reported since the join wins. The mark follows the key; the recorder's own state (the
    // host's controls) only ever what the engine said.
    if (recordingStatusHeard_ || !QVRecordingStatus::isCode(value)) return;
    recordingStatus_ = value;
    broadcastManagerDidSetRecordingStatus(value);
    post(QVNotif::broadcastManager_didSetRecordingStatus_, {{QStringLiteral("status"), stringForLongLong(value)}});
  }
}

void QVMeetingCenter::roomLockReaction(int64_t value, bool isNew, bool changed) {
  // What the engine reported of the lock since the join holds; the key tells one that heard nothing.
  if (!lockStatusHeard_) broadcastLocked_ = static_cast<uint8_t>(value & 0xFF);
  // A delivery that repeats the value held (a second host's write-back) says nothing new.
  if (!isNew && !changed) return;
  if (isMyUserRoleOrganizer() || (isNew && isMyUserOrganizerLoginPassword()))
    showMainViewDismissAlert(value == 1 ? QStringLiteral("主持人已打开会议锁定") : QStringLiteral("主持人已关闭会议锁定"));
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
  recordingStatus_ = QVRecordingStatus::bitsAfter(recordingStatus_, status);
}
