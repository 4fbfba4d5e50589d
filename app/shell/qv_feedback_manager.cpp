#include "app/shell/qv_feedback_manager.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>

#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/notification_center.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/shell/shell_collaborators.h"
#include "app/util/digest.h"
#include "app/util/json_string_fix.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"

namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }

void storeNow(const QString& key, const QVariant& value) {
  defaults().setObject(value, key);
  defaults().synchronize();
}

qint64 storedPort(const QString& key, qint64 fallback) {
  const QVariant v = defaults().objectForKey(key);
  return v.isValid() ? QVLongLongValue(v) : fallback;
}

// A nil value in a format slot reads "(null)", as the file IDs have always been made.
QString orNull(const QString& text) { return text.isNull() ? QStringLiteral("(null)") : text; }

}  // namespace

QVariantMap QVUploadEntry::values() const {
  return QVariantMap{{"uploadTime", uploadTime}, {"resultData", resultData}, {"resourceID", resourceID},
                     {"result", result},         {"error", error}};
}

QVFeedbackManager* QVFeedbackManager::sharedInstance() {
  static QVFeedbackManager* instance = new QVFeedbackManager();  // lives until exit
  return instance;
}

QString QVFeedbackManager::feedbackUrl() const { return defaults().stringForKey("feedbackUrl"); }
void QVFeedbackManager::setFeedbackUrl(const QString& host) {
  if (!host.isNull()) storeNow("feedbackUrl", host);
}
QString QVFeedbackManager::feedbackFileUrl() const { return defaults().stringForKey("feedbackFileUrl"); }
void QVFeedbackManager::setFeedbackFileUrl(const QString& host) {
  if (!host.isNull()) storeNow("feedbackFileUrl", host);
}
qint64 QVFeedbackManager::feedbackPort() const { return storedPort("feedbackPort", 8888); }
void QVFeedbackManager::setFeedbackPort(qint64 port) {
  if (port >= 0 && port <= 65535) storeNow("feedbackPort", QVStringFromLongLong(port));
}
qint64 QVFeedbackManager::feedbackFilePort() const { return storedPort("feedbackFilePort", 8080); }
void QVFeedbackManager::setFeedbackFilePort(qint64 port) {
  if (port >= 0 && port <= 65535) storeNow("feedbackFilePort", QVStringFromLongLong(port));
}

void QVFeedbackManager::updateFeedbackSettingWithInfo(const QVariantMap& info) {
  if (info.contains("feedbackFileUrl")) storeNow("feedbackUrl", info.value("feedbackFileUrl").toString());
  if (info.contains("feedbackUrl")) storeNow("feedbackFileUrl", info.value("feedbackUrl").toString());
}

QString QVFeedbackManager::uuidIDString() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

QString QVFeedbackManager::uuidIDTimeString() {
  return QString::number(static_cast<quint64>(platform::Clock::steadyNs())) + "_" + uuidIDString();
}

QString QVFeedbackManager::dataIDWithData(const QByteArray& data) { return QVMD5StringOfData(data); }

bool QVFeedbackManager::checkFileOK(const QString& path) {
  return !path.isEmpty() && QFileInfo(path).isFile();
}

QString QVFeedbackManager::encoderFileID(const QString& text) {
  if (text.isEmpty()) return {};
  QString out;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                       u == '_' || u == '.' || u == '~' || u == '(' || u == ')';
    if (plain) {
      out += c;
    } else if (u == ' ') {
      out += '+';
    } else {
      out += QStringLiteral("%%1").arg(u & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    }
  }
  return out;
}

QString QVFeedbackManager::fileIDWithFile(const QString& path) {
  if (!checkFileOK(path)) return {};
  const QString name = QFileInfo(path).completeBaseName();
  QString class_id = defaults().stringForKey("ClassID");
  QString crash_time = defaults().stringForKey("crashFileMakeTime");
  if (!class_id.isNull()) class_id.replace(' ', '-');
  if (!crash_time.isNull()) crash_time.replace(' ', '-');
  const QString id = QStringLiteral("%1-%2-%3-%4-%5")
                         .arg(name, orNull(class_id))
                         .arg(defaults().integerForKey("SiteID"))
                         .arg(defaults().integerForKey("MyID"))
                         .arg(orNull(crash_time));
  return encoderFileID(id);
}

QString QVFeedbackManager::jsonStringWithMessage(const QString& message, const QString& download_url) {
  QVShellCollaborators& others = QVShellCollaborators::shared();
  const std::optional<QString> code = others.readLastLauncherCode();
  if (!code.has_value() || code->isEmpty()) return message;
  const std::optional<QVariantMap> fields = others.testLauncherCode(*code);
  QStringList members;
  const auto add = [&members](const char* key, const QString& value) {
    members << QStringLiteral("\"%1\":\"%2\"").arg(QLatin1String(key), QVJSONStringFix::fixStringGetByJSON(value));
  };
  const auto addPresent = [&add](const char* key, const QString& value) {
    if (!value.isEmpty()) add(key, value);
  };
  if (fields.has_value()) {
    addPresent("siteid", fields->value("siteID").toString());
    addPresent("confid", fields->value("evtID").toString());
    addPresent("userid", fields->value("userID").toString());
  }
  addPresent("username", defaults().stringForKey("loginUserName"));
  add("message", message);
  members << QStringLiteral("\"product\":\"1\"") << QStringLiteral("\"service\":\"1\"")
          << QStringLiteral("\"terminal\":\"iphone\"");
  addPresent("file", download_url);
  return "{" + members.join(',') + "}";
}

