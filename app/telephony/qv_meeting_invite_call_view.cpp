// corvane: own unit (its file-local names are also those of another unit in its library)
#include "app/telephony/qv_meeting_invite_call_view.h"

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/state_notifications.h"
#include "app/phonenumbers/qv_call_number_utility.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/views/my_state_button.h"

using platform::Color;
using platform::Rect;

namespace {

constexpr double kButtonWidth = 168;
const Color kGrey = Color::colorWithDeviceBytes(153, 153, 153);

QVMeetingCenter* center() { return QVMeetingCenter::sharedInstance(); }

QString field(const platform::Notification& n, const char* key) {
  return n.object.toMap().value(QString::fromLatin1(key)).toString();
}

}  // namespace

QVMeetingInviteCallView::~QVMeetingInviteCallView() { uninstallNotification(); }

void QVMeetingInviteCallView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  initVariable();
  setWantsLayer(true);
  layer()->setBackgroundColor(Color::colorWithCalibratedRed(254 / 255.0, 254 / 255.0, 254 / 255.0, 1.0).toQColor());
  installAllSubviews();
  installNotification();
  buttonCallPhone()->setHidden(false);
  attempt_.validateCallButton();
}

void QVMeetingInviteCallView::installAllSubviews() {
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  installWorkSubviews();
  layoutAllSubviews();
}

void QVMeetingInviteCallView::layoutAllSubviews() {
  QVView::layoutAllSubviews();
  layoutWorkSubviews();
}

void QVMeetingInviteCallView::installWorkSubviews() {
  QVBaseLabel* heading = MyCommonView::subTitleLabelWithRect(Rect(), viewTitleString());
  heading->setTextColor(kGrey);
  addSubview(heading);
  label_call_title_ = heading;
  QVBaseLabel* state = MyCommonView::stringLabelWithRect(Rect(), QString());
  state->setTextAlignment(1);  // right
  state->setTextColor(Color::colorWithDeviceBytes(237, 2, 2));
  addSubview(state);
  QVBaseLabel* prompt = MyCommonView::stringLabelWithRect(Rect(), QStringLiteral("请输入电话号码："));
  prompt->setFont(QVBaseFont::systemFontOfSize(13));
  prompt->setTextColor(kGrey);
  addSubview(prompt);
  label_call_label_ = prompt;
  QVBaseTextField* number = MyCommonView::textFieldWithRect(Rect(0, 0, 0, 26), QStringLiteral("手机号码/固定电话-分机号码"));
  number->setText(QStringLiteral(""));
  number->setCallDelegate(this);
  addSubview(number);
  MyStateButton* button = MyCommonView::callPhoneButtonWithRect(Rect(0, 0, kButtonWidth, 26), QStringLiteral("呼叫"));
  button->setWantsLayer(true);
  button->setTarget(this);
  button->setAction("callPhoneButtonDidPressed");
  addSubview(button);
  attempt_.setControls(number, button, state);
}

void QVMeetingInviteCallView::layoutWorkSubviews() {
  if (buttonCallPhone() == nullptr) return;  // before the build
  const double w = bounds().size.width, h = bounds().size.height;
  label_call_title_->setFrame(Rect(30, h - 43, w - 60, 26));
  labelCallState()->setFrame(Rect(30, h - 45, w - 60, 24));
  label_call_label_->setFrame(Rect(30, h - 84, w - 60, 24));
  textCallPhone()->setFrame(Rect(30, h - 118, w - 60, 26));
  buttonCallPhone()->setFrame(Rect((w - kButtonWidth) / 2, 45, kButtonWidth, 26));
}

void QVMeetingInviteCallView::installNotification() {
  platform::NotificationCenter& nc = platform::NotificationCenter::defaultCenter();
  nc.addObserver(this, &QVMeetingInviteCallView::leaveBroadcastClearMySelf,
                 QString::fromLatin1(QVNotif::notification_clearmyself_broadcast_leave));
  nc.addObserver(this, &QVMeetingInviteCallView::receiveBroadcastJoinSuccess,
                 QString::fromLatin1(QVNotif::notification_joinsuccess_broadcast_receive));
  nc.addObserver(this, &QVMeetingInviteCallView::didLoseOtherTelphoneNumberUser,
                 QString::fromLatin1(QVNotif::didLoseOtherTelphoneNumberUser_));
  nc.addObserver(this, &QVMeetingInviteCallView::didReceiveOtherTelphoneNumberUser,
                 QString::fromLatin1(QVNotif::didReceiveOtherTelphoneNumberUser_));
  nc.addObserver(this, &QVMeetingInviteCallView::audioCallMyPhoneCallingWait,
                 QString::fromLatin1(QVNotif::notification_callmyphone_calling_event_wait));
  nc.addObserver(this, &QVMeetingInviteCallView::audioCallMyPhoneCallingStatus,
                 QString::fromLatin1(QVNotif::notification_callmyphone_calling_event_status));
}

void QVMeetingInviteCallView::uninstallNotification() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

bool QVMeetingInviteCallView::textFieldDidChange(QVBaseTextField* sender) {
  if (sender == textCallPhone()) attempt_.numberDidChange();
  return true;
}

void QVMeetingInviteCallView::showDismissNormalMessage(const QString& text) {
  QVCallNumberUtility::showDismissAlertView(text, title_container_.data());
}

void QVMeetingInviteCallView::showDismissWarningMessage(const QString& text) {
  QVCallNumberUtility::showDismissWarningView(text, title_container_.data());
}

