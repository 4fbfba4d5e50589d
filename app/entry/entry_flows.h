// What the login window asks of the entry flows: the progress protocol through which a flow
// reports to its window (QVLoginEventViewDelegate, every message optional), and the two flow
// objects it creates per attempt (a name-and-password login and a launch-link entry) through
// installable makers. Until the flows are installed no maker answers, so the window starts no
// flow and its login button and launch links answer NO. Main thread only.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <optional>

#include "app/platform/appkit/window.h"
#include "app/platform/foundation/notification_center.h"

// Each message receives the sending flow object first; nullopt means "not implemented". The
// answers are ignored by the flows.
class QVLoginEventViewDelegate {
 public:
  virtual ~QVLoginEventViewDelegate() = default;
  // State types: 0 progress or information, 1 a time-out, 2 a failure.
  virtual std::optional<bool> loginEventViewShowWindowStateLabel(QObject* flow, const QString& text, qint64 type) {
    (void)flow, (void)text, (void)type;
    return std::nullopt;
  }
  virtual std::optional<bool> loginEventViewFailedHideJoinMeetingView(QObject* flow, const QVariant& sender) {
    (void)flow, (void)sender;
    return std::nullopt;
  }
  virtual std::optional<bool> loginEventViewSuccessHideJoinMeetingView(QObject* flow, const QVariant& sender) {
    (void)flow, (void)sender;
    return std::nullopt;
  }
  virtual std::optional<bool> loginEventViewDidSelfLeaveBroadcastFor(QObject* flow, const platform::Notification& n) {
    (void)flow, (void)n;
    return std::nullopt;
  }
  virtual std::optional<bool> loginEventViewDidReceiveConnectFailed(QObject* flow, const platform::Notification& n) {
    (void)flow, (void)n;
    return std::nullopt;
  }
  virtual std::optional<bool> loginEventViewDidReceiveConnectResult(QObject* flow, const platform::Notification& n) {
    (void)flow, (void)n;
    return std::nullopt;
  }
  virtual std::optional<bool> loginEventViewDidReceiveJoinResultFailed(QObject* flow, const platform::Notification& n) {
    (void)flow, (void)n;
    return std::nullopt;
  }
  virtual std::optional<bool> loginEventViewDidReceiveJoinResultSuccess(QObject* flow, const platform::Notification& n) {
    (void)flow, (void)n;
    return std::nullopt;
  }
};

// One entry attempt. Its owner sets the window and the delegate, starts it, and clears both before
// letting it go. The start operation of the other kind answers NO.
class QVEntryFlow : public QObject {
  Q_OBJECT
 public:
  platform::Window* modalWindow() const { return modal_window_.data(); }
  void setModalWindow(platform::Window* window) { modal_window_ = window; }
  QVLoginEventViewDelegate* loginDelegate() const { return login_delegate_; }
  void setLoginDelegate(QVLoginEventViewDelegate* delegate) { login_delegate_ = delegate; }

  // Name and password; YES when the flow accepted the request.
  virtual bool fastLoginButtonPress(QObject* sender, const QString& userName, const QString& userPassword) {
    (void)sender, (void)userName, (void)userPassword;
    return false;
  }
  // A launch link; YES when the flow accepted it.
  virtual bool fastLoginWithURLLauncherCode(const QString& launcherCode) {
    (void)launcherCode;
    return false;
  }
  // Cancels the pending requests (event parameters, quick login) and forgets them.
  virtual void cancelOperations() {}

 private:
  QPointer<platform::Window> modal_window_;
  QVLoginEventViewDelegate* login_delegate_ = nullptr;  // not owned here (the owner outlives it)
};

using QVEntryFlowRef = std::shared_ptr<QVEntryFlow>;

class QVEntryFlows {
 public:
  using Maker = std::function<QVEntryFlowRef()>;
  // The flows' issue installs its two makers; an empty maker uninstalls.
  static void setLoginHelperMaker(Maker maker);
  static void setLauncherHelperMaker(Maker maker);
  // A new flow object, or nullptr while no maker is installed.
  static QVEntryFlowRef makeLoginHelper();
  static QVEntryFlowRef makeLauncherHelper();
};
