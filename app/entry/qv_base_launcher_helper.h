// QVBaseLauncherHelper: from a launch link to a joined meeting. It decodes the link, posts the
// "getEventParam" XML to the link's api URL (http or https only) for the user name, runs the
// quick login with the link's user code as meeting password, stores the answer in the meeting
// state, hands the meeting options and the launch code to the engine bridge and follows the
// coordinator's connect and join notifications (join time-out 60 s). Each request has its own
// 60 s time-out. Texts go to the delegate, failures also to an alert.
//
// The event-parameter answer carries the meeting's launch parameters: only its result, reason
// and size are logged. IDs are written into the XML escaped as text.
//
// Made with QVBaseLoginEvent::create<QVBaseLauncherHelper>(). Main thread only.
#pragma once

#include <memory>

#include "app/entry/qv_base_login_event.h"

namespace platform {
class HTTPRequestOperation;
}

class QVBaseLauncherHelper : public QVBaseLoginEvent {
  Q_OBJECT
 public:
  ~QVBaseLauncherHelper() override;

  // YES: the event-parameter request was started. NO (nothing shown): an empty link, one that
  // lacks api, evtID, userID or siteID, or an api that is no http(s) URL with a host.
  bool fastLoginWithURLLauncherCode(const QString& link);
  bool serverFromLink() const override { return true; }
  // The owner's stop: both requests dropped without their completions, modalWindow and the
  // delegate cleared, and the meeting state's cancelLogin set. The join time-out stays.
  void stopLogin();

  // 1 usable (user name found), 0 refused or no user name, -1 unreadable.
  int checkResponseXMLString(const QString& text);
  void testServerWithLauncherCodeApi(const QString& api);
  void callFastLoginWithLauncherCode(const QString& code);
  void cleanCachedNetworkOperation(platform::HTTPRequestOperation* operation);
  void testLoginTestTimerFunc() override;

  void initAllVariable() override;
  void failedHideJoinMeetingView(const QVariant& sender) override;
  void successHideJoinMeetingView(const QVariant& sender) override;
  void didSelfLeaveBroadcastFor(const platform::Notification& n) override;
  void didReceiveConnectFailed(const platform::Notification& n) override;
  void didReceiveConnectResult(const platform::Notification& n) override;
  void didReceiveJoinResultFailed(const platform::Notification& n) override;
  void didReceiveJoinResultSuccess(const platform::Notification& n) override;

  // The "getEventParam" document for the three IDs.
  static QByteArray eventParamBody(const QString& evtID, const QString& userID, const QString& siteID);

  QString userName() const { return userName_; }
  QString userPassword() const { return userPassword_; }
  QString launcherCode() const { return launcherCode_; }
  QString launcherServer() const { return launcherServer_; }
  QString launcherServerPort() const { return launcherServerPort_; }
  void setLoginButton(QVBaseButton* button) { setLoginButtonControl(button); }
  void setProgressIndicator(platform::ProgressIndicator* indicator) { setProgressIndicatorControl(indicator); }
  platform::HTTPRequestOperation* infoOperation() const { return infoOperation_.get(); }
  platform::HTTPRequestOperation* loginOperation() const { return loginOperation_.get(); }

 private:
  friend class QVBaseLoginEvent;
  QVBaseLauncherHelper();
  void eventParamAnswered(const QByteArray& body, bool failed, int status, platform::HTTPRequestOperation& op);
  void loginAnswered(const QVariant& answer, platform::HTTPRequestOperation& op);
  void loginFailed(const QString& error, platform::HTTPRequestOperation* op);
  void connectStep(platform::HTTPRequestOperation* op);
  void startOperation(platform::HTTPRequestOperation* op);

  QString userName_;
  QString userPassword_;
  QString launcherCode_;
  QString launcherServer_;
  QString launcherServerPort_;
  QString api_;
  QString linkUserCode_;
  bool shortUrlLogin_ = false;
  std::unique_ptr<platform::HTTPRequestOperation> infoOperation_;
  std::unique_ptr<platform::HTTPRequestOperation> loginOperation_;
};
