#include "app/entry/qv_base_login_helper.h"

#include "app/entry/qv_meeting_utility.h"
#include "app/platform/foundation/http_request_operation.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/platform/services/credential_store.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/util/qv_dispatch_thread_help.h"

using platform::HTTPRequestOperation;
using platform::Notification;
using platform::UserDefaults;

QVBaseLoginHelper::QVBaseLoginHelper() = default;

QVBaseLoginHelper::~QVBaseLoginHelper() {
  platform::log(QStringLiteral("QVBaseLoginHelper is dealloc"));
  uninstallLoginTestTimer();
}

bool QVBaseLoginHelper::fastLoginButtonPress(QVBaseButton* sender, const QString& userName,
                                             const QString& userPassword) {
  const QString name = userName.trimmed();
  if (name.isEmpty()) {
    showAlert(QStringLiteral("用户名不能为空，请输入用户名"));
    return false;
  }
  if (userPassword.isEmpty()) {
    showAlert(QStringLiteral("会议密码不能为空，请输入会议密码"));
    return false;
  }
  if (sender != nullptr) sender->setEnabled(false);
  userName_ = name;
  userPassword_ = userPassword;
  const bool started = callfastLoginButtonOnClick(sender);
  if (!started && sender != nullptr) sender->setEnabled(true);
  return started;
}

bool QVBaseLoginHelper::callfastLoginButtonOnClick(QVBaseButton*) {
  setIsLoading(true);
  showProgressIndicator(true);
  showWindowStateLabel(QStringLiteral("连接到会议服务器"), QVLoginStateProgress);
  const QString host = QVMeetingUtility::serverIPString();
  const QString port = QVMeetingUtility::serverPortString();
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject(host, QStringLiteral("testServerIP"));
  defaults.synchronize();
  defaults.setObject(port, QStringLiteral("testServerPort"));
  defaults.synchronize();
  if (!userName_.isEmpty()) {
    defaults.setObject(userName_, QStringLiteral("loginUserName"));
    defaults.setObject(userName_, QStringLiteral("testLoginUserName"));
  }
  if (!userPassword_.isEmpty()) {
    platform::CredentialStore& store = platform::CredentialStore::shared();
    store.setSecret(QStringLiteral("loginPassword"), userPassword_);
    store.setSecret(QStringLiteral("testLoginPassword"), userPassword_);
  }
  defaults.synchronize();
  QVMeetingCenter::sharedInstance()->setFixUserName(userName_);

  std::optional<QVPreparedRequest> prepared =
      QVMeetingUtility::sharedUtility().getUrlRequest(11, host, port, userName_, userPassword_);
  QVMeetingCenter::sharedInstance()->setCancelLogin(false);
  std::shared_ptr<QVBaseLoginEvent> keep = shared_from_this();
  if (!prepared) {
    // A server setting that is no host: no request can go out, as for a failed one.
    QVDispatchThreadHelp::callInMainThread([this, keep] { failed(QStringLiteral("no request"), nullptr); });
    return true;
  }
  loginOperation_ = std::make_unique<HTTPRequestOperation>(prepared->request, prepared->method, prepared->body);
  loginOperation_->setResponse(HTTPRequestOperation::Response::kJSON);
  loginOperation_->setTimeoutInterval(kTransportTimeoutSeconds);
  loginOperation_->setStageTimeouts(kStageTimeoutSeconds, kStageTimeoutSeconds);
  loginOperation_->setCompletionBlock(
      [this, keep](HTTPRequestOperation& done, const QVariant& answer) { answered(answer, &done); },
      [this, keep](HTTPRequestOperation& done, const QString& error) { failed(error, &done); });
  QPointer<HTTPRequestOperation> target(loginOperation_.get());
  onMainThread([this, keep, target] {
    setIsLoading(true);
    setLoginTestTimerCount(0);
    installLoginTestTimer();
    showProgressIndicator(true);
    if (target) target->start();
  });
  return true;
}

void QVBaseLoginHelper::stopLogin() {
  loginOperation_.reset();  // destroying a running operation cancels it without its completions
  setModalWindow(nullptr);
  setLoginDelegate(nullptr);
  QVMeetingCenter::sharedInstance()->setCancelLogin(true);
}

