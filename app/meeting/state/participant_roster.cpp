// Participants entering, leaving and changing: the session table and roster list in step, the
// role holders recomputed, telephone lines handed on, the host stripping a former lecturer's
// media, and the notifications and role banners the views follow.
#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/media_consent.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/meeting_services.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/state_notifications.h"
#include "app/platform/foundation/log.h"
#include "app/records/qv_recording_status.h"

namespace {

constexpr int64_t kOrganizer = 1;
constexpr int64_t kLecturer = 2;

int64_t pinValue(int64_t order) { return order > 0 ? 1 : order; }

QVariantMap map(std::initializer_list<std::pair<const char*, QString>> entries) {
  QVariantMap object;
  for (const auto& [key, value] : entries) object.insert(QString::fromLatin1(key), value);
  return object;
}

// The local user's own line, by the number the user asked the meeting to call.
bool isMyNumber(const QString& number, int64_t id, const QString* name) {
  if (number.isEmpty()) return false;
  if (id == QVMeetingCenter::longlongForString(number) || QVMeetingCenter::stringForLongLong(id) == number) return true;
  return name != nullptr && *name == number;
}

}  // namespace

void QVMeetingCenter::broadcastManagerDidReceiveOtherUser(const YWUserInfoPtr& info) {
  if (!info) return;
  const int64_t id = info->userID;
  const QString text = stringForLongLong(id);
  activeUserList_.insert(text, text);
  const QVUserSessionPtr session = insertOrUpdateUserSessionByInfo(info);
  currentRoleLecturerID_ = getCurrentUserRoleLecturer();
  currentRoleOrganizerID_ = getCurrentUserRoleOrganizer();
  // The host's own microphone opens when the host's record first enters, never on its entry
  // again after a reconnect: the user's mute holds, and a microphone the engine closed for the
  // reconnect stays closed until its user opens it.
  if (id == myUserID_) {
    if (!myRecordEntered_ && isUserRoleOrganizerByID(id)) openUserMicrophone(id);
    myRecordEntered_ = true;
  }
  if (session->isUserTypeTelephone()) {
    if (isMyNumber(myTelphoneNumber_, id, &info->userName)) {
      receiveOtherUserIsMyTelphoneUser(info);
    } else {
      receiveOtherUserIsOneTelphoneUser(info);
    }
  }
  fixHandUpUserSessionStatusByUserID(id);
  if (id == myUserID_) postWithoutObject(QVNotif::notification_userinfo_ownerRole_changed);
  if (id == myUserID_ && currentRoleOrganizerID_ == myUserID_ && QVRecordingStatus::isUnderWay(myRecorderStatus_)) {
    QVMeetingViewHooks& view = QVMeetingServices::meetingView();
    if (view.hasRecorderView() && !view.isShowRecorderView()) view.showRecorderView();
  }
  if (id == currentRoleLecturerID_)
    post(QVNotif::broadcastManager_SetRoleLecturer, map({{"userID", text},
                                                         {"oldRoleLecturer", stringForLongLong(0)},
                                                         {"newRoleLecturer", stringForLongLong(currentRoleLecturerID_)}}));
  if (id == currentRoleOrganizerID_)
    post(QVNotif::broadcastManager_SetRoleOrganizer,
         map({{"userID", text},
              {"oldRoleOrganizer", stringForLongLong(0)},
              {"newRoleOrganizer", stringForLongLong(currentRoleOrganizerID_)}}));
}

void QVMeetingCenter::broadcastManagerDidLoseOtherUser(int64_t userID) {
  if (userID == 0) return;
  const QString text = stringForLongLong(userID);
  activeUserList_.remove(text);
  const QVUserSessionPtr session = getUserSessionByID(userID);
  const QVUserSessionPtr me = getUserSessionByID(myUserID_);
  if (session && session->isUserTypeTelephone()) {
    if ((me && me->userPhoneID() == userID) || isMyNumber(myTelphoneNumber_, userID, nullptr)) {
      loseOtherUserIsMyTelphoneUser(userID);
    } else {
      loseOtherUserIsOneTelphoneUser(userID);
    }
  }
  fixHandUpUserSessionStatusByUserID(userID);
  fixDisplayUserSessionStatusByUserID(userID);
  post(QVNotif::broadcastManager_didLoseOtherUser_, map({{"loseUserID", text}}));
  // Last, so that every step and observer above still finds the session.
  removeUserSessionByID(userID);
}

