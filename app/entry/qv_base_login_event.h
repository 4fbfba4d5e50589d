// QVBaseLoginEvent: the base of the flows that take the user into a meeting and out of it
// (QVBaseLauncherHelper, QVBaseLoginHelper, QVBaseLeaveHelper). It observes the coordinator's
// connect, join and leave notifications (one overridable handler each), forwards state texts to
// its owner through QVLoginEventViewDelegate and alerts to the coordinator (modal, over
// modalWindow or the coordinator's default window), and runs the 60 s join time-out, which also
// fires while a modal alert or panel runs.
//
// Ownership: made with create<T>(); the owner holds the std::shared_ptr, and so do the flow's
// running timers and request completions, so a flow the owner let go still finishes the step
// it is in (its texts then reach nobody; its alerts still show). The delegate, modalWindow and
// the owner's controls are weak. The owner clears loginDelegate and modalWindow before letting
// the flow go.
//
// Main thread only.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/bridge/yw_extra_init_param.h"
#include "app/platform/appkit/progress_indicator.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/http_request_operation.h"
#include "app/platform/foundation/notification_center.h"
#include "app/platform/foundation/weak_ref.h"
#include "app/viewkit/views/base_button.h"

namespace platform {
class Timer;
}

class QVBaseLoginEvent;

// The state type of a state text.
enum QVLoginStateType : int64_t {
  QVLoginStateProgress = 0,  // progress or information
  QVLoginStateTimeout = 1,
  QVLoginStateFailure = 2,
};

// What a flow tells its owner. Every method is optional: the default answers nullopt ("not
// implemented") and the flow goes on; an implemented one answers a BOOL the flows ignore. The
// senders are nil (invalid) in every flow. Called on the main thread.
class QVLoginEventViewDelegate {
 public:
  virtual ~QVLoginEventViewDelegate() = default;
  virtual std::optional<bool> loginEventViewShowWindowStateLabel(QVBaseLoginEvent* event, const QString& text,
                                                                 int64_t stateType);
  virtual std::optional<bool> loginEventViewFailedHideJoinMeetingView(QVBaseLoginEvent* event, const QVariant& sender);
  virtual std::optional<bool> loginEventViewSuccessHideJoinMeetingView(QVBaseLoginEvent* event, const QVariant& sender);
  virtual std::optional<bool> loginEventViewDidSelfLeaveBroadcastFor(QVBaseLoginEvent* event,
                                                                     const platform::Notification& n);
  virtual std::optional<bool> loginEventViewDidReceiveConnectFailed(QVBaseLoginEvent* event,
                                                                    const platform::Notification& n);
  virtual std::optional<bool> loginEventViewDidReceiveConnectResult(QVBaseLoginEvent* event,
                                                                    const platform::Notification& n);
  virtual std::optional<bool> loginEventViewDidReceiveJoinResultFailed(QVBaseLoginEvent* event,
                                                                       const platform::Notification& n);
  virtual std::optional<bool> loginEventViewDidReceiveJoinResultSuccess(QVBaseLoginEvent* event,
                                                                        const platform::Notification& n);
};

class QVBaseLoginEvent : public QObject, public std::enable_shared_from_this<QVBaseLoginEvent> {
  Q_OBJECT
 public:
  // A new flow, initialised (initAllVariable, then installNotification, as the subclass has them).
  template <class T>
  static std::shared_ptr<T> create() {
    std::shared_ptr<T> flow(new T(), [](T* f) { delete f; });
    flow->init();
    return flow;
  }
  ~QVBaseLoginEvent() override;

  // ---- Fields -------------------------------------------------------------------------------
  bool isLoading() const { return isLoading_; }
  void setIsLoading(bool on) { isLoading_ = on; }
  bool isCallConnect() const { return isCallConnect_; }
  void setIsCallConnect(bool on) { isCallConnect_ = on; }
  bool isCallFailedHide() const { return isCallFailedHide_; }
  bool isCallSuccessHide() const { return isCallSuccessHide_; }
  platform::Window* modalWindow() const { return modalWindow_.data(); }
  void setModalWindow(platform::Window* window) { modalWindow_ = window; }
  QVBaseButton* closeButton() const { return closeButton_.data(); }
  void setCloseButton(QVBaseButton* button) { closeButton_ = button; }
  QVLoginEventViewDelegate* loginDelegate() const { return loginDelegate_.get(); }
  void setLoginDelegate(QVLoginEventViewDelegate* delegate) { loginDelegate_ = delegate; }
  int64_t loginTestTimerCount() const { return loginTestTimerCount_; }
  void setLoginTestTimerCount(int64_t count) { loginTestTimerCount_ = count; }
  bool hasLoginTestTimer() const { return loginTestTimer_ != nullptr; }
  bool hasLoginJoiningTimer() const { return loginJoiningTimer_ != nullptr; }

  // ---- Hooks --------------------------------------------------------------------------------
  virtual void initAllVariable() {}
  virtual void showUserLoginView(const QVariant& sender) { (void)sender; }
  virtual void hideUserLoginView(const QVariant& sender) { (void)sender; }
  virtual void closeButtonDidPress(const QVariant& sender) { (void)sender; }

  // ---- Outcome steps ------------------------------------------------------------------------
  virtual void failedHideJoinMeetingView(const QVariant& sender);
  virtual void successHideJoinMeetingView(const QVariant& sender);

