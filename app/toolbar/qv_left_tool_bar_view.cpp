/*
 * Builds the bar's column of items, sizes it to the screen, and keeps each item's state, enabling
 * and busy wheel in step with the local user's record. Most room notifications lead to
 * reloadToolBarContentViewUIState, which reads the local session afresh and passes its record to
 * updateContentViewForUserWork; the payload at most decides whether a reload is due. A request
 * still waiting is an entry in the session's statusInfo, and confirmPending ends the item's wheel
 * once the real state matches the wanted one. Beside this, two flags remember which devices a
 * reconnect closed, so that the user can be told after the rejoin.
 */
#include "app/toolbar/qv_left_tool_bar_view.h"

#include <algorithm>

#include "app/bridge/qv_meeting_manager.h"
#include "app/bridge/yw_engine_user_info.h"
#include "app/bridge/yw_user_info.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/platform/appkit/screen.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/qv_user_session.h"
#include "app/meeting/state/state_notifications.h"
#include "app/meeting/state/own_devices.h"
#include "app/toolbar/qv_left_tool_bar_controls.h"
#include "app/toolbar/qv_left_tool_bar_info.h"
#include "app/toolbar/qv_left_tool_bar_item_view.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/views/base_button.h"
#include "app/bridge/yw_converter.h"

using platform::Rect;

namespace {

constexpr double kItemWidth = 116;
constexpr double kItemHeight = 88;
constexpr double kItemX = 6;
constexpr double kBottomMargin = 6;
constexpr double kLowScreenHeight = 756;

// Builds the statusInfo key of a waiting request: want("Camera") gives "CameraWantToOpenToolBar".
// The value under it is the state asked for, true for open or raised.
QString want(const char* kind) { return QString::fromLatin1(kind) + QStringLiteral("WantToOpenToolBar"); }

}  // namespace

QVLeftToolBarView::~QVLeftToolBarView() {
  uninstallNotification();
  // Time-outs still running must not fire once the bar is gone; an entry may already be null.
  for (const auto& timer : unrecorded_time_outs_) {
    if (timer) timer->invalidate();
  }
}

// The order matters: the lists are emptied before installAllSubviews fills them, and the observers
// come last because the handlers use the item pointers without a null check.
void QVLeftToolBarView::initWithFrame(const Rect& frame) {
  QVBaseView::initWithFrame(frame);
  initAllVariable();
  setWantsLayer(true);
  installAllSubviews();
  installNotification();
}

void QVLeftToolBarView::initAllVariable() {
  QVBaseView::initVariable();
  top_items_.clear();
  bottom_items_.clear();
}

// The frame given here is provisional, since layoutAllSubviews places and scales the item later.
// The greyed handlers capture the bar as a plain pointer, so an item must not call them after the
// bar is destroyed. An empty greyedReason means there is nothing to explain and the item shows its
// ordinary tip.
QVLeftToolBarItemView* QVLeftToolBarView::makeItem(int64_t tag, int64_t state) {
  const Rect b = bounds();
  auto* item = platform::make<QVLeftToolBarItemView>(Rect(kItemX, b.size.height - kItemHeight, kItemWidth, kItemHeight));
  addSubview(item);
  item->setItemTag(tag);
  item->setItemState(state);
  item->setGreyedHandlers(
      [this](QVLeftToolBarItemView* pressed, bool triangle) { return QString::fromUtf8(greyedReason(pressed, triangle)); },
      [this](QVLeftToolBarItemView* pressed, bool triangle) { greyedPress(pressed, triangle); });
  return item;
}

