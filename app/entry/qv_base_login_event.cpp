/*
 * Carries what the entry and leave flows share: notification hookup, two time-outs, forwarding to
 * the delegate and the common outcome steps. An entry goes from acceptLoginAnswer to
 * connectWithLaunchCode, and then a coordinator notification or the join timer ends the wait. The
 * isCallConnect flag says that a connect awaits its outcome, and the join timer reports a time-out
 * only while it is set. Delayed steps hold the flow by shared_ptr, so the object must already be
 * owned by one when they are set up.
 */
#include "app/entry/qv_base_login_event.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/entry/qv_feedback_settings.h"
#include "app/entry/qv_meeting_utility.h"
#include "app/entry/qv_url_schemes_utility.h"
#include "app/shell/qv_application_updater.h"
#include "app/util/des_utility.h"
#include "app/util/qv_dispatch_thread_help.h"

using platform::Notification;

// ---- Delegate defaults: not implemented ---------------------------------------------------------

std::optional<bool> QVLoginEventViewDelegate::loginEventViewShowWindowStateLabel(QVBaseLoginEvent*, const QString&,
                                                                                 int64_t) {
  // An empty optional stands for a method the delegate does not provide. The flows here discard
  // the result, so a delegate may override just the calls it needs.
  return std::nullopt;
}
std::optional<bool> QVLoginEventViewDelegate::loginEventViewFailedHideJoinMeetingView(QVBaseLoginEvent*,
                                                                                      const QVariant&) {
  return std::nullopt;
}
std::optional<bool> QVLoginEventViewDelegate::loginEventViewSuccessHideJoinMeetingView(QVBaseLoginEvent*,
                                                                                       const QVariant&) {
  return std::nullopt;
}
std::optional<bool> QVLoginEventViewDelegate::loginEventViewDidSelfLeaveBroadcastFor(QVBaseLoginEvent*,
                                                                                     const Notification&) {
  return std::nullopt;
}
std::optional<bool> QVLoginEventViewDelegate::loginEventViewDidReceiveConnectFailed(QVBaseLoginEvent*,
                                                                                    const Notification&) {
  return std::nullopt;
}
std::optional<bool> QVLoginEventViewDelegate::loginEventViewDidReceiveConnectResult(QVBaseLoginEvent*,
                                                                                    const Notification&) {
  return std::nullopt;
}
std::optional<bool> QVLoginEventViewDelegate::loginEventViewDidReceiveJoinResultFailed(QVBaseLoginEvent*,
                                                                                       const Notification&) {
  return std::nullopt;
}
std::optional<bool> QVLoginEventViewDelegate::loginEventViewDidReceiveJoinResultSuccess(QVBaseLoginEvent*,
                                                                                        const Notification&) {
  return std::nullopt;
}

// ---- Life cycle ---------------------------------------------------------------------------------

void QVBaseLoginEvent::init() {
  // Both calls are virtual and must run on the finished object: made from the base constructor
  // they would not reach a derived override, such as the leave flow's shorter notification list.
  initAllVariable();
  installNotification();
}

QVBaseLoginEvent::~QVBaseLoginEvent() {
  // By now the derived part is gone, so className() gives the base name whatever the flow was;
  // QVBaseLauncherHelper and QVBaseLeaveHelper write their own line first.
  platform::log(QStringLiteral("%1 is dealloc").arg(QString::fromLatin1(metaObject()->className())));
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  uninstallJoinningTestTimer();
  uninstallLoginTestTimer();
}

// On the main thread the work is done before this returns; from another thread it is only queued.
// Code after a call must be right in both cases.
void QVBaseLoginEvent::onMainThread(const std::function<void()>& work) {
  if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
    work();
  } else {
    QVDispatchThreadHelp::callInMainThread(work);
  }
}

// ---- Outcome steps ------------------------------------------------------------------------------

