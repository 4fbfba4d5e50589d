#include "app/shell/qv_upload_request_info.h"

#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include "app/platform/foundation/process_info.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/shell/bundle_info.h"
#include "app/util/digest.h"

#ifndef PELTRIX_FEEDBACK_UPLOAD_CONSTANT
#define PELTRIX_FEEDBACK_UPLOAD_CONSTANT "kavrin.feedback.7Qm2"
#endif

QVUploadRange QVUploadRange::rangeWith(qint64 first, qint64 last) {
  QVUploadRange r;
  r.first_ = first;
  r.last_ = last;
  return r;
}

QString QVUploadRange::string() const {
  return isValid() ? QStringLiteral("%1-%2").arg(first_).arg(last_) : QStringLiteral("0-");
}

QString QVUploadRequestInfo::sharedUploadConstant() {
  const QString stored = platform::UserDefaults::standardUserDefaults().stringForKey(kUploadConstantKey);
  return stored.isEmpty() ? QStringLiteral(PELTRIX_FEEDBACK_UPLOAD_CONSTANT) : stored;
}

std::unique_ptr<QVUploadRequestInfo> QVUploadRequestInfo::requestWithHost(const QString& host, const QString& port,
                                                                          const QString& ver, const QString& fileID,
                                                                          const QByteArray& fileData,
                                                                          const std::optional<QString>& password) {
  auto info = std::make_unique<QVUploadRequestInfo>();
  info->host = host;
  info->port = port;
  info->version = ver.isNull() ? QStringLiteral("1") : ver;
  info->fileID = fileID;
  info->requestData = fileData;
  info->fileSize = fileData.size();
  info->passwordID = password.has_value() ? *password : sharedUploadConstant();
  info->userAgent = stringUserAgent();
  info->timeOut = 30.0;
  info->cachePolicy = QNetworkRequest::PreferNetwork;
  info->setHTTPHeadBodyData(fileData, QVUploadRange::rangeWith(0, info->fileSize - 1));
  return info;
}

QString QVUploadRequestInfo::makeCheckString() const {
  if (fileID.isNull()) return {};
  return QVMD5StringOfString(fileID + (passwordID.isNull() ? sharedUploadConstant() : passwordID));
}

QString QVUploadRequestInfo::stringUserAgent() {
  QString name = QVBundleInfo::executableName();
  if (name.isEmpty()) name = QVBundleInfo::bundleIdentifier();
  QString version = QVBundleInfo::shortVersion();
  if (version.isEmpty()) version = QVBundleInfo::bundleVersion();
  const platform::OperatingSystemVersion os = platform::ProcessInfo::operatingSystemVersion();
  const QString system = QStringLiteral("Version %1.%2.%3").arg(os.majorVersion).arg(os.minorVersion).arg(os.patchVersion);
  return QStringLiteral("%1/%2 (Mac OS X %3)").arg(name, version, system);
}

void QVUploadRequestInfo::setHeadField(const QString& name, const QString& value) {
  if (name.isNull() || value.isNull()) return;
  headerFields_.insert(name, value);
}

void QVUploadRequestInfo::removeHeadField(const QString& name) {
  if (!name.isNull()) headerFields_.remove(name);
}

void QVUploadRequestInfo::setHTTPHeadMethod(const QString& m) {
  method = m.isNull() ? QStringLiteral("POST") : m;
}

void QVUploadRequestInfo::setHTTPHeadBodyData(const QByteArray& data, const std::optional<QVUploadRange>& r) {
  requestData = data;
  requestRange = r;
  range = r.has_value() ? r->string() : QString();
}

void QVUploadRequestInfo::resetHeadFieldRange(const QVUploadRange& r) { range = r.isValid() ? r.string() : QString(); }

void QVUploadRequestInfo::appendHeadFieldRange(const std::optional<QVUploadRange>& r) {
  if (r.has_value()) userRanges.push_back(*r);
  QStringList parts;
  for (const QVUploadRange& each : userRanges) {
    if (each.isValid()) parts << each.string();
  }
  const QString joined = parts.join(',');
  if (!joined.isEmpty()) range = joined;
}

