#include "app/telephony/qv_meeting_call_phone_view.h"

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/qv_user_session.h"
#include "app/meeting/state/state_notifications.h"
#include "app/platform/foundation/run_loop.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/phonenumbers/qv_call_number_utility.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/resources/my_common_view.h"

using platform::Rect;

namespace {

constexpr double kButtonWidth = 168;

QVMeetingCenter* center() { return QVMeetingCenter::sharedInstance(); }

}  // namespace

QVMeetingCallPhoneView::~QVMeetingCallPhoneView() { uninstallNotification(); }

void QVMeetingCallPhoneView::initWithFrame(const Rect& frame) {
  QVMeetingBaseView::initWithFrame(frame);
  initAllVariable();
  setPanelLayerBackground();
  installAllSubviews();
  installNotification();
  buttonCallPhone()->setHidden(false);
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.synchronize();
  const QString saved = defaults.stringForKey(QString::fromLatin1(kCallMyPhoneNumberDefaultsKey));
  if (!saved.isEmpty()) textCallPhone()->setText(saved);
  attempt_.validateCallButton();
}

void QVMeetingCallPhoneView::initAllVariable() {
  QVMeetingBaseView::initAllVariable();
  setIsActionKeyDownEvent(false);
}

void QVMeetingCallPhoneView::installAllSubviews() {
  if (isInit()) return;
  QVMeetingBaseView::installAllSubviews();
  setIsInit(true);
  installWorkSubviews();
  layoutAllSubviews();
}

void QVMeetingCallPhoneView::layoutAllSubviews() {
  QVMeetingBaseView::layoutAllSubviews();
  layoutWorkSubviews();
}

void QVMeetingCallPhoneView::installWorkSubviews() {
  enterButton()->setHidden(true);
  cancelButton()->setHidden(true);
  setIsToolsAlginTop(true);
  toolsContainer()->setIsDrawFill(false);
  toolsContainer()->setIsDrawLineTop(false);
  QVBaseLabel* label = MyCommonView::stringLabelWithRect(Rect(), QString());
  label->setTextAlignment(1);  // right
  label->setTextColor(platform::Color::colorWithDeviceBytes(237, 2, 2));
  titleContainer()->addSubview(label);
  QVBaseTextField* number =
      MyCommonView::textFieldWithRect(Rect(0, 0, 0, 26), QStringLiteral("手机号码/固定电话-分机号码"));
  number->setText(QStringLiteral(""));
  number->setCallDelegate(this);
  containerView()->addSubview(number);
  MyStateButton* button = MyCommonView::callPhoneButtonWithRect(Rect(0, 0, kButtonWidth, 26), QStringLiteral("呼叫"));
  button->setWantsLayer(true);
  button->setTarget(this);
  button->setAction("callPhoneButtonDidPressed");
  toolsContainer()->addSubview(button);
  attempt_.setControls(number, button, label);
  layoutAllSubviews();
}

void QVMeetingCallPhoneView::layoutWorkSubviews() {
  if (buttonCallPhone() == nullptr) return;  // before the build
  const Rect title = labelTitle()->frame();
  labelCallState()->setFrame(Rect(title.origin.x, title.origin.y, title.size.width, 24));
  textCallPhone()->setFrame(Rect(0, 0, containerView()->frame().size.width, 26));
  const Rect enter = enterButton()->frame();
  buttonCallPhone()->setFrame(Rect((toolsContainer()->frame().size.width - kButtonWidth) / 2, enter.origin.y,
                                   kButtonWidth, enter.size.height));
}

void QVMeetingCallPhoneView::installNotification() {
  platform::NotificationCenter& nc = platform::NotificationCenter::defaultCenter();
  nc.addObserver(this, &QVMeetingCallPhoneView::didLoseMyTelphoneNumberUser,
                 QString::fromLatin1(QVNotif::didLoseMyTelphoneNumberUser_));
  nc.addObserver(this, &QVMeetingCallPhoneView::didReceiveMyTelphoneNumberUser,
                 QString::fromLatin1(QVNotif::didReceiveMyTelphoneNumberUser_));
  nc.addObserver(this, &QVMeetingCallPhoneView::audioCallMyPhoneCallingWait,
                 QString::fromLatin1(QVNotif::notification_callmyphone_calling_event_wait));
  nc.addObserver(this, &QVMeetingCallPhoneView::audioCallMyPhoneCallingStatus,
                 QString::fromLatin1(QVNotif::notification_callmyphone_calling_event_status));
  nc.addObserver(this, &QVMeetingCallPhoneView::leaveBroadcastClearMySelf,
                 QString::fromLatin1(QVNotif::notification_clearmyself_broadcast_leave));
}

