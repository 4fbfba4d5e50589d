#include "app/telephony/qv_call_phone_attempt.h"

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/qv_user_session.h"
#include "app/platform/foundation/notification_center.h"
#include "app/platform/foundation/run_loop.h"
#include "app/phonenumbers/qv_call_number_utility.h"
#include "app/telephony/qv_telephony_texts.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/base_text_field.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/views/my_state_button.h"

namespace {

QString field(const platform::Notification& n, const char* key) {
  return n.object.toMap().value(QString::fromLatin1(key)).toString();
}

}  // namespace

QVCallPhoneAttempt::~QVCallPhoneAttempt() {
  if (test_timer_) test_timer_->invalidate();
}

void QVCallPhoneAttempt::setControls(QVBaseTextField* field, MyStateButton* button, QVBaseLabel* stateLabel) {
  field_ = field;
  button_ = button;
  label_ = stateLabel;
}

QString QVCallPhoneAttempt::getStringIsNumber(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  for (const QChar c : text) {
    if (c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) kept += c;
  }
  return kept;
}

QString QVCallPhoneAttempt::callNumber() const { return field_ ? field_->text() : QString(); }

QString QVCallPhoneAttempt::lineNumber() const { return callNumber().remove(QLatin1Char('-')); }

QString QVCallPhoneAttempt::lineKey() const {
  return QVCoreUtility::stringForLongLong(QVCoreUtility::longlongForString(lineNumber()));
}

bool QVCallPhoneAttempt::isForCallNumber(const QString& eventNumber) const {
  const QString mine = callNumber();
  return eventNumber == mine || QVCoreUtility::longlongForString(eventNumber) == QVCoreUtility::longlongForString(mine);
}

bool QVCallPhoneAttempt::telephoneHasJoined(const QString& number) {
  const QVUserSessionPtr session =
      QVMeetingCenter::sharedInstance()->getUserSessionByID(QVCoreUtility::longlongForString(number));
  return session && session->isUserTypeTelephone();
}

void QVCallPhoneAttempt::numberDidChange() {
  if (field_.isNull()) return;
  const QString text = field_->text();
  const QString reduced = getStringIsNumber(text);
  if (reduced.size() > kMaxNumberLength) {
    field_->setText(reduced.left(kMaxNumberLength));
  } else if (reduced.size() != text.size()) {
    field_->setText(reduced);
  }
  validateCallButton();
}

bool QVCallPhoneAttempt::numberIsValid() const { return QVCallNumberUtility::validateCallNumber(callNumber()); }

void QVCallPhoneAttempt::validateCallButton() {
  MyStateButton* button = button_.data();
  if (button == nullptr) return;
  const bool valid = numberIsValid();
  button->setEnabled(valid);
  if (valid) {
    status |= CallPhoneStatusNumberValid;
  } else {
    status = 0;
  }
  if (follows_own_line_ && QVMeetingCenter::sharedInstance()->myTelphoneIsActivate()) {
    button->setEnabled(true);
    MyCommonView::configCancelPhoneButtonStyle(button);
    return;
  }
  if ((status & CallPhoneStatusHangingUp) != 0 || (status & CallPhoneStatusDialing) != 0) {
    button->setEnabled(false);
  } else {
    button->setEnabled(valid);
  }
  if (!button->isEnabled()) return;  // a disabled button keeps its look
  if ((status & CallPhoneStatusRinging) != 0) {
    MyCommonView::configCancelPhoneButtonStyle(button);
  } else {
    MyCommonView::configCallPhoneButtonStyle(button);
  }
}

QString QVCallPhoneAttempt::getCallButtonTitle() const {
  if (follows_own_line_ && QVMeetingCenter::sharedInstance()->myTelphoneIsActivate()) return QStringLiteral("挂断");
  if (isTestCall) return QStringLiteral("(%1)").arg(testCount);
  return QStringLiteral("呼叫");
}

void QVCallPhoneAttempt::updateTheCallButtonTitle() {
  if (button_) button_->setTitle(getCallButtonTitle());
}