void QVBaseLoginEvent::failedHideJoinMeetingView(const QVariant&) {
  // The plain version only resets the flags and the close button; QVBaseLauncherHelper overrides
  // it with entryFailedStep, which also stops the join timer and tells the delegate.
  setIsLoading(false);
  setIsCallConnect(false);
  if (closeButton() != nullptr) closeButton()->setEnabled(true);
}

void QVBaseLoginEvent::successHideJoinMeetingView(const QVariant&) {
  setIsLoading(false);
  setIsCallConnect(false);
  if (closeButton() != nullptr) closeButton()->setEnabled(true);
  std::shared_ptr<QVBaseLoginEvent> self = shared_from_this();
  onMainThread([self] { self->hideUserLoginView(QVariant()); });
}

// ---- Notifications ------------------------------------------------------------------------------

void QVBaseLoginEvent::installNotification() {
  // The handlers are virtual, so a derived override is what gets called. uninstallNotification
  // repeats these six names, and a name added here must be added there.
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, &QVBaseLoginEvent::didSelfLeaveBroadcastFor,
                     QString::fromLatin1(QVNotif::broadcastManager_didSelfLeaveBroadcastFor_));
  center.addObserver(this, &QVBaseLoginEvent::didReceiveConnectFailed,
                     QString::fromLatin1(QVNotif::broadcastManager_didReceiveBroadcastConnectFailed_));
  center.addObserver(this, &QVBaseLoginEvent::didReceiveConnectResult,
                     QString::fromLatin1(QVNotif::broadcastManager_didReceiveBroadcastConnectResult_));
  center.addObserver(this, &QVBaseLoginEvent::didReceiveJoinResultFailed,
                     QString::fromLatin1(QVNotif::broadcastManager_didReceiveJoinResultFailed_selfUserID_));
  center.addObserver(this, &QVBaseLoginEvent::didReceiveJoinResultSuccess,
                     QString::fromLatin1(QVNotif::broadcastManager_didReceiveJoinResultSuccess_selfUserID_));
  center.addObserver(this, &QVBaseLoginEvent::didReceiveUpgradeRequest,
                     QString::fromLatin1(QVNotif::broadcastManager_upgradedAppDownLoadUrl_));
}

void QVBaseLoginEvent::uninstallNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {QVNotif::broadcastManager_didSelfLeaveBroadcastFor_,
                           QVNotif::broadcastManager_didReceiveBroadcastConnectFailed_,
                           QVNotif::broadcastManager_didReceiveBroadcastConnectResult_,
                           QVNotif::broadcastManager_didReceiveJoinResultFailed_selfUserID_,
                           QVNotif::broadcastManager_didReceiveJoinResultSuccess_selfUserID_,
                           QVNotif::broadcastManager_upgradedAppDownLoadUrl_}) {
    center.removeObserver(this, QString::fromLatin1(name));
  }
}

// Clearing the flag is all these plain versions do: testLoginJoinningTimerFunc then no longer
// reports a join time-out.
void QVBaseLoginEvent::didSelfLeaveBroadcastFor(const Notification&) { setIsCallConnect(false); }
void QVBaseLoginEvent::didReceiveConnectFailed(const Notification&) { setIsCallConnect(false); }
void QVBaseLoginEvent::didReceiveConnectResult(const Notification&) { setIsCallConnect(false); }
void QVBaseLoginEvent::didReceiveJoinResultFailed(const Notification&) { setIsCallConnect(false); }
void QVBaseLoginEvent::didReceiveJoinResultSuccess(const Notification&) { setIsCallConnect(false); }

void QVBaseLoginEvent::didReceiveUpgradeRequest(const Notification&) {
  // The launch ends in the request, so no join result comes: the wait ends here, with the cause
  // in place of the join's time-out. The hand-over to the updater follows.
  if (!isCallConnect()) return;
  // Cleared before the failure step, so a join time-out already queued finds no connect waiting.
  setIsCallConnect(false);
  showWindowStateLabel(QStringLiteral("此版本需要更新后才能入会"), QVLoginStateFailure);
  entryFailedStep(QVariant());
}

