// QVBaseLoginHelper: into a meeting from a user name and a meeting password. It checks the
// input, remembers the login ("loginUserName", "testLoginUserName", "testServerIP",
// "testServerPort" in the user defaults; "loginPassword" and "testLoginPassword" in the
// credential store), runs the quick login (60 s request time-out), stores the answer, starts
// the engine with the answer's launch code and follows the connect and join notifications.
//
// Made with QVBaseLoginEvent::create<QVBaseLoginHelper>(). Main thread only.
#pragma once

#include <memory>

#include "app/entry/qv_base_login_event.h"

namespace platform {
class HTTPRequestOperation;
}

class QVBaseLoginHelper : public QVBaseLoginEvent {
  Q_OBJECT
 public:
  ~QVBaseLoginHelper() override;

  // YES: the request was started. NO after the alert for an empty name or password. `sender`
  // (may be nullptr) is disabled while the attempt runs.
  bool fastLoginButtonPress(QVBaseButton* sender, const QString& userName, const QString& userPassword);
  bool callfastLoginButtonOnClick(QVBaseButton* sender);
  // The owner's stop: the request dropped without its completions, modalWindow and the delegate
  // cleared, the meeting state's cancelLogin set. The join time-out stays.
  void stopLogin();
  void cleanCachedNetworkOperation(platform::HTTPRequestOperation* operation);
  void resetToCachedNetworkInfo(const QVariant& sender = {});
  void testLoginTestTimerFunc() override;

  void failedHideJoinMeetingView(const QVariant& sender) override;
  void successHideJoinMeetingView(const QVariant& sender) override;
  void didSelfLeaveBroadcastFor(const platform::Notification& n) override;
  void didReceiveConnectFailed(const platform::Notification& n) override;
  void didReceiveConnectResult(const platform::Notification& n) override;
  void didReceiveJoinResultFailed(const platform::Notification& n) override;
  void didReceiveJoinResultSuccess(const platform::Notification& n) override;

  QString userName() const { return userName_; }
  QString userPassword() const { return userPassword_; }
  void setLoginButton(QVBaseButton* button) { setLoginButtonControl(button); }
  void setProgressIndicator(platform::ProgressIndicator* indicator) { setProgressIndicatorControl(indicator); }
  platform::HTTPRequestOperation* loginOperation() const { return loginOperation_.get(); }

 private:
  friend class QVBaseLoginEvent;
  QVBaseLoginHelper();
  void answered(const QVariant& answer, platform::HTTPRequestOperation* op);
  void failed(const QString& error, platform::HTTPRequestOperation* op);
  void connectSteps(platform::HTTPRequestOperation* op);
  void cancelled(platform::HTTPRequestOperation* op);

  QString userName_;
  QString userPassword_;
  std::unique_ptr<platform::HTTPRequestOperation> loginOperation_;
};
