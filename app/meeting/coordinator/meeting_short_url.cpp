// The meeting's short link from the login server's REST service, with its retry chain.
#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkRequest>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/foundation/http_request_operation.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/process_info.h"
#include "app/platform/foundation/run_loop.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/util/json_string_fix.h"
#include "app/util/product_version.h"
#include "app/util/qv_dispatch_thread_help.h"

using platform::HTTPRequestOperation;

namespace {

constexpr char kShortUrlNotification[] = "broadcastManager:upgradedMeetingShortUrl:";
constexpr double kRetrySeconds = 3.0;
constexpr double kRequestTimeoutSeconds = 120.0;

// Falls back to the process name and ProductVersion when Qt's application name or version is
// empty; name "Meet" and version "2.1" on system 14.5.0 give "Meet/2.1 (Mac OS X 14.5.0)".
QString userAgent() {
  QString name = QCoreApplication::applicationName();
  if (name.isEmpty()) name = platform::ProcessInfo::processName();
  QString version = QCoreApplication::applicationVersion();
  if (version.isEmpty()) version = ProductVersion::current();
  const platform::OperatingSystemVersion os = platform::ProcessInfo::operatingSystemVersion();
  return QStringLiteral("%1/%2 (Mac OS X %3.%4.%5)")
      .arg(name, version)
      .arg(os.majorVersion)
      .arg(os.minorVersion)
      .arg(os.patchVersion);
}

// The method is named by a string, so the compiler does not notice a rename of
// retestMeetingShortUrl().
void retryLater(QVMeetingDelegate* coordinator) {
  platform::performSelectorAfterDelay(coordinator, "retestMeetingShortUrl", QVariant(), kRetrySeconds);
}

}  // namespace

// An installed joinWebUrl_ takes over completely: it gets the info unchecked and the answer is
// true. Otherwise only a map is accepted, and a non-empty gPcode wins over pcode: gPcode "" with
// pcode "123" sends "123".
bool QVMeetingDelegate::updateJoinWebUrlWithInfo(const QVariant& info) {
  if (joinWebUrl_) {
    joinWebUrl_(info);
    return true;
  }
  if (info.typeId() != QMetaType::QVariantMap) return false;
  const QVariantMap map = info.toMap();
  const QString userSign = map.value(QStringLiteral("userSign")).toString();
  QString password = map.value(QStringLiteral("gPcode")).toString();
  if (password.isEmpty()) password = map.value(QStringLiteral("pcode")).toString();
  return updateJoinWebUrlWithPassword(password, userSign);
}