// Only a map with a string errorMessage supplies the text; any other object gives the general one.
// An empty string is returned as it is.
QString QVBaseLoginEvent::connectFailedText(const Notification& n) {
  if (n.object.typeId() == QMetaType::QVariantMap) {
    const QVariant message = n.object.toMap().value(QStringLiteral("errorMessage"));
    if (message.typeId() == QMetaType::QString) return message.toString();
  }
  return QStringLiteral("初始化失败");
}

// ---- Forwarding ---------------------------------------------------------------------------------

void QVBaseLoginEvent::showWindowStateLabel(const QString& text, int64_t stateType) {
  if (loginDelegate() == nullptr) return;
  std::shared_ptr<QVBaseLoginEvent> self = shared_from_this();
  onMainThread([self, text, stateType] {
    self->tellDelegate([&](QVLoginEventViewDelegate& d) { d.loginEventViewShowWindowStateLabel(self.get(), text, stateType); });
  });
}

void QVBaseLoginEvent::showWindowAlertModelMessage(const QString& title, const QString& informative,
                                                   const QStringList& buttons,
                                                   const std::function<void(qint64)>& completion) {
  QVMeetingDelegate::sharedInstance()->showWindowAlertSheetMessage(title, informative, buttons, completion,
                                                                   modalWindow(), false);
}

void QVBaseLoginEvent::showAlert(const QString& informative) {
  showWindowAlertModelMessage(QStringLiteral("温馨提示"), informative, {QStringLiteral("确定")}, nullptr);
}

// ---- Timers -------------------------------------------------------------------------------------

std::shared_ptr<platform::Timer> QVBaseLoginEvent::scheduleTimer(double seconds,
                                                                 std::function<void(QVBaseLoginEvent&)> fire) {
  // The timer's closure holds the flow while the flow holds the timer, so a waiting timer keeps
  // its flow alive. The uninstall methods end that by giving the timer up.
  std::shared_ptr<QVBaseLoginEvent> self = shared_from_this();
  auto timer = platform::Timer::timer(seconds, false, [self, fire](platform::Timer&) { fire(*self); });
  platform::RunLoop* loop = platform::RunLoop::current();
  loop->addTimer(timer, QString::fromLatin1(platform::kRunLoopCommonModes));
  // Added under a second mode so that the time-out also runs down while a modal panel is open.
  loop->addTimer(timer, QString::fromLatin1(platform::kModalPanelRunLoopMode));
  return timer;
}

void QVBaseLoginEvent::installJoinningTestTimer(bool) {
  uninstallJoinningTestTimer();
  loginJoiningTimer_ = scheduleTimer(kJoinTimeoutSeconds, [](QVBaseLoginEvent& flow) {
    // Held to the end of its steps: a flow its owner let go still reports its time-out.
    std::shared_ptr<QVBaseLoginEvent> self = flow.shared_from_this();
    QVDispatchThreadHelp::callInMainThread([self] { self->testLoginJoinningTimerFunc(); });
  });
}

void QVBaseLoginEvent::uninstallJoinningTestTimer() {
  if (!loginJoiningTimer_) return;
  // The member is emptied before invalidate(), so a call back into this method returns at the
  // guard above; the local pointer keeps the timer alive until the call is done.
  std::shared_ptr<platform::Timer> timer = std::move(loginJoiningTimer_);
  timer->invalidate();
}

void QVBaseLoginEvent::testLoginJoinningTimerFunc() {
  uninstallJoinningTestTimer();
  // A connect still waiting counts as a time-out, even if a cancel was set as well. With neither,
  // the wait has already ended and nothing is shown.
  if (isCallConnect()) {
    setIsCallConnect(false);
    const QString text = QStringLiteral("加入会议超时，请检查网络或服务器设置");
    showWindowStateLabel(text, QVLoginStateTimeout);
    failedHideJoinMeetingView(QVariant());
    showAlert(text);
  } else if (QVMeetingCenter::sharedInstance()->cancelLogin()) {
    const QString text = QStringLiteral("用户取消本次快速入会");
    showWindowStateLabel(text, QVLoginStateProgress);
    failedHideJoinMeetingView(QVariant());
    showAlert(text);
  }
}

