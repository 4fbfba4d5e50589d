// The host's actions on one participant: the row's state buttons, presenter and eject, the
// per-attendee menu, a video tile's close button, and the guards each runs first (a refusing
// guard has shown its message on the row).
#include "app/attendees/rows/attendee_window_hooks.h"
#include "app/attendees/rows/qv_contact_view_cell.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/foundation/notification_center.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/views/state_button.h"

namespace {

constexpr char kScrollNotification[] = "contactView_scrollViewDidLiveScroll:";
constexpr char kMenuNotification[] = "contactViewCell_moreMenuItemDidPressed:";
constexpr char kVideoCloseNotification[] = "videoItemView_closeVideoButtonDidPress:";
constexpr int kMaxVideos = 4;
constexpr quint64 kArrow = 2;

int64_t idIn(const platform::Notification& n, const char* key) {
  return QVLongLongValue(n.object.toMap().value(QString::fromLatin1(key)));
}

void setRoomKey(const char* key, int64_t value) {
  if (QVMeetingManager* manager = QVMeetingCenter::sharedInstance()->broadcastManager())
    manager->setBroadcastInfo(QString::fromLatin1(key), value);
}

}  // namespace

void QVContactViewCell::installNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, &QVContactViewCell::contactViewScrollViewDidLiveScroll, QString::fromLatin1(kScrollNotification));
  center.addObserver(this, &QVContactViewCell::handleMoreMenuItemDidPressed, QString::fromLatin1(kMenuNotification));
  center.addObserver(this, &QVContactViewCell::videoItemViewCloseVideoButtonDidPress,
                     QString::fromLatin1(kVideoCloseNotification));
}

void QVContactViewCell::uninstallNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {kScrollNotification, kMenuNotification, kVideoCloseNotification})
    center.removeObserver(this, QString::fromLatin1(name));
}

void QVContactViewCell::contactViewScrollViewDidLiveScroll(const platform::Notification&) {
  if (user_id_ != 0) reloadCellContentViewMouseHover();
}

void QVContactViewCell::handleMoreMenuItemDidPressed(const platform::Notification& n) {
  if (user_id_ == 0 || idIn(n, "itemUserID") != user_id_) return;
  handleMoreInfoMenuItemDidPressedWithItemTag(idIn(n, "itemTag"));
}

void QVContactViewCell::videoItemViewCloseVideoButtonDidPress(const platform::Notification& n) {
  const int64_t id = idIn(n, "userID");
  if (id != 0 && id == user_id_) stateButtonPressed(camera_button_);
}

// ---- Guards --------------------------------------------------------------------------------------

bool QVContactViewCell::isCanShowDismissPopoverMessage() const {
  if (force_message_) return true;
  QVAttendeeWindowHooks& window = QVAttendeeWindowHooks::installed();
  const int64_t state = window.theFullScreenState();
  return !(window.isFullScreenViewMode() && (state == 1 || state == 2));
}

bool QVContactViewCell::checkIsInternetConnectionReachability() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (center->isMeetingReach()) return true;
  showDismissPopoverErrorsMessage(center->reachabilityStringInfo(), kArrow);
  return false;
}

bool QVContactViewCell::checkIsUIAppDelegateIsNotAllMuteState() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (!center->isAllMuteState()) return true;
  showDismissPopoverForciblyMessage(center->UIAppAllMuteStateStringInfo(), kArrow);
  return false;
}

bool QVContactViewCell::checkIsUIAppDelegateIsMyUserRoleOrganizer() {
  if (QVMeetingCenter::sharedInstance()->isMyUserRoleOrganizer()) return true;
  showDismissPopoverForciblyMessage(QStringLiteral("该操作需要主持人执行权限"), kArrow);
  return false;
}

bool QVContactViewCell::checkIsUIAppDelegateCanOpenUserCameraByMaxVideos() {
  const QVUserSessionPtr session = QVMeetingCenter::sharedInstance()->getUserSessionByID(user_id_);
  if (!session || !session->userInfo() || !session->userInfo()->hasCamera()) return true;
  QVAttendeeWindowHooks& window = QVAttendeeWindowHooks::installed();
  if (!window.hasVideoItem(user_id_) && window.videoItemInfosCount() >= kMaxVideos) {
    showDismissPopoverForciblyMessage(
        QStringLiteral("最多广播%1路视频，请先关闭1路后，再广播新的视频").arg(kMaxVideos), kArrow);
    return false;
  }
  return true;
}

// ---- The row's buttons ---------------------------------------------------------------------------

