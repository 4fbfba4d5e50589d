#include "app/shell/yw_diagnosis_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkRequest>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/http_request_operation.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/private_files.h"
#include "app/platform/foundation/process_info.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/shell/bundle_info.h"
#include "app/shell/qv_device_info.h"
#include "app/shell/shell_collaborators.h"
#include "app/shell/yw_uncaught_exception_handler.h"
#include "app/shell/zip_writer.h"
#include "app/util/fax_ext.h"
#include "app/util/file_util.h"

namespace {

constexpr char kStampFormat[] = "yyyyMMddHHmmss";
// The archive names this platform: the user finds and sends it by that name.
constexpr char kArchivePrefix[] = "diagnose-linux-";
constexpr int kStampPosition = sizeof(kArchivePrefix) - 1;
constexpr int kStampLength = 14;
constexpr qint64 kKeepSeconds = 3 * 86400;
// At most this many archives, the new one among them and the crash archive not counted: each start
// writes one, and a day of restarts filled the folder within the age rule. Ten runs (the one
// before a fault and those after it) are what a report needs; the upload sends the newest.
constexpr int kKeepArchives = 10;

bool isArchiveName(const QString& name) {
  return name.size() == kStampPosition + kStampLength + 4 && name.startsWith(QLatin1String(kArchivePrefix)) &&
         name.endsWith(QLatin1String(".zip")) && YWDiagnosisInfo::isStringNumber(name.mid(kStampPosition, kStampLength));
}

// Beyond kKeepArchives the oldest archives go first (their stamps order them); the new one stays.
void removeArchivesBeyondTheLimit(const QString& folder, const QString& keep, const QString& crash) {
  QStringList archives;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
    if (name != keep && name != crash && isArchiveName(name)) archives << name;
  }
  std::sort(archives.begin(), archives.end(), std::greater<>());
  for (qsizetype i = kKeepArchives - 1; i < archives.size(); ++i) FileUtil::clearCachesWithFilePath(folder + "/" + archives[i]);
}

QDateTime now() { return QDateTime::fromMSecsSinceEpoch(platform::Clock::wallUs() / 1000).toLocalTime(); }

QString readTrimmed(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.read(4096)).trimmed();
}

double cpuFrequencyGHz() {
  QFile f(QStringLiteral("/proc/cpuinfo"));
  if (f.open(QIODevice::ReadOnly)) {
    for (int lines = 0; lines < 4096 && !f.atEnd(); ++lines) {
      const QByteArray line = f.readLine(4096);
      if (line.startsWith("cpu MHz")) {
        const int colon = line.indexOf(':');
        if (colon > 0) return line.mid(colon + 1).trimmed().toDouble() / 1000.0;
      }
    }
  }
  // No "cpu MHz" (some processors): the maximum frequency in kHz.
  return readTrimmed(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")).toDouble() / 1e6;
}

double l2CacheKB() {
  const long bytes = sysconf(_SC_LEVEL2_CACHE_SIZE);
  if (bytes > 0) return static_cast<double>(bytes) / 1024.0;
  QString text = readTrimmed(QStringLiteral("/sys/devices/system/cpu/cpu0/cache/index2/size"));
  if (text.endsWith('K')) text.chop(1);
  return text.toDouble();
}

QVariant defaultsText(const QString& key) {
  const QVariant v = QVShellCollaborators::shared().userDefaults(key);
  return v.isValid() ? QVariant(v.toString()) : QVariant();
}

QVariant textOr(const QVariant& value, const QVariant& fallback) { return value.isValid() ? value : fallback; }

QVariant linkField(const std::optional<QVariantMap>& fields, const QString& key) {
  if (!fields.has_value() || !fields->contains(key)) return {};
  return QVariant(fields->value(key).toString());
}

bool writeAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(bytes);
  return file.commit();
}

void storeDefault(const QString& key, const QVariant& value) {
  platform::UserDefaults& d = platform::UserDefaults::standardUserDefaults();
  d.setObject(value, key);
  d.synchronize();
}