// True means that a request was made and its start arranged, not that a link came. infoOperation_
// holds one request at a time; a call while it is set cancels that request and answers false. The
// refusals for an empty userSign, an empty password or a missing service URL schedule no retry.
bool QVMeetingDelegate::updateJoinWebUrlWithPassword(const QString& password, const QString& userSign,
                                                     const QString& version) {
  if (infoOperation_) {
    // Its failure completion follows at once and retries with a fresh request.
    infoOperation_->cancel();
    return false;
  }
  if (userSign.isEmpty()) {
    platform::log(QStringLiteral("userSign为空！"));
    return false;
  }
  const QString isVersion = version.isEmpty() ? QStringLiteral("1.0.0") : version;
  if (password.isEmpty()) {
    platform::log(QStringLiteral("userPassword为空！"));
    return false;
  }
  const std::optional<QUrl> url =
      serviceUrl_ ? serviceUrl_(QStringLiteral("/rest/confManage/getShortUrlVellic")) : std::nullopt;
  if (!url) return false;
  const QByteArray body = "{\"pCode\":\"" + password.toUtf8() + "\",\"userSign\":\"" +
                          QByteArray::fromStdString(QVJSONStringFix::stringGetByJSON(userSign)) +
                          "\",\"isVersion\":\"" + isVersion.toUtf8() + "\"}";
  QNetworkRequest request(*url);
  // Counts the bytes of the UTF-8 body, not its characters, so the body must be complete before
  // this line.
  request.setRawHeader("Content-Length", QByteArray::number(body.size()));
  request.setRawHeader("Connection", "Keep-Alive");
  request.setRawHeader("Content-Type", "application/json;charset=UTF-8");
  request.setRawHeader("User-Agent", userAgent().toUtf8());
  infoOperation_ = std::make_unique<HTTPRequestOperation>(request, "POST", body);
  infoOperation_->setResponse(HTTPRequestOperation::Response::kJSON);
  infoOperation_->setTimeoutInterval(kRequestTimeoutSeconds);
  QPointer<QVMeetingDelegate> self(this);
  // The addresses are compared before the reset, so that a late completion cannot destroy a newer
  // request that has taken the slot.
  auto clear = [self](HTTPRequestOperation* done) {
    QVDispatchThreadHelp::callInMainThread([self, done] {
      if (self && self->infoOperation_.get() == done) self->infoOperation_.reset();
    });
  };
  infoOperation_->setCompletionBlock(
      [self, clear](HTTPRequestOperation& done, const QVariant& answer) {
        platform::log(QStringLiteral("responseObject, %1").arg(QString::fromLatin1(answer.typeName())));
        // An answer that is no map, or has a non-zero errorCode, only frees the slot and is not
        // retried. A missing errorCode reads as 0 and counts as success.
        if (self && answer.typeId() == QMetaType::QVariantMap) {
          const QVariantMap map = answer.toMap();
          if (map.value(QStringLiteral("errorCode")).toLongLong() == 0) {
            const QVariant link = map.value(QStringLiteral("shortUrl"));
            QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
            // Without a shortUrl key the login info stays as it was, while the centre's link
            // becomes empty.
            if (link.isValid()) center->loginInfoDictionary().insert(QStringLiteral("shortUrl"), link);
            center->setMeetingShortUrl(link.toString());
            const QString text = link.toString();
            QVDispatchThreadHelp::callInMainThread([text] {
              QVariantMap object;
              if (!text.isEmpty()) object.insert(QStringLiteral("shortUrl"), text);
              platform::NotificationCenter::defaultCenter().postNotificationName(
                  QString::fromLatin1(kShortUrlNotification), object);
            });
          }
        }
        clear(&done);
      },
      [self](HTTPRequestOperation& done, const QString&) {
        platform::log(QStringLiteral("statusCode: %1").arg(done.statusCode()));
        HTTPRequestOperation* gone = &done;
        // The slot is freed before the retry is scheduled: retestMeetingShortUrl() returns at once
        // while infoOperation_ is set, which would end the chain.
        QVDispatchThreadHelp::callInMainThread([self, gone] {
          if (!self) return;
          if (self->infoOperation_.get() == gone) self->infoOperation_.reset();
          retryLater(self.data());
        });
      });
  HTTPRequestOperation* op = infoOperation_.get();
  // The start belongs on the application's main thread; from another thread it is passed over, and
  // the QPointer skips it if the operation was destroyed in the meantime.
  if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
    op->start();
  } else {
    QPointer<HTTPRequestOperation> target(op);
    QVDispatchThreadHelp::callInMainThread([target] {
      if (target) target->start();
    });
  }
  return true;
}

// One step of the retry chain: a known link is announced again without a request, a reached
// meeting requests one with the login info of that moment, and otherwise the next look comes 3
// seconds later.
void QVMeetingDelegate::retestMeetingShortUrl() {
  if (infoOperation_) return;
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (!center->meetingShortUrl().isEmpty()) {
    postMeetingShortUrlUpdate();
  } else if (center->isMeetingReach()) {
    QPointer<QVMeetingDelegate> self(this);
    QVDispatchThreadHelp::callInMainThread([self] {
      if (self) self->updateJoinWebUrlWithInfo(QVMeetingCenter::sharedInstance()->loginInfoDictionary());
    });
  } else {
    retryLater(this);
  }
}

// Uses the same notification name and map as a successful request, so one observer serves both; an
// empty link is sent as a map without the key.
void QVMeetingDelegate::postMeetingShortUrlUpdate() {
  const QString link = QVMeetingCenter::sharedInstance()->meetingShortUrl();
  QVariantMap object;
  if (!link.isEmpty()) object.insert(QStringLiteral("shortUrl"), link);
  QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
      platform::Notification{QString::fromLatin1(kShortUrlNotification), object, {}}, false);
}