void QVBaseLoginEvent::installLoginTestTimer(bool) {
  uninstallLoginTestTimer();
  // Each new request starts at count 0; the link flow's testLoginTestTimerFunc raises it, and
  // requestFailureText reads it as the mark of a time-out.
  loginTestTimerCount_ = 0;
  loginTestTimer_ = scheduleTimer(kRequestTimeoutSeconds, [](QVBaseLoginEvent& flow) {
    // Held to the end of its steps: a flow its owner let go still reports its time-out.
    std::shared_ptr<QVBaseLoginEvent> self = flow.shared_from_this();
    QVDispatchThreadHelp::callInMainThread([self] { self->testLoginTestTimerFunc(); });
  });
}

void QVBaseLoginEvent::uninstallLoginTestTimer() {
  if (!loginTestTimer_) return;
  std::shared_ptr<platform::Timer> timer = std::move(loginTestTimer_);
  timer->invalidate();
}

// ---- Steps the two entry flows share ------------------------------------------------------------

void QVBaseLoginEvent::showProgressIndicator(bool on) {
  if (progressIndicator_.isNull()) return;
  progressIndicator_->setHidden(!on);
  if (on) {
    progressIndicator_->startAnimation();
  } else {
    progressIndicator_->stopAnimation();
  }
}

void QVBaseLoginEvent::entryFailedStep(const QVariant& sender) {
  setIsLoading(false);
  setIsCallConnect(false);
  uninstallJoinningTestTimer();
  if (!loginButton_.isNull()) loginButton_->setEnabled(true);
  if (closeButton() != nullptr) closeButton()->setEnabled(true);
  if (loginDelegate() != nullptr) {
    // The controls above are reset each time, but the delegate is told only while this flag is
    // unset. It is set before the call, so a delegate that leads back here is not told twice.
    if (isCallFailedHide_) return;
    isCallFailedHide_ = true;
    std::shared_ptr<QVBaseLoginEvent> self = shared_from_this();
    onMainThread([self, sender] {
      self->tellDelegate([&](QVLoginEventViewDelegate& d) { d.loginEventViewFailedHideJoinMeetingView(self.get(), sender); });
    });
  } else {
    showProgressIndicator(false);
  }
}

void QVBaseLoginEvent::entrySuccessStep(const QVariant& sender, const QString& userCode) {
  setIsLoading(false);
  setIsCallConnect(false);
  uninstallJoinningTestTimer();
  // The login button stays disabled after a success, unlike after a failure.
  if (!loginButton_.isNull()) loginButton_->setEnabled(false);
  if (closeButton() != nullptr) closeButton()->setEnabled(true);
  std::shared_ptr<QVBaseLoginEvent> self = shared_from_this();
  // Without a delegate the flow stops the indicator and hides its own view; with one, both are
  // left to the delegate.
  if (loginDelegate() == nullptr) {
    showProgressIndicator(false);
    onMainThread([self] { self->hideUserLoginView(QVariant()); });
  }
  // An empty code is not passed on, so the one the coordinator has stays.
  if (!userCode.isEmpty()) QVMeetingDelegate::sharedInstance()->setURLSchemesUserCode(userCode);
  if (loginDelegate() != nullptr && !isCallSuccessHide_) {
    isCallSuccessHide_ = true;
    onMainThread([self, sender] {
      self->tellDelegate([&](QVLoginEventViewDelegate& d) { d.loginEventViewSuccessHideJoinMeetingView(self.get(), sender); });
    });
  }
}

