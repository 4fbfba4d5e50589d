// QVBaseLeaveHelper: out of a running meeting. It asks the meeting state to leave under its
// supervision (which always ends in a self-leave within about 10 s), shows "正在断开连接..." and,
// on the coordinator's self-leave notification, reports success to its delegate once.
//
// Made with QVBaseLoginEvent::create<QVBaseLeaveHelper>(). Main thread only.
#pragma once

#include "app/entry/qv_base_login_event.h"

class QVBaseLeaveHelper : public QVBaseLoginEvent {
  Q_OBJECT
 public:
  ~QVBaseLeaveHelper() override;

  void installNotification() override;
  void uninstallNotification() override;
  // `sender` (may be nullptr) is disabled while leaving; `terminate` asks to end the meeting
  // for all (honoured by the state for the organizer only).
  void fastLeaveButtonPress(QVBaseButton* sender, bool terminate);
  void didSelfLeaveBroadcastFor(const platform::Notification& n) override;
  void successHideLeaveMeetingView(const QVariant& sender);
  void failedHideLeaveMeetingView(const QVariant& sender);
  virtual void showUserLeaveView(const QVariant& sender) { (void)sender; }
  virtual void hideUserLeaveView(const QVariant& sender) { (void)sender; }
  // After 0.5 s hideUserLeaveView, after 1.0 s the application's termination.
  void hideUserLeaveViewOnMainThread(const QVariant& sender = {});
  void setProgressIndicator(platform::ProgressIndicator* indicator) { setProgressIndicatorControl(indicator); }

 private:
  friend class QVBaseLoginEvent;
  QVBaseLeaveHelper() = default;
};