// Qt's messages go where the engine's go: standard error, which the redirection moves.
void qtToStandardError(QtMsgType, const QMessageLogContext& context, const QString& message) {
  const QByteArray line = qFormatLogMessage(QtDebugMsg, context, message).toLocal8Bit();
  std::fprintf(stderr, "%s\n", line.constData());
  std::fflush(stderr);
}

QString xmlAttribute(const QString& text) { return text.toHtmlEscaped().replace('\'', "&apos;"); }

// A CDATA section that the end marker inside the text cannot close early.
QString cdata(const QString& text) {
  QString safe = text;
  safe.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
  return "<![CDATA[" + safe + "]]>";
}

}  // namespace

YWDiagnosisInfo* YWDiagnosisInfo::shareInstance() {
  static YWDiagnosisInfo* instance = new YWDiagnosisInfo();  // lives until exit
  return instance;
}

YWDiagnosisInfo::~YWDiagnosisInfo() = default;

QString YWDiagnosisInfo::currentDateStamp() { return now().toString(kStampFormat); }

QByteArray YWDiagnosisInfo::packPassword() {
  const platform::UserDefaults& d = platform::UserDefaults::standardUserDefaults();
  if (!d.objectForKey(kPackPasswordKey).isValid()) return QByteArray(kDefaultPackPassword);
  const QString stored = d.stringForKey(kPackPasswordKey);
  return stored.isNull() ? QByteArray(kDefaultPackPassword) : stored.toLatin1();
}

QString YWDiagnosisInfo::currentMachineOSType() {
  struct utsname name {};
  if (uname(&name) != 0) return {};
  const QString type = QString::fromLocal8Bit(name.sysname);
  const QString release = QString::fromLocal8Bit(name.release);
  if (type.isEmpty() && release.isEmpty()) return {};
  return type + " " + release + " ";
}

bool YWDiagnosisInfo::isStringNumber(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

QString YWDiagnosisInfo::currentMachineString() { return QVDeviceInfo::currentMachineString(); }

QByteArray YWDiagnosisInfo::deviceReportText(const QString& stamp) {
  const QDateTime time = QDateTime::fromString(stamp, kStampFormat);
  const QString time_text = QLocale().toString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  platform::log("testDate: " + time_text);

  YWReport report;
  report.timeStr = time_text;
  report.hardWare.device = readTrimmed(QStringLiteral("/sys/class/dmi/id/product_name"));
  report.hardWare.cpu = QString::asprintf("frequency: %.3f, numberOfCores: %ld, l2CacheSize: %.3f", cpuFrequencyGHz(),
                                          sysconf(_SC_NPROCESSORS_CONF), l2CacheKB());
  const double memory = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGE_SIZE));
  report.hardWare.mem = QString::asprintf("%dGB", static_cast<int>(memory / 1073741824.0));
  const QString os_type = currentMachineOSType();
  report.os.type = os_type.isNull() ? QStringLiteral("Linux") : os_type;
  const platform::OperatingSystemVersion v = platform::ProcessInfo::operatingSystemVersion();
  report.os.version = QString::asprintf("%d.%d.%d", static_cast<int>(v.majorVersion), static_cast<int>(v.minorVersion),
                                        static_cast<int>(v.patchVersion));
  report.os.apilevel = QVBundleInfo::platformVersion();
  report.app.name = QVBundleInfo::displayName();
  report.app.version = QVBundleInfo::bundleVersion();

  QVShellCollaborators& others = QVShellCollaborators::shared();
  std::optional<QVariantMap> link;
  if (const std::optional<QString> code = others.readLastLauncherCode(); code.has_value() && !code->isEmpty()) {
    link = others.testLauncherCode(*code);
  }
  report.conf.id = textOr(defaultsText("confId"), linkField(link, "evtID"));
  report.conf.name = textOr(defaultsText("confName"), QString(""));
  report.conf.siteid = textOr(defaultsText("confSiteId"), linkField(link, "siteID"));
  report.conf.sitename = textOr(defaultsText("confSiteName"), QString(""));
  report.user.id = textOr(defaultsText("userId"), linkField(link, "userID"));
  report.user.name = textOr(defaultsText("testLoginUserName"), QString(""));
  report.user.role = textOr(defaultsText("userRole"), QString(""));

  QString error;
  const QByteArray inner = FaxExt::getJSON_Ext(QVariant::fromValue<QObject*>(&report), QJsonDocument::Indented, &error);
  if (inner.isEmpty()) return {};
  const QByteArray outer = QJsonDocument(QJsonObject{{"report", QString::fromUtf8(inner)}}).toJson(QJsonDocument::Indented);
  return outer.isEmpty() ? inner : outer;
}