void QVLeftToolBarView::installAllSubviews() {
  // A second run would add a second set of items and append them to the same lists.
  if (isInit()) return;
  QVBaseView::installAllSubviews();
  setIsInit(true);
  // The order of appending is the order on screen: the first of top_items_ is the uppermost, the
  // last of bottom_items_ the lowest.
  tool_audio_ = makeItem(QVLeftToolBarItemTagAudio, 0);
  top_items_.append(tool_audio_);
  tool_video_ = makeItem(QVLeftToolBarItemTagVideo, 0);
  top_items_.append(tool_video_);
  tool_share_ = makeItem(QVLeftToolBarItemTagShare, 0);
  top_items_.append(tool_share_);
  tool_chat_info_ = makeItem(QVLeftToolBarItemTagChat, 0);
  top_items_.append(tool_chat_info_);
  tool_hand_up_ = makeItem(QVLeftToolBarItemTagHandUp, 1);
  bottom_items_.append(tool_hand_up_);
  tool_more_info_ = makeItem(QVLeftToolBarItemTagMore, 0);
  bottom_items_.append(tool_more_info_);
  tool_net_state_ = makeItem(QVLeftToolBarItemTagNetState, 0);
  bottom_items_.append(tool_net_state_);
  tool_net_state_->setIsButtonScale(true);
  tool_net_state_->leftBaseButton()->setIsImageScale(true);
  tool_net_state_->leftBaseButton()->setEnabled(true);
  tool_net_state_->rightBaseButton()->setEnabled(false);
  layoutAllSubviews();
  // Comes last, so that every item exists and has its frame by then.
  toolbar_controls::attach(this);
}

// Shrinks the items on a low screen so that the whole column fits. Without a window or a screen
// there is nothing to measure and the scale is 1.
double QVLeftToolBarView::itemScale() const {
  platform::Window* w = window();
  if (w == nullptr) return 1;
  const std::optional<platform::Screen> screen = w->screen();
  if (!screen) return 1;
  const double h = screen->visibleFrame().size.height;
  if (h >= kLowScreenHeight) return 1;
  const double n = static_cast<double>(top_items_.size() + bottom_items_.size());
  // With the seven items built here and a visible height of 700, this is (700 - 22 - 88) / (88 * 7
  // + 6) = 590 / 622, about 0.95. Between 732 and 756 the quotient is 1 or more, and the min keeps
  // the items from growing.
  return std::min(1.0, (h - 22 - kItemHeight) / (kItemHeight * n + 6));
}

// The top group is stacked down from the upper edge and the bottom group up from the lower one, so
// spare height ends up between them. At scale 1 and a height of 700 the top items start at y 612,
// 524, 436 and 348, the bottom ones at 6, 94 and 182. Only the size is scaled; the x offset and
// the bottom margin stay fixed.
void QVLeftToolBarView::layoutAllSubviews() {
  QVBaseView::layoutAllSubviews();
  if (tool_audio_ == nullptr) return;  // before the build
  const double s = itemScale();
  const double w = kItemWidth * s;
  const double h = kItemHeight * s;
  const Rect b = bounds();
  double top = b.size.height;
  for (QVLeftToolBarItemView* item : top_items_) {
    top -= h;
    item->setFrame(Rect(kItemX, top, w, h));
    item->setFixSizeScale(s);
  }
  double bottom = kBottomMargin;
  // Walked backwards because the last bottom item sits lowest. Hidden items are placed too, so
  // hiding the hand-up item moves no other.
  for (auto it = bottom_items_.crbegin(); it != bottom_items_.crend(); ++it) {
    (*it)->setFrame(Rect(kItemX, bottom, w, h));
    (*it)->setFixSizeScale(s);
    bottom += h;
  }
}

// The first layout runs during initialization, when the bar has no window yet and itemScale can
// only answer 1. Once the bar is in a view tree the screen may be known, so the frames are worked
// out again.
void QVLeftToolBarView::viewDidMoveToSuperview() {
  QVBaseView::viewDidMoveToSuperview();
  layoutAllSubviews();
}

// ---- Room state -------------------------------------------------------------------------------