void QVMeetingInviteCallView::callPhoneButtonDidPressed(const QVariant& sender) {
  if (!QVCallPhoneAttempt::canCall([this](const QString& text) { showDismissWarningMessage(text); })) return;
  invokeRealCallTouchUpInside(sender);
}

void QVMeetingInviteCallView::invokeRealCallTouchUpInside(const QVariant&) {
  QVMeetingCenter* c = center();
  if (!c->myPhoneServiceAvailable()) {
    attempt_.showCallPhoneWarningLabel(QStringLiteral("电话呼叫服务未注册"));
    QVCallNumberUtility::showDismissWarningView(QStringLiteral("电话呼叫服务未注册"), title_container_.data());
    return;
  }
  if (c->activeUserSessions().contains(attempt_.lineKey())) {
    attempt_.showCallPhoneWarningLabel(QStringLiteral("该电话号码已在会议中"));
    return;
  }
  const QString callNumber = attempt_.callNumber();
  if ((attempt_.status & (CallPhoneStatusDialing | CallPhoneStatusRinging)) == 0) {
    startCall(callNumber);
    return;
  }
  attempt_.stopDialling();
}

void QVMeetingInviteCallView::startCall(const QString& callNumber) {
  QVMeetingCenter* c = center();
  if (c->getCurrentUserRoleOrganizer() == 0 || !c->isMyUserRoleOrganizer()) {
    attempt_.uninstallTestTimer();
    attempt_.showCallPhoneWarningLabel(QStringLiteral("您现在不是主持人，不能呼叫电话用户入会"));
    return;
  }
  QVMeetingManager* bridge = c->broadcastManager();
  if (bridge != nullptr && bridge->callPhoneNumber(callNumber)) {
    c->callTelphoneJoinNumber().insert(attempt_.lineKey(), QStringLiteral("NO"));
    attempt_.status |= CallPhoneStatusDialing;
    attempt_.showCallPhoneNormalLabel(QStringLiteral("呼叫服务连接中，请稍后。。。"));
    QPointer<QVMeetingInviteCallView> self(this);
    attempt_.installTestTimer(QVCallPhoneAttempt::kCountdownSeconds, [self] {
      if (self) self->testFunc();
    });
    attempt_.updateTheCallButtonTitle();
    attempt_.validateCallButton();
    return;
  }
  attempt_.showCallPhoneWarningLabel(QStringLiteral("呼叫电话失败，请检查"));
  forgetDialledNumber();
  attempt_.uninstallTestTimer();
  attempt_.updateTheCallButtonTitle();
}

void QVMeetingInviteCallView::forgetDialledNumber() { center()->callTelphoneJoinNumber().remove(attempt_.lineKey()); }

void QVMeetingInviteCallView::testFunc() {
  qint64 next = attempt_.testCount - 1;
  if (next < 0) {
    forgetDialledNumber();
    attempt_.showCallPhoneWarningLabel(QStringLiteral("呼叫电话失败，请重试"));
    // Given up: the dialling stops too, or a late answer would join unannounced.
    if (QVMeetingManager* bridge = center()->broadcastManager()) bridge->cancelCallPhoneNumber(attempt_.callNumber());
    attempt_.uninstallTestTimer();
    attempt_.status = 0;
    attempt_.validateCallButton();
    next = 0;
  }
  attempt_.testCount = next;
  if (center()->getUserSessionByID(QVCoreUtility::longlongForString(attempt_.lineNumber()))) {
    receiveFinishTelphoneNumberUser();
    attempt_.testCount = 0;
  } else {
    attempt_.updateTheCallButtonTitle();
  }
  attempt_.validateCallButton();
}

void QVMeetingInviteCallView::receiveFinishTelphoneNumberUser() {
  attempt_.uninstallTestTimer();
  attempt_.showCallPhoneNormalLabel(QStringLiteral("呼叫电话连接成功"));
  textCallPhone()->setEnabled(true);
  buttonCallPhone()->setEnabled(true);
  attempt_.updateTheCallButtonTitle();
  attempt_.status = 0;
  attempt_.validateCallButton();
  attempt_.testCount = 0;
}

void QVMeetingInviteCallView::audioCallMyPhoneCallingWait(const platform::Notification& n) { attempt_.callingWait(n); }

void QVMeetingInviteCallView::audioCallMyPhoneCallingStatus(const platform::Notification& n) {
  // The attempt is over: a later line on this number is not one the host dialled.
  if (attempt_.callingStatus(n)) forgetDialledNumber();
}

void QVMeetingInviteCallView::didReceiveOtherTelphoneNumberUser(const platform::Notification& n) {
  const QString userID = field(n, "userID");
  const QString line = attempt_.lineNumber();
  const bool ours = QVCoreUtility::longlongForString(line) == QVCoreUtility::longlongForString(userID) ||
                    line == userID || line == field(n, "userName");
  if (!ours) return;
  receiveFinishTelphoneNumberUser();
  QVMeetingCenter* c = center();
  if (c->isMyUserRoleOrganizer()) c->closeUserMicrophone(QVCoreUtility::longlongForString(userID));
  attempt_.status = 0;
  attempt_.validateCallButton();
}

void QVMeetingInviteCallView::leaveBroadcastClearMySelf(const platform::Notification&) {
  attempt_.uninstallTestTimer();
  attempt_.isTestCall = false;
  textCallPhone()->setText(QStringLiteral(""));
  textCallPhone()->setEnabled(true);
  buttonCallPhone()->setEnabled(true);
  attempt_.updateTheCallButtonTitle();
  attempt_.validateCallButton();
}
