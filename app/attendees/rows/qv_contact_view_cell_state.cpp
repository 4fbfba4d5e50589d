// What a row shows: kind icon, texts, the state buttons with their spinners, and which of them
// the local user may press (recorded as control flags for the hover bar and the tool bar).
#include "app/attendees/rows/qv_contact_view_cell.h"

#include "app/bridge/yw_converter.h"
#include "app/bridge/yw_engine_user_info.h"
#include "app/meeting/state/own_devices.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/appkit/progress_indicator.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/views/state_button.h"

using Fixed = QVContactViewCellImages::Fixed;

namespace {

// Null is allowed because the hover bar can be made later than the row, and its buttons are passed
// here either way.
void setShown(platform::View* view, bool shown) {
  if (view != nullptr) view->setHidden(!shown);
}

void setSelected(QVBaseButton* button, bool on) {
  if (button != nullptr) button->setSelected(on);
}

// Stops a spinner that is showing.
void stopIfShown(platform::ProgressIndicator* spinner) {
  // Takes a hidden spinner as one that is not running, which holds as long as spinners are
  // unhidden when started and hidden when stopped.
  if (spinner == nullptr || spinner->isHidden()) return;
  spinner->stopAnimation();
  spinner->setHidden(true);
}

// The control flags are the texts "YES" and "NO", unlike the "1" and "0" of a pending request.
QString flag(bool yes) { return yes ? QStringLiteral("YES") : QStringLiteral("NO"); }

}  // namespace

bool QVContactViewCell::convertToUserInfo(YWEngineUserInfo* user, const YWUserInfo* info) {
  return QVUserSession::convertToUserInfo(user, info);
}

int32_t QVContactViewCell::convertFromYWUserType(int64_t type) { return YWConverter::convertFromYWUserType(type); }

// Host, lecturer and pinned exclude one another in that order, so a role of 0x3 is marked as host
// only. The mark for the local user is added to whichever was chosen: role 0x1 on the own row
// gives "(主持人,我)", order 2 without a role on another's row gives "(置顶)", and no mark gives an
// empty text without brackets.
QString QVContactViewCell::roleText(const YWUserInfo& info, int64_t myUserID) {
  QStringList marks;
  if ((info.role & 0x1) != 0) {
    marks << QStringLiteral("主持人");
  } else if ((info.role & 0x2) != 0) {
    marks << QStringLiteral("主讲人");
  } else if (info.order > 0) {
    marks << QStringLiteral("置顶");
  }
  if (info.userID == myUserID) marks << QStringLiteral("我");
  return marks.isEmpty() ? QString() : QStringLiteral("(") + marks.join(QLatin1Char(',')) + QStringLiteral(")");
}

// Fills the struct and returns true only for a row with a user, a session and info that converts.
// On false the callers leave the row as it was last drawn.
bool QVContactViewCell::currentUser(YWEngineUserInfo* user) const {
  if (user_id_ == 0) return false;
  const QVUserSessionPtr session = QVMeetingCenter::sharedInstance()->getUserSessionByID(user_id_);
  return session && convertToUserInfo(user, session->userInfo().get());
}

// The hover bar's visibility is refreshed last, once the steps before it have settled buttons and
// flags. The steps share one struct by reference, so a change one makes to it is seen by those
// after it.
void QVContactViewCell::reloadCellContentViewUIState() {
  YWEngineUserInfo user;
  if (!currentUser(&user)) return;
  updateContentViewForUserType(user);
  updateContentViewForUserWork(user);
  updateContentViewForUserName(user);
  updateContentViewForPrivilege(user);
  refreshHoverBarVisibility();
}

// A bar made late takes the participant's state as a bar made with the row would have: the state
// steps that set the bar (devices, requests under way, privileges) run again now that it exists.
// The row's own name and layout are left as they are.
void QVContactViewCell::matchHoverBarToRow() {
  YWEngineUserInfo user;
  if (!currentUser(&user)) return;
  updateContentViewForUserWork(user);
  updateContentViewForPrivilege(user);
}

