/*
 * Takes a launch link to the point where the meeting engine is asked to connect, with two HTTP
 * requests in a row. The first posts the link's IDs to its api address and yields a user name; the
 * second logs in with that name and the link's user code, and its answer feeds the connect step
 * inherited from the base class. Both completions end the loading state and the request timer
 * before they judge the result. The cancelLogin flag in the meeting state is cleared when a
 * request starts and read again when the login answer comes. From the connect on, the
 * coordinator's notifications drive the flow.
 */
#include "app/entry/qv_base_launcher_helper.h"

#include <QtCore/QUrl>
#include <QtNetwork/QNetworkRequest>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/entry/qv_meeting_utility.h"
#include "app/entry/qv_url_schemes_utility.h"
#include "app/platform/foundation/http_request_operation.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/platform/services/credential_store.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/xml_reader.h"

using platform::HTTPRequestOperation;
using platform::Notification;
using platform::UserDefaults;

namespace {

// The operation leaves on a later turn: it may be inside its own call chain now.
void dropOperation(std::unique_ptr<HTTPRequestOperation>& operation) {
  if (operation) operation.release()->deleteLater();
}

bool isWebUrl(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

}  // namespace

QVBaseLauncherHelper::QVBaseLauncherHelper() = default;

QVBaseLauncherHelper::~QVBaseLauncherHelper() {
  platform::log(QStringLiteral("QVBaseLauncherHelper is dealloc"));
  uninstallLoginTestTimer();
}

void QVBaseLauncherHelper::initAllVariable() {
  userName_.clear();
  userPassword_.clear();
}

QByteArray QVBaseLauncherHelper::eventParamBody(const QString& evtID, const QString& userID, const QString& siteID) {
  return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><getEventParam><eventId>") + evtID.toHtmlEscaped() +
          QStringLiteral("</eventId><userId>") + userID.toHtmlEscaped() + QStringLiteral("</userId><siteId>") +
          siteID.toHtmlEscaped() + QStringLiteral("</siteId></getEventParam>"))
      .toUtf8();
}

// All checks run before the first member changes, so a refused link leaves this object as it was.
// A missing userCode is no reason to refuse; it only leaves linkUserCode_ null.
bool QVBaseLauncherHelper::fastLoginWithURLLauncherCode(const QString& link) {
  // A refusal is logged by its reason only: the link's values hold the user's code.
  const auto refuse = [](const char* why) {
    platform::log(QStringLiteral("launch link refused: %1").arg(QLatin1String(why)));
    return false;
  };
  if (link.isEmpty()) return refuse("empty");
  const std::optional<QVariantMap> fields = QVURLSchemesUtility::testLauncherCode(link);
  if (!fields) return refuse("not a readable launch code");
  const QString api = fields->value(QStringLiteral("api")).toString();
  const QString evtID = fields->value(QStringLiteral("evtID")).toString();
  const QString userID = fields->value(QStringLiteral("userID")).toString();
  const QString siteID = fields->value(QStringLiteral("siteID")).toString();
  if (api.isEmpty() || evtID.isEmpty() || userID.isEmpty() || siteID.isEmpty()) {
    return refuse("api, evtID, userID or siteID missing");
  }
  // Only the web: a link's api must not reach files or other schemes.
  if (!isWebUrl(api)) return refuse("api is not an http or https address");
  linkUserCode_ = fields->value(QStringLiteral("userCode")).toString();
  api_ = api;
  setIsLoading(false);
  launcherCode_ = link;
  showWindowStateLabel(QStringLiteral("连接到会议服务器"), QVLoginStateProgress);

  const QByteArray body = eventParamBody(evtID, userID, siteID);
  QNetworkRequest request{QUrl(api)};
  request.setRawHeader("Content-Type", "text/xml");
  request.setRawHeader("Content-Length", QByteArray::number(body.size()));
  request.setRawHeader("Connection", "Keep-Alive");
  platform::log(QStringLiteral("param:\n%1").arg(QString::fromUtf8(body)));
  auto op = std::make_unique<HTTPRequestOperation>(request, "POST", body);
  op->setTimeoutInterval(kTransportTimeoutSeconds);
  op->setStageTimeouts(kStageTimeoutSeconds, kStageTimeoutSeconds);
  // The closures own the helper and the helper owns the operation, so they hold each other until
  // cleanCachedNetworkOperation or stopLogin drops the operation. This lets an answer be handled
  // after the owner has let go.
  std::shared_ptr<QVBaseLoginEvent> keep = shared_from_this();
  auto* self = this;
  op->setCompletionBlock(
      [keep, self](HTTPRequestOperation& done, const QVariant& answer) {
        self->eventParamAnswered(answer.toByteArray(), false, done.statusCode(), done);
      },
      [keep, self](HTTPRequestOperation& done, const QString& error) {
        platform::log(QStringLiteral("%1").arg(error));
        self->eventParamAnswered(done.responseData(), true, done.statusCode(), done);
      });
  // Clears a cancel left by an earlier stop or leave; still set, it would make a time-out of this
  // request report a cancel as well.
  QVMeetingCenter::sharedInstance()->setCancelLogin(false);
  infoOperation_ = std::move(op);
  startOperation(infoOperation_.get());
  return true;
}