void QVLeftToolBarView::installNotification() {
  platform::NotificationCenter& c = platform::NotificationCenter::defaultCenter();
  auto on = [&](const char* name, void (QVLeftToolBarView::*handler)(const platform::Notification&)) {
    c.addObserver(this, handler, QString::fromLatin1(name));
  };
  on(QVNotif::notification_clearmyself_broadcast_leave, &QVLeftToolBarView::leaveBroadcastClearMySelf);
  on(QVNotif::didLoseMyTelphoneNumberUser_, &QVLeftToolBarView::didLoseMyTelphoneNumberUser);
  on(QVNotif::didReceiveMyTelphoneNumberUser_, &QVLeftToolBarView::didReceiveMyTelphoneNumberUser);
  on(QVNotif::broadcastManager_SetRoleLecturer, &QVLeftToolBarView::roomDidSetRoleLecturer);
  on(QVNotif::broadcastManager_CancelRoleLecturer, &QVLeftToolBarView::roomDidCancelRoleLecturer);
  on(QVNotif::broadcastManager_SetRoleOrganizer, &QVLeftToolBarView::roomDidSetRoleOrganizer);
  on(QVNotif::broadcastManager_CancelRoleOrganizer, &QVLeftToolBarView::roomDidCancelRoleOrganizer);
  on(QVNotif::broadcastManager_didReceiveOtherUser_, &QVLeftToolBarView::roomDidReceiveOtherUser);
  on(QVNotif::broadcastManager_didLoseOtherUser_, &QVLeftToolBarView::roomDidLoseOtherUser);
  on(QVNotif::broadcastManager_didUpdateUserInfo_updateFlag_, &QVLeftToolBarView::roomDidUpdateUserInfo);
  on(QVNotif::broadcastManager_didSelfLeaveBroadcastFor_, &QVLeftToolBarView::roomDidSelfLeaveBroadcastFor);
  // The engine's own reports of the local devices: a reconnect closes both long before the room
  // sends the local record again.
  on(QVNotif::broadcastManagerDidActivateMicrophone_, &QVLeftToolBarView::roomDidUpdateUserInfo);
  on(QVNotif::broadcastManagerDidInactivateMicrophone_, &QVLeftToolBarView::roomDidUpdateUserInfo);
  on(QVNotif::broadcastManagerDidActivateCamera_, &QVLeftToolBarView::roomDidUpdateUserInfo);
  on(QVNotif::broadcastManagerDidInactivateCamera_, &QVLeftToolBarView::roomDidUpdateUserInfo);
  on(QVNotif::broadcastManagerWillStartReconnect_, &QVLeftToolBarView::roomWillStartReconnect);
  on(QVNotif::broadcastManager_didReceiveJoinResultSuccess_selfUserID_, &QVLeftToolBarView::roomDidJoin);
}

// One call drops every observation, so a name added to installNotification needs no counterpart
// here.
void QVLeftToolBarView::uninstallNotification() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

bool QVLeftToolBarView::convertToUserInfo(YWEngineUserInfo* user, const YWUserInfo* info) {
  return QVUserSession::convertToUserInfo(user, info);
}

void QVLeftToolBarView::reloadToolBarContentViewUIState() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // An id of 0 means there is no local user whose requests could still be answered, so the wheels
  // stop and the items otherwise stay as they are.
  if (center->myUserID() == 0) {
    onlyStopAllUIAnimation();
    return;
  }
  const QVUserSessionPtr session = center->getUserSessionByID(center->myUserID());
  // With an id but no session yet, the items keep what they show until a later notification
  // reloads them.
  if (!session) return;
  YWEngineUserInfo user;
  // A record that cannot be converted changes no item, but the tips below are still refreshed.
  if (convertToUserInfo(&user, session->userInfo().get())) updateContentViewForUserWork(user);
  // The buttons just greyed name their reason at once.
  for (QVLeftToolBarItemView* item : top_items_ + bottom_items_) item->refreshToolTips();
}

// Settles the wheel of one kind of request against the actual state. No entry in `status` means
// nothing is waiting, so a wheel still turning is stopped. With an entry, the wheel goes on until
// the state matches: if the camera was asked to open, a reload that still finds it closed changes
// nothing, and the one that finds it open calls stopAnimating.
void QVLeftToolBarView::confirmPending(Kind kind, const QVariantMap& status, bool shown_state) {
  // Indexed by the value of Kind, so the words must keep the order of its enumerators. The
  // spelling "Micphone" is part of the key and must match wherever the entry is written.
  static const char* const kWords[] = {"HandUp", "Camera", "Micphone"};
  const QString key = want(kWords[static_cast<int>(kind)]);
  QVLeftToolBarItemView* item = itemOfKind(kind);
  if (!status.contains(key)) {
    if (item->isProgressAnimation()) item->stopAnimation();
    return;
  }
  const bool wanted = QVBoolValue(status.value(key));
  if (shown_state == wanted) stopAnimating(kind);
}