void QVUploadRequestInfo::resetRequestCachePolicy(QNetworkRequest::CacheLoadControl policy, double timeout_s) {
  cachePolicy = policy;
  timeOut = timeout_s;
}

void QVUploadRequestInfo::checkCurrentUploadRange() {
  if (range.isEmpty() && getMethod() == QLatin1String("POST")) range = QStringLiteral("0-");
}

void QVUploadRequestInfo::resetCurrentHeaderFielad() {
  checkCurrentUploadRange();
  // The server as the request's URL names it, never this machine's address: a server of
  // several names, and any proxy on the way, goes by it.
  const QString authority = serviceAuthority();
  if (authority.isEmpty()) {
    removeHeadField("Host");
  } else {
    setHeadField("Host", authority);
  }
  setHeadField("Connection", "Keep-Alive");
  setHeadField("User-Agent", getUserAgent());
  setHeadField("Content-Length", QString::number(requestData.size()));
  setHeadField("Range", "bytes=" + range);
}

QString QVUploadRequestInfo::query(bool with_range) const {
  QString q = QStringLiteral("?ver=%1&check=%2&fid=%3&fsize=%4").arg(getVers(), getCheck(), getFileID()).arg(fileSize);
  if (with_range) q += QStringLiteral("&range=%1").arg(0);
  return q;
}

QString QVUploadRequestInfo::serviceURL(const QString& query_text) const {
  // The host may come with its own scheme, port or path (the login answer's hosts do): the port
  // goes into the authority, never after the path. Uploads carry diagnosis archives, so they go
  // over HTTPS only: no scheme or "http" both become "https".
  QString text = getHost().trimmed();
  if (!text.contains(QLatin1String("://"))) text.prepend(QStringLiteral("https://"));
  QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return QString("");
  url.setScheme(QStringLiteral("https"));
  bool ok = false;
  const int number = getPort().toInt(&ok);
  if (url.port() == -1 && ok && number > 0 && number <= 65535) url.setPort(number);
  QString path = url.path();
  if (!path.endsWith('/')) path += '/';
  url.setPath(path);
  url.setQuery(query_text, QUrl::TolerantMode);
  return url.toString(QUrl::FullyEncoded);
}

QString QVUploadRequestInfo::serviceAuthority() const {
  QUrl url(getHttpUploadURL(), QUrl::StrictMode);
  url.setUserInfo(QString());  // never a name or password the host setting carried
  return url.isValid() ? url.authority(QUrl::FullyEncoded) : QString();
}

QString QVUploadRequestInfo::getHttpUploadURL(const QString&) const {
  if (getMethod() != QLatin1String("POST")) return QString("");
  return serviceURL(query(true).mid(1));
}

QString QVUploadRequestInfo::getHttpDownloadURL(const QString& suffix) const {
  if (getMethod() != QLatin1String("POST")) return QString("");
  QString q = query(false).mid(1);
  if (!suffix.isEmpty()) q += "&suffix=" + suffix;
  return serviceURL(q);
}

std::optional<QVURLRequest> QVUploadRequestInfo::getURLRequest() {
  if (getMethod() != QLatin1String("POST")) return std::nullopt;
  QVURLRequest out;
  const QString address = getHttpUploadURL();
  if (address.isEmpty()) return std::nullopt;  // a host that names no server
  out.request = QNetworkRequest(QUrl(address, QUrl::StrictMode));
  out.request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, cachePolicy);
  out.timeout_s = timeOut;
  resetCurrentHeaderFielad();
  for (auto it = headerFields_.begin(); it != headerFields_.end(); ++it) {
    out.request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
  }
  if (!requestData.isEmpty()) {
    out.body = requestData;
    out.request.setRawHeader("Content-Length", QByteArray::number(requestData.size()));
  }
  out.method = "POST";
  return out;
}

QString QVUploadRequestInfo::debugDescription() {
  QString text = getMethod() + " " + getHttpUploadURL() + " " + "HTTP/1.1" + "\r\n";
  resetCurrentHeaderFielad();
  for (auto it = headerFields_.begin(); it != headerFields_.end(); ++it) text += it.key() + "=" + it.value() + "\r\n";
  text += "\r\n";
  return text;
}
