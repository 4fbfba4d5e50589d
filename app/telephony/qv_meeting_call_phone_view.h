// QVMeetingCallPhoneView, "呼叫我的电话": the participant types a telephone number and presses
// "呼叫"; the meeting server dials it, and when the callee answers the telephone joins as the
// local user's line (the meeting state links it and turns the computer's audio off). While the
// line is active the same button hangs it up ("挂断"). The button counts down from (59) while
// the server dials; the 60th second gives up and stops the dialling.
//
// The number last entered is kept under the user default "CallMyPhoneNumber", written when the
// panel closes itself (2.0 s after a connection, 1.5 s after a hang-up). Return, Enter and
// Escape do nothing here. The local user's leave resets the panel.
//
// Commands go through the meeting state's bridge; progress comes from the coordinator's call
// events and the state's line events, all on the main thread. Owns its subviews.
#pragma once

#include <QtCore/QPointer>

#include "app/panelbase/qv_meeting_base_view.h"
#include "app/platform/foundation/notification_center.h"
#include "app/telephony/qv_call_phone_attempt.h"
#include "app/viewkit/controls/base_text_field.h"

inline constexpr char kCallMyPhoneNumberDefaultsKey[] = "CallMyPhoneNumber";

class QVMeetingCallPhoneView : public QVMeetingBaseView, public QVTextFieldDelegate {
  Q_OBJECT
 public:
  ~QVMeetingCallPhoneView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void initAllVariable() override;
  QString viewTitleString() const override { return QStringLiteral("呼叫我的电话"); }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void installWorkSubviews();
  void layoutWorkSubviews();
  void installNotification();
  void uninstallNotification();

  Q_INVOKABLE void callPhoneButtonDidPressed(const QVariant& sender);
  void invokeRealCallTouchUpInside(const QVariant& sender);
  Q_INVOKABLE void cancelButtonDidPressed(const QVariant& sender) override;
  bool textFieldDidChange(QVBaseTextField* field) override;

  void audioCallMyPhoneCallingWait(const platform::Notification& n);
  void audioCallMyPhoneCallingStatus(const platform::Notification& n);
  void didReceiveMyTelphoneNumberUser(const platform::Notification& n);
  void didLoseMyTelphoneNumberUser(const platform::Notification& n);
  void leaveBroadcastClearMySelf(const platform::Notification& n);
  void receiveMyTelphoneNumberUser();
  void loseMyTelphoneNumberUser();
  // One countdown step (the timer's).
  void testFunc();

  void showCallPhoneNormalLabel(const QString& text) { attempt_.showCallPhoneNormalLabel(text); }
  void showCallPhoneWarningLabel(const QString& text) { attempt_.showCallPhoneWarningLabel(text); }

  const QVCallPhoneAttempt& attempt() const { return attempt_; }
  qint64 status() const { return attempt_.status; }
  bool isTestCall() const { return attempt_.isTestCall; }
  qint64 testCount() const { return attempt_.testCount; }
  QVBaseLabel* labelCallState() const { return attempt_.labelCallState(); }
  QVBaseTextField* textCallPhone() const { return attempt_.textCallPhone(); }
  MyStateButton* buttonCallPhone() const { return attempt_.buttonCallPhone(); }

  static constexpr double kCloseAfterConnectSeconds = 2.0;
  static constexpr double kCloseAfterHangUpSeconds = 1.5;
  static constexpr int kOwnerNameLength = 10;

 private:
  void startCall(const QString& callNumber, const QString& lineNumber);
  void adoptLine(const QString& lineNumber);
  void scheduleClose(double seconds);
  void clearMyUserData();

  QVCallPhoneAttempt attempt_{true};
};