void QVContactViewCell::cellStateButtonTouchUpInside(const QVariant& sender) {
  stateButtonPressed(qobject_cast<QVBaseButton*>(sender.value<QObject*>()));
}

void QVContactViewCell::stateButtonPressed(QVBaseButton* button) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (button == nullptr || !center->isMyUserRoleOrganizer()) return;
  switch (button->tag()) {
    case kHandUpTag:
      if (!checkIsInternetConnectionReachability()) return;
      setRoomKey("handdown.userid", user_id_);
      startHandUpAnimating(false);
      return;
    case kCameraTag:
      if (checkIsInternetConnectionReachability()) toggleCamera();
      return;
    case kMicphoneTag:
    case kTelphoneTag:
      toggleAudio(button);
      return;
    default:
      return;
  }
}

void QVContactViewCell::toggleCamera() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const QVUserSessionPtr session = center->getUserSessionByID(user_id_);
  if (!session || !session->userInfo() || !session->userInfo()->hasCamera()) return;
  if (session->userInfo()->isCameraOpen()) {
    center->closeUserCamera(user_id_);
    startCameraAnimating(false);
  } else if (checkIsUIAppDelegateCanOpenUserCameraByMaxVideos()) {
    center->openUserCamera(user_id_);
    startCameraAnimating(true);
  }
}

// The host opens microphones even while everybody is muted: no all-mute guard here.
void QVContactViewCell::toggleAudio(QVBaseButton* pressed) {
  if (!checkIsInternetConnectionReachability()) return;
  const bool open = !pressed->selected();
  if (QVMeetingCenter::sharedInstance()->managerUserAudioTouchUpInside(open, user_id_)) startMicphoneAnimating(open);
}

void QVContactViewCell::lectureButtonTouchUpInside() {
  if (!checkIsInternetConnectionReachability()) return;
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (!center->isCanChangeUserRoleLecturerByID(user_id_)) {
    showDismissPopoverForciblyMessage(QStringLiteral("参会人类型不能被设为主讲人"), kArrow);
    return;
  }
  if (user_id_ != 0) center->lectureTouchUpInsideByUserID(user_id_);
}

void QVContactViewCell::ejectUserButtonTouchUpInside() {
  if (!checkIsInternetConnectionReachability()) return;
  if (user_id_ != 0) QVMeetingCenter::sharedInstance()->ejectUserTouchUpInsideByUserID(user_id_);
}

// ---- The per-attendee menu -----------------------------------------------------------------------

void QVContactViewCell::handleMoreInfoMenuItemDidPressedWithItemTag(int64_t tag) {
  if (!checkIsInternetConnectionReachability()) return;
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const QVUserSessionPtr session = center->getUserSessionByID(user_id_);
  if (!session) return;
  QVMeetingManager* manager = center->broadcastManager();
  switch (tag) {
    case 401:
    case 402: {
      const bool top = tag == 401;
      setRoomKey("KEY_TOP_", top ? 1 : 0);
      if (manager != nullptr) manager->RoomSetUserTopmost(user_id_, top);
      return;
    }
    case 405:
      if (checkIsUIAppDelegateIsMyUserRoleOrganizer() && checkIsUIAppDelegateCanOpenUserCameraByMaxVideos())
        lectureButtonTouchUpInside();
      return;
    case 406:
      if (checkIsUIAppDelegateIsMyUserRoleOrganizer()) lectureButtonTouchUpInside();
      return;
    case 416:
      if (!checkIsUIAppDelegateIsMyUserRoleOrganizer()) return;
      if (user_id_ == 0 || center->isUserRoleOrganizerByID(user_id_)) return;
      if (session->userInfo() && session->userInfo()->isHandup()) setRoomKey("handdown.userid", user_id_);
      // The bridge announces the new host ("room.transfer.host") itself, and only once the engine
      // took the request: a refused one would name a host who is none.
      if (manager != nullptr) manager->changeRoomHostWithUserID(user_id_);
      return;
    case 403:
      if (user_id_ == center->myUserID()) {
        if (session->userInfo() && session->userInfo()->isHandup() && manager != nullptr) manager->handDown();
        return;
      }
      if (!checkIsUIAppDelegateIsMyUserRoleOrganizer()) return;
      setRoomKey("handdown.userid", user_id_);
      startHandUpAnimating(false);
      return;
    case 407:
      if (checkIsUIAppDelegateIsMyUserRoleOrganizer()) ejectUserButtonTouchUpInside();
      return;
    default:
      return;
  }
}