  // ---- Notifications ------------------------------------------------------------------------
  virtual void installNotification();
  virtual void uninstallNotification();
  virtual void didSelfLeaveBroadcastFor(const platform::Notification& n);
  virtual void didReceiveConnectFailed(const platform::Notification& n);
  virtual void didReceiveConnectResult(const platform::Notification& n);
  virtual void didReceiveJoinResultFailed(const platform::Notification& n);
  virtual void didReceiveJoinResultSuccess(const platform::Notification& n);
  // The launch asks for an update instead of joining: the entry ends, saying so.
  void didReceiveUpgradeRequest(const platform::Notification& n);
  // The connect failure's "errorMessage", or "初始化失败".
  static QString connectFailedText(const platform::Notification& n);

  // ---- Forwarding ---------------------------------------------------------------------------
  void showWindowStateLabel(const QString& text, int64_t stateType);
  void showWindowAlertModelMessage(const QString& title, const QString& informative, const QStringList& buttons,
                                   const std::function<void(qint64)>& completion);
  // The alert every flow of the entry shows: "温馨提示", the text, "确定", no completion.
  void showAlert(const QString& informative);

  // ---- Join time-out ------------------------------------------------------------------------
  static constexpr double kJoinTimeoutSeconds = 60.0;
  void installJoinningTestTimer(bool unused = false);
  void uninstallJoinningTestTimer();
  void testLoginJoinningTimerFunc();

  // ---- Request time-out (driven by the subclasses) ------------------------------------------
  static constexpr double kRequestTimeoutSeconds = 60.0;
  // The transport's own time-out of the flows' requests: a second behind the flow's, so that a
  // silent server is reported by the flow's time-out and not by a race between the two.
  static constexpr double kTransportTimeoutSeconds = kRequestTimeoutSeconds + 1.0;
  // Within it, a silent server is given up sooner: the connection with its TLS handshake, and
  // then the first answer, each within this.
  static constexpr double kStageTimeoutSeconds = 20.0;
  void installLoginTestTimer(bool unused = false);
  void uninstallLoginTestTimer();
  virtual void testLoginTestTimerFunc() {}

 protected:
  QVBaseLoginEvent() = default;
  void init();
  // `work` on the main thread: at once there, else queued.
  static void onMainThread(const std::function<void()>& work);
  // The owner's delegate call, made when a delegate is set.
  template <class Call>
  void tellDelegate(Call call) {
    if (QVLoginEventViewDelegate* d = loginDelegate()) call(*d);
  }
  // A one-shot timer of `seconds` in the common and modal-panel modes of the current run loop,
  // holding this flow until it fires or is invalidated.
  std::shared_ptr<platform::Timer> scheduleTimer(double seconds, std::function<void(QVBaseLoginEvent&)> fire);

  // ---- Steps the two entry flows share ------------------------------------------------------
  void setLoginButtonControl(QVBaseButton* button) { loginButton_ = button; }
  void setProgressIndicatorControl(platform::ProgressIndicator* indicator) { progressIndicator_ = indicator; }
  void showProgressIndicator(bool on);
  // The entry flows' failure and success steps (the delegate hears each at most once).
  void entryFailedStep(const QVariant& sender);
  void entrySuccessStep(const QVariant& sender, const QString& userCode);
  // The quick-login answer accepted: the options made, "gPcode" and "hPcode" decrypted with
  // "deskey" where that gives a text, the answer stored as the meeting state's login answer.
  // False when the answer gives no options or is no dictionary.
  bool acceptLoginAnswer(const QVariant& answer);
  // The engine started for the stored answer with `launchCode` (non-empty).
  void connectWithLaunchCode(const QString& launchCode, const QString& userCode);
  // The text for a failed request: a refused connection or a certificate that failed
  // verification (the network is up then), no network, a time-out, an unknown host, or
  // `otherwise`. The caller passes the operation's failure cause.
  // A flow whose server comes from a launch link names the link, not the server settings.
  QString requestFailureText(const QString& otherwise, platform::HTTPRequestOperation::Cause cause);
  virtual bool serverFromLink() const { return false; }
  // The entry flows' endings: the cancel seen (no alert); a failure with its text and alert; a
  // refused quick login (the answer's text); a request that failed on its way.
  void reportCancelled();
  void reportFailure(const QString& text);
  void reportRefusal(const QVariant& answer);
  void reportTransportFailure(const QString& error, platform::HTTPRequestOperation::Cause cause);
  // The five handlers of the entry flows; a connect failure runs the failure step when asked.
  void entryNotification(int which, const platform::Notification& n, bool failOnConnectFailed,
                         const QString& userCode);
  enum EntryNotification { kSelfLeave, kConnectFailed, kConnectResult, kJoinFailed, kJoinSuccess };

  bool isCallFailedHide_ = false;
  bool isCallSuccessHide_ = false;
  std::optional<YWExtraInitParam> options_;

 private:
  bool isLoading_ = false;
  bool isCallConnect_ = false;
  QPointer<platform::Window> modalWindow_;
  QPointer<QVBaseButton> closeButton_;
  platform::WeakRef<QVLoginEventViewDelegate> loginDelegate_;
  std::shared_ptr<platform::Timer> loginTestTimer_;
  int64_t loginTestTimerCount_ = 0;
  std::shared_ptr<platform::Timer> loginJoiningTimer_;
  QPointer<QVBaseButton> loginButton_;
  QPointer<platform::ProgressIndicator> progressIndicator_;
};
