// QVMeetingInviteCallView, "电话呼叫": the host's dial-out column of the invite panel. The host
// types a number and presses "呼叫"; the meeting server dials it and the answering telephone
// joins as a line nobody owns, with its microphone closed (the number waits in the meeting
// state's callTelphoneJoinNumber until the attempt ends). The countdown, the number entry and
// the state label are those of the call-my-phone panel; there is no line of the local user here,
// so the button only calls or stops calling, and a connection leaves the panel ready for the next
// number. The 60th second gives up and stops the dialling.
//
// Banners appear over `titleContainer`, the host panel's title strip (not owned; none, none
// shown). The local user's leave empties the field and stops the countdown. Main thread only;
// owns its subviews.
#pragma once

#include <QtCore/QPointer>

#include "app/platform/foundation/notification_center.h"
#include "app/telephony/qv_call_phone_attempt.h"
#include "app/viewkit/controls/base_text_field.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/qv_view.h"

class QVMeetingInviteCallView : public QVView, public QVTextFieldDelegate {
  Q_OBJECT
 public:
  ~QVMeetingInviteCallView() override;
  void initWithFrame(const platform::Rect& frame) override;
  bool isFlipped() const override { return false; }
  QString viewTitleString() const { return QStringLiteral("电话呼叫"); }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void installWorkSubviews();
  void layoutWorkSubviews();
  void installNotification();
  void uninstallNotification();

  Q_INVOKABLE void callPhoneButtonDidPressed(const QVariant& sender);
  void invokeRealCallTouchUpInside(const QVariant& sender);
  bool textFieldDidChange(QVBaseTextField* field) override;
  void showDismissNormalMessage(const QString& text);
  void showDismissWarningMessage(const QString& text);

  void audioCallMyPhoneCallingWait(const platform::Notification& n);
  void audioCallMyPhoneCallingStatus(const platform::Notification& n);
  void didReceiveOtherTelphoneNumberUser(const platform::Notification& n);
  void didLoseOtherTelphoneNumberUser(const platform::Notification&) {}
  void receiveBroadcastJoinSuccess(const platform::Notification&) {}
  void leaveBroadcastClearMySelf(const platform::Notification& n);
  void receiveFinishTelphoneNumberUser();
  void testFunc();

  QVBaseView* titleContainer() const { return title_container_.data(); }
  void setTitleContainer(QVBaseView* view) { title_container_ = view; }
  const QVCallPhoneAttempt& attempt() const { return attempt_; }
  qint64 status() const { return attempt_.status; }
  bool isTestCall() const { return attempt_.isTestCall; }
  QVBaseLabel* labelCallTitle() const { return label_call_title_.data(); }
  QVBaseLabel* labelCallLabel() const { return label_call_label_.data(); }
  QVBaseLabel* labelCallState() const { return attempt_.labelCallState(); }
  QVBaseTextField* textCallPhone() const { return attempt_.textCallPhone(); }
  MyStateButton* buttonCallPhone() const { return attempt_.buttonCallPhone(); }

 private:
  void startCall(const QString& callNumber);
  void forgetDialledNumber();

  QVCallPhoneAttempt attempt_{false};
  QPointer<QVBaseView> title_container_;
  QPointer<QVBaseLabel> label_call_title_;
  QPointer<QVBaseLabel> label_call_label_;
};
