// What the login window asks of an entry flow (QVEntryFlow: window, delegate, the two start
// operations and the stop), made per attempt by the makers installed in QVEntryFlows. The
// program installs the makers of the name-and-password and launch-link flows
// (installBaseHelpers); until makers are installed no flow starts, so the login button and
// launch links answer NO and the form stays up. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "app/entry/qv_base_login_event.h"

class QVEntryFlow {
 public:
  virtual ~QVEntryFlow() = default;
  virtual platform::Window* modalWindow() const = 0;
  virtual void setModalWindow(platform::Window* window) = 0;
  virtual QVLoginEventViewDelegate* loginDelegate() const = 0;
  virtual void setLoginDelegate(QVLoginEventViewDelegate* delegate) = 0;

  // Name and password; YES when the flow accepted the request. A flow of the other kind answers NO.
  virtual bool fastLoginButtonPress(QVBaseButton* sender, const QString& userName, const QString& userPassword) {
    (void)sender, (void)userName, (void)userPassword;
    return false;
  }
  // A launch link; YES when the flow accepted it. A flow of the other kind answers NO.
  virtual bool fastLoginWithURLLauncherCode(const QString& launcherCode) {
    (void)launcherCode;
    return false;
  }
  // Drops the running requests without their completions and forgets window and delegate.
  virtual void stopLogin() = 0;
};

using QVEntryFlowRef = std::shared_ptr<QVEntryFlow>;

class QVEntryFlows {
 public:
  using Maker = std::function<QVEntryFlowRef()>;
  // An empty maker uninstalls.
  static void setLoginHelperMaker(Maker maker);
  static void setLauncherHelperMaker(Maker maker);
  // The makers of QVBaseLoginHelper and QVBaseLauncherHelper.
  static void installBaseHelpers();
  // A new flow object, or nullptr while no maker is installed.
  static QVEntryFlowRef makeLoginHelper();
  static QVEntryFlowRef makeLauncherHelper();
};