void QVMeetingCallPhoneView::uninstallNotification() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

bool QVMeetingCallPhoneView::textFieldDidChange(QVBaseTextField* sender) {
  if (sender != textCallPhone()) return true;
  attempt_.numberDidChange();
  return true;
}

void QVMeetingCallPhoneView::callPhoneButtonDidPressed(const QVariant& sender) {
  if (!QVCallPhoneAttempt::canCall([this](const QString& text) { showDismissWarningMessage(text); })) return;
  invokeRealCallTouchUpInside(sender);
}

void QVMeetingCallPhoneView::invokeRealCallTouchUpInside(const QVariant&) {
  QVMeetingCenter* c = center();
  QVMeetingManager* bridge = c->broadcastManager();
  const QString callNumber = attempt_.callNumber();
  const QString lineNumber = attempt_.lineNumber();
  if (c->myTelphoneIsActivate() && c->myTelphoneID() != 0) {
    // The engine refuses an eject to a plain attendee: then the line stays, and so does the panel.
    if (bridge == nullptr || !bridge->ejectUser(c->myTelphoneID())) {
      showCallPhoneWarningLabel(QStringLiteral("挂断电话失败，请检查"));
      return;
    }
    showCallPhoneWarningLabel(QStringLiteral("呼叫电话断开中，请稍后。。。"));
    scheduleClose(kCloseAfterHangUpSeconds);
    return;
  }
  if (!c->myPhoneServiceAvailable()) {
    QVCallNumberUtility::showDismissWarningView(QStringLiteral("电话呼叫服务未注册"), titleContainer());
    return;
  }
  if (c->activeUserSessions().contains(attempt_.lineKey())) {
    showCallPhoneWarningLabel(QStringLiteral("该电话号码已在会议中"));
    const int64_t owner = c->getTelPhoneParentUserID(QVCoreUtility::longlongForString(lineNumber));
    if (owner != 0 && owner != c->myUserID()) {
      const QVUserSessionPtr session = c->getUserSessionByID(owner);
      QString name = session ? session->userName() : QString();
      if (name.size() > kOwnerNameLength) {
        // The cut never splits a surrogate pair: it falls before it.
        const int cut = name.at(kOwnerNameLength - 1).isHighSurrogate() ? kOwnerNameLength - 1 : kOwnerNameLength;
        name = name.left(cut) + QStringLiteral("...");
      }
      showCallPhoneWarningLabel(QStringLiteral("该电话号码已被%1使用").arg(name));
      return;
    }
    adoptLine(lineNumber);
    return;
  }
  if ((attempt_.status & (CallPhoneStatusDialing | CallPhoneStatusRinging)) == 0) {
    startCall(callNumber, lineNumber);
  } else {
    attempt_.stopDialling();
  }
}

void QVMeetingCallPhoneView::adoptLine(const QString& lineNumber) {
  QVMeetingCenter* c = center();
  QVMeetingManager* bridge = c->broadcastManager();
  c->setMyTelphoneNumber(lineNumber);
  if (bridge == nullptr) return;
  bridge->setStrUserDataWithUserID(c->myUserID(), lineNumber);
  const int64_t lineID = QVCoreUtility::longlongForString(lineNumber);
  YWUserInfoPtr info;
  if (const QVUserSessionPtr session = c->getUserSessionByID(lineID)) info = session->userInfo();
  if (!info) info = bridge->getUserInfoByID(lineID);
  if (info) QVMeetingDelegate::sharedInstance()->didReceiveOtherUser(bridge, info);
}

void QVMeetingCallPhoneView::startCall(const QString& callNumber, const QString& lineNumber) {
  QVMeetingCenter* c = center();
  if (c->getCurrentUserRoleOrganizer() == 0) {
    attempt_.uninstallTestTimer();
    showCallPhoneWarningLabel(QStringLiteral("主持人不在会中，不能将语音切换为电话"));
    return;
  }
  QVMeetingManager* bridge = c->broadcastManager();
  if (bridge != nullptr && bridge->callPhoneNumber(callNumber)) {
    c->setMyTelphoneNumber(lineNumber);
    attempt_.status |= CallPhoneStatusDialing;
    showCallPhoneNormalLabel(QStringLiteral("呼叫服务连接中，请稍后。。。"));
    bridge->setStrUserDataWithUserID(c->myUserID(), lineNumber);
    QPointer<QVMeetingCallPhoneView> self(this);
    attempt_.installTestTimer(QVCallPhoneAttempt::kCountdownSeconds, [self] {
      if (self) self->testFunc();
    });
    attempt_.updateTheCallButtonTitle();
    attempt_.validateCallButton();
    return;
  }
  showCallPhoneWarningLabel(QStringLiteral("呼叫电话失败，请检查"));
  attempt_.uninstallTestTimer();
  clearMyUserData();
  attempt_.updateTheCallButtonTitle();
}

