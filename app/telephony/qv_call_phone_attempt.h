// QVCallPhoneAttempt: what the call-my-phone panel and the host dial-out panel share of a call
// attempt: the call state bits, the number field's filter, the call button's state and title,
// the 1.0 s countdown and the one-line state label. The panel that owns it builds the controls
// and hands them over; the attempt holds them weakly and owns only its timer.
//
// The call number is the field's text as typed (digits and "-"), what the bridge dials and what
// progress events are matched against; the line number is that text without hyphens, and its
// value is the telephone participant's user ID.
//
// `followsOwnLine` makes the button follow the local user's own active line (the call-my-phone
// panel): enabled in the hang-up look, titled "挂断". Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>

#include "app/platform/drawing/color.h"

class MyStateButton;
class QVBaseLabel;
class QVBaseTextField;
namespace platform {
class Timer;
struct Notification;
}

enum QVCallPhoneStatus : qint64 {
  CallPhoneStatusNumberValid = 1,
  CallPhoneStatusDialing = 2,
  CallPhoneStatusRinging = 4,
  CallPhoneStatusHangingUp = 8,
};

class QVCallPhoneAttempt {
 public:
  static constexpr int kMaxNumberLength = 30;
  static constexpr qint64 kCountdownSeconds = 59;

  explicit QVCallPhoneAttempt(bool followsOwnLine) : follows_own_line_(followsOwnLine) {}
  ~QVCallPhoneAttempt();
  QVCallPhoneAttempt(const QVCallPhoneAttempt&) = delete;
  QVCallPhoneAttempt& operator=(const QVCallPhoneAttempt&) = delete;

  void setControls(QVBaseTextField* field, MyStateButton* button, QVBaseLabel* stateLabel);

  // The text reduced to its ASCII digits and hyphens.
  static QString getStringIsNumber(const QString& text);
  QString callNumber() const;
  QString lineNumber() const;
  // The line number's value as decimal text: the key of the telephone participant's session.
  QString lineKey() const;
  // An event's "phoneNumber" is ours when it equals the call number as text or as value.
  bool isForCallNumber(const QString& eventNumber) const;
  // The telephone participant of that number is in the meeting.
  static bool telephoneHasJoined(const QString& number);

  // The press's first checks: the network, then the local user's ID; `warn` shows a failure.
  static bool canCall(const std::function<void(const QString&)>& warn);
  // Stops the dialling of the call number: hanging up (bit 8), or the refusal said.
  void stopDialling();
  // The wait event: ringing now, the hang-up offered. False when it is not ours.
  bool callingWait(const platform::Notification& n);
  // The status event: the attempt is over, its reason shown (none for reasons 1 and 2). False
  // when it is not ours or the line has joined after all.
  bool callingStatus(const platform::Notification& n);

  // The field's change step: reduce, cut at 30, then validateCallButton.
  void numberDidChange();
  void validateCallButton();
  QString getCallButtonTitle() const;
  void updateTheCallButtonTitle();

  // Countdown: a repeating 1.0 s timer in the common, modal-panel and event-tracking modes
  // calling `tick`; the field and the button are disabled while it runs.
  void installTestTimer(qint64 count, std::function<void()> tick);
  void uninstallTestTimer();

  void showCallPhoneNormalLabel(const QString& text);
  void showCallPhoneWarningLabel(const QString& text);
  static platform::Color normalLabelColor();
  static platform::Color warningLabelColor();

  qint64 status = 0;
  bool isTestCall = false;
  qint64 testCount = 0;
  bool hasTestTimer() const { return test_timer_ != nullptr; }

  QVBaseTextField* textCallPhone() const { return field_.data(); }
  MyStateButton* buttonCallPhone() const { return button_.data(); }
  QVBaseLabel* labelCallState() const { return label_.data(); }

 private:
  bool numberIsValid() const;

  bool follows_own_line_;
  QPointer<QVBaseTextField> field_;
  QPointer<MyStateButton> button_;
  QPointer<QVBaseLabel> label_;
  std::shared_ptr<platform::Timer> test_timer_;
};