bool QVBaseLoginEvent::acceptLoginAnswer(const QVariant& answer) {
  // Kept for connectWithLaunchCode, which passes them to the engine. No options, or an answer that
  // is no map, returns false and leaves the stored login info untouched.
  options_ = QVMeetingUtility::sharedUtility().paramWithObject(answer);
  if (!options_ || answer.typeId() != QMetaType::QVariantMap) return false;
  QVariantMap info = answer.toMap();
  const QVariant deskey = info.value(QStringLiteral("deskey"));
  if (deskey.typeId() == QMetaType::QString && !deskey.toString().isEmpty()) {
    for (const char* key : {"gPcode", "hPcode"}) {
      const std::optional<QString> plain = QVDesUtility::decryptUseDES(info.value(QLatin1String(key)).toString(), deskey.toString());
      // A code that cannot be decrypted, or decrypts to nothing, keeps the value from the answer.
      if (plain && !plain->isEmpty()) info.insert(QLatin1String(key), *plain);
    }
  }
  // Stored after the decryption, since connectWithLaunchCode reads hPcode and gPcode back from
  // here.
  QVMeetingCenter::sharedInstance()->setLoginInfoDictionary(info);
  return true;
}

// Expects acceptLoginAnswer to have run: meeting name, codes and join address come from the stored
// login info, and the engine's options from options_, with a default set if none were kept.
void QVBaseLoginEvent::connectWithLaunchCode(const QString& launchCode, const QString& userCode) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const QVariantMap& info = center->loginInfoDictionary();
  center->setMeetingName(info.value(QStringLiteral("confName")).toString());
  center->setMeetingHPcode(info.value(QStringLiteral("hPcode")).toString());
  center->setMeetingGPcode(info.value(QStringLiteral("gPcode")).toString());
  center->setMeetingJoinWebUrl(info.value(QStringLiteral("joinWebUrl")).toString());
  QVURLSchemesUtility::cachedLauncherCode(launchCode);
  // An update asked for by this launch restarts the program into the same meeting.
  QVApplicationUpdater::sharedInstance()->setLaunchLink(launchCode, userCode);
  QVFeedbackSettings::updateFeedbackSettingWithInfo(info);
  QVMeetingManager* manager = QVMeetingManager::sharedMeetingManager();
  manager->invalidate();
  manager->connectExtraInitParam(options_.value_or(YWExtraInitParam()));
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  // Added with OR, so other launcher states stay; the link flow's testLoginTestTimerFunc takes the
  // bit out again on a cancel.
  coordinator->setLauncherState(coordinator->launcherState() | QVLauncherStateConnecting);
  showWindowStateLabel(QStringLiteral("正在连接会议..."), QVLoginStateProgress);
  center->installBroadcastManagerEventDelegate(coordinator);
  // Set before the connect call, as is the event delegate: a failure reported from within that
  // call then clears the flag for good, and the join timer started afterwards finds no connect
  // waiting.
  setIsCallConnect(true);
  manager->connectBroadcastWithLaunchCode(launchCode);
  installJoinningTestTimer();
  if (!userCode.isEmpty()) coordinator->setURLSchemesUserCode(userCode);
}

// Tests the most precise causes first. Example: the request timer sets the count to 1 and cancels;
// unless the cause is kRefused, kCertificate or kAnswer, the result is the time-out text when the
// network is up and the no-network text when it is not.
QString QVBaseLoginEvent::requestFailureText(const QString& otherwise, platform::HTTPRequestOperation::Cause cause) {
  using Cause = platform::HTTPRequestOperation::Cause;
  const bool timed_out = loginTestTimerCount() > 0 || cause == Cause::kTimedOut;
  // The mark is used up here, so a second call for the same failure would no longer know that the
  // timer fired.
  setLoginTestTimerCount(0);
  // A server that refused or showed a certificate was reached: the network is not the cause.
  // The server settings are not asked when the link named the server.
  const bool link = serverFromLink();
  if (cause == Cause::kRefused) {
    return link ? QStringLiteral("会议链接中的服务器拒绝连接，请从网页重新进入会议")
                : QStringLiteral("服务器拒绝连接，请检查服务器地址和端口设置");
  }
  if (cause == Cause::kCertificate) {
    return link ? QStringLiteral("会议链接中的服务器证书验证失败，请从网页重新进入会议")
                : QStringLiteral("服务器证书验证失败，请检查服务器地址设置");
  }
  // Neither the network state nor a time-out is looked at for this cause; the caller's own text is
  // used.
  if (cause == Cause::kAnswer) return otherwise;
  // Comes before the time-out test, because without a network a time-out is only the consequence.
  if (!QVMeetingCenter::sharedInstance()->isMeetingReach()) return QStringLiteral("未连接到网络，请检查网络连接设置");
  if (timed_out) return QStringLiteral("网络连接超时，请检查网络或服务器设置");
  if (cause == Cause::kHostNotFound) {
    return link ? QStringLiteral("无法解析会议链接中的服务器地址，请从网页重新进入会议")
                : QStringLiteral("无法解析服务器地址，请检查服务器设置");
  }
  return otherwise;
}