// Applies the local user's record and role to the share, hand-up, video and audio items. For each
// kind the pending request is checked against the device or hand itself, which can differ from the
// picture the item shows.
void QVLeftToolBarView::updateContentViewForUserWork(const YWEngineUserInfo& user) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const bool lecturer = center->isMyUserRoleLecturer();
  const bool organizer = center->isMyUserRoleOrganizer();
  const QVUserSessionPtr session = center->getUserSessionByID(center->myUserID());
  // A copy taken once, so the checks in this pass compare with the same wishes. Without a session
  // it is empty, and confirmPending then stops any wheel still turning.
  const QVariantMap status = session ? session->statusInfo() : QVariantMap();

  confirmPending(Kind::HandUp, status, user.IsHandup());
  tool_share_->setHidden(false);
  const bool presenter = lecturer || organizer;
  tool_share_->leftBaseButton()->setEnabled(presenter);
  tool_share_->rightBaseButton()->setEnabled(presenter);
  // Lecturer and organizer have no hand to raise: the item is both hidden and disabled for them,
  // and comes back when the role is lost.
  tool_hand_up_->setHidden(presenter);
  tool_hand_up_->leftBaseButton()->setEnabled(!presenter);
  tool_hand_up_->rightBaseButton()->setEnabled(!presenter);
  tool_hand_up_->setItemState(user.IsHandup() ? 1 : 0);

  // As the user's own attendee row shows them: the record alone would show a device the engine
  // closed (a reconnect) as still open.
  const bool camera_open = own_devices::cameraOpen(user);
  const bool microphone_open = own_devices::microphoneOpen(user);
  confirmPending(Kind::Camera, status, camera_open);
  const int64_t video_state = own_devices::cameraShownOn(user) ? 1 : 0;
  // Without a camera both buttons are greyed, whatever the role.
  if (!user.HasCamera()) {
    tool_video_->leftBaseButton()->setEnabled(false);
    tool_video_->rightBaseButton()->setEnabled(false);
  } else {
    // Whoever opened it, one's own open camera stops at its button.
    tool_video_->leftBaseButton()->setEnabled(presenter || camera_open);
    // Stays enabled for an attendee too, whose main button is greyed while the camera is closed.
    tool_video_->rightBaseButton()->setEnabled(true);
  }
  tool_video_->setItemState(video_state);

  // True for both telephone cases: the session itself is a telephone user, or a separate telephone
  // user is bound to it through userPhoneID. The request is then compared with the record's
  // microphone, not with the computer's own device.
  const bool line = session && (session->isUserTypeTelephone() || session->userPhoneID() != 0);
  confirmPending(Kind::Micphone, status, line ? user.IsMicrophoneOpen() : microphone_open);
  if (session && session->isUserTypeTelephone()) {
    updateContentViewForTelWork(user);
  } else if (session && session->userPhoneID() != 0) {
    const QVUserSessionPtr line = center->getUserSessionByID(session->userPhoneID());
    // The bound telephone user may not have a session or record yet; the audio item then keeps its
    // tag and state until a later reload.
    if (!line || !line->userInfo()) return;
    tool_audio_->leftBaseButton()->setEnabled(true);
    tool_audio_->rightBaseButton()->setEnabled(true);
    confirmPending(Kind::Micphone, status, line->userInfo()->isMicrophoneOpen());
    tool_audio_->setItemState(line->userInfo()->isMicrophoneOpen() ? 1 : 0);
    // Reloads are frequent, so the tag is set and a redraw asked for only when the item really
    // changes between audio and phone.
    if (tool_audio_->itemTag() != QVLeftToolBarItemTagPhone) {
      tool_audio_->setItemTag(QVLeftToolBarItemTagPhone);
      tool_audio_->setNeedsDisplay(true);
    }
  } else {
    tool_audio_->leftBaseButton()->setEnabled(user.HasMicrophone());
    tool_audio_->rightBaseButton()->setEnabled(true);
    // A microphone that is open but muted shows as off (state 0), yet it counts as open for
    // confirmPending above, so a request to open it is still settled.
    tool_audio_->setItemState(microphone_open && !user.IsMicrophoneMute() ? 1 : 0);
    if (tool_audio_->itemTag() != QVLeftToolBarItemTagAudio) {
      tool_audio_->setItemTag(QVLeftToolBarItemTagAudio);
      tool_audio_->setNeedsDisplay(true);
    }
  }
}

