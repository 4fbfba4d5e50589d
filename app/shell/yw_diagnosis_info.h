// YWDiagnosisInfo: the diagnosis collector. At every start it packs what earlier runs left in
// the diagnosis folder (a fresh device report, the old logs and crash stack files) into the
// password-protected "diagnose-linux-<stamp>.zip", keeps only the archives of the last three days,
// at most the newest ten of them (oldest removed first), and the crash archive, and then sends
// standard error and standard output into this run's log file. It also uploads the newest archive on request (asynchronously).
//
// The archive password is the user default "diagnosis.packPassword" (default below; an empty
// text packs without encryption); it is never logged. Time stamps are local time
// "yyyyMMddHHmmss" from platform::Clock. Machine values come from sysfs DMI, /proc/cpuinfo,
// sysconf and uname.
//
// Main thread (start-up and the upload's callbacks).
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdio>
#include <memory>
#include <mutex>

namespace platform {
class HTTPRequestOperation;
}

// The report records: plain property holders; an invalid QVariant is nil (left out).
class YWHardWare : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariant device MEMBER device)
  Q_PROPERTY(QVariant cpu MEMBER cpu)
  Q_PROPERTY(QVariant mem MEMBER mem)
 public:
  QVariant device, cpu, mem;
};
class YWOs : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariant type MEMBER type)
  Q_PROPERTY(QVariant version MEMBER version)
  Q_PROPERTY(QVariant apilevel MEMBER apilevel)
 public:
  QVariant type, version, apilevel;
};
class YWApp : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariant name MEMBER name)
  Q_PROPERTY(QVariant version MEMBER version)
 public:
  QVariant name, version;
};
class YWConf : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariant id MEMBER id)
  Q_PROPERTY(QVariant name MEMBER name)
  Q_PROPERTY(QVariant siteid MEMBER siteid)
  Q_PROPERTY(QVariant sitename MEMBER sitename)
 public:
  QVariant id, name, siteid, sitename;
};
class YWUser : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariant id MEMBER id)
  Q_PROPERTY(QVariant name MEMBER name)
  Q_PROPERTY(QVariant role MEMBER role)
 public:
  QVariant id, name, role;
};
class YWReport : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariant timeStr MEMBER timeStr)
  Q_PROPERTY(QObject* hardWare READ hardWarePointer)
  Q_PROPERTY(QObject* os READ osPointer)
  Q_PROPERTY(QObject* app READ appPointer)
  Q_PROPERTY(QObject* conf READ confPointer)
  Q_PROPERTY(QObject* user READ userPointer)
 public:
  QVariant timeStr;
  YWHardWare hardWare;
  YWOs os;
  YWApp app;
  YWConf conf;
  YWUser user;
  QObject* hardWarePointer() { return &hardWare; }
  QObject* osPointer() { return &os; }
  QObject* appPointer() { return &app; }
  QObject* confPointer() { return &conf; }
  QObject* userPointer() { return &user; }
};

class YWDiagnosisInfo : public QObject {
  Q_OBJECT
 public:
  static constexpr char kPackPasswordKey[] = "diagnosis.packPassword";
  static constexpr char kDefaultPackPassword[] = "4718.RTVB_kolmarqzxw";

  static YWDiagnosisInfo* shareInstance();

  // Start-up: packs, then redirects the streams when standard output is not a terminal, then
  // installs crash capture. Answers this run's log file path (which may not exist).
  static QString redirectNSlogToDocumentFolder();
  // The log file name of this run: "app-<short version>-<stamp>.log".
  static QString logFileName(const QString& stamp);
  static QString packLog();
  static void GetDeviceInfo(const QString& stamp);
  // The report's text as written into "info-<stamp>.json" (the JSON holding "report").
  static QByteArray deviceReportText(const QString& stamp);
  static QByteArray packPassword();
  static QString currentMachineOSType();
  static bool isStringNumber(const QString& text);
  static QString currentMachineString();
  static QString currentDateStamp();

  // The diagnosis upload: the archive of "currentUplaodFile" to "diagnoseUploadUrl" as a
  // multipart form, then the XML report to "WebApiUrl". Both asynchronous.
  void ReportDiagonse();
  void uploadDiagnosisInfo();
  void upload(const QString& file_name, const QString& mime_type, const QByteArray& file_data,
              const QList<QPair<QString, QString>>& params);
  void postXmlInforToWebApiUrl();
  // The bytes of the two messages (tests hold them against bytes written out).
  static constexpr char kBoundary[] = "pltxb";
  static QByteArray multipartBody(const QString& file_name, const QString& mime_type, const QByteArray& file_data,
                                  const QList<QPair<QString, QString>>& params);
  static QByteArray xmlReport(qint64 site_id, qint64 user_id, const QString& conf_id, const QString& user_name,
                              const QString& desc, const QString& upload_url);

  QString uploadfile;
  QString uploadUrl;
  // The running requests (tests wait on them).
  platform::HTTPRequestOperation* uploadOperation() const { return upload_op_.get(); }
  platform::HTTPRequestOperation* reportOperation() const { return report_op_.get(); }

 private:
  YWDiagnosisInfo() = default;
  ~YWDiagnosisInfo() override;
  std::unique_ptr<platform::HTTPRequestOperation> upload_op_;
  std::unique_ptr<platform::HTTPRequestOperation> report_op_;
};

// QVDebugLog: time-stamped records on standard error, from any thread:
// "yyyy-MM-dd HH:mm:ss.mmm <program>[<pid>:<kernel thread id in hex>]\r\n<text>\r\n".
// Characters outside ASCII are written as '?'.
class QVDebugLog {
 public:
  static QVDebugLog* sharedInstance();
  // The record's length in characters; 0 for a null text.
  qint64 debugLog(const QString& text);
  bool writeLogString(const QString& text);
  // Records go to this file instead of standard error once opened (append, or anew).
  bool openLog(const QString& path, bool append);
  void closeLogFile();
  FILE* file() const { return file_; }
  QString path() const { return path_; }
  // The record's text for a given time, program, process and thread (tests).
  static QByteArray record(const QString& text, qint64 wall_us, const QByteArray& program, qint64 pid, qint64 tid);

 private:
  QVDebugLog() = default;
  std::mutex lock_;
  FILE* file_ = nullptr;
  QString path_;
};