// The block runs at once on the main thread and is queued from any other. In the queued case the
// operation may be dropped before its turn, which the QPointer shows as null.
void QVBaseLauncherHelper::startOperation(HTTPRequestOperation* op) {
  std::shared_ptr<QVBaseLoginEvent> keep = shared_from_this();
  QPointer<HTTPRequestOperation> target(op);
  onMainThread([this, keep, target] {
    setIsLoading(true);
    setLoginTestTimerCount(0);
    // Installed before start(), so a completion that comes from within start() already finds the
    // timer and removes it.
    installLoginTestTimer();
    showProgressIndicator(true);
    if (target) target->start();
  });
}

void QVBaseLauncherHelper::stopLogin() {
  // Destroying a running operation cancels it without its completions.
  infoOperation_.reset();
  loginOperation_.reset();
  setModalWindow(nullptr);
  setLoginDelegate(nullptr);
  // A connectStep already queued still runs after this; the flag makes it end in reportCancelled
  // instead of connecting.
  QVMeetingCenter::sharedInstance()->setCancelLogin(true);
}

// Ends the first request, failed or not. A failed one is parsed too, since an error status can
// come with a readable answer; only when nothing can be read does the cause of the failure help to
// choose the text. Result 0 shows the expiry text whether the server said "fail" or gave no user
// name.
void QVBaseLauncherHelper::eventParamAnswered(const QByteArray& body, bool failed, int status,
                                              HTTPRequestOperation& op) {
  std::shared_ptr<QVBaseLoginEvent> keep = shared_from_this();
  setIsLoading(false);
  uninstallLoginTestTimer();
  if (failed) platform::log(QStringLiteral("statusCode: %1").arg(status));
  const int result = checkResponseXMLString(QString::fromUtf8(body));
  if (result == 1) {
    userPassword_ = linkUserCode_;
    testServerWithLauncherCodeApi(api_);
    callFastLoginWithLauncherCode(launcherCode_);
  } else if (result == 0) {
    reportFailure(QStringLiteral("会议信息已过期，请再次登陆后重试"));
  } else {
    const QString unreadable = QStringLiteral("解析会议信息错误，请确认后重试");
    reportFailure(failed ? requestFailureText(unreadable, op.failureCause()) : unreadable);
  }
  // Comes last, because op is still read above for its failure cause.
  cleanCachedNetworkOperation(&op);
}

// Besides judging the answer it sets userName_, which callFastLoginWithLauncherCode then needs.
// For result "ok" the param is Base64 of text lines, and the name is what follows "UserName=" up
// to the newline.
int QVBaseLauncherHelper::checkResponseXMLString(const QString& text) {
  if (text.isEmpty()) return -1;
  QVXMLError error;
  const std::optional<QVariantMap> doc = QVXMLReader::dictionaryForXMLString(text, &error);
  if (!doc) return -1;
  const QVariant response = doc->value(QStringLiteral("getEventParamResponse"));
  if (response.typeId() != QMetaType::QVariantMap) return -1;
  const QVariantMap fields = response.toMap();
  const QVariant result = fields.value(QStringLiteral("result"));
  if (result.typeId() != QMetaType::QString || result.toString().isEmpty()) return -1;
  const QString reason = fields.value(QStringLiteral("reason")).toString();
  // The answer's "param" holds the meeting's launch parameters: never logged.
  platform::log(QStringLiteral("getEventParam: result %1, reason \"%2\", %3 bytes")
                    .arg(result.toString(), reason)
                    .arg(text.toUtf8().size()));
  if (result.toString() == QLatin1String("fail")) {
    platform::log(QStringLiteral("fail reason: %1").arg(reason));
    return 0;
  }
  if (result.toString() != QLatin1String("ok")) return -1;
  const QVariant param = fields.value(QStringLiteral("param"));
  const QByteArray decoded = QByteArray::fromBase64(param.toString().toLatin1());
  if (param.typeId() != QMetaType::QString || decoded.isEmpty()) {
    userName_.clear();
  } else {
    const QString lines = QString::fromUtf8(decoded);
    const qsizetype at = lines.indexOf(QLatin1String("UserName="), 0, Qt::CaseInsensitive);
    const qsizetype end = at >= 0 ? lines.indexOf(QLatin1Char('\n'), at) : -1;
    // 9 is the length of "UserName=". For "UserName=bob\nA=1", at is 0 and end is 12, so mid(9, 3)
    // gives "bob". A name with no newline after it is not taken.
    if (at >= 0 && end >= 0) userName_ = lines.mid(at + 9, end - at - 9);
  }
  return userName_.isEmpty() ? 0 : 1;
}

