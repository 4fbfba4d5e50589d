// The host's actions on one participant: the row's state buttons, presenter and eject, the
// per-attendee menu, a video tile's close button, and the guards each runs first (a refusing
// guard has shown its message on the row).
#include "app/attendees/rows/attendee_window_hooks.h"
#include "app/attendees/rows/qv_contact_view_cell.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/appkit/event.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/notification_center.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/state_button.h"

namespace {

constexpr char kScrollNotification[] = "contactView_scrollViewDidLiveScroll:";
constexpr char kMenuNotification[] = "contactViewCell_moreMenuItemDidPressed:";
constexpr char kVideoCloseNotification[] = "videoItemView_closeVideoButtonDidPress:";
constexpr quint64 kArrow = 2;

int64_t idIn(const platform::Notification& n, const char* key) {
  return QVLongLongValue(n.object.toMap().value(QString::fromLatin1(key)));
}

void setRoomKey(const char* key, int64_t value) {
  if (QVMeetingManager* manager = QVMeetingCenter::sharedInstance()->broadcastManager())
    manager->setBroadcastInfo(QString::fromLatin1(key), value);
}

}  // namespace

// Every row follows the same three notifications. One observer per name relays each to the rows
// in the order they installed theirs: with an observer per row, a thousand rows made every post
// of the program walk three thousand entries. Main thread only; never destroyed, so a post during
// the program's exit finds it.
class QVContactViewCellRelay {
 public:
  using Handler = void (QVContactViewCell::*)(const platform::Notification&);

  static QVContactViewCellRelay& shared() {
    static auto* relay = new QVContactViewCellRelay;
    return *relay;
  }

  void add(QVContactViewCell* cell) {
    if (!slot_.try_emplace(cell, order_.size()).second) return;
    order_.push_back(cell);
  }

  // The row's place empties, so that a post under way passes it; the places close up when no
  // post is under way and most of them are empty.
  void remove(QVContactViewCell* cell) {
    auto it = slot_.find(cell);
    if (it == slot_.end()) return;
    order_[it->second] = nullptr;
    slot_.erase(it);
    compactIfSparse();
  }

 private:
  QVContactViewCellRelay() {
    const std::pair<const char*, Handler> names[] = {
        {kScrollNotification, &QVContactViewCell::contactViewScrollViewDidLiveScroll},
        {kMenuNotification, &QVContactViewCell::handleMoreMenuItemDidPressed},
        {kVideoCloseNotification, &QVContactViewCell::videoItemViewCloseVideoButtonDidPress}};
    for (const auto& [name, handler] : names) {
      platform::NotificationCenter::defaultCenter().addObserver(
          nullptr, QString::fromLatin1(name), {},
          [handler = handler](const platform::Notification& n) { shared().relay(handler, n); });
    }
  }

  void compactIfSparse() {
    if (posting_ > 0 || order_.size() <= 2 * slot_.size() + 64) return;
    std::erase(order_, nullptr);
    for (size_t i = 0; i < order_.size(); ++i) slot_[order_[i]] = i;
  }

  // To the rows installed before the post began that are still there, as the center would: a
  // row added during the post lies beyond its end, one removed has left an empty place.
  void relay(Handler handler, const platform::Notification& n) {
    const size_t end = order_.size();
    // Each row asks where the pointer is: one read for them all.
    const platform::Event::MouseLocationHold pointer;
    ++posting_;
    for (size_t i = 0; i < end; ++i) {
      if (QVContactViewCell* cell = order_[i]) (cell->*handler)(n);
    }
    --posting_;
    compactIfSparse();
  }

  std::unordered_map<QVContactViewCell*, size_t> slot_;
  std::vector<QVContactViewCell*> order_;
  int posting_ = 0;
};

void QVContactViewCell::installNotification() { QVContactViewCellRelay::shared().add(this); }

void QVContactViewCell::uninstallNotification() { QVContactViewCellRelay::shared().remove(this); }

void QVContactViewCell::contactViewScrollViewDidLiveScroll(const platform::Notification&) {
  if (user_id_ == 0) return;
  // A parked row with its bar faded out, not the last one entered: nothing of it would change.
  if (isHidden() && (hover_supper_view_ == nullptr || hover_supper_view_->isHidden()) && lastMouseEnteredCell() != this)
    return;
  reloadCellContentViewMouseHover();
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

// The meeting's limit, with the cameras asked open and not open yet counted: three asked at
// once while two are shown make five.
bool QVContactViewCell::checkIsUIAppDelegateCanOpenUserCameraByMaxVideos() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const QVUserSessionPtr session = center->getUserSessionByID(user_id_);
  if (!session || !session->userInfo() || !session->userInfo()->hasCamera()) return true;
  QVAttendeeWindowHooks& window = QVAttendeeWindowHooks::installed();
  const auto hasTile = [&window](int64_t userID) { return window.hasVideoItem(userID); };
  if (center->isVideoMaxCountReached(user_id_, window.videoItemInfosCount(), hasTile)) {
    platform::log(QStringLiteral("the camera of %1 not asked for: %2").arg(user_id_).arg(center->maxVideosStringInfo()));
    showDismissPopoverForciblyMessage(center->maxVideosStringInfo(), kArrow);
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