// The conversion's result is not tested because the name step reads the session's info itself and
// ignores the struct.
void QVContactViewCell::reloadCellContentViewNameState() {
  if (user_id_ == 0) return;
  const QVUserSessionPtr session = QVMeetingCenter::sharedInstance()->getUserSessionByID(user_id_);
  if (!session) return;
  YWEngineUserInfo user;
  convertToUserInfo(&user, session->userInfo().get());
  updateContentViewForUserName(user);
  refreshHoverBarVisibility();
}

// Changes pictures only, not which buttons are shown, selected or enabled, so a new audio level
// can be drawn without disturbing a pending request.
void QVContactViewCell::reloadCellContentViewWaveState() {
  selectWithButton(camera_button_, imageName(Fixed::IconNormalVideo), imageName(Fixed::IconSelectVideo));
  selectWithButton(micphone_button_, imageName(Fixed::IconNormalMicphone), ParticipantsIconSelectMicphone());
  selectWithButton(telphone_button_, imageName(Fixed::IconNormalTelphone), ParticipantsIconSelectTelphone());
}

void QVContactViewCell::updateContentViewForUserType(YWEngineUserInfo& user) {
  const QVUserSessionPtr session = QVMeetingCenter::sharedInstance()->getUserSessionByID(user_id_);
  if (session) convertToUserInfo(&user, session->userInfo().get());
  // The tests run in order and a later match replaces an earlier one. With no match the icon stays
  // empty and the row keeps the picture it had.
  std::optional<Fixed> icon;
  if (user.IsPC()) icon = Fixed::TypeNormalPC;
  if (user.IsMac()) icon = Fixed::TypeNormalMac;
  if (user.IsIPadEx() || user.IsIPad()) icon = Fixed::TypeNormalIPad;
  if (user.IsIPhoneEx() || user.IsIPhone()) icon = Fixed::TypeNormalIPhone;
  if (user.IsAndroidEx() || user.IsAndroid() || user.IsAndroidPadEx() || user.IsAndroidPad())
    icon = Fixed::TypeNormalAndroid;
  // Comes last so that a telephone participant gets the telephone icon whatever the client tests
  // above found.
  if (session && session->isUserTypeTelephone()) icon = Fixed::TypeNormalTelephone;
  if (icon) resetButtonIcon(user_type_icon_, imageName(*icon), imageName(*icon));
}