// Shows no alert, unlike the failure reports: the end was asked for.
void QVBaseLoginEvent::reportCancelled() {
  showWindowStateLabel(QStringLiteral("用户取消本次快速入会"), QVLoginStateProgress);
  failedHideJoinMeetingView(QVariant());
}

void QVBaseLoginEvent::reportFailure(const QString& text) {
  // Runs first, so that the loading state and the controls are reset before the alert appears. The
  // delegate may let the flow go in this step, so callers hold it by shared_ptr.
  failedHideJoinMeetingView(QVariant());
  showWindowStateLabel(text, QVLoginStateFailure);
  showAlert(text);
}

void QVBaseLoginEvent::reportRefusal(const QVariant& answer) {
  reportFailure(QVMeetingUtility::errorMessage(answer).value_or(QString()));
}

void QVBaseLoginEvent::reportTransportFailure(const QString& error, platform::HTTPRequestOperation::Cause cause) {
  platform::log(QStringLiteral("error = %1").arg(error));
  failedHideJoinMeetingView(QVariant());
  // The delegate gets this general text first and the specific one right after; the alert shows
  // only the specific one.
  showWindowStateLabel(QStringLiteral("连接到服务器出现错误"), QVLoginStateFailure);
  const QString text = requestFailureText(QStringLiteral("网络连接异常，请检查网络或服务器设置"), cause);
  showWindowStateLabel(text, QVLoginStateFailure);
  showAlert(text);
}

void QVBaseLoginEvent::entryNotification(int which, const Notification& n, bool failOnConnectFailed,
                                         const QString& userCode) {
  std::shared_ptr<QVBaseLoginEvent> self = shared_from_this();  // the owner may let go meanwhile
  // Done for each kind, an unknown one included: the join timer reports a time-out only while this
  // flag is set.
  setIsCallConnect(false);
  using D = QVLoginEventViewDelegate;
  // Picked in the switch and called once at the end, so the delegate hears of the notification
  // after the flow's own labels and steps.
  std::optional<bool> (D::*call)(QVBaseLoginEvent*, const Notification&) = nullptr;
  switch (which) {
    case kSelfLeave:
      showWindowStateLabel(QStringLiteral("网络会议已经离开！"), QVLoginStateProgress);
      call = &D::loginEventViewDidSelfLeaveBroadcastFor;
      break;
    case kConnectFailed:
      if (failOnConnectFailed) failedHideJoinMeetingView(QVariant());
      showWindowStateLabel(connectFailedText(n), QVLoginStateFailure);
      call = &D::loginEventViewDidReceiveConnectFailed;
      break;
    case kConnectResult:
      call = &D::loginEventViewDidReceiveConnectResult;
      break;
    case kJoinFailed:
      failedHideJoinMeetingView(QVariant());
      call = &D::loginEventViewDidReceiveJoinResultFailed;
      break;
    case kJoinSuccess:
      showWindowStateLabel(QStringLiteral("进入网络会议成功！"), QVLoginStateProgress);
      entrySuccessStep(QVariant(), userCode);
      call = &D::loginEventViewDidReceiveJoinResultSuccess;
      break;
    default:
      return;
  }
  onMainThread([self, call, n] { self->tellDelegate([&](D& d) { (d.*call)(self.get(), n); }); });
}
