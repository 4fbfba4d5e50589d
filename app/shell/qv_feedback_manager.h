// QVFeedbackManager: the sender of feedback uploads. It keeps the hosts and ports of the
// feedback message and file services in the user defaults, makes the IDs under which uploads are
// filed, assembles the one-line JSON feedback message, and runs each upload as one HTTP POST
// (QVUploadRequestInfo), remembered in the upload queue by file ID: a delivered ID is not sent
// again in this process, a failed one is. Progress, success and failure are posted as
// "com.notification.upload.progress" / ".success" / ".failure" on the main thread, queued after
// the callback, with {"uploadInfo": the entry's values} (the entry's request description and
// operation stay in the queue: they are no values).
//
// Main thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <optional>

#include "app/platform/foundation/http_request_operation.h"
#include "app/shell/qv_upload_request_info.h"

namespace QVNotif {
inline constexpr char uploadProgress[] = "com.notification.upload.progress";
inline constexpr char uploadSuccess[] = "com.notification.upload.success";
inline constexpr char uploadFailure[] = "com.notification.upload.failure";
}  // namespace QVNotif

struct QVUploadEntry {
  QDateTime uploadTime;
  QByteArray resultData;
  QString resourceID;
  std::unique_ptr<QVUploadRequestInfo> requestInfo;
  std::unique_ptr<platform::HTTPRequestOperation> operation;
  bool result = false;
  bool error = false;
  // The values a notification carries.
  QVariantMap values() const;
};

class QVFeedbackManager : public QObject {
  Q_OBJECT
 public:
  static QVFeedbackManager* sharedInstance();

  QString feedbackUrl() const;
  void setFeedbackUrl(const QString& host);
  QString feedbackFileUrl() const;
  void setFeedbackFileUrl(const QString& host);
  qint64 feedbackPort() const;
  void setFeedbackPort(qint64 port);
  qint64 feedbackFilePort() const;
  void setFeedbackFilePort(qint64 port);
  // The login answer names the services crosswise: its "feedbackFileUrl" is the message host,
  // its "feedbackUrl" the file host. Each is stored when the answer holds it; ports stay.
  void updateFeedbackSettingWithInfo(const QVariantMap& info);

  static QString uuidIDString();
  static QString uuidIDTimeString();
  static QString dataIDWithData(const QByteArray& data);
  static bool checkFileOK(const QString& path);
  static QString encoderFileID(const QString& text);
  static QString fileIDWithFile(const QString& path);

  // The JSON message; the bare message when no launch link is cached.
  static QString jsonStringWithMessage(const QString& message, const QString& download_url);
  static std::optional<QByteArray> dataWithContentsOfFile(const QString& path);

  bool uploadWithContentsOfFile(const QString& path, const QString& host, qint64 port);
  bool uploadWithFileData(const QByteArray& data, const QString& file_id, const QString& host, qint64 port);
  bool uploadWithFileData(const QByteArray& data, const QString& file_id, const QString& host, qint64 port,
                          const QString& content_type);

  const QMap<QString, std::shared_ptr<QVUploadEntry>>& uploadQueue() const { return queue_; }

 private:
  QVFeedbackManager() = default;
  void post(const char* name, const QString& file_id, const QVariantMap& extra);
  void finished(platform::HTTPRequestOperation& op, const QString& file_id, bool ok);

  QMap<QString, std::shared_ptr<QVUploadEntry>> queue_;
};