void YWDiagnosisInfo::GetDeviceInfo(const QString& stamp) {
  const QByteArray text = deviceReportText(stamp);
  if (text.isEmpty()) return;
  const QDateTime time = QDateTime::fromString(stamp, kStampFormat);
  const QString name_stamp = time.isValid() ? time.toString(kStampFormat) : stamp;
  writeAtomically(FileUtil::getDiagnosisRootFilePath() + "/info-" + name_stamp + ".json", text);
}

QString YWDiagnosisInfo::packLog() {
  const QDateTime started = now();
  const QString stamp = started.toString(kStampFormat);
  platform::log("currentDateStr = " + stamp);
  GetDeviceInfo(stamp);

  const QString folder = FileUtil::getDiagnosisRootFilePath();
  const QString archive_name = kArchivePrefix + stamp + ".zip";
  const QString archive = folder + "/" + archive_name;
  QVZipWriter zip;
  QByteArray password = packPassword();
  zip.open(archive, password);
  password.fill('\0');
  storeDefault(QStringLiteral("currentUplaodFile"), archive);

  const QStringList files = FileUtil::getAllHistoryLogInDir(folder);
  for (const QString& path : files) {
    zip.addFile(path, QFileInfo(path).fileName());
    if (path.contains(QLatin1String("stackInfo.log"))) storeDefault(QStringLiteral("crashFile"), archive);
  }
  platform::log(QStringLiteral("Zipped file with result %1").arg(zip.close() ? 1 : 0));
  for (const QString& path : files) FileUtil::clearCachesWithFilePath(path);

  const QString crash = platform::UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("crashFile"));
  const QString crash_name = crash.isEmpty() ? QString() : QFileInfo(crash).fileName();
  const QStringList entries =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  for (const QString& name : entries) {
    if (!crash_name.isEmpty() && name == crash_name) continue;
    if (name.size() > 27) {
      const QString digits = name.mid(kStampPosition, kStampLength);
      if (isStringNumber(digits)) {
        const QDateTime date = QDateTime::fromString(digits, kStampFormat);
        if (date.isValid() && date.secsTo(started) <= kKeepSeconds) continue;
      }
    }
    if (name == archive_name) continue;
    FileUtil::clearCachesWithFilePath(folder + "/" + name);
  }
  removeArchivesBeyondTheLimit(folder, archive_name, crash_name);
  return archive;
}

QString YWDiagnosisInfo::logFileName(const QString& stamp) {
  return QStringLiteral("%1-%2-%3.log").arg(QStringLiteral("app"), QVBundleInfo::shortVersion(), stamp);
}

QString YWDiagnosisInfo::redirectNSlogToDocumentFolder() {
  const QString folder = FileUtil::getDiagnosisRootFilePath();
  // Logs and archives, those of earlier versions too, are the user's alone; so is the data folder.
  platform::makePrivateFolder(folder);
  platform::makePrivate(QFileInfo(folder).path());
  platform::makeTreePrivate(folder);
  // A signal handler cannot store the crash time: the stack files' names tell it now.
  YWUncaughtExceptionHandler::recordCrashFileMakeTime(folder);
  packLog();
  const QString stamp = currentDateStamp();
  platform::log("currentDateStr=" + stamp);
  const QString path = folder + "/" + logFileName(stamp);
  platform::log(QStringLiteral("%1 === %2 === appFileName :%3")
                    .arg(QStringLiteral("YWDiagnosisInfo"), QStringLiteral("redirectNSlogToDocumentFolder"), path));
  if (isatty(STDOUT_FILENO) == 0) {
    const QByteArray file = QFile::encodeName(path);
    if (std::freopen(file.constData(), "a+", stderr) != nullptr) setvbuf(stderr, nullptr, _IONBF, 0);
    if (std::freopen(file.constData(), "a+", stdout) != nullptr) setvbuf(stdout, nullptr, _IOLBF, 0);
    qInstallMessageHandler(qtToStandardError);
  }
  YWUncaughtExceptionHandler::InstallUncaughtExceptionHandler();
  return path;
}