// Contacts no server and ignores its argument: host and port come from the stored settings, and
// each falls back to its default on its own.
void QVBaseLauncherHelper::testServerWithLauncherCodeApi(const QString&) {
  const QString host = UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("ServerIP"));
  const QString port = UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("ServerPort"));
  launcherServer_ = host.isEmpty() ? QVMeetingUtility::defualtServerIP() : host;
  launcherServerPort_ = port.isEmpty() ? QVMeetingUtility::defualtServerPort() : port;
}

// Works from the members, not from its argument; checkResponseXMLString must have set the user
// name, or the entry ends as failed. The empty checks on server and port cover a direct call
// without testServerWithLauncherCodeApi.
void QVBaseLauncherHelper::callFastLoginWithLauncherCode(const QString&) {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  if (launcherServer_.isEmpty()) launcherServer_ = QVMeetingUtility::defualtServerIP();
  defaults.setObject(launcherServer_, QStringLiteral("testServerIP"));
  defaults.synchronize();
  if (launcherServerPort_.isEmpty()) launcherServerPort_ = QVMeetingUtility::defualtServerPort();
  defaults.setObject(launcherServerPort_, QStringLiteral("testServerPort"));
  defaults.synchronize();
  if (userName_.isEmpty()) {
    failedHideJoinMeetingView(QVariant());
    return;
  }
  // This fixed word arrives in place of a name. The utility supplies the name to use, and
  // shortUrlLogin_ makes connectStep take the launch code from the login answer instead of the
  // link.
  if (userName_ == QLatin1String("SortUrlLogin")) {
    userName_ = QVMeetingUtility::sharedUtility().getSortUrlLoginName(userName_);
    shortUrlLogin_ = true;
  }
  const QString name = userName_;
  defaults.setObject(name, QStringLiteral("testLoginUserName"));
  // Null, as from a link without userCode, leaves the stored secret alone; a code that is present
  // but empty is still written.
  if (!userPassword_.isNull()) platform::CredentialStore::shared().setSecret(QStringLiteral("testLoginPassword"), userPassword_);
  defaults.synchronize();
  QVMeetingCenter::sharedInstance()->setFixUserName(name);

  std::optional<QVPreparedRequest> prepared =
      QVMeetingUtility::sharedUtility().getUrlRequest(11, launcherServer_, launcherServerPort_, name, userPassword_);
  if (!prepared) {
    // No request can be made (no code, or a server setting that is no host): a failed request.
    loginFailed(QStringLiteral("no request"), nullptr);
    return;
  }
  auto op = std::make_unique<HTTPRequestOperation>(prepared->request, prepared->method, prepared->body);
  op->setResponse(HTTPRequestOperation::Response::kJSON);
  op->setTimeoutInterval(kTransportTimeoutSeconds);
  op->setStageTimeouts(kStageTimeoutSeconds, kStageTimeoutSeconds);
  std::shared_ptr<QVBaseLoginEvent> keep = shared_from_this();
  auto* self = this;
  op->setCompletionBlock(
      [keep, self](HTTPRequestOperation& done, const QVariant& answer) { self->loginAnswered(answer, done); },
      [keep, self](HTTPRequestOperation& done, const QString& error) { self->loginFailed(error, &done); });
  QVMeetingCenter::sharedInstance()->setCancelLogin(false);
  loginOperation_ = std::move(op);
  startOperation(loginOperation_.get());
}

void QVBaseLauncherHelper::loginAnswered(const QVariant& answer, HTTPRequestOperation& op) {
  std::shared_ptr<QVBaseLoginEvent> keep = shared_from_this();
  setIsLoading(false);
  uninstallLoginTestTimer();
  showWindowStateLabel(QStringLiteral("解析网络会议数据"), QVLoginStateProgress);
  if (QVMeetingCenter::sharedInstance()->cancelLogin()) {
    reportCancelled();
    cleanCachedNetworkOperation(&op);
    return;
  }
  // toLongLong gives 0 for a missing or non-numeric errorCode, so such an answer goes on to
  // acceptLoginAnswer and is judged there.
  if (answer.typeId() == QMetaType::QVariantMap && answer.toMap().value(QStringLiteral("errorCode")).toLongLong() != 0) {
    reportRefusal(answer);
    cleanCachedNetworkOperation(&op);
    return;
  }
  if (acceptLoginAnswer(answer)) {
    // The operation stays in loginOperation_ until connectStep drops it. If stopLogin destroys it
    // first, the pointer is null and the clean-up there does nothing.
    QPointer<HTTPRequestOperation> target(&op);
    QVDispatchThreadHelp::callInMainThread([this, keep, target] { connectStep(target.data()); });
    return;
  }
  reportFailure(QStringLiteral("读取会议启动参数失败，请确认后重试"));
  cleanCachedNetworkOperation(&op);
}