// For a local user who takes part by telephone: the microphone state comes from the session's own
// record, read again here, so the argument is not used.
void QVLeftToolBarView::updateContentViewForTelWork(const YWEngineUserInfo&) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const QVUserSessionPtr session = center->getUserSessionByID(center->myUserID());
  if (!session || !session->isUserTypeTelephone() || !session->userInfo()) return;
  const bool open = session->userInfo()->isMicrophoneOpen();
  confirmPending(Kind::Micphone, session->statusInfo(), open);
  tool_audio_->setItemState(open ? 1 : 0);
  if (tool_audio_->itemTag() != QVLeftToolBarItemTagPhone) {
    tool_audio_->setItemTag(QVLeftToolBarItemTagPhone);
    tool_audio_->setNeedsDisplay(true);
  }
}

// Covers the three items whose requests confirmPending tracks. Only the wheels stop; the entries
// in statusInfo are not removed here.
void QVLeftToolBarView::onlyStopAllUIAnimation() {
  tool_audio_->stopAnimation();
  tool_video_->stopAnimation();
  tool_hand_up_->stopAnimation();
}

// The telephone user bound to the local user counts as local, because its microphone is what the
// audio item shows.
bool QVLeftToolBarView::concernsLocalUser(int64_t user_id) const {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (user_id == center->myUserID()) return true;
  const QVUserSessionPtr session = center->getUserSessionByID(center->myUserID());
  return session && user_id == session->userPhoneID();
}

void QVLeftToolBarView::leaveBroadcastClearMySelf(const platform::Notification&) { onlyStopAllUIAnimation(); }

// Only the tag changes at once; the state and the enabling follow with the next reload.
void QVLeftToolBarView::didLoseMyTelphoneNumberUser(const platform::Notification&) {
  tool_audio_->setItemTag(QVLeftToolBarItemTagAudio);
}

void QVLeftToolBarView::didReceiveMyTelphoneNumberUser(const platform::Notification&) {
  if (QVMeetingCenter::sharedInstance()->myTelphoneIsActivate()) tool_audio_->setItemTag(QVLeftToolBarItemTagPhone);
}

// The old holder matters as much as the new one: a user who loses the role must have the share
// buttons greyed and the hand-up item back. The three checks are independent, so one notice may
// reload more than once, each time from the same session.
void QVLeftToolBarView::reloadForRole(const platform::Notification& n, const char* new_key, const char* old_key) {
  const QVariantMap object = n.object.toMap();
  const int64_t me = QVMeetingCenter::sharedInstance()->myUserID();
  if (concernsLocalUser(QVLongLongValue(object.value(QStringLiteral("userID"))))) reloadToolBarContentViewUIState();
  if (QVLongLongValue(object.value(QString::fromLatin1(new_key))) == me) reloadToolBarContentViewUIState();
  if (QVLongLongValue(object.value(QString::fromLatin1(old_key))) == me) reloadToolBarContentViewUIState();
}

void QVLeftToolBarView::roomDidSetRoleLecturer(const platform::Notification& n) {
  reloadForRole(n, "newRoleLecturer", "oldRoleLecturer");
}

void QVLeftToolBarView::roomDidCancelRoleLecturer(const platform::Notification& n) {
  reloadForRole(n, "newRoleLecturer", "oldRoleLecturer");
}

void QVLeftToolBarView::roomDidSetRoleOrganizer(const platform::Notification& n) {
  reloadForRole(n, "newRoleOrganizer", "oldRoleOrganizer");
}

void QVLeftToolBarView::roomDidCancelRoleOrganizer(const platform::Notification& n) {
  reloadForRole(n, "newRoleOrganizer", "oldRoleOrganizer");
}