// For each device a pending request is compared with the present state: when they agree the
// request is stopped, otherwise its spinner is started or kept. Without a request the buttons are
// shown directly from the participant's state. The telephone part comes last because it can
// replace the microphone buttons set before it.
void QVContactViewCell::updateContentViewForUserWork(YWEngineUserInfo& user) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const QVUserSessionPtr session = center->getUserSessionByID(user_id_);
  if (!session) return;
  // A reference into the session's own map, not a copy, so a request ended or begun further down
  // is seen by the next lookup.
  const QVariantMap& status = session->statusInfo();
  // The local user's own row shows the devices as the tool bar's items do.
  const bool own = user_id_ == center->myUserID() && !session->isUserTypeTelephone();
  // Two different questions: camera_open decides whether a request has been fulfilled, camera_on
  // whether the button looks selected. For another participant an activated video is enough to
  // look selected but does not fulfil a request to open.
  const bool camera_open = own ? own_devices::cameraOpen(user) : user.IsCameraOpen();
  const bool camera_on = own ? own_devices::cameraShownOn(user) : user.IsCameraOpen() || user.IsVideoActivated();
  const bool microphone_open = own ? own_devices::microphoneOpen(user) : user.IsMicrophoneOpen();
  // Has three answers: empty for no request, true for a wish to open and false for a wish to
  // close. Callers must test for a value first, since a wish to close is also a request.
  const auto mark = [&](Device device) -> std::optional<bool> {
    const QString key = statusKey(device, "WantToOpen");
    if (!status.contains(key)) return std::nullopt;
    return QVBoolValue(status.value(key));
  };

  // Hand up.
  if (const std::optional<bool> want = mark(Device::HandUp)) {
    // A wish to raise (true) with the hand already up (true) stops the spinner; with the hand
    // still down it starts or keeps it.
    if (*want == user.IsHandup()) stopHandUpAnimating(*want); else startHandUpAnimating(*want);
  } else {
    stopIfShown(hand_up_indicator_);
    setShown(hand_up_button_, user.IsHandup());
  }
  setSelected(hand_up_button_, user.IsHandup());
  selectWithButton(hand_up_button_, imageName(Fixed::IconNormalHandup), imageName(Fixed::IconSelectHandup));

  // Camera.
  if (const std::optional<bool> want = mark(Device::Camera)) {
    if (*want == camera_open) stopCameraAnimating(*want); else startCameraAnimating(*want);
  } else {
    stopIfShown(camera_indicator_);
    if (hover_camera_indicator_ != nullptr && !hover_camera_indicator_->isHidden()) {
      stopIfShown(hover_camera_indicator_);
      setShown(hover_camera_super_process_, false);
    }
    for (platform::View* view : std::initializer_list<platform::View*>{camera_button_, hover_camera_button_,
                                                                        hover_camera_super_process_})
      setShown(view, user.HasCamera());
  }
  setSelected(camera_button_, camera_on);
  setSelected(hover_camera_button_, camera_on);
  selectWithButton(camera_button_, imageName(Fixed::IconNormalVideo), imageName(Fixed::IconSelectVideo));

  // Microphone.
  if (const std::optional<bool> want = mark(Device::Micphone)) {
    if (*want == microphone_open) stopMicphoneAnimating(*want); else startMicphoneAnimating(*want);
  } else {
    stopIfShown(micphone_indicator_);
    if (hover_micphone_indicator_ != nullptr && !hover_micphone_indicator_->isHidden()) {
      stopIfShown(hover_micphone_indicator_);
      setShown(hover_micphone_super_process_, false);
    }
    for (platform::View* view : std::initializer_list<platform::View*>{micphone_button_, hover_micphone_button_,
                                                                        hover_micphone_super_process_})
      setShown(view, user.HasMicrophone());
  }
  // A muted microphone is drawn as off although it is open. Requests are compared with
  // microphone_open instead, so muting has no bearing on whether one is fulfilled.
  const bool mic_on = microphone_open && !user.IsMicrophoneMute();
  setSelected(micphone_button_, mic_on);
  setSelected(hover_micphone_button_, mic_on);
  selectWithButton(micphone_button_, imageName(Fixed::IconNormalMicphone), ParticipantsIconSelectMicphone());

  // Telephone: the line whose audio the row shows.
  YWUserInfoPtr line;
  // A telephone participant is its own line; others use the one they are linked to.
  if (session->isUserTypeTelephone()) {
    line = session->userInfo();
  } else if (session->userPhoneID() == 0) {
    // Without a linked line the microphone buttons set above stand, and there is nothing more to
    // draw.
    setShown(telphone_button_, false);
    setShown(hover_telphone_button_, false);
    return;
  } else if (const QVUserSessionPtr line_session = center->getUserSessionByID(session->userPhoneID())) {
    line = line_session->userInfo();
  } else {
    // A line is linked but its session is not there: the telephone buttons keep their last state.
    return;
  }
  // A line without info counts as closed.
  const bool line_open = line && line->isMicrophoneOpen();
  // Asked again rather than kept from the microphone part, which may have ended the request in the
  // meantime.
  if (const std::optional<bool> want = mark(Device::Micphone)) {
    if (*want == line_open) stopMicphoneAnimating(*want); else startMicphoneAnimating(*want);
  } else {
    // The line takes the microphone's place. This must follow the microphone part, which shows the
    // microphone buttons for a participant who has one.
    setShown(telphone_button_, true);
    setShown(hover_telphone_button_, true);
    setShown(micphone_button_, false);
    setShown(hover_micphone_button_, false);
  }
  setSelected(telphone_button_, line_open);
  setSelected(hover_telphone_button_, line_open);
  selectWithButton(telphone_button_, imageName(Fixed::IconNormalTelphone), ParticipantsIconSelectTelphone());
}

