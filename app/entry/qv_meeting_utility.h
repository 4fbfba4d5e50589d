// QVMeetingUtility: the entry flows' gateway to the meeting service's REST interface and the
// keeper of the quick-login server ("ServerIP", "ServerPort"). It builds the quick-login request
// (POST https://host:port/rest/user/quickLoginNet, JSON body), turns its answer into the text
// to show and into the meeting options, and runs the quick login again for the meeting state's
// join check (QVLoginCheckService).
//
// Addresses are built from the host and port as URL fields, never by formatting text: a host
// that is not a plain host name or address (one holding "/", "?", "#" or "@", say) or a port that
// is no number gives no request. The built-in host is the build setting
// PELTRIX_DEFAULT_SERVER_HOST ("localhost"), the port "443". Request bodies and answers are
// never logged (they carry the meeting password and key material).
//
// YWExtraInitParamDescription: the options record's text form, for logs.
//
// Class operations: any thread. The shared instance and its request: main thread.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtNetwork/QNetworkRequest>

#include <functional>
#include <memory>
#include <optional>

#include "app/bridge/yw_extra_init_param.h"
#include "app/platform/foundation/geometry.h"
#include "app/meeting/state/meeting_services.h"

namespace platform {
class HTTPRequestOperation;
}

QString YWExtraInitParamDescription(const YWExtraInitParam& param);

// A request ready to send: the URL and headers, and the body.
struct QVPreparedRequest {
  QNetworkRequest request;
  QByteArray method;
  QByteArray body;
};

class QVMeetingUtility : public QObject, public QVLoginCheckService {
  Q_OBJECT
 public:
  static QVMeetingUtility& sharedUtility();
  ~QVMeetingUtility() override;

  static QString defualtServerIP();
  static QString defualtServerPort() { return QStringLiteral("443"); }
  static QString serverIPString();
  static QString serverPortString();
  static void setServerIP(const QString& host);
  static void setServerPort(const QString& port);
  // nil when the answer is not a dictionary.
  static std::optional<QString> errorMessage(const QVariant& answer);
  // "https://host:port<path>", or nil for a host that is not a valid host or a port that is no
  // number (an empty port is 443).
  static std::optional<QUrl> serviceUrl(const QString& host, const QString& port, const QString& path);

  platform::Size videoBestQuality(int64_t quality) const;
  // nil for a nil (invalid) answer; an answer that is not a dictionary reads every member as missing.
  std::optional<YWExtraInitParam> paramWithObject(const QVariant& answer) const;
  std::optional<QVPreparedRequest> getUrlRequest(int clientType, const QString& serverIP, const QString& serverPort,
                                                 const QString& userName, const QString& password) const;
  QString getSortUrlLoginName(const QVariant& unused = {}) const;

  bool isLoading() const { return isLoading_; }
  platform::HTTPRequestOperation* loginOperation() const { return loginOperation_.get(); }
  void cleanLoginOperation();

  // QVLoginCheckService.
  bool recontentLoginOperation(int64_t clientType, const QString& userName, const QString& password, Success success,
                               Error error, Failure failure) override;
  QString errorMessage(const QVariantMap& answer) override { return errorMessage(QVariant(answer)).value_or(QString()); }
  // Makes this the meeting state's join check and the coordinator's login-server address.
  static void installServices();

  // Tests: the computer's host name (a null text: the real one).
  static void setHostNameForTests(const QString& name);

 private:
  QVMeetingUtility();

  bool isLoading_ = false;
  std::unique_ptr<platform::HTTPRequestOperation> loginOperation_;
};