void QVLeftToolBarView::roomDidReceiveOtherUser(const platform::Notification& n) {
  const int64_t id = QVCoreUtility::longlongForString(n.object.toMap().value(QStringLiteral("newUserID")));
  if (concernsLocalUser(id)) reloadToolBarContentViewUIState();
  // Only the user's own entry counts, not that of the bound telephone. It runs after the reload,
  // so the message appears over items that already show the closed devices.
  if (reconnect_notice_due_ && id == QVMeetingCenter::sharedInstance()->myUserID()) showReconnectNotice();
}

void QVLeftToolBarView::roomDidLoseOtherUser(const platform::Notification& n) {
  const int64_t id = QVCoreUtility::longlongForString(n.object.toMap().value(QStringLiteral("loseUserID")));
  if (!concernsLocalUser(id)) return;
  // Done before the reload, so that confirmPending sees the status as this call leaves it. The
  // session may already be gone, and then there is nothing to clean.
  if (const QVUserSessionPtr session = QVMeetingCenter::sharedInstance()->getUserSessionByID(id))
    session->cleanStatusInfoToolBarTestTimerOut();
  reloadToolBarContentViewUIState();
}

// Reloads for any user's update without looking at the payload, since the engine's four device
// reports arrive here as well.
void QVLeftToolBarView::roomDidUpdateUserInfo(const platform::Notification&) { reloadToolBarContentViewUIState(); }

// Goes by the items' state, so a microphone that was open but muted shows 0 and is not noted as
// closed by the reconnect.
void QVLeftToolBarView::roomWillStartReconnect(const platform::Notification&) {
  // The engine closes both devices as the room goes (and reports it after this notice): the
  // items still show what was open. Kept over several attempts until a join ends them.
  closed_by_reconnect_[0] = closed_by_reconnect_[0] || tool_audio_->itemState() == 1;
  closed_by_reconnect_[1] = closed_by_reconnect_[1] || tool_video_->itemState() == 1;
}

void QVLeftToolBarView::roomDidJoin(const platform::Notification&) {
  // Said once the local record is back, which shows the devices as the rejoin left them.
  reconnect_notice_due_ = closed_by_reconnect_[0] || closed_by_reconnect_[1];
}

// Last step of a chain: roomWillStartReconnect notes the open devices, roomDidJoin marks the
// notice as due, and the return of the local user's record calls this.
void QVLeftToolBarView::showReconnectNotice() {
  // The devices stay closed after the rejoin until the user opens them, the host's as everyone's
  // (the record's entry after a reconnect opens nothing). Both closed: one message, at the audio
  // item, names both.
  const bool microphone = closed_by_reconnect_[0];
  const bool camera = closed_by_reconnect_[1];
  // Cleared before anything is shown, so one reconnect gives one notice even if the local record
  // arrives again. The two copies above keep the values for choosing the text.
  closed_by_reconnect_[0] = closed_by_reconnect_[1] = false;
  reconnect_notice_due_ = false;
  if (!microphone && !camera) return;
  const QString text = microphone && camera ? QStringLiteral("重新连接后，请重新打开麦克风/摄像头")
                       : microphone         ? QStringLiteral("重新连接后，请重新打开麦克风")
                                            : QStringLiteral("重新连接后，请重新打开摄像头");
  (microphone ? tool_audio_ : tool_video_)->showDismissPopoverNormalMessage(text, 1);
  // The log gets the text even when the item shows no message, for instance because its window is
  // not visible.
  platform::log(text);
}

// Leaving ends any reconnect under way, so its flags must not cause a notice in the next meeting.
// A hand still raised in the local record is then lowered through the manager, if there is one.
void QVLeftToolBarView::roomDidSelfLeaveBroadcastFor(const platform::Notification&) {
  closed_by_reconnect_[0] = closed_by_reconnect_[1] = false;
  reconnect_notice_due_ = false;
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const QVUserSessionPtr session = center->getUserSessionByID(center->myUserID());
  if (!session || !session->userInfo() || !session->userInfo()->isHandup()) return;
  if (QVMeetingManager* manager = center->broadcastManager()) manager->handDown();
}
