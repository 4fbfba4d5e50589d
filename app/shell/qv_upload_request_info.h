// QVUploadRequestInfo: one whole-file upload to the feedback services, addressed by a query of
// version, check digest, file ID, size and start offset, with the body and a "Range" header over
// it; it builds the upload URL (always HTTPS, the port in the authority), the download URL under which the service later offers the file,
// a text dump for the log and the request itself, whose "Host" names the server as that URL does.
// QVUploadRange: the inclusive byte range of the "Range" header.
//
// The check digest mixes the file ID with the shared upload constant, a setting: the user
// default "feedback.uploadConstant", else the build's PELTRIX_FEEDBACK_UPLOAD_CONSTANT. Neither
// the constant nor anything holding it is ever logged (the dump shows only the digest).
//
// Main thread (the design's atomic accessors are not needed: nothing shares a description).
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtNetwork/QNetworkRequest>

#include <memory>
#include <optional>
#include <vector>

class QVUploadRange {
 public:
  static QVUploadRange rangeWith(qint64 first, qint64 last);
  qint64 first() const { return first_; }
  void setFirst(qint64 v) { first_ = v; }
  qint64 last() const { return last_; }
  void setLast(qint64 v) { last_ = v; }
  bool isValid() const { return first_ != -1 && last_ != -1 && last_ >= first_; }
  qint64 length() const { return isValid() ? last_ - first_ + 1 : 0; }
  // "first-last", or "0-" when not valid.
  QString string() const;

 private:
  qint64 first_ = -1;
  qint64 last_ = -1;
};

// The request getURLRequest makes: Qt's request, its method and its body.
struct QVURLRequest {
  QNetworkRequest request;
  QByteArray method;
  QByteArray body;
  double timeout_s = 30.0;
};

class QVUploadRequestInfo {
 public:
  static constexpr char kUploadConstantKey[] = "feedback.uploadConstant";
  // The shared upload constant in force.
  static QString sharedUploadConstant();

  static std::unique_ptr<QVUploadRequestInfo> requestWithHost(const QString& host, const QString& port,
                                                              const QString& ver, const QString& fileID,
                                                              const QByteArray& fileData,
                                                              const std::optional<QString>& password);

  // Plain properties; a null QString is nil.
  QString host, port, method, version, check, range, fileID, passwordID, userAgent;
  qint64 fileSize = 0;
  double timeOut = 30.0;
  QNetworkRequest::CacheLoadControl cachePolicy = QNetworkRequest::PreferNetwork;
  QByteArray requestData;
  std::optional<QVUploadRange> requestRange;
  std::vector<QVUploadRange> userRanges;

  // Effective values.
  QString getHost() const { return host; }
  QString getPort() const { return port; }
  QString getMethod() const { return method.isNull() ? QStringLiteral("POST") : method; }
  QString getVers() const { return version.isNull() ? QStringLiteral("1") : version; }
  QString getFileID() const { return fileID.isNull() ? QStringLiteral("expression") : fileID; }
  QString getCheck() const { return check.isNull() ? makeCheckString() : check; }
  QString getUserAgent() const { return userAgent.isNull() ? stringUserAgent() : userAgent; }

  QString makeCheckString() const;
  static QString stringUserAgent();

  QMap<QString, QString> headerField() const { return headerFields_; }
  void setHeadField(const QString& name, const QString& value);
  void removeHeadField(const QString& name);
  void setHTTPHeadMethod(const QString& m);
  void setHTTPHeadBodyData(const QByteArray& data) { requestData = data; }
  void setHTTPHeadBodyData(const QByteArray& data, const std::optional<QVUploadRange>& r);
  void setHTTPHeadBodyFileSize(qint64 size) { fileSize = size; }
  void resetHeadFieldRange(const QVUploadRange& r);
  void appendHeadFieldRange(const std::optional<QVUploadRange>& r);
  void resetRequestCachePolicy(QNetworkRequest::CacheLoadControl policy, double timeout_s);
  void checkCurrentUploadRange();
  void resetCurrentHeaderFielad();
  QString getHttpUploadURL(const QString& unused = {}) const;
  QString getHttpDownloadURL(const QString& suffix) const;
  std::optional<QVURLRequest> getURLRequest();
  QString debugDescription();
  QString description() { return debugDescription(); }

 private:
  QString query(bool with_range) const;
  // https://host[:port]/path/?query, or empty when the host names no server.
  QString serviceURL(const QString& query_text) const;
  // The upload URL's host and port as a "Host" header names them; empty without a URL.
  QString serviceAuthority() const;
  QMap<QString, QString> headerFields_;
};