std::optional<QByteArray> QVFeedbackManager::dataWithContentsOfFile(const QString& path) {
  if (!checkFileOK(path)) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    platform::log("map file error: " + file.errorString());
    return std::nullopt;
  }
  if (file.size() == 0) return QByteArray("");
  uchar* mapped = file.map(0, file.size());
  if (mapped == nullptr) {
    platform::log("map file error: " + file.errorString());
    return std::nullopt;
  }
  QByteArray bytes(reinterpret_cast<const char*>(mapped), file.size());
  file.unmap(mapped);
  return bytes;
}

bool QVFeedbackManager::uploadWithContentsOfFile(const QString& path, const QString& host, qint64 port) {
  if (!checkFileOK(path)) {
    platform::log("filePath is nil or not has!");
    return false;
  }
  return uploadWithFileData(dataWithContentsOfFile(path).value_or(QByteArray()), fileIDWithFile(path), host, port);
}

bool QVFeedbackManager::uploadWithFileData(const QByteArray& data, const QString& file_id, const QString& host,
                                           qint64 port) {
  return uploadWithFileData(data, file_id, host, port, QString());
}

bool QVFeedbackManager::uploadWithFileData(const QByteArray& data, const QString& file_id, const QString& host,
                                           qint64 port, const QString& content_type) {
  if (host.isEmpty()) {
    platform::log("serverIP is nil");
    return false;
  }
  if (port < 0 || port > 65535) {
    platform::log("serverPort is error range");
    return false;
  }
  if (auto it = queue_.find(file_id); it != queue_.end()) {
    if ((*it)->result) return true;  // delivered before: not again
    if ((*it)->error) queue_.erase(it);
  }
  auto info = QVUploadRequestInfo::requestWithHost(host, QString::number(port), "1", file_id, data, std::nullopt);
  platform::log(info->description());
  std::optional<QVURLRequest> request = info->getURLRequest();
  if (!request.has_value()) {
    platform::log("serverIP names no server: " + host);
    return false;
  }
  if (!content_type.isEmpty()) request->request.setRawHeader("Content-Type", content_type.toUtf8());
  auto operation = std::make_unique<platform::HTTPRequestOperation>(request->request, request->method, request->body);
  operation->setTimeoutInterval(request->timeout_s);
  platform::HTTPRequestOperation* op = operation.get();
  op->setUploadProgressBlock([this, file_id](qint64 bytes, qint64 total, qint64 expected) {
    post(QVNotif::uploadProgress, file_id,
         {{"bytesWritten", QString::number(bytes)},
          {"totalBytesWritten", QString::number(total)},
          {"totalBytesExpectedToWrite", QString::number(expected)}});
  });
  op->setCompletionBlock([this, file_id](platform::HTTPRequestOperation& o, const QVariant&) { finished(o, file_id, true); },
                         [this, file_id](platform::HTTPRequestOperation& o, const QString&) { finished(o, file_id, false); });
  if (file_id.isNull()) return true;  // no entry, nothing started
  auto entry = std::make_shared<QVUploadEntry>();
  entry->uploadTime = QDateTime::fromMSecsSinceEpoch(platform::Clock::wallUs() / 1000);
  entry->resultData = data;
  entry->resourceID = file_id;
  entry->requestInfo = std::move(info);
  entry->operation = std::move(operation);
  queue_.insert(file_id, entry);
  op->start();
  return true;
}

void QVFeedbackManager::finished(platform::HTTPRequestOperation& op, const QString& file_id, bool ok) {
  if (ok) {
    platform::log(QStringLiteral("feedback upload answered %1 bytes").arg(op.responseData().size()));
    if (!op.responseData().isEmpty()) platform::log(QString::fromUtf8(op.responseData()));
  }
  for (const std::shared_ptr<QVUploadEntry>& entry : queue_) {
    if (entry->operation.get() != &op) continue;
    if (ok) {
      entry->result = true;
    } else {
      entry->error = true;
    }
  }
  post(ok ? QVNotif::uploadSuccess : QVNotif::uploadFailure, file_id, {});
}

void QVFeedbackManager::post(const char* name, const QString& file_id, const QVariantMap& extra) {
  const auto it = queue_.constFind(file_id);
  if (it == queue_.constEnd()) return;
  QVariantMap object = extra;
  object.insert("uploadInfo", (*it)->values());
  const QString notification = QString::fromLatin1(name);
  // Observers run after the callback has returned, on the main thread.
  QVDispatchThreadHelp::callInMainThread([notification, object] {
    platform::NotificationCenter::defaultCenter().postNotificationName(notification, object);
  });
}