void QVMeetingCallPhoneView::clearMyUserData() {
  QVMeetingCenter* c = center();
  if (QVMeetingManager* bridge = c->broadcastManager()) bridge->setStrUserDataWithUserID(c->myUserID(), QStringLiteral(""));
}

void QVMeetingCallPhoneView::scheduleClose(double seconds) {
  platform::performSelectorAfterDelay(this, "cancelButtonDidPressed", QVariant::fromValue<QObject*>(cancelButton()),
                                      seconds);
}

void QVMeetingCallPhoneView::cancelButtonDidPressed(const QVariant&) {
  closePanelWindow();
  const QString number = attempt_.callNumber();
  if (number.isEmpty()) return;
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setObject(number, QString::fromLatin1(kCallMyPhoneNumberDefaultsKey));
  defaults.synchronize();
}

void QVMeetingCallPhoneView::testFunc() {
  qint64 next = attempt_.testCount - 1;
  if (next < 0) {
    // Given up: the dialling stops too, or a late answer would join a line nobody owns.
    showCallPhoneWarningLabel(QStringLiteral("呼叫电话失败，请重试"));
    if (QVMeetingManager* bridge = center()->broadcastManager()) bridge->cancelCallPhoneNumber(attempt_.callNumber());
    clearMyUserData();
    attempt_.uninstallTestTimer();
    attempt_.status = 0;
    attempt_.validateCallButton();
    next = 0;
  }
  attempt_.testCount = next;
  if (center()->getUserSessionByID(QVCoreUtility::longlongForString(center()->myTelphoneNumber()))) {
    receiveMyTelphoneNumberUser();
    attempt_.testCount = 0;
  } else {
    attempt_.updateTheCallButtonTitle();
  }
  attempt_.validateCallButton();
}

void QVMeetingCallPhoneView::audioCallMyPhoneCallingWait(const platform::Notification& n) { attempt_.callingWait(n); }

void QVMeetingCallPhoneView::audioCallMyPhoneCallingStatus(const platform::Notification& n) {
  if (attempt_.callingStatus(n)) clearMyUserData();
}

void QVMeetingCallPhoneView::didReceiveMyTelphoneNumberUser(const platform::Notification&) {
  QVMeetingCenter* c = center();
  if (!c->myTelphoneIsActivate()) return;
  showCallPhoneNormalLabel(QStringLiteral("呼叫电话连接成功"));
  receiveMyTelphoneNumberUser();
  if (QVMeetingManager* bridge = c->broadcastManager()) bridge->setStrUserDataWithUserID(c->myUserID(), c->myTelphoneNumber());
  scheduleClose(kCloseAfterConnectSeconds);
  attempt_.status = 0;
  attempt_.validateCallButton();
}

void QVMeetingCallPhoneView::receiveMyTelphoneNumberUser() {
  attempt_.uninstallTestTimer();
  textCallPhone()->setEnabled(false);
  buttonCallPhone()->setEnabled(true);
  attempt_.updateTheCallButtonTitle();
  attempt_.validateCallButton();
}

void QVMeetingCallPhoneView::didLoseMyTelphoneNumberUser(const platform::Notification&) {
  if (!center()->myTelphoneIsActivate()) {
    showCallPhoneWarningLabel(QStringLiteral("呼叫电话连接中断"));
    loseMyTelphoneNumberUser();
  }
  attempt_.status = 0;
  attempt_.validateCallButton();
}

void QVMeetingCallPhoneView::loseMyTelphoneNumberUser() {
  attempt_.uninstallTestTimer();
  textCallPhone()->setEnabled(true);
  buttonCallPhone()->setEnabled(true);
  attempt_.updateTheCallButtonTitle();
  attempt_.validateCallButton();
}

void QVMeetingCallPhoneView::leaveBroadcastClearMySelf(const platform::Notification&) {
  QVMeetingCenter* c = center();
  c->setMyTelphoneID(0);
  c->setMyTelphoneNumber(QStringLiteral(""));
  c->setMyPhoneServiceAvailable(false);
  c->setMyTelphoneIsActivate(false);
  attempt_.uninstallTestTimer();
  textCallPhone()->setEnabled(true);
  buttonCallPhone()->setEnabled(true);
  attempt_.updateTheCallButtonTitle();
  attempt_.validateCallButton();
  if (window() != nullptr) cancelButtonDidPressed(QVariant::fromValue<QObject*>(cancelButton()));
}