void QVBaseLoginHelper::testLoginTestTimerFunc() {
  std::shared_ptr<QVBaseLoginEvent> keep = shared_from_this();
  uninstallLoginTestTimer();
  setLoginTestTimerCount(loginTestTimerCount() + 1);
  if (isLoading()) {
    setIsLoading(false);
    showWindowStateLabel(QStringLiteral("连接服务器超时，请检查网络或服务器设置"), QVLoginStateTimeout);
    if (loginOperation_) loginOperation_->cancel();  // ends in the failure handler
  }
  if (QVMeetingCenter::sharedInstance()->cancelLogin()) {
    reportCancelled();
  }
}

void QVBaseLoginHelper::cancelled(HTTPRequestOperation* op) {
  reportCancelled();
  cleanCachedNetworkOperation(op);
}

void QVBaseLoginHelper::answered(const QVariant& answer, HTTPRequestOperation* op) {
  std::shared_ptr<QVBaseLoginEvent> keep = shared_from_this();
  setIsLoading(false);
  QVDispatchThreadHelp::callInMainThread([this, keep] { uninstallLoginTestTimer(); });
  showWindowStateLabel(QStringLiteral("解析网络会议数据"), QVLoginStateProgress);
  if (QVMeetingCenter::sharedInstance()->cancelLogin()) return cancelled(op);
  if (answer.toMap().value(QStringLiteral("errorCode")).toLongLong() != 0) {
    reportRefusal(answer);
    cleanCachedNetworkOperation(op);
    return;
  }
  if (acceptLoginAnswer(answer)) {
    QPointer<HTTPRequestOperation> target(op);
    QVDispatchThreadHelp::callInMainThread([this, keep, target] { connectSteps(target.data()); });
    return;
  }
  reportFailure(QStringLiteral("读取会议启动参数失败，请确认后重试"));
  cleanCachedNetworkOperation(op);
}

void QVBaseLoginHelper::connectSteps(HTTPRequestOperation* op) {
  std::shared_ptr<QVBaseLoginEvent> keep = shared_from_this();
  if (QVMeetingCenter::sharedInstance()->cancelLogin()) return cancelled(op);
  const QVariant code = QVMeetingCenter::sharedInstance()->loginInfoDictionary().value(QStringLiteral("launcherCode"));
  if (code.typeId() != QMetaType::QString || code.toString().isEmpty()) {
    reportFailure(QStringLiteral("解析会议信息错误，请确认后重试"));
    cleanCachedNetworkOperation(op);
    return;
  }
  connectWithLaunchCode(code.toString(), userPassword_);
  cleanCachedNetworkOperation(op);
}

void QVBaseLoginHelper::failed(const QString& error, HTTPRequestOperation* op) {
  std::shared_ptr<QVBaseLoginEvent> keep = shared_from_this();
  setIsLoading(false);
  QVDispatchThreadHelp::callInMainThread([this, keep] { uninstallLoginTestTimer(); });
  if (QVMeetingCenter::sharedInstance()->cancelLogin()) return cancelled(op);
  reportTransportFailure(error, op != nullptr ? op->failureCause() : HTTPRequestOperation::Cause::kTransport);
  cleanCachedNetworkOperation(op);
}

void QVBaseLoginHelper::cleanCachedNetworkOperation(HTTPRequestOperation* operation) {
  // Later: the operation may be inside its own call chain.
  if (operation != nullptr && loginOperation_.get() == operation) loginOperation_.release()->deleteLater();
}

void QVBaseLoginHelper::resetToCachedNetworkInfo(const QVariant&) {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  defaults.setObject(QVMeetingUtility::defualtServerIP(), QStringLiteral("ServerIP"));
  defaults.setObject(QVMeetingUtility::defualtServerPort(), QStringLiteral("ServerPort"));
  defaults.synchronize();
}

void QVBaseLoginHelper::failedHideJoinMeetingView(const QVariant& sender) { entryFailedStep(sender); }
void QVBaseLoginHelper::successHideJoinMeetingView(const QVariant& sender) { entrySuccessStep(sender, QString()); }

void QVBaseLoginHelper::didSelfLeaveBroadcastFor(const Notification& n) { entryNotification(kSelfLeave, n, false, {}); }
void QVBaseLoginHelper::didReceiveConnectFailed(const Notification& n) { entryNotification(kConnectFailed, n, false, {}); }
void QVBaseLoginHelper::didReceiveConnectResult(const Notification& n) { entryNotification(kConnectResult, n, false, {}); }
void QVBaseLoginHelper::didReceiveJoinResultFailed(const Notification& n) { entryNotification(kJoinFailed, n, false, {}); }
void QVBaseLoginHelper::didReceiveJoinResultSuccess(const Notification& n) { entryNotification(kJoinSuccess, n, false, {}); }