void QVCallPhoneAttempt::installTestTimer(qint64 count, std::function<void()> tick) {
  uninstallTestTimer();
  isTestCall = true;
  testCount = count > 0 ? count : kCountdownSeconds;
  test_timer_ = platform::Timer::timer(1.0, true, [tick = std::move(tick)](platform::Timer&) { tick(); });
  platform::RunLoop* loop = platform::RunLoop::main();
  for (const char* mode : {platform::kRunLoopCommonModes, platform::kModalPanelRunLoopMode,
                           platform::kEventTrackingRunLoopMode}) {
    loop->addTimer(test_timer_, QString::fromLatin1(mode));
  }
  if (field_) field_->setEnabled(false);
  if (button_) button_->setEnabled(false);
  validateCallButton();
}

void QVCallPhoneAttempt::uninstallTestTimer() {
  if (test_timer_) {
    test_timer_->invalidate();
    test_timer_.reset();
  }
  if (field_) field_->setEnabled(true);
  validateCallButton();
  isTestCall = false;
}

platform::Color QVCallPhoneAttempt::normalLabelColor() { return platform::Color::colorWithDeviceBytes(3, 100, 189, 239); }
platform::Color QVCallPhoneAttempt::warningLabelColor() { return platform::Color::colorWithDeviceBytes(237, 2, 2, 239); }

void QVCallPhoneAttempt::showCallPhoneNormalLabel(const QString& text) {
  if (label_.isNull()) return;
  label_->setTextColor(normalLabelColor());
  label_->setText(text.isNull() ? QStringLiteral("") : text);
}

void QVCallPhoneAttempt::showCallPhoneWarningLabel(const QString& text) {
  if (label_.isNull()) return;
  label_->setTextColor(warningLabelColor());
  label_->setText(text.isNull() ? QStringLiteral("") : text);
}

bool QVCallPhoneAttempt::canCall(const std::function<void(const QString&)>& warn) {
  QVMeetingCenter* c = QVMeetingCenter::sharedInstance();
  if (!c->checkIsInternetConnectionReachability(QVariant())) {
    warn(c->reachabilityStringInfo());
    return false;
  }
  if (c->myUserID() == 0) {
    warn(QString::fromUtf8(telephony_texts::kNoUserID));
    return false;
  }
  return true;
}

void QVCallPhoneAttempt::stopDialling() {
  QVMeetingManager* bridge = QVMeetingCenter::sharedInstance()->broadcastManager();
  if (bridge != nullptr && bridge->cancelCallPhoneNumber(callNumber())) {
    if (button_) button_->setEnabled(false);
    status |= CallPhoneStatusHangingUp;
    showCallPhoneWarningLabel(QStringLiteral("呼叫电话挂断中，请稍后。。。"));
  } else {
    status &= ~qint64(CallPhoneStatusHangingUp);
    showCallPhoneWarningLabel(QStringLiteral("挂断电话失败，请检查"));
  }
  validateCallButton();
}

bool QVCallPhoneAttempt::callingWait(const platform::Notification& n) {
  const QString number = field(n, "phoneNumber");
  if (!isForCallNumber(number)) return false;
  if (button_) button_->setEnabled(true);
  status = (status & ~qint64(CallPhoneStatusDialing)) | CallPhoneStatusRinging;
  if (telephoneHasJoined(number)) return true;
  showCallPhoneWarningLabel(field(n, "statusMessage"));
  updateTheCallButtonTitle();
  validateCallButton();
  return true;
}

bool QVCallPhoneAttempt::callingStatus(const platform::Notification& n) {
  const QString number = field(n, "phoneNumber");
  if (!isForCallNumber(number) || telephoneHasJoined(number)) return false;
  uninstallTestTimer();
  testCount = 0;
  const int64_t reason = QVCoreUtility::longlongForString(field(n, "errorReason"));
  showCallPhoneWarningLabel(reason == 1 || reason == 2 ? QStringLiteral("") : field(n, "errorMessage"));
  updateTheCallButtonTitle();
  status = 0;
  validateCallButton();
  return true;
}