// Reads name and role from the session, not from the struct passed in. Without info the old texts
// stay.
void QVContactViewCell::updateContentViewForUserName(YWEngineUserInfo&) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const QVUserSessionPtr session = center->getUserSessionByID(user_id_);
  const YWUserInfoPtr info = session ? session->userInfo() : nullptr;
  if (!info) return;
  user_name_label_->setText(info->userName.isEmpty() ? QStringLiteral("No Name") : info->userName);
  user_role_label_->setText(roleText(*info, center->myUserID()));
  user_info_icon_->setHidden(true);
  // Done after the texts are set, so that the layout works with the new ones.
  layoutAllSubviews();
}

// The own row goes through both steps. They write the same three flags, so the order matters: what
// the second step writes is what remains.
void QVContactViewCell::updateContentViewForPrivilege(YWEngineUserInfo& user) {
  if (user_id_ == QVMeetingCenter::sharedInstance()->myUserID()) updateContentViewForMyPrivilege(user);
  updateContentViewForOtherPrivilege(user);
}

// Can only enable. Switching the audio buttons off is left to the caller, which must do so on a
// path that does not come through here.
void QVContactViewCell::applyAudioPrivilege() {
  for (QVBaseButton* button : std::initializer_list<QVBaseButton*>{micphone_button_, hover_micphone_button_,
                                                                  telphone_button_, hover_telphone_button_})
    if (button != nullptr) button->setEnabled(true);
  enableButton(micphone_button_, true);
  enableButton(telphone_button_, true);
}

void QVContactViewCell::updateContentViewForMyPrivilege(YWEngineUserInfo& user) {
  const QVUserSessionPtr me = QVMeetingCenter::sharedInstance()->getUserSessionByID(user_id_);
  if (!me) return;
  QVariantMap& status = me->statusInfo();
  // The privilege value is tested as a whole: any value other than 0 allows the camera.
  const bool camera = user.llPriviledge != 0;
  if (camera) {
    camera_button_->setEnabled(true);
    if (hover_camera_button_ != nullptr) hover_camera_button_->setEnabled(true);
  }
  enableButton(camera_button_, camera);
  status.insert(QStringLiteral("cameraButton"), flag(camera));
  applyAudioPrivilege();
  // Audio is granted to the local user without looking at the privilege value.
  status.insert(QStringLiteral("micphoneButton"), flag(true));
  status.insert(QStringLiteral("telphoneButton"), flag(true));
  setNeedsDisplay(true);
}

// Decides what the local user may press on this participant's row. A host may use everything.
// Anyone else may use nothing on another's row, and on the own row audio, plus the camera when
// lecturer.
void QVContactViewCell::updateContentViewForOtherPrivilege(YWEngineUserInfo&) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // Each participant's flags go into its own statusInfo, so the local user's own flags (which
  // the tool bar reads as the local user's permissions) stay as the own row left them.
  const QVUserSessionPtr session = center->getUserSessionByID(user_id_);
  if (!session) return;
  QVariantMap& status = session->statusInfo();
  const bool own = user_id_ == center->myUserID();
  // Asks for the local user's role, not that of the participant shown in the row.
  const bool host = center->isMyUserRoleOrganizer();
  bool camera = host;
  bool audio = host;
  if (host) {
    for (QVBaseButton* button : std::initializer_list<QVBaseButton*>{camera_button_, hover_camera_button_})
      if (button != nullptr) button->setEnabled(true);
    applyAudioPrivilege();
    enableButton(camera_button_, true);
  } else {
    enableButton(camera_button_, false);
    // The own row is left out because its audio buttons are enabled again just below.
    if (!own) {
      enableButton(micphone_button_, false);
      enableButton(telphone_button_, false);
    }
  }
  if (own) {
    if (center->isMyUserRoleLecturer()) {
      enableButton(camera_button_, true);
      camera = true;
    }
    applyAudioPrivilege();
    audio = true;
  }
  // Written on each pass, NO included, so a right that has been lost does not linger. For a local
  // user who is not host, another participant's row ends with three times NO; the own row of a
  // lecturer ends with three times YES.
  status.insert(QStringLiteral("cameraButton"), flag(camera));
  status.insert(QStringLiteral("micphoneButton"), flag(audio));
  status.insert(QStringLiteral("telphoneButton"), flag(audio));
}