QByteArray YWDiagnosisInfo::multipartBody(const QString& file_name, const QString& mime_type,
                                          const QByteArray& file_data, const QList<QPair<QString, QString>>& params) {
  const QByteArray boundary(kBoundary);
  QByteArray body;
  body += "--" + boundary + "\r\n";
  body += "Content-Disposition: form-data; name=\"file1\"; filename=\"" + file_name.toUtf8() + "\"\r\n";
  body += "Content-Type: " + mime_type.toUtf8() + "\r\n\r\n";
  body += file_data + "\r\n";
  for (const auto& [name, value] : params) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n";
    body += value.toUtf8() + "\r\n";
  }
  body += "--" + boundary + "--\r\n";
  return body;
}

QByteArray YWDiagnosisInfo::xmlReport(qint64 site_id, qint64 user_id, const QString& conf_id, const QString& user_name,
                                      const QString& desc, const QString& upload_url) {
  const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
                       QStringLiteral("<clientDiagnosis siteid=\"%1\" userid=\"%2\" confid=\"%3\">")
                           .arg(site_id)
                           .arg(user_id)
                           .arg(xmlAttribute(conf_id)) +
                       "<username>" + cdata(user_name) + "</username>" + "<desc>" + cdata(desc) + "</desc>" +
                       "<file type=\"log\">" + cdata(upload_url) + "</file>" + "</clientDiagnosis>";
  return text.toUtf8();
}

void YWDiagnosisInfo::ReportDiagonse() { uploadDiagnosisInfo(); }

void YWDiagnosisInfo::uploadDiagnosisInfo() {
  uploadfile = platform::UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("currentUplaodFile"));
  if (uploadfile.isEmpty()) return;
  QFile file(uploadfile);
  const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  upload(QFileInfo(uploadfile).fileName(), QStringLiteral("application/octet-stream"), bytes,
         {{QStringLiteral("value"), QStringLiteral("test")}, {QStringLiteral("Upload"), QStringLiteral("submit")}});
}

void YWDiagnosisInfo::upload(const QString& file_name, const QString& mime_type, const QByteArray& file_data,
                             const QList<QPair<QString, QString>>& params) {
  uploadUrl = platform::UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("diagnoseUploadUrl"));
  QNetworkRequest request{QUrl(uploadUrl)};
  request.setRawHeader("Content-Type", QByteArray("multipart/form-data; boundary=") + kBoundary);
  upload_op_ = std::make_unique<platform::HTTPRequestOperation>(request, "POST",
                                                                multipartBody(file_name, mime_type, file_data, params));
  // Whatever the outcome, the answer's text becomes "uploadUrl" and the report follows.
  const auto completed = [this](platform::HTTPRequestOperation& op) {
    storeDefault(QStringLiteral("uploadUrl"), QString::fromUtf8(op.responseData()));
    postXmlInforToWebApiUrl();
  };
  upload_op_->setCompletionBlock([completed](platform::HTTPRequestOperation& op, const QVariant&) { completed(op); },
                                 [completed](platform::HTTPRequestOperation& op, const QString&) { completed(op); });
  upload_op_->start();
}

void YWDiagnosisInfo::postXmlInforToWebApiUrl() {
  const platform::UserDefaults& d = platform::UserDefaults::standardUserDefaults();
  const QByteArray xml = xmlReport(d.integerForKey("SiteID"), d.integerForKey("MyID"), d.stringForKey("confId"),
                                   d.stringForKey("userName"), QFileInfo(uploadfile).fileName(),
                                   d.stringForKey("uploadUrl"));
  QNetworkRequest request{QUrl(d.stringForKey("WebApiUrl"))};
  request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
  // Sent without holding the main thread; the answer and any error are ignored.
  report_op_ = std::make_unique<platform::HTTPRequestOperation>(request, "POST", xml);
  report_op_->setTimeoutInterval(60.0);
  report_op_->start();
}