void QVMeetingCenter::fixDisplayUserSessionStatusByUserID(int64_t userID) {
  const QString text = stringForLongLong(userID);
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  if (activeVideoUserList_.contains(text)) {
    broadcastManager_->undisplayVideo(userID);
    coordinator->didUserQuitVideo(broadcastManager_, userID);
  }
  if (activeLodVideoUserList_.contains(text)) {
    broadcastManager_->undisplayVideo(userID);
    coordinator->didUserQuitVideo(broadcastManager_, userID);
  }
  if (activeDesktopShareUserID_ == userID) {
    broadcastManager_->undisplayVideo(userID);
    coordinator->broadcastManagerDidInactivateDesktopShare(broadcastManager_);
  }
}

void QVMeetingCenter::broadcastManagerDidUpdateUserInfo(const YWUserInfoPtr& info, int64_t updateFlag) {
  if (!info) return;
  const int64_t id = info->userID;
  const QVUserSessionPtr current = getUserSessionByID(id);
  const QVUserSessionPtr old = current ? current->clone() : nullptr;
  const QString newName = info->userName;
  const YWUserInfoPtr oldInfo = old ? old->userInfo() : nullptr;
  const QString oldName = oldInfo ? oldInfo->userName : QString();
  insertOrUpdateUserSessionByInfo(info);
  doUpdateMyTelephone(info, old);
  doUpdateNewUserInfo(info, old);
  if (oldInfo && oldInfo->isHandup() && !info->isHandup()) fixHandUpUserSessionStatusByUserID(id);
  if (!newName.isEmpty() && (oldName.isNull() || oldName != newName))
    post(QVNotif::notification_userinfo_updateusername_receive, map({{"userID", stringForLongLong(id)}}));
  if (updateFlag == 1 && id == myUserID_) postWithoutObject(QVNotif::notification_userinfo_ownerRole_changed);
}

void QVMeetingCenter::roleBanner(const QString& format, const QString& name) {
  QString shown = name;
  if (shown.size() >= 15) shown = shown.left(15) + QStringLiteral("...");
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  if (!coordinator->answersBanners()) return;
  coordinator->fadeOutAlertNormalMain();
  QObject* banner = coordinator->showMainWindowAlertMessageNew(
      format.arg(shown), QVBaseFont::systemFontOfSize(28),
      platform::Color::colorWithDeviceRed(254.0 / 255, 254.0 / 255, 254.0 / 255, 224.0 / 255),
      platform::Color::colorWithDeviceRed(0, 0, 0, 166.0 / 255), 0.5, 5.0);
  coordinator->setNormalAlertMain(banner);
}