void QVBaseLauncherHelper::connectStep(HTTPRequestOperation* op) {
  std::shared_ptr<QVBaseLoginEvent> keep = shared_from_this();
  // Asked again, because a stop can come between the answer and this queued turn.
  if (QVMeetingCenter::sharedInstance()->cancelLogin()) {
    reportCancelled();
    cleanCachedNetworkOperation(op);
    return;
  }
  const QVariant stored = QVMeetingCenter::sharedInstance()->loginInfoDictionary().value(QStringLiteral("launcherCode"));
  const QString code = shortUrlLogin_ ? (stored.typeId() == QMetaType::QString ? stored.toString() : QString())
                                      : launcherCode_;
  if (!code.isEmpty()) {
    connectWithLaunchCode(code, userPassword_);
  } else {
    reportFailure(QStringLiteral("解析会议信息错误，请确认后重试"));
  }
  cleanCachedNetworkOperation(op);
}

// op is null when no request could be made; then kTransport serves as the cause and the clean-up
// returns at once.
void QVBaseLauncherHelper::loginFailed(const QString& error, HTTPRequestOperation* op) {
  std::shared_ptr<QVBaseLoginEvent> keep = shared_from_this();
  setIsLoading(false);
  uninstallLoginTestTimer();
  if (QVMeetingCenter::sharedInstance()->cancelLogin()) {
    reportCancelled();
    cleanCachedNetworkOperation(op);
    return;
  }
  reportTransportFailure(error, op != nullptr ? op->failureCause() : HTTPRequestOperation::Cause::kTransport);
  cleanCachedNetworkOperation(op);
}

// Compares pointers, so a finished operation empties only its own slot and a newer request in the
// same slot keeps running.
void QVBaseLauncherHelper::cleanCachedNetworkOperation(HTTPRequestOperation* operation) {
  if (operation == nullptr) return;
  if (infoOperation_.get() == operation) dropOperation(infoOperation_);
  if (loginOperation_.get() == operation) dropOperation(loginOperation_);
}

void QVBaseLauncherHelper::testLoginTestTimerFunc() {
  std::shared_ptr<QVBaseLoginEvent> keep = shared_from_this();
  uninstallLoginTestTimer();
  // Raised before cancel() below: requestFailureText takes a count above 0 as a time-out, which is
  // how a cancelled request comes to show the time-out text.
  setLoginTestTimerCount(loginTestTimerCount() + 1);
  if (isLoading()) {
    setIsLoading(false);
    // The cancelled request ends in its failure completion, which reports the time-out.
    showWindowStateLabel(QStringLiteral("连接服务器超时，请检查网络或服务器设置"), QVLoginStateTimeout);
    if (infoOperation_) infoOperation_->cancel();
    if (loginOperation_) loginOperation_->cancel();
  }
  if (QVMeetingCenter::sharedInstance()->cancelLogin()) {
    reportCancelled();
    QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
    // Clears only the connecting bit. The cast before the complement makes the mask 64 bits wide,
    // so higher state bits survive.
    coordinator->setLauncherState(coordinator->launcherState() & ~int64_t(QVLauncherStateConnecting));
  }
}

void QVBaseLauncherHelper::failedHideJoinMeetingView(const QVariant& sender) { entryFailedStep(sender); }
void QVBaseLauncherHelper::successHideJoinMeetingView(const QVariant& sender) { entrySuccessStep(sender, userPassword_); }

// The true passed here matters for a failed connect only: entryNotification then runs
// failedHideJoinMeetingView before it shows the error text.
void QVBaseLauncherHelper::didSelfLeaveBroadcastFor(const Notification& n) { entryNotification(kSelfLeave, n, true, userPassword_); }
void QVBaseLauncherHelper::didReceiveConnectFailed(const Notification& n) { entryNotification(kConnectFailed, n, true, userPassword_); }
void QVBaseLauncherHelper::didReceiveConnectResult(const Notification& n) { entryNotification(kConnectResult, n, true, userPassword_); }
void QVBaseLauncherHelper::didReceiveJoinResultFailed(const Notification& n) { entryNotification(kJoinFailed, n, true, userPassword_); }
void QVBaseLauncherHelper::didReceiveJoinResultSuccess(const Notification& n) { entryNotification(kJoinSuccess, n, true, userPassword_); }