void QVMeetingCenter::doUpdateNewUserInfo(const YWUserInfoPtr& info, const QVUserSessionPtr& oldSession) {
  const YWUserInfo none;
  const YWUserInfo& before = oldSession && oldSession->userInfo() ? *oldSession->userInfo() : none;
  const int64_t id = info->userID;
  const QString text = stringForLongLong(id);

  const int64_t p = pinValue(before.order);
  const int64_t q = pinValue(info->order);
  const QVariantMap pins = map({{"userID", text}, {"oldRoleLecturer", stringForLongLong(p)},
                                {"newRoleLecturer", stringForLongLong(q)}});
  if (p != q && p > 0) post(QVNotif::broadcastManager_CancelUserInfoOrder, pins);
  if (p != q && q > 0) post(QVNotif::broadcastManager_SetUserInfoOrder, pins);

  if (info->role == before.role) return;
  struct Role {
    int64_t bit;
    int64_t& holderID;
    const char* oldKey;
    const char* newKey;
    const char* set;
    const char* cancel;
    const char* banner;
  };
  const Role roles[] = {
      {kLecturer, currentRoleLecturerID_, "oldRoleLecturer", "newRoleLecturer", QVNotif::broadcastManager_SetRoleLecturer,
       QVNotif::broadcastManager_CancelRoleLecturer, "主讲人变更为：%1"},
      {kOrganizer, currentRoleOrganizerID_, "oldRoleOrganizer", "newRoleOrganizer",
       QVNotif::broadcastManager_SetRoleOrganizer, QVNotif::broadcastManager_CancelRoleOrganizer, "主持人变更为：%1"},
  };
  for (const Role& role : roles) {
    if (((info->role ^ before.role) & role.bit) == 0) continue;
    const int64_t previous = role.holderID;
    const int64_t holder = role.bit == kLecturer ? getCurrentUserRoleLecturer() : getCurrentUserRoleOrganizer();
    if (role.bit == kLecturer) {
      doUpdateNewLecturer(holder, previous);
    } else {
      doUpdateNewOrganizer(holder, previous);
    }
    role.holderID = holder;
    const QVariantMap object = map({{"userID", text}, {role.oldKey, stringForLongLong(previous)},
                                    {role.newKey, stringForLongLong(holder)}});
    const bool gained = (info->role & role.bit) != 0;
    if (gained) {
      post(role.set, object);
      roleBanner(QString::fromUtf8(role.banner), info->userName);
    } else {
      post(role.cancel, object);
    }
    if (role.bit == kLecturer && id == myUserID_) doUpdateMyLecturer(gained, before);
  }
}

void QVMeetingCenter::doUpdateMyLecturer(bool gained, const YWUserInfo& before) {
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  // An unanswered question about the role goes with it, whoever holds the host role.
  if (!gained) coordinator->withdrawPresenterQuestion();
  if (isMyUserRoleOrganizer()) return;
  const QVUserSessionPtr me = getUserSessionByID(myUserID_);
  const YWUserInfoPtr info = me ? me->userInfo() : nullptr;
  if (!info) return;
  // A bound telephone line carries the user's audio, whether or not the computer's started.
  const YWUserInfoPtr lineInfo = boundLineInfo(me);
  if (gained) {
    coordinator->askAsNewPresenter(lineInfo != nullptr || (moduleInitAudio_ && info->hasMicrophone()),
                                   moduleInitVideo_ && info->hasCamera());
    return;
  }
  // Closed here, not only by the host's client: what the banner says holds whoever is host. Live
  // as the record before the change says too: the host's close may reach the engine, and the
  // local flags, before this update is handled.
  const bool lineOpen = lineInfo && lineInfo->isMicrophoneOpen();
  const bool microphone = myMicrophoneIsActivate_ || before.isMicrophoneOpen();
  const bool camera = myCameraIsActivate_ || before.isCameraOpen() || before.isVideoActivated();
  if (!lineOpen && !microphone && !camera) return;
  if (lineOpen) closeUserMicrophone(me->userPhoneID());
  if (microphone) closeUserMicrophone(myUserID_);
  if (camera) closeUserCamera(myUserID_);
  const QString message = QStringLiteral("您已不再是主讲人，您的%1已关闭")
                              .arg(MediaConsent::devicesText(lineOpen || microphone, camera, lineInfo != nullptr));
  platform::log(QStringLiteral("presenter role taken: %1").arg(message));
  coordinator->showMainWindowAlertMessageNew(message);
}

void QVMeetingCenter::doUpdateNewLecturer(int64_t newLecturer, int64_t oldLecturer) {
  if (!isMyUserRoleOrganizer() || newLecturer == oldLecturer || oldLecturer == 0 || oldLecturer == myUserID_) return;
  const QVUserSessionPtr session = getUserSessionByID(oldLecturer);
  if (!session) return;
  if (session->userPhoneID() != 0) closeUserMicrophone(session->userPhoneID());
  const YWUserInfoPtr& info = session->userInfo();
  if (!info) return;
  if (info->userType >= 1 && info->userType <= 6) {
    broadcastManager_->inviteWebUser(oldLecturer, false);
  } else if (info->hasMicrophone()) {
    closeUserMicrophone(oldLecturer);
  }
  if (info->hasCamera()) closeUserCamera(oldLecturer);
}

void QVMeetingCenter::doUpdateNewOrganizer(int64_t, int64_t) {}
